/*
 * Declares the zone table's entries as static calls for game logic.
 */
#pragma once

#include "API/APIZone.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIZone : public GLBaseAPI_t<APIZone> {
    GL_DECLARE_API(APIZone);
};
