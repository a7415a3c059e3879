// Which objects cast a shadow this frame, in which groups, turned by which light.

#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Shadows/GR3dObjShadowsMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZTexture.h"

#include <algorithm>
#include <cmath>

namespace {

/// Game-object flag that takes an object out of the casters without flagging it.
constexpr u32 kGOFlag_SkipShadow = kGOFlag_ShownByHUD;

// Followers of a group carry both flags, its leader only the first. Either one marks an object as
// already settled for this frame's grouping.
constexpr u32 kGroupFlags = k3dObjFlag_ShadowGrouped | k3dObjFlag_NoOwnShadow;

/// A clip distance of 0 is none.
bool CastsNothing(GO3dObj& obj, float fDistance)
{
    const GOShadowSourceParams& settings = obj.GetShadowSourceParams();
    RZGeometry* pGeometry = obj.GetGeometry(0);
    // A shadow without a texture of its own is not held back; only one that is set but still
    // unloaded counts as missing.
    const bool bTextureMissing =
        settings.p3dObjShadowTexture && !settings.p3dObjShadowTexture->IsResLoaded(false);
    // The two limits differ at equality: an object exactly at its clip distance still casts, one
    // exactly at the camera clip distance does not. Rejecting an environment clip distance of 0
    // also matters later, since SetupShadowMatrices divides by it.
    return (obj.mui3dObjFlags & (k3dObjFlag_NotRendered | k3dObjFlag_Dome)) ||
           !(settings.uiShadowFlags & k3dObjShadowFlag_Casts) ||
           (obj.mfClipDistance > 0.0f && fDistance > obj.mfClipDistance) || !pGeometry ||
           !pGeometry->IsResLoadedQuick() || settings.f3dObjShadowEnvClipDistance <= 0.0f ||
           settings.f3dObjShadowCamClipDistance <= obj.GetDist() || bTextureMissing;
}

/// Whether a spot light's cone reaches the sphere.
bool IsInCone(const GOLight& light, const BUSphere& sphere)
{
    // Here t is how far along the axis the sphere's centre lies. Spheres wholly past the light's
    // end or wholly behind it go first.
    const BUVector3 v = sphere.mOrigin - light.GetWorldPos();
    const BUVector3& vAxis = light.GetWorldMat().At();
    const float t = Dot(v, vAxis), r = sphere.mfRadius;
    if (t - r > light.mfAttEnd || t < -r)
        return false;
    // With the centre behind the light the cone has no width to compare with, so the sphere counts
    // only if it contains the light's position.
    if (t < 0.0f)
        return Dot(v, v) < r * r;
    // The cone's radius at depth t is t * tan(mfFallOff). With t = 10 and a tangent of 0.5 it is
    // 5, so a sphere of radius 1 whose centre is 5.5 off the axis passes, as 4.5 < 5.
    return Length(v - vAxis * t) - r < t * std::tan(light.mfFallOff);
}

} // namespace

// Relies on ProcessShadowLOD stamping the slot after this call. A slot that missed a frame loses
// its state here, so a stale fade is not resumed.
void ShadowLODInfo::Update()
{
    // The stamp has 16 bits, so the frame before is cut to 16 bits too; at frame 65536 the
    // expected stamp is 65535 and the comparison survives the wrap.
    const u16 uiPrevious = static_cast<u16>(gpEngineMgrPtr->muiFrameCount - 1);
    if (muiFrameCount != uiPrevious) {
        muiFlags = 0;
        mfTime = 0.0f;
        return;
    }
    const float fStep = gpEngineMgrPtr->mEngineTimer.mfDelta / kFadeSeconds;
    if (muiFlags & kFlag_FadingIn) {
        mfTime = BUMin(mfTime + fStep, 1.0f);
        if (mfTime >= 1.0f)
            muiFlags &= ~kFlag_FadingIn;
    } else if (muiFlags & kFlag_FadingOut) {
        mfTime = BUMax(mfTime - fStep, 0.0f);
        // The shadow stays on while it fades out; clearing kFlag_On only at 0 lets
        // ProcessShadowLOD switch it on again later.
        if (mfTime <= 0.0f)
            muiFlags &= ~(kFlag_On | kFlag_FadingOut);
    }
}

