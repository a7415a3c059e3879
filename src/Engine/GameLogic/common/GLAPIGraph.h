/*
 * Declares the class that answers graph queries by handle.
 */
#pragma once

#include "API/APIGraph.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIGraph : public GLBaseAPI_t<APIGraph> {
    GL_DECLARE_API(APIGraph);
};
