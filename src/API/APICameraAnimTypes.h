#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

/// Which of a camera animation's channels have been keyed, and the animation's own camera bits.
enum ANCameraFlags_e : u32 {
    kANCamera_None = 0,
    kANCamera_AnimFlags = 0x7, ///< The animation's own camera bits.
    kANCamera_FOV = 0x8,       ///< The channel has been keyed.
    kANCamera_FocalDistance = 0x10,
    kANCamera_FocusLength = 0x20,
    kANCamera_FocusFade = 0x40,
    kANCamera_CoCRadius = 0x80,
    kANCamera_HDRExposure = 0x100,
    kANCamera_HDRThreshold = 0x200,
    kANCamera_Loaded = 0x3F8,
    kANCamera_FarBlurChanged = 0x400,
    kANCamera_NearBlurChanged = 0x800,
    kANCamera_Channels = 0xFF8,
};
API_FLAG_OPERATORS(ANCameraFlags_e)

/// Where a camera's animation has its optics, sent with every read of the animation once it has
/// keyed one of them. A value that no key sets is 0.
struct CameraAnimUpdate_MsgData {
    ANCameraFlags_e uiCameraFlags; ///< Which channels have been keyed.
    float fFOV;                    ///< Vertical, in radians.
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