void GR3dObjShadowsMgrBC::AddLight(GOLight* pLight)
{
    mLights.Add(pLight, pLight->muiShadowFlags, kLightShadowFlag_3dObjShadows);
}

void GR3dObjShadowsMgrBC::RemoveLight(GOLight* pLight)
{
    mLights.Remove(pLight, pLight->muiShadowFlags, kLightShadowFlag_3dObjShadows);
}

void GR3dObjShadowsMgrBC::AddReceiver(GO3dObj* pObj)
{
    mReceivers.Add(pObj, pObj->mui3dObjFlags, k3dObjFlag_ShadowReceiver);
}

void GR3dObjShadowsMgrBC::RemoveReceiver(GO3dObj* pObj)
{
    mReceivers.Remove(pObj, pObj->mui3dObjFlags, k3dObjFlag_ShadowReceiver);
}

// Works in two passes: the first clears last frame's links and flags and collects the possible
// casters, the second grows groups from them in list order. Grouping reads the flags as "already
// taken", so the clearing has to be finished first.
void GR3dObjShadowsMgrBC::ProcessVisible3dObjShadow(std::span<const GRObjClipResult> results)
{
    MMAutoWorkBuffer<GO3dObj*> scratch(static_cast<u32>(results.size()));
    u32 uiCount = 0;
    for (const auto& [pClippable, fDistance] : results) {
        GO3dObj& obj = *static_cast<GO3dObjShadow*>(pClippable)->Get3dObj();
        obj.GetObjShadow()->SetShadowGroupNext(nullptr);
        obj.mui3dObjFlags &= ~kGroupFlags;
        // The order of the tests counts: a killed object is flagged even if it also has the skip
        // flag, while a living one with that flag is left out unflagged.
        if (obj.IsKilled())
            obj.mui3dObjFlags |= k3dObjFlag_NoOwnShadow;
        else if (obj.HasAnyFlag(kGOFlag_SkipShadow))
            continue;
        else if (CastsNothing(obj, fDistance))
            obj.mui3dObjFlags |= k3dObjFlag_NoOwnShadow;
        else
            scratch[uiCount++] = &obj;
    }

    const std::span candidates(scratch.data(), uiCount);
    for (GO3dObj* pLeader : candidates) {
        if (pLeader->mui3dObjFlags & kGroupFlags)
            continue;
        // Comes before the distance test, so it also runs for an object that forms no group.
        pLeader->FlagChildrenAsShadowGrouped();
        if (pLeader->GetShadowSourceParams().f3dObjShadowGroupDist == 0.0f)
            continue;

        // Set before the search because the leader is among the candidates too, at distance 0 from
        // itself, and would otherwise join its own group. Without k3dObjFlag_NoOwnShadow it
        // remains the group's caster.
        pLeader->mui3dObjFlags |= k3dObjFlag_ShadowGrouped;
        GO3dObj* members[kMaxGroupSize] = {pLeader};
        u32 uiMembers = 1;
        // The array doubles as a queue: each member found becomes a search centre in turn, so
        // groups spread by chains. With group distances of 5 and objects at 0, 4 and 8, the last
        // joins through the second. The leader counts towards kMaxGroupSize.
        for (u32 m = 0; m < uiMembers && uiMembers < kMaxGroupSize; ++m) {
            GO3dObj& member = *members[m];
            const float fGm = member.GetShadowSourceParams().f3dObjShadowGroupDist;
            const BUVector3 vCm = member.GetBoundingVolume().mOrigin;
            for (GO3dObj* pCandidate : candidates) {
                if (uiMembers >= kMaxGroupSize)
                    break;
                const float fGc = pCandidate->GetShadowSourceParams().f3dObjShadowGroupDist;
                const float fSqr = SqrDistance(vCm, pCandidate->GetBoundingVolume().mOrigin);
                // Both objects must accept the gap: distances of 3 and 5 do not join across 4.
                if ((pCandidate->mui3dObjFlags & kGroupFlags) || fGc == 0.0f ||
                    !(fSqr < fGm * fGm && fSqr < fGc * fGc))
                    continue;
                GO3dObjShadow& link = *member.GetObjShadow();
                // Inserts the candidate right behind the member, so the member's old link must be
                // read before it is replaced. A leader A that takes B and then C gives A, C, B.
                pCandidate->GetObjShadow()->SetShadowGroupNext(link.GetShadowGroupNext());
                link.SetShadowGroupNext(pCandidate);
                members[uiMembers++] = pCandidate;
                pCandidate->mui3dObjFlags |= kGroupFlags;
            }
        }
    }
}

