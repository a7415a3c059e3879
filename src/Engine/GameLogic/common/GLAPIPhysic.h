/*
 * Declares the class through which game logic reaches the physics simulation.
 */
#pragma once

#include "API/APIPhysic.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIPhysic : public GLBaseAPI_t<APIPhysic> {
    GL_DECLARE_API(APIPhysic);
};
