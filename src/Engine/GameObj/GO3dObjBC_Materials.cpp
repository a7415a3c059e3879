// What a 3D object keeps for itself of the materials that it shares with others.

#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialAnimation.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Resources/RZGeometry.h"
#include "Platform/Assert.h"

// Looks up an object's materials through its geometry and holds the state that belongs to this
// object alone: a GeomMaterialInfo per material, made on first request, and the animation playing
// on it. Playing creates an ANMaterialAnim in that record, UpdateMaterialAnims steps the
// animations, and stopping goes through FreeMaterialAnim, which also keeps muiMatAnimsCount right.
// Since an end message may stop an animation in the midst of its own update, mpUpdatingAnim
// decides which of the two functions deletes it. Instances hold no records and can read those of
// their source.
GRMaterial* GO3dObjBC::GetMaterial(u32 uiMatId, u32 uiGeomId) const
{
    const RZGeometry* pGeometry = GetGeometry(uiGeomId);
    return pGeometry ? pGeometry->GetMaterial(uiMatId) : nullptr;
}

u32 GO3dObjBC::FindMaterialIndexFromCRC(u32 uiCRC, u32 uiGeomId) const
{
    const RZGeometry* pGeometry = GetGeometry(uiGeomId);
    return pGeometry ? pGeometry->FindMaterialIndexFromCRC(uiCRC) : RZGeometry::kNoIndex;
}

bool GO3dObjBC::IsEnabledAtFirst(const GRMaterial* pMaterial)
{
    // Multi materials are alternatives, among which the logic chooses.
    constexpr u32 kMultiMaterial = 0x400;
    // A missing material counts as enabled.
    return !pMaterial || !(pMaterial->GetEXFlags() & kMultiMaterial);
}

// Gives the object's record for a material, creating it if need be. It returns null for an
// instance, a missing geometry or an index out of range, so callers must test the result.
GeomMaterialInfo* GO3dObjBC::GetMaterialInfo(u32 uiMatId, u32 uiGeomId)
{
    const RZGeometry* pGeometry = GetGeometry(uiGeomId);
    if (IsInstance() || !pGeometry || uiMatId >= pGeometry->GetNbMaterials())
        return nullptr;

    auto& infos = mInfo.mpGeomList[uiGeomId].ppMaterialInfo;
    // The table is made on the first request for the geometry, with a place for each of its
    // materials. A place stays null until its own material is asked for.
    if (infos.IsEmpty())
        infos.Allocate(pGeometry->GetNbMaterials());
    if (infos[uiMatId])
        return infos[uiMatId];

    const GRMaterial* pMaterial = pGeometry->GetMaterial(uiMatId);
    GeomMaterialInfo* pInfo = infos[uiMatId] = new GeomMaterialInfo;
    pInfo->SetEnabled(IsEnabledAtFirst(pMaterial));
    pInfo->uiOverrideGeom = static_cast<u16>(uiMatId);
    // Without a material the record keeps the values it was constructed with.
    if (pMaterial) {
        pInfo->fDistortionAlpha = pMaterial->mfDistortionAlpha;
        pInfo->fDistortionIndex = pMaterial->mfDistortionIndex;
    }
    return pInfo;
}

// Frees the records of one geometry slot with all that they own. The table ends up empty, so that
// a later GetMaterialInfo builds it afresh.
void GO3dObjBC::FreeMaterialInfos(GO3dObjGeomInfo& slot)
{
    for (GeomMaterialInfo* pInfo : slot.ppMaterialInfo) {
        if (pInfo) {
            // Goes through FreeMaterialAnim instead of a plain delete, so that the count stays
            // right and an animation now being updated outlives its update.
            FreeMaterialAnim(*pInfo);
            // The graphics manager must let go of the text before it is deleted, or it would be
            // left with a dangling pointer.
            if (pInfo->pText3DInfo && gpGraphicsMgrPtr)
                gpGraphicsMgrPtr->RemoveEnvText3DInfo(pInfo->pText3DInfo);
            delete pInfo->pText3DInfo;
        }
        delete pInfo;
    }
    slot.ppMaterialInfo.Destroy();
}

