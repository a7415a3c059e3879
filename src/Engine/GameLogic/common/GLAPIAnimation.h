/*
 * Declares the class whose methods implement the animation API table.
 */
#pragma once

#include "API/APIAnimation.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIAnimation : public GLBaseAPI_t<APIAnimation> {
    GL_DECLARE_API(APIAnimation);
};