GOLight* GR3dObjShadowsMgrBC::FindOrientingLight(const GO3dObj& obj)
{
    // Lights may be added from other threads, so the lock is held for the whole search.
    BUScopedLock lock(mLights.mLock);
    GOLight* pBest = nullptr;
    float fBestSqr = kfFloatMax;
    const u32 uiMask = obj.GetShadowSourceParams().ui3dObjShadowLightMask;
    for (GOLight* pLight : mLights.mItems) {
        const GOLight& light = *pLight;
        if (!light.HasAllFlags(kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered) ||
            !(light.muiObjEffectMask & uiMask))
            continue;
        // Directional lights skip the reach test below but still compete by the distance to their
        // position.
        const float fSqr = SqrDistance(light.GetWorldPos(), obj.GetWorldPos());
        if (!(light.muiLightFlags & kLightFlag_Directional) &&
            fSqr > light.mfAttEnd * light.mfAttEnd)
            continue;
        if ((light.muiLightFlags & kLightFlag_Spot) && !IsInCone(light, obj.GetBoundingVolume()))
            continue;
        // At equal distances the light later in the list wins.
        if (fSqr <= fBestSqr) {
            fBestSqr = fSqr;
            pBest = pLight;
        }
    }
    return pBest;
}

// A ratio of 0 shows only the textured shadow, 1 only the rendered one. The fade state is kept per
// camera slot but the ratio once per object, so each call replaces the value of the slot before.
void GR3dObjShadowsMgrBC::ProcessShadowLOD(GO3dObj& obj, u32 uiCamSlot)
{
    const GOShadowSourceParams& settings = obj.GetShadowSourceParams();
    float& fRatio = obj.GetObjShadow()->GetShadowCasterInfo().mfRtoTRatio;
    if (!(settings.uiShadowFlags & k3dObjShadowFlag_Rendered))
        return void(fRatio = 0.0f);
    if (!(settings.uiShadowFlags & k3dObjShadowFlag_Textured))
        return void(fRatio = 1.0f);

    const float fDistance = obj.GetDist();
    ShadowLODInfo& info = obj.GetObjShadow()->GetShadowLODInfo(uiCamSlot);
    // Must run before the stamp is renewed below, as it compares the stamp with the previous
    // frame.
    if (info.muiFlags & ShadowLODInfo::kFlag_On)
        info.Update();

    const bool bSeenBefore =
        info.muiFrameCount == static_cast<u16>(gpEngineMgrPtr->muiFrameCount - 1);
    // A fade under way is not reversed: an object that comes near during a fade-out still has
    // kFlag_On, so the fade-in waits until the fade-out has ended.
    if (fDistance < settings.f3dObjShadowLODDistance &&
        !(info.muiFlags & (ShadowLODInfo::kFlag_On | ShadowLODInfo::kFlag_FadingIn))) {
        // Only a slot handled in the previous frame fades, starting at 0.05; otherwise the
        // rendered shadow appears at full weight at once, there being no earlier picture to blend
        // from.
        info.muiFlags = bSeenBefore ? ShadowLODInfo::kFlag_On | ShadowLODInfo::kFlag_FadingIn
                                    : ShadowLODInfo::kFlag_On;
        info.mfTime = bSeenBefore ? 0.05f : 1.0f;
    } else if (fDistance >= settings.f3dObjShadowLODDistance &&
               (info.muiFlags & ShadowLODInfo::kFlag_On) &&
               !(info.muiFlags &
                 (ShadowLODInfo::kFlag_FadingIn | ShadowLODInfo::kFlag_FadingOut))) {
        info.muiFlags = bSeenBefore ? info.muiFlags | ShadowLODInfo::kFlag_FadingOut : 0;
        info.mfTime = bSeenBefore ? 0.95f : 0.0f;
    }
    info.muiFrameCount = static_cast<u16>(gpEngineMgrPtr->muiFrameCount);
    fRatio = info.mfTime;
}
