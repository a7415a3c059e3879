#pragma once

#include "API/APISaveGame.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the save-game manager.
class GLAPISaveGame : public GLBaseAPI_t<APISaveGame> {
    GL_DECLARE_API(APISaveGame);
};
