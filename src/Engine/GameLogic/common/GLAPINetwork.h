/*
 * Declares two interface classes for game logic, both built on GLBaseAPI_t and GL_DECLARE_API.
 */
#pragma once

#include "API/APIComScore.h"
#include "API/APINetwork.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPINetwork : public GLBaseAPI_t<APINetwork> {
    GL_DECLARE_API(APINetwork);
};

class GLAPIComScore : public GLBaseAPI_t<APIComScore> {
    GL_DECLARE_API(APIComScore);
};
