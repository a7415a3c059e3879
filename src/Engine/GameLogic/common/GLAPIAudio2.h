/*
 * Declares the class that implements the APIAudio2 interface for game logic.
 */
#pragma once

#include "API/APIAudio2.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIAudio2 : public GLBaseAPI_t<APIAudio2> {
    GL_DECLARE_API(APIAudio2);
};
