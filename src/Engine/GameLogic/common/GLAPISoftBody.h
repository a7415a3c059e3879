/*
 * Declares the soft body table's entries as static calls for game logic.
 */
#pragma once

#include "API/APISoftBody.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPISoftBody : public GLBaseAPI_t<APISoftBody> {
    GL_DECLARE_API(APISoftBody);
};
