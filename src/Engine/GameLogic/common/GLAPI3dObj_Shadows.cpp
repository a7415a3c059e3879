// The 3D-object entries on the shadows that objects cast and receive.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

namespace {

// The mask spans bits 10 to 28. Bits 0 to 9 and 29 to 31 are dropped and rebuilt by FromRecord, so
// a flag that FromRecord writes must lie outside the mask, or a later set could not clear it.
constexpr u32 kKeptFlags = 0x1FFFFC00; ///< Kept by a new set of object-shadow settings.
// SetShadowMapShadowParams compares this with the caller's uiSizeof to learn whether the record
// carries uiShadowMapGeomLODMax.
constexpr u32 kSizeofWithLODMax = 12;

// The full mask stands for hybrid, so it is a case of its own beside the single light bit.
// Settings with no orientation bit at all fall to the default and read as bone.
Shadow3dObjOrientationTypes_e ToOrientation(u32 uiFlags)
{
    switch (uiFlags & k3dObjShadowFlags_Orientation) {
    case k3dObjShadowFlag_OrientLight: return kShadow3dObjOrientationType_Light;
    case k3dObjShadowFlags_Orientation: return kShadow3dObjOrientationType_Hybrid;
    default: return kShadow3dObjOrientationType_Bone;
    }
}

// Works as ToOrientation does: the full mask is hybrid, and settings with neither rendering bit
// read as rendered.
Shadow3dObjRenderingTypes_e ToRendering(u32 uiFlags)
{
    switch (uiFlags & k3dObjShadowFlags_Rendering) {
    case k3dObjShadowFlag_Textured: return kShadow3dObjRenderingType_Textured;
    case k3dObjShadowFlags_Rendering: return kShadow3dObjRenderingType_Hybrid;
    default: return kShadow3dObjRenderingType_Rendered;
    }
}

// The inverse of the unpacking in GetShadow3dObjParams; a change to one needs the same change in
// the other. A blend type other than kShadowBlendType_Add is stored as lerp.
u32 FromRecord(const Shadow3dObjParams& in)
{
    // Indexed by the record's iOrientation, so the order here must match the values that
    // ToOrientation returns, or a set followed by a get would give another type.
    constexpr u32 kOrientation[] = {k3dObjShadowFlag_OrientBone, k3dObjShadowFlag_OrientLight,
                                    k3dObjShadowFlags_Orientation};
    // The same holds for iRendering and the values of ToRendering.
    constexpr u32 kRendering[] = {k3dObjShadowFlag_Rendered, k3dObjShadowFlag_Textured,
                                  k3dObjShadowFlags_Rendering};
    // A choice outside 0 to 2 sets no bit instead of reading past the table. An iOrientation of 1
    // gives k3dObjShadowFlag_OrientLight, while 3 or -1 gives 0, which ToOrientation later reads
    // as bone.
    const auto pick = [](const u32(&values)[3], s32 iChoice) {
        return iChoice >= 0 && iChoice < 3 ? values[iChoice] : 0u;
    };
    return (in.bReceiveShadow ? u32{k3dObjShadowFlag_Receives} : 0) |
           (in.bCastShadow ? u32{k3dObjShadowFlag_Casts} : 0) |
           (in.bBoneOffset ? u32{k3dObjShadowFlag_BoneOffset} : 0) |
           (in.bSelfShadowing ? u32{k3dObjShadowFlag_SelfShadowing} : 0) |
           pick(kOrientation, in.iOrientation) | pick(kRendering, in.iRendering) |
           (in.iBlendType == kShadowBlendType_Add ? u32{k3dObjShadowFlag_BlendAdd}
                                                  : u32{k3dObjShadowFlag_BlendLerp}) |
           in.uiBlurrinessLevel << k3dObjShadowBlurShift;
}

/// Gives up the texture that the settings hold, and takes the one that the handle names; a
/// registered object also gives back the texels it asked for and asks for the new texture's.
void ReplaceTexture(GO3dObj& obj, GOShadowSourceParams& params, ResourceHandle hTexture)
{
    // The old usage goes first, so the settings hold no texture if the handle turns out invalid or
    // names another kind of resource.
    params.p3dObjShadowTexture.Set(nullptr);
    RZResource* pRez =
        hTexture != kResourceHandleInvalid ? gpResourceMgrPtr->GetRes(hTexture) : nullptr;
    // A resource that is not a texture gives null here, but pRez still holds the usage that GetRes
    // took, which is why the release below works on pRez and not on pTexture.
    RZTexture* pTexture = pRez ? pRez->As<RZTexture>() : nullptr;
    params.p3dObjShadowTexture.Set(pTexture);
    if (obj.IsGORegistered())
        obj.HoldShadowTexels(pTexture);
    // Gives back the local usage. It comes last, once the settings and the object have been handed
    // the texture.
    RZSafeRelease(pRez);
}

} // namespace

