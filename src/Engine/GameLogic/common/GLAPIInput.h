#pragma once

#include "API/APIInput.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the input manager.
class GLAPIInput : public GLBaseAPI_t<APIInput> {
    GL_DECLARE_API(APIInput);
};
