#pragma once

#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"

enum Screens_e : u32 { kScreen_Main, kScreen_Count };

struct CMRGBA {
    u8 r, g, b, a;

    bool operator==(const CMRGBA&) const = default;
};
static_assert(sizeof(CMRGBA) == 4);

/// Names a texture that the logic has made at run time.
using DynamicTextureHandle = u32;
inline constexpr DynamicTextureHandle kDynamicTextureHandleInvalid = 0xFFFFFFFF;

/// Names a sphere that tells the logic whether it is in view.
using ClippableSphereHandle = u32;
inline constexpr ClippableSphereHandle kClippableSphereHandleInvalid = 0xFFFFFFFF;

enum CMScreenshotType_e : s32 {
    kCMScreenshotType_Engine = 0,
    kCMScreenshotType_InGameData = 6, ///< Into a dynamic texture.
};

enum ScreenshotTakenResults_e : s32 {
    kScreenshotTakenResult_Success,
    kScreenshotTakenResult_Failure,
};

/// Comes with kMessage_ScreenshotTaken.
struct GRScreenshotTaken_MsgData {
    DynamicTextureHandle hTexture;
    ScreenshotTakenResults_e iResult;
};
static_assert(sizeof(GRScreenshotTaken_MsgData) == 8);

/// A corner of a triangle taken from the environment.
struct GRVertex {
    BUVector3 vPosition;
    u32 uiColor;
    BUVector2 vTexCoord;
};
static_assert(sizeof(GRVertex) == 24);
