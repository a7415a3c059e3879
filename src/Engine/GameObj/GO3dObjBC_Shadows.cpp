// How a 3D object takes part in shadows: its settings, its shadow companion and its places with
// the shadow managers.

#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <cmath>

namespace {

// Loads and corrects an object's shadow settings, and enters or removes the object as shadow
// receiver, caster and owner of a GO3dObjShadow. RegisterShadows drives this: on registering it
// follows the settings' flags, on unregistering it withdraws everything. The GO3dObjShadow exists
// only while the object is registered and casts, and its clipping box is rebuilt from the object's
// sphere and the direction of the last projection.
constexpr float kfShadowSphereScale = 1.15f;

} // namespace

void GOTextureUsage::Set(RZTexture* pTexture)
{
    // The new reference is taken first: if the same texture is set again, releasing first could
    // drop its last reference.
    if (pTexture)
        pTexture->Get();
    RZSafeRelease(mpTexture);
    mpTexture = pTexture;
}

bool GO3dObjBC::LoadShadowRecord(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    GOShadowSourceParams& params = mInfo.shadowParams;
    params.uiShadowFlags = GO3dObjShadowFlags_e(in.U32());
    params.ui3dObjShadowLightMask = in.U32();
    params.ui3dObjShadowBone = in.U32();
    params.f3dObjShadowReorientIntensity = in.F32();
    params.ui3dObjShadowMapGeomLOD = in.U8();
    params.ui3dObjShadowCasterLOD = in.U8();
    params.ui3dObjShadowMapGeomLODMax = in.U8();
    params.uiPad = in.U8();
    in.Array(params.f3dObjShadowTexLOD);
    const u32 uiTextureCRC = in.U32();
    // The order of this list is the order of the values in the record, so it must not be
    // rearranged.
    for (float* pfValue :
         {&params.f3dObjShadowSize, &params.f3dObjShadowLODDistance, &params.f3dObjShadowOpacity,
          &params.f3dObjShadowGroupDist, &params.f3dObjShadowCamFadeDistance,
          &params.f3dObjShadowCamClipDistance, &params.f3dObjShadowEnvFadeDistance,
          &params.f3dObjShadowEnvClipDistance}) {
        *pfValue = in.F32();
        // Infinities, NaN and negative values make the whole record fail at the Ok test below.
        in.Require(std::isfinite(*pfValue) && *pfValue >= 0.0f);
    }
    params.uiLightShadowLightMask = in.U32();
    if (!in.Ok())
        return BUFail("a 3D object's shadow record is malformed");

    // Cleared first, so that a record that names no texture leaves none behind from earlier
    // settings.
    params.p3dObjShadowTexture.Set(nullptr);
    params.ui3dObjShadowTextureID = kResourceHandleInvalid;
    if (uiTextureCRC == kNoCRC)
        return true;
    RZTexture* pTexture = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(uiTextureCRC);
    if (!pTexture)
        return BUFail("a 3D object's shadow names a texture that is not loaded");
    params.p3dObjShadowTexture.Set(pTexture);
    params.ui3dObjShadowTextureID =
        gpResourceMgrPtr->GetResourceHandleByCRC(RZTexture::kType, uiTextureCRC);
    // Set has taken a reference of its own, so the one from the lookup is given back.
    RZSafeRelease(pTexture);
    return true;
}

void GO3dObjBC::SetShadowSourceParams(const GOShadowSourceParams& params)
{
    // A shadow with no size would give its projection no width, and a fade that starts at or
    // beyond the end of the volume would have no room to fall off in.
    constexpr float kfEnvFadeShare = 0.99f;
    constexpr u8 kLastCasterLOD = 15;
    GOShadowSourceParams& own = mInfo.shadowParams;
    own = params;
    if (own.f3dObjShadowSize <= 0.0f)
        own.f3dObjShadowSize = 1.0f;
    // A fade distance of 50 with a clip distance of 40 becomes 39.6.
    if (own.f3dObjShadowEnvFadeDistance >= own.f3dObjShadowEnvClipDistance)
        own.f3dObjShadowEnvFadeDistance = kfEnvFadeShare * own.f3dObjShadowEnvClipDistance;
    // With three levels of detail, a setting of 2 is kept and 3 becomes 15.
    if (own.ui3dObjShadowCasterLOD >= GetNbLODs(0))
        own.ui3dObjShadowCasterLOD = kLastCasterLOD;
}

