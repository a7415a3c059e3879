#pragma once

#include "API/APIPackage.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the packages.
class GLAPIPackage : public GLBaseAPI_t<APIPackage> {
    GL_DECLARE_API(APIPackage);
};
