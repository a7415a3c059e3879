/*
 * Declares the class through which game logic reaches game objects.
 */
#pragma once

#include "API/APIGameObj.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIGameObj : public GLBaseAPI_t<APIGameObj> {
    GL_DECLARE_API(APIGameObj);
};
