#pragma once

#include "API/APIString.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the string tables.
class GLAPIString : public GLBaseAPI_t<APIString> {
    GL_DECLARE_API(APIString);
};
