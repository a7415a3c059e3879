#pragma once

#include "API/APIDebug.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's debugging aids. Main thread only.
class GLAPIDebug : public GLBaseAPI_t<APIDebug> {
    GL_DECLARE_API(APIDebug);

    /// Closes the files that the logic left open.
    static void Terminate();
};