void GO3dObjBC::MaterialAnimPlay(u32 hAnim, u32 uiFlags, GameObjHandle hNotify,
                                 GetObjParams* pNotifyParams, u32 uiGeomId)
{
    const BUScopedLock lock(mInfo.mSpinLockRE);
    // The handle carries both the material and the animation index, as packed by
    // MakeMaterialAnimHandle.
    const u32 uiMatId = MaterialAnimHandleGetMaterial(hAnim);
    GeomMaterialInfo* pInfo = GetMaterialInfo(uiMatId, uiGeomId);
    if (!pInfo || !GetMaterial(uiMatId, uiGeomId))
        return;
    // A material has at most one animation object. Playing again reuses it, so it is counted once
    // however often it is restarted.
    if (!pInfo->pMaterialAnim) {
        pInfo->pMaterialAnim = new ANMaterialAnim;
        ++muiMatAnimsCount;
    }
    pInfo->pMaterialAnim->Play(hAnim, uiFlags, hNotify, pNotifyParams);
}

void GO3dObjBC::MaterialAnimStop(u32 uiMatId, u32 uiGeomId)
{
    const BUScopedLock lock(mInfo.mSpinLockRE);
    if (GeomMaterialInfo* pInfo = GetMaterialInfo(uiMatId, uiGeomId))
        FreeMaterialAnim(*pInfo);
}

void GO3dObjBC::FreeMaterialAnim(GeomMaterialInfo& info)
{
    // The slot is emptied before Stop is called. Code that runs during the stop and comes back
    // here finds nothing, and so cannot count or free the same animation twice.
    ANMaterialAnim* pAnim = std::exchange(info.pMaterialAnim, nullptr);
    if (!pAnim)
        return;
    BUAssert(muiMatAnimsCount > 0);
    --muiMatAnimsCount;
    pAnim->Stop(false, false);

    // The receiver of its end message may be the one who stops it.
    if (pAnim == mpUpdatingAnim)
        mpUpdatingAnim = nullptr;
    else
        delete pAnim;
}

void GO3dObjBC::UpdateMaterialAnims(float fDeltaT)
{
    // An end message may change any slot, so nothing is held from one animation to the next.
    const auto& slots = mInfo.mpGeomList;
    for (u32 g = 0; g < slots.GetCount(); ++g) {
        // The geometry index is tested again because the slot list itself may have become shorter
        // during the last Update.
        for (u32 m = 0; g < slots.GetCount() && m < slots[g].ppMaterialInfo.GetCount(); ++m) {
            const GeomMaterialInfo* pInfo = slots[g].ppMaterialInfo[m];
            ANMaterialAnim* pAnim = mpUpdatingAnim = pInfo ? pInfo->pMaterialAnim : nullptr;
            if (!pAnim)
                continue;
            const std::span materials = slots[g].pGeometry->GetMaterials();
            pAnim->Update(fDeltaT, materials.data(), materials.size(), GetHandle());
            // Null here means that FreeMaterialAnim took the animation out of its slot during
            // Update. If the receiver of material 2's end message stops material 2, the slot is
            // emptied and the count lowered there, and the object is deleted here. If the pointer
            // is still set, the slot still owns the animation.
            if (!std::exchange(mpUpdatingAnim, nullptr))
                delete pAnim;
        }
    }
}

// Finds a material's animation without creating a record. With bDrawn an instance answers for what
// it shows; without it an instance has none.
ANMaterialAnim* GO3dObjBC::GetMaterialAnim(u32 uiMatId, u32 uiGeomId, bool bDrawn) const
{
    // An instance plays nothing of its own; what it shows plays on its source.
    const GO3dObjSourceInfo& info = bDrawn ? *mpInstanceInfo : mInfo;
    const RZGeometry* pGeometry = GetGeometry(uiGeomId);
    if ((IsInstance() && !bDrawn) || !pGeometry || !pGeometry->IsResLoaded(false))
        return nullptr;
    const auto& infos = info.mpGeomList[uiGeomId].ppMaterialInfo;
    // The bound is the table's size, not the geometry's material count, since the table is empty
    // until a first record is made.
    const GeomMaterialInfo* pInfo = uiMatId < infos.GetCount() ? infos[uiMatId] : nullptr;
    return pInfo ? pInfo->pMaterialAnim : nullptr;
}

