#pragma once

#include "API/APIHUD.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLParamBlockArray;

class GLAPIHUD : public GLBaseAPI_t<APIHUD> {
    GL_DECLARE_API(APIHUD);

    // The parameter blocks of a window or a HUD 3D object; null gives none.
    static BaseArgs** BlockData(const GLParamBlockArray* pBlocks, u32 uiIndex);
    static u32 BlockCount(const GLParamBlockArray* pBlocks);
    static u32 FindBlock(const GLParamBlockArray* pBlocks, u32 uiTypeCRC);
};
