/*
 * Declares the class behind the display, texture and scene entries.
 */
#pragma once

#include "API/APIGraphics.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIGraphics : public GLBaseAPI_t<APIGraphics> {
    GL_DECLARE_API(APIGraphics);
};
