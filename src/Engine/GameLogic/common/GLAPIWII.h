#pragma once

#include "API/APIWII.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the console layer.
class GLAPIWII : public GLBaseAPI_t<APIWII> {
    GL_DECLARE_API(APIWII);
};
