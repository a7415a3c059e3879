#pragma once

#include "API/APILogic.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the logic manager and to its own instance.
class GLAPILogic : public GLBaseAPI_t<APILogic> {
    GL_DECLARE_API(APILogic);
};
