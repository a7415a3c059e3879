/*
 * Binds the light API's interface to the engine's implementation of it.
 */
#pragma once

#include "API/APILight.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPILight : public GLBaseAPI_t<APILight> {
    GL_DECLARE_API(APILight);
};