void GO3dObjBC::MaterialAnimPlayByCRC(u32 uiMatCRC, u32 uiAnimCRC, u32 uiFlags,
                                      GameObjHandle hNotify, GetObjParams* pNotifyParams,
                                      u32 uiGeomId)
{
    const u32 uiMatId = FindMaterialIndexFromCRC(uiMatCRC, uiGeomId);
    const GRMaterial* pMaterial = GetMaterial(uiMatId, uiGeomId);
    const u32 uiAnim = pMaterial ? pMaterial->FindMatAnimIndexFromCRC(uiAnimCRC) : 0;
    // The animation index is tested here, before it goes into the handle, because MaterialAnimPlay
    // checks only the material.
    if (pMaterial && uiAnim < pMaterial->mppMatAnims.GetCount())
        MaterialAnimPlay(MakeMaterialAnimHandle(uiMatId, uiAnim), uiFlags, hNotify, pNotifyParams,
                         uiGeomId);
}

void GO3dObjBC::MaterialAnimPause(u32 uiMatId, bool bPause, u32 uiGeomId)
{
    const BUScopedLock lock(mInfo.mSpinLockRE);
    // Nothing playing means nothing to do: the pause is not remembered for an animation started
    // later. The same holds for the time and the speed scale below.
    if (ANMaterialAnim* pAnim = GetMaterialAnim(uiMatId, uiGeomId))
        pAnim->SetPaused(bPause);
}

void GO3dObjBC::MaterialAnimSetTime(u32 uiMatId, float fTime, u32 uiGeomId)
{
    const BUScopedLock lock(mInfo.mSpinLockRE);
    if (ANMaterialAnim* pAnim = GetMaterialAnim(uiMatId, uiGeomId))
        pAnim->SetTime(fTime);
}

void GO3dObjBC::MaterialAnimSetSpeedScale(u32 uiMatId, float fSpeedScale, u32 uiGeomId)
{
    const BUScopedLock lock(mInfo.mSpinLockRE);
    if (ANMaterialAnim* pAnim = GetMaterialAnim(uiMatId, uiGeomId))
        pAnim->mfSpeedScale = fSpeedScale;
}

float GO3dObjBC::MaterialAnimGetTime(u32 uiMatId, u32 uiGeomId) const
{
    const ANMaterialAnim* pAnim = GetMaterialAnim(uiMatId, uiGeomId);
    // Zero may mean either no animation or one at its start.
    return pAnim ? pAnim->GetTime() : 0.0f;
}

float GO3dObjBC::MaterialAnimGetDuration(u32 uiMatId, u32 uiGeomId) const
{
    const ANMaterialAnim* pAnim = GetMaterialAnim(uiMatId, uiGeomId);
    if (!pAnim)
        return 0.0f;
    // The geometry needs no test: GetMaterialAnim finds an animation only where there is a loaded
    // one.
    const std::span materials = GetGeometry(uiGeomId)->GetMaterials();
    const GRMaterialAnimation* pData =
        pAnim->GetMaterialAnimation(materials.data(), materials.size());
    return pData ? pData->GetDuration() : 0.0f;
}

float GO3dObjBC::MaterialAnimGetSpeedScale(u32 uiMatId, u32 uiGeomId) const
{
    // The last argument asks for the animation as drawn, so an instance reports the speed of the
    // one on its source.
    const ANMaterialAnim* pAnim = GetMaterialAnim(uiMatId, uiGeomId, true);
    return pAnim ? pAnim->mfSpeedScale : 0.0f;
}