// With several matches each overwrites the record, so the last one visited is what the caller
// sees. With no match the record keeps what it held.
void GLAPI3dObj::GetShadow3dObjParams(GameObjHandle hObj, GetObjParams* pParams,
                                      Shadow3dObjParams& out)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        const GOShadowSourceParams& in = obj.GetShadowSourceParams();
        const u32 uiFlags = in.uiShadowFlags;
        out = {.bReceiveShadow = (uiFlags & k3dObjShadowFlag_Receives) != 0,
               .bCastShadow = (uiFlags & k3dObjShadowFlag_Casts) != 0,
               .iOrientation = ToOrientation(uiFlags),
               .uiLightMask = in.ui3dObjShadowLightMask,
               .uiShadowBone = in.ui3dObjShadowBone,
               .bBoneOffset = (uiFlags & k3dObjShadowFlag_BoneOffset) != 0,
               .fReorientIntensity = in.f3dObjShadowReorientIntensity,
               .iRendering = ToRendering(uiFlags),
               .uiBlurrinessLevel = uiFlags >> k3dObjShadowBlurShift,
               .uiShadowCasterLOD = in.ui3dObjShadowCasterLOD,
               .hResTexture = in.ui3dObjShadowTextureID,
               .fShadowSize = in.f3dObjShadowSize,
               .iBlendType = uiFlags & k3dObjShadowFlag_BlendAdd ? kShadowBlendType_Add
                                                                 : kShadowBlendType_Lerp,
               .fCamTransitionDist = in.f3dObjShadowLODDistance,
               .bSelfShadowing = (uiFlags & k3dObjShadowFlag_SelfShadowing) != 0,
               .fOpacity = in.f3dObjShadowOpacity,
               .fShadowGroupDist = in.f3dObjShadowGroupDist,
               .fCamFadeDist = in.f3dObjShadowCamFadeDistance,
               .fCamClipDist = in.f3dObjShadowCamClipDistance,
               .fEnvFadeDist = in.f3dObjShadowEnvFadeDistance,
               .fEnvClipDist = in.f3dObjShadowEnvClipDistance};
    });
}

void GLAPI3dObj::SetShadow3dObjParams(GameObjHandle hObj, GetObjParams* pParams,
                                      const Shadow3dObjParams& in)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // The copy holds its own usage of the texture, so letting it go leaves the one that an
        // instance's source holds.
        GOShadowSourceParams params = obj.GetShadowSourceParams();
        // Must be read before the flags are replaced below, since the receiver list changes only
        // when old and new differ.
        const bool bReceived = params.uiShadowFlags & k3dObjShadowFlag_Receives;
        params.uiShadowFlags =
            GO3dObjShadowFlags_e((params.uiShadowFlags & kKeptFlags) | FromRecord(in));
        params.ui3dObjShadowLightMask = in.uiLightMask;
        params.ui3dObjShadowBone = in.uiShadowBone;
        params.f3dObjShadowReorientIntensity = in.fReorientIntensity;
        // Stored in eight bits, so levels from 0 to 255 come back unchanged from
        // GetShadow3dObjParams.
        params.ui3dObjShadowCasterLOD = static_cast<u8>(in.uiShadowCasterLOD);
        params.ui3dObjShadowTextureID = in.hResTexture;
        params.f3dObjShadowSize = in.fShadowSize;
        params.f3dObjShadowLODDistance = in.fCamTransitionDist;
        params.f3dObjShadowOpacity = in.fOpacity;
        params.f3dObjShadowGroupDist = in.fShadowGroupDist;
        params.f3dObjShadowCamFadeDistance = in.fCamFadeDist;
        params.f3dObjShadowCamClipDistance = in.fCamClipDist;
        params.f3dObjShadowEnvFadeDistance = in.fEnvFadeDist;
        params.f3dObjShadowEnvClipDistance = in.fEnvClipDist;
        // Done on the copy before it is stored, so that the object receives the handle and the
        // texture it names together.
        ReplaceTexture(obj, params, in.hResTexture);
        obj.SetShadowSourceParams(params);
        // Has to follow the store, as it works from the object and not from the local copy.
        obj.UpdateShadowClipping();

        const bool bReceives = params.uiShadowFlags & k3dObjShadowFlag_Receives;
        // Comparing old and new keeps a repeated set from adding the same receiver twice or
        // removing one that is not listed. An unregistered object only has its flag changed.
        if (obj.IsGORegistered() && bReceived != bReceives) {
            auto& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
            bReceives ? mgr.AddReceiver(&obj) : mgr.RemoveReceiver(&obj);
        }
    });
}

