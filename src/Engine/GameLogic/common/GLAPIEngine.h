#pragma once

#include "API/APIEngine.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the engine root.
class GLAPIEngine : public GLBaseAPI_t<APIEngine> {
    GL_DECLARE_API(APIEngine);

private:
    static inline GameObjHandle shFileIOErrorHandler = kGameObjHandleInvalid;
};
