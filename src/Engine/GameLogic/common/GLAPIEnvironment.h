#pragma once

#include "API/APIEnvironment.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's view of the environments. Main thread only.
class GLAPIEnvironment : public GLBaseAPI_t<APIEnvironment> {
    GL_DECLARE_API(APIEnvironment);
};
