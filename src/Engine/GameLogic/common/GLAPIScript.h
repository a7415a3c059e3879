#pragma once

#include "API/APIScript.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the script manager, whose lock every entry holds.
class GLAPIScript : public GLBaseAPI_t<APIScript> {
    GL_DECLARE_API(APIScript);
};
