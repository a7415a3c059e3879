/*
 * Ties the procedural-mesh API to its engine-side class.
 */
#pragma once

#include "API/APIProcMesh.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIProcMesh : public GLBaseAPI_t<APIProcMesh> {
    GL_DECLARE_API(APIProcMesh);
};
