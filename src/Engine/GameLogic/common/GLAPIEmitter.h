/*
 * Declares the emitter and particle type entries that game logic calls.
 */
#pragma once

#include "API/APIEmitter.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIEmitter : public GLBaseAPI_t<APIEmitter> {
    GL_DECLARE_API(APIEmitter);
};
