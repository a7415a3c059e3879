/*
 * Declares the class through which game logic reaches the APIBSpline entries.
 */
#pragma once

#include "API/APIBSpline.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIBSpline : public GLBaseAPI_t<APIBSpline> {
    GL_DECLARE_API(APIBSpline);
};
