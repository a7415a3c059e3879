#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"

/// The bits of GRMotionTrailLoadInfo::uiFlags.
enum GRMotionTrailLoadFlags_e : u32 {
    kMTLoadFlag_None = 0,
    kMTLoadFlag_Enabled = 0x1,
    kMTLoadFlag_FollowAnim =
        0x2,                ///< Advances only in frames in which the animation was worked out.
    kMTLoadFlag_Copy = 0x4, ///< Draws a parent's frames through its own transform.
    kMTLoadFlag_GLNewPosition = 0x8, ///< The logic has given a position for the next frame.
    kMTLoadFlag_RealTime = 0x10,     ///< Slow motion does not slow it.
};
API_FLAG_OPERATORS(GRMotionTrailLoadFlags_e)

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
