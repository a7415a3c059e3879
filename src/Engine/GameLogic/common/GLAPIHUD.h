#pragma once

#include "API/APIHUD.h"
#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Math/BUVector4.h"
#include "Engine/GameLogic/GLBaseAPI.h"

class GLParamBlockArray;

class GLAPIHUD : public GLBaseAPI_t<APIHUD> {
    GL_DECLARE_API(APIHUD);

    // The parameter blocks of a window or a HUD 3D object; null gives none.
    static BaseArgs** BlockData(const GLParamBlockArray* pBlocks, u32 uiIndex);
    static u32 BlockCount(const GLParamBlockArray* pBlocks);
    static u32 FindBlock(const GLParamBlockArray* pBlocks, u32 uiTypeCRC);
};

/// A colour from the logic as the HUD keeps it, and back: where the display corrects gamma the
/// HUD works in linear light, and the logic in that of the screen.
inline BUVector4 HUDColorFromLogic(const BUVector4& vColor)
{
    return BUPlatformUseGammaCorrection() ? vColor.ToLinearApprox() : vColor;
}
inline BUVector4 HUDColorToLogic(const BUVector4& vColor)
{
    return BUPlatformUseGammaCorrection() ? vColor.ToSRGBApprox() : vColor;
}
