/*
 * Declares the camera entries, whose bodies are split over two source files.
 */
#pragma once

#include "API/APICamera.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPICamera : public GLBaseAPI_t<APICamera> {
    GL_DECLARE_API(APICamera);
};
