#pragma once

#include "API/APIResource.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the resources.
class GLAPIResource : public GLBaseAPI_t<APIResource> {
    GL_DECLARE_API(APIResource);
};