u32 GO3dObjBC::MaterialAnimGetCount(u32 uiMatId, u32 uiGeomId) const
{
    const RZGeometry* pGeometry = GetGeometry(uiGeomId);
    // The materials are read only once the geometry has loaded; until then the count is zero.
    const GRMaterial* pMaterial =
        pGeometry && pGeometry->IsResLoaded(false) ? pGeometry->GetMaterial(uiMatId) : nullptr;
    return pMaterial ? pMaterial->mppMatAnims.GetCount() : 0;
}

// Reads one value from the animation's latest result. It returns true only if the animation really
// drives that value, which the result's flags tell.
bool GO3dObjBC::MaterialAnimGetTypeCurrentResult(u32 uiMatId, u32 uiGeomId,
                                                 CMMaterialAnimationTypes_e eType,
                                                 u32 uiAdditionalInfo, BUVector4& vResult) const
{
    const ANMaterialAnim* pAnim = GetMaterialAnim(uiMatId, uiGeomId);
    if (!pAnim || !pAnim->HasResult())
        return false;
    const ANMaterialAnimResult& result = pAnim->GetAnimResult();
    const auto has = [&](u32 uiFlag) { return (result.uiFlags & uiFlag) != 0; };
    switch (eType) {
    case kCMMaterialAnimationType_UV:
        // Each UV set has its own flag bit, so set 2 tests kMatAnimResult_UV0 shifted left by two.
        // The range is tested first, as the index also selects the array element. Colours work
        // likewise.
        if (uiAdditionalInfo >= ANMaterialAnimResult::kUVCount ||
            !has(kMatAnimResult_UV0 << uiAdditionalInfo))
            return false;
        vResult = BUVector4(result.UVTransform[uiAdditionalInfo].Trans(), 0.0f);
        return true;
    case kCMMaterialAnimationType_Color:
        if (uiAdditionalInfo >= ANMaterialAnimResult::kColorCount ||
            !has(kMatAnimResult_Color0 << uiAdditionalInfo))
            return false;
        vResult = result.vStageColor[uiAdditionalInfo];
        return true;
    case kCMMaterialAnimationType_AlphaTest:
        // From here on vResult is written even when the flag is missing, so a caller must not use
        // it unless true is returned.
        vResult = result.vStagesAlphaRef;
        return has(kMatAnimResult_AlphaRef);
    case kCMMaterialAnimationType_SpecialMapAlphaTest:
        vResult = result.vSpecialMapAlphaRef;
        return has(kMatAnimResult_SpecialMapAlphaRef);
    case kCMMaterialAnimationType_RimLightColor:
        vResult = result.vRimLightColor;
        return has(kMatAnimResult_RimLightColor);
    case kCMMaterialAnimationType_EmissiveFactor:
        vResult = BUVector4(result.fEmissiveFactor);
        return has(kMatAnimResult_EmissiveFactor);
    case kCMMaterialAnimationType_BumpFactor:
        vResult = BUVector4(result.fBumpFactor);
        return has(kMatAnimResult_BumpFactor);
    case kCMMaterialAnimationType_BumpFactor2:
        vResult = BUVector4(result.fBumpFactor2);
        return has(kMatAnimResult_BumpFactor2);
    default: return false;
    }
}

void GO3dObjBC::MaterialLoadDiscardableData(u32 uiMatId, bool bImmediate, u32 uiGeomId)
{
    // The request goes to the material itself, which other objects may share, and not to anything
    // kept by this object.
    if (GRMaterial* pMaterial = GetMaterial(uiMatId, uiGeomId))
        pMaterial->RequestSubResourcesLoad(kResDiscardablePriority_High, bImmediate);
}

void GO3dObjBC::MaterialUnloadDiscardableData(u32 uiMatId, u32 uiGeomId)
{
    if (GRMaterial* pMaterial = GetMaterial(uiMatId, uiGeomId))
        pMaterial->RequestSubResourcesUnload(false);
}

bool GO3dObjBC::MaterialIsDiscardableDataLoaded(u32 uiMatId, u32 uiGeomId) const
{
    const GRMaterial* pMaterial = GetMaterial(uiMatId, uiGeomId);
    // A material that cannot be found counts as not loaded.
    return pMaterial && pMaterial->IsAllResPreloaded();
}