// The last match visited wins here too, and the record is left alone when nothing matches.
void GLAPI3dObj::GetLightShadowParams(GameObjHandle hObj, GetObjParams* pParams,
                                      LightShadowParams& out)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        const GOShadowSourceParams& in = obj.GetShadowSourceParams();
        out.bCastShadow = in.uiShadowFlags & k3dObjShadowFlag_CastsLightShadow;
        out.uiLightMask = in.uiLightShadowLightMask;
    });
}

void GLAPI3dObj::SetLightShadowParams(GameObjHandle hObj, GetObjParams* pParams,
                                      const LightShadowParams& in)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        GOShadowSourceParams params = obj.GetShadowSourceParams();
        // The earlier state, kept for the comparison that decides whether the caster list changes.
        const bool bCast = params.uiShadowFlags & k3dObjShadowFlag_CastsLightShadow;
        // Touches a single bit, so the settings packed by SetShadow3dObjParams in the same word
        // survive.
        params.uiShadowFlags = in.bCastShadow
                                   ? params.uiShadowFlags | k3dObjShadowFlag_CastsLightShadow
                                   : params.uiShadowFlags & ~k3dObjShadowFlag_CastsLightShadow;
        params.uiLightShadowLightMask = in.uiLightMask;
        obj.SetShadowSourceParams(params);
        // As with receivers, the manager is told only of a real change on a registered object.
        if (obj.IsGORegistered() && bCast != in.bCastShadow) {
            auto& mgr = gpGraphicsMgrPtr->mLightShadowsMgr;
            in.bCastShadow ? mgr.AddCaster(&obj) : mgr.RemoveCaster(&obj);
        }
    });
}

void GLAPI3dObj::GetShadowMapShadowParams(GameObjHandle hObj, GetObjParams* pParams,
                                          ShadowMapShadowParams& out)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        const GOShadowSourceParams& in = obj.GetShadowSourceParams();
        out.bCastShadow = in.uiShadowFlags & k3dObjShadowFlag_CastsShadowMap;
        out.uiShadowMapGeomLOD = in.ui3dObjShadowMapGeomLOD;
        out.uiShadowMapGeomLODMax = in.ui3dObjShadowMapGeomLODMax;
    });
}

// Unlike the light-shadow setter, this one stores the settings and informs no manager.
void GLAPI3dObj::SetShadowMapShadowParams(GameObjHandle hObj, GetObjParams* pParams,
                                          const ShadowMapShadowParams& in)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        GOShadowSourceParams params = obj.GetShadowSourceParams();
        params.ui3dObjShadowMapGeomLOD = in.uiShadowMapGeomLOD;
        // The field is read only from a record of 12 bytes. Another size, such as 8, stores 0 and
        // leaves the caller's memory past its shorter record unread.
        params.ui3dObjShadowMapGeomLODMax =
            in.uiSizeof == kSizeofWithLODMax ? in.uiShadowMapGeomLODMax : 0;
        params.uiShadowFlags = in.bCastShadow
                                   ? params.uiShadowFlags | k3dObjShadowFlag_CastsShadowMap
                                   : params.uiShadowFlags & ~k3dObjShadowFlag_CastsShadowMap;
        obj.SetShadowSourceParams(params);
    });
}
