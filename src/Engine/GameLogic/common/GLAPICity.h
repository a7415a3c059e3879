#pragma once

#include "API/APICity.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the city's settings.
class GLAPICity : public GLBaseAPI_t<APICity> {
    GL_DECLARE_API(APICity);
};
