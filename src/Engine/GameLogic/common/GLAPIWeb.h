#pragma once

#include "API/APIWeb.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the webs of the renderer. It keeps no state; main thread.
class GLAPIWeb : public GLBaseAPI_t<APIWeb> {
    GL_DECLARE_API(APIWeb);
};
