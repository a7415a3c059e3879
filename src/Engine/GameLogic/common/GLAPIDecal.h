/*
 * Declares the decal entries that game logic calls, all static.
 */
#pragma once

#include "API/APIDecal.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIDecal : public GLBaseAPI_t<APIDecal> {
    GL_DECLARE_API(APIDecal);
};
