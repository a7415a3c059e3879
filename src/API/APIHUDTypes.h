#pragma once

#include "API/HUDAlignment.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector4.h"

/// A package's windows and 3D objects have its ID in the upper 16 bits, their index in the lower.
using HUDWndHandle = u32;
using HUD3DObjHandle = u32;
inline constexpr HUDWndHandle kHUDWndHandleInvalid = 0xFFFFFFFF;

constexpr u32 MakeHUDHandle(u32 uiPackageID, u32 uiIndex)
{
    return uiPackageID << 16 | uiIndex;
}
constexpr u32 HUDWndHandleGetPak(HUDWndHandle hWindow)
{
    return hWindow >> 16;
}
constexpr u32 HUDWndHandleGetIdx(HUDWndHandle hWindow)
{
    return hWindow & 0xFFFF;
}

enum HUDStructIds_e : u32 {
    kHUDStructId_HUDWndParam = 0xC3D40000,
};

/// A window's place and colours. The defaults are a white window that fills its parent.
struct HUDWndParam {
    HUDStructIds_e uiStructId = kHUDStructId_HUDWndParam;
    u32 uiSizeof = sizeof(HUDWndParam);
    HUDWndHandle uiWindowId = kHUDWndHandleInvalid;
    u32 uiFlags = 0;
    HUDAlignment anchorAlign{kHUDHAlign_Left, kHUDVAlign_Top};
    BURect position{0.0f, 0.0f, 1.0f, 1.0f};
    BURect clipRect{0.0f, 0.0f, 1.0f, 1.0f};
    HUDWndHandle uiParentId = kHUDWndHandleInvalid;
    s32 iPriority = 0;
    BUVector4 baseColors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float fRotation = 0.0f;
    BUVector2 rotationPivot{0.5f, 0.5f};
    float fParallax = 0.0f;
};
static_assert(sizeof(HUDWndParam) == 144);
