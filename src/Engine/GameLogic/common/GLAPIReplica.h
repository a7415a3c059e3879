/*
 * Ties the replica API to its engine-side class.
 */
#pragma once

#include "API/APIReplica.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIReplica : public GLBaseAPI_t<APIReplica> {
    GL_DECLARE_API(APIReplica);
};
