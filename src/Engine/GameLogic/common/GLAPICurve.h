/*
 * Declares the class through which game logic reaches the APICurve entries.
 */
#pragma once

#include "API/APICurve.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPICurve : public GLBaseAPI_t<APICurve> {
    GL_DECLARE_API(APICurve);
};
