#pragma once

#include "API/APIHUD.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLAPIHUD : public GLBaseAPI_t<APIHUD> {
    GL_DECLARE_API(APIHUD);
};
