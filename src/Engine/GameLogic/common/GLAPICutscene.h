#pragma once

#include "API/APICutscene.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the cutscenes: most entries hand their record to the cutscene manager,
/// which queues them while objects are animated. It keeps no state; the caller's thread.
class GLAPICutscene : public GLBaseAPI_t<APICutscene> {
    GL_DECLARE_API(APICutscene);
};