void GO3dObjBC::HoldShadowTexels(RZTexture* pTexture)
{
    // The old texture's data is released before Set drops the reference that keeps the texture
    // itself alive. Passing null just lets go.
    if (mShadowTexels)
        gpResourceMgrPtr->ReleaseDiscardableData(mShadowTexels, false);
    if (pTexture)
        gpResourceMgrPtr->AcquireDiscardableData(pTexture, kResDiscardablePriority_Medium, false);
    mShadowTexels.Set(pTexture);
}

void GO3dObjBC::UpdateShadowClipping()
{
    const bool bCasts =
        IsGORegistered() && (GetShadowSourceParams().uiShadowFlags & k3dObjShadowFlag_Casts);
    if (!bCasts) {
        mpObjShadow.Reset();
        return;
    }
    if (!mpObjShadow) {
        // The cast requires that each GO3dObjBC that gets here really is a GO3dObj.
        mpObjShadow = BUMakeOwned<GO3dObjShadow>(static_cast<GO3dObj*>(this));
        mpObjShadow->RegisterToClippingMgr(true);
    }
    mpObjShadow->UpdateBoundingVolume();
}

void GO3dObjBC::RegisterShadows(bool bRegister)
{
    if (!gpGraphicsMgrPtr)
        return;
    auto* pSelf = static_cast<GO3dObj*>(this);
    const GOShadowSourceParams& params = GetShadowSourceParams();
    const u32 uiFlags = params.uiShadowFlags;
    GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    if (bRegister && (uiFlags & k3dObjShadowFlag_Receives))
        graphics.m3dObjShadowsMgr.AddReceiver(pSelf);
    else if (!bRegister)
        graphics.m3dObjShadowsMgr.RemoveReceiver(pSelf);
    if (bRegister && (uiFlags & k3dObjShadowFlag_CastsLightShadow))
        graphics.mLightShadowsMgr.AddCaster(pSelf);
    else if (!bRegister)
        graphics.mLightShadowsMgr.RemoveCaster(pSelf);

    // The test of mShadowTexels keeps a repeated registration from acquiring the data again.
    if (bRegister && !mShadowTexels && params.p3dObjShadowTexture)
        HoldShadowTexels(params.p3dObjShadowTexture);
    else if (!bRegister)
        HoldShadowTexels(nullptr);

    if (bRegister)
        UpdateShadowClipping();
    else
        mpObjShadow.Reset();
}

void GO3dObjBC::FlagChildrenAsShadowGrouped()
{
    for (GOGameObj* pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
        // The descent goes through 3D objects only: one that hangs below another kind of child is
        // not reached.
        if (pChild->mGameObjType != kGameObjectType_3dObj)
            continue;
        auto& child = static_cast<GO3dObjBC&>(*pChild);
        child.mui3dObjFlags |= k3dObjFlag_ShadowGrouped | k3dObjFlag_NoOwnShadow;
        child.FlagChildrenAsShadowGrouped();
    }
}

void GO3dObjBC::ComputeShadowBSphere(BUSphere& out) const
{
    out = GetBoundingSphere();
}

void GO3dObjShadow::RegisterToClippingMgr(bool bRegister)
{
    if (!bRegister)
        return Unregister();
    // Registration comes first because UpdateBoundingVolume does nothing for an unregistered
    // shadow.
    Register(GRClipObjType_3dObjShadow);
    SetRenderCamMask(mpObj->GetRenderCamMask());
    UpdateBoundingVolume();
}

void GO3dObjShadow::UpdateBoundingVolume()
{
    if (!IsRegisteredToClippingMgr())
        return;
    const GOShadowSourceParams& settings = mpObj->GetShadowSourceParams();
    const BUSphere sphere = mpObj->GetBoundingSphere();
    const float fRadius = BUMax(sphere.mfRadius, settings.f3dObjShadowSize) * kfShadowSphereScale;
    // The box encloses the sphere at both ends of the shadow's reach. With the object at the
    // origin, sphere radius 2, shadow size 3, direction straight down and clip distance 10, the
    // radius is 3 * 1.15 = 3.45 and the box runs from y = -13.45 to 3.45.
    const BUVector3 vEnd = sphere.mOrigin + mvDirection * settings.f3dObjShadowEnvClipDistance;
    const BUVector3 vReach(fRadius);
    SetBoundingVolume(
        ToBox({Min(sphere.mOrigin, vEnd) - vReach, Max(sphere.mOrigin, vEnd) + vReach}));
}
