#pragma once

#include "API/APIUtil.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's small helpers.
class GLAPIUtil : public GLBaseAPI_t<APIUtil> {
    GL_DECLARE_API(APIUtil);
};
