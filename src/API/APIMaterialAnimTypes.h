#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"

/// One animation of one material of an object or an environment.
using MaterialAnimHandle = u32;
inline constexpr MaterialAnimHandle kMaterialAnimHandleInvalid = 0xFFFFFFFF;

constexpr MaterialAnimHandle MakeMaterialAnimHandle(u32 uiMaterial, u32 uiAnim)
{
    return uiMaterial << 16 | (uiAnim & 0xFFFF);
}
constexpr u32 MaterialAnimHandleGetMaterial(MaterialAnimHandle hAnim)
{
    return hAnim >> 16;
}
constexpr u32 MaterialAnimHandleGetIdx(MaterialAnimHandle hAnim)
{
    return hAnim & 0xFFFF;
}

/// The channel of a material that an animation drives.
enum CMMaterialAnimationTypes_e : u32 {
    kCMMaterialAnimationType_UV,
    kCMMaterialAnimationType_Color,
    kCMMaterialAnimationType_AlphaTest,
    kCMMaterialAnimationType_EmissiveFactor,
    kCMMaterialAnimationType_BumpFactor,
    kCMMaterialAnimationType_BumpFactor2,
    kCMMaterialAnimationType_RimLightColor,
    kCMMaterialAnimationType_SpecialMapAlphaTest,
    kCMMaterialAnimationType_RadiosityAlbedo,
    kCMMaterialAnimationType_RadiosityEmissive,
};

/// How a material animation plays.
enum MaterialAnimPlayFlags_e : u32 {
    kMaterialAnimPlay_None = 0,
    kMaterialAnimPlay_Loop = 0x1,
    kMaterialAnimPlay_Chain = 0x2,       ///< Begins when the current one has finished its cycle.
    kMaterialAnimPlay_Notify = 0x4,      ///< The given object hears of its end.
    kMaterialAnimPlay_NoInterrupt = 0x8, ///< Does nothing if one is playing.
};
API_FLAG_OPERATORS(MaterialAnimPlayFlags_e)

struct ANMaterialAnimEnd_MsgData {
    MaterialAnimHandle hMaterialAnim;
    u32 uiMaterialIndex;
    GameObjHandle hGameObj; ///< The material's owner; invalid for an environment.
    MaterialAnimHandle hNextMaterialAnim;
};
static_assert(sizeof(ANMaterialAnimEnd_MsgData) == 16);
