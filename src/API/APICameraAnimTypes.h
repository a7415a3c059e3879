#pragma once

#include "Platform/Types.h"

/// Where a camera's animation has its optics, sent with every read of the animation once it has
/// keyed one of them. A value that no key sets is 0.
struct CameraAnimUpdate_MsgData {
    u32 uiCameraFlags; ///< ANCameraFlags_e: which channels have been keyed.
    float fFOV;        ///< Vertical, in radians.
    float fBokehFocal;
    float fBokehFocusLength;
    float fBokehFocusFade;
    float fBokehCoradius;
    float fHDRExp;
    float fHDRThr;
    bool bBokehFarActive;
    bool bBokehNearActive;
    u8 uiPadding[2];
};
static_assert(sizeof(CameraAnimUpdate_MsgData) == 36);
