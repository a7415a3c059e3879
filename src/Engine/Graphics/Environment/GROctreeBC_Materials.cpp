// An environment's materials, with their animations and texts.

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/Graphics/Environment/GROctreeBC.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialAnimation.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

#include <algorithm>

void GROctreeBC::AdoptMaterial(u32 uiMaterial, GRMaterial* pMaterial)
{
    OctreeMaterialInfo& info = mpMaterialInfo[uiMaterial];
    // Has to precede the loop, as MaterialAnimGetCount looks the material up in mppMaterials.
    mppMaterials[uiMaterial] = info.pMaterial = pMaterial;
    // Points into the info itself, as do the animation's and the text's back pointers, so the
    // infos must not move in memory from here on.
    info.ppMatAnimResult = &info.pSrcMatAnimResult;
    info.SetEnabled(true);

    // MaterialAnimPlay fills in pMaterialAnim, which ends the loop: the first animation that
    // starts by itself wins. If the second of three is marked AutoOnce and the third AutoLoop, the
    // second plays once and the third is not started.
    for (u32 i = 0; i < MaterialAnimGetCount(uiMaterial) && !info.pMaterialAnim; ++i) {
        const u32 uiFlags = pMaterial->mppMatAnims[i].muiFlags;
        if (uiFlags & (kMaterialAnimFlag_AutoLoop | kMaterialAnimFlag_AutoOnce)) {
            // With both flags set, looping wins.
            MaterialAnimPlay(MakeMaterialAnimHandle(uiMaterial, i),
                             uiFlags & kMaterialAnimFlag_AutoLoop ? u32{kMaterialAnimPlay_Loop} : 0,
                             kGameObjHandleInvalid, nullptr);
        }
    }

    pMaterial->RequestSubResourcesLoad(kResDiscardablePriority_Medium, true);
    if (pMaterial->mpText3D) {
        // The authored text has no arguments for its placeholders.
        HUDTextArgs none;
        HUDTxtMgr::SetTextInfo(ProvideTextInfo(info), pMaterial->mpText3D->uiStringID, false, none);
    }
}

GRMaterial* GROctreeBC::GetMaterial(u32 uiMaterial) const
{
    return uiMaterial < GetMaterialCount() ? mppMaterials[uiMaterial] : nullptr;
}

OctreeMaterialInfo* GROctreeBC::GetMaterialInfo(u32 uiMaterial)
{
    return uiMaterial < GetMaterialCount() ? &mpMaterialInfo[uiMaterial] : nullptr;
}

u32 GROctreeBC::FindMaterialIndexFromCRC(u32 uiCRC) const
{
    return mMaterialsCRCTable.FindID(uiCRC);
}

ANMaterialAnim* GROctreeBC::GetMaterialAnim(u32 uiMaterial) const
{
    return uiMaterial < GetMaterialCount() ? mpMaterialInfo[uiMaterial].pMaterialAnim : nullptr;
}

// Expects the info to have no animation yet, as the pointer is overwritten. The animation knows
// its info before it enters the list, so whoever walks the list finds it complete.
void GROctreeBC::CreateEnvMatAnim(OctreeMaterialInfo& info)
{
    info.pMaterialAnim = new ANMaterialAnim;
    info.pMaterialAnim->mpOctreeMatInfo = &info;
    const BUScopedLock lock(mMatAnimCritical);
    mMatAnimList.PushBack(info.pMaterialAnim);
}

void GROctreeBC::DestroyEnvMatAnim(OctreeMaterialInfo& info)
{
    if (!info.pMaterialAnim)
        return;
    const BUScopedLock lock(mMatAnimCritical);
    // ppMatAnimResult leads to this field, so readers find null once the animation is gone.
    info.pSrcMatAnimResult = nullptr;
    mMatAnimList.Remove(info.pMaterialAnim);
    // Leaves null behind, so a second call does nothing and a later play creates a new animation.
    delete std::exchange(info.pMaterialAnim, nullptr);
}

void GROctreeBC::MaterialAnimPlay(MaterialAnimHandle hAnim, u32 uiFlags, GameObjHandle hNotify,
                                  GetObjParams* pNotifyParams)
{
    // The handle names both the material and one of its animations. The material's part selects
    // the info here, and the whole handle goes on to Play.
    OctreeMaterialInfo* pInfo = GetMaterialInfo(MaterialAnimHandleGetMaterial(hAnim));
    if (!pInfo)
        return;
    if (!pInfo->pMaterialAnim)
        CreateEnvMatAnim(*pInfo);
    pInfo->pMaterialAnim->Play(hAnim, uiFlags, hNotify, pNotifyParams);
}

void GROctreeBC::MaterialAnimPause(u32 uiMaterial, bool bPause)
{
    if (ANMaterialAnim* pAnim = GetMaterialAnim(uiMaterial))
        pAnim->SetPaused(bPause);
}

void GROctreeBC::MaterialAnimStop(u32 uiMaterial)
{
    // The animation object stays in place, so the next play reuses it along with its list entry.
    if (ANMaterialAnim* pAnim = GetMaterialAnim(uiMaterial))
        pAnim->Stop(false, false);
}

void GROctreeBC::MaterialAnimSetTime(u32 uiMaterial, float fTime)
{
    if (ANMaterialAnim* pAnim = GetMaterialAnim(uiMaterial))
        pAnim->SetTime(fTime);
}

void GROctreeBC::MaterialAnimSetSpeedScale(u32 uiMaterial, float fScale)
{
    if (ANMaterialAnim* pAnim = GetMaterialAnim(uiMaterial))
        pAnim->mfSpeedScale = fScale;
}

float GROctreeBC::MaterialAnimGetSpeedScale(u32 uiMaterial) const
{
    const ANMaterialAnim* pAnim = GetMaterialAnim(uiMaterial);
    // Without an animation object the answer is 0, which a caller cannot tell from a scale that
    // was set to 0.
    return pAnim ? pAnim->mfSpeedScale : 0.0f;
}

float GROctreeBC::MaterialAnimGetDuration(u32 uiMaterial) const
{
    // This is the length of the animation that the object refers to, so a material on which
    // nothing has been played gives 0 even if it has animations.
    const ANMaterialAnim* pAnim = GetMaterialAnim(uiMaterial);
    const GRMaterialAnimation* pData =
        pAnim ? pAnim->GetMaterialAnimation(mppMaterials.data(), GetMaterialCount()) : nullptr;
    return pData ? pData->GetDuration() : 0.0f;
}

u32 GROctreeBC::MaterialAnimGetCount(u32 uiMaterial) const
{
    // Null covers both an index out of range and a material that failed to load.
    const GRMaterial* pMaterial = GetMaterial(uiMaterial);
    return pMaterial ? pMaterial->mppMatAnims.GetCount() : 0;
}

void GROctreeBC::UpdateEnvMatAnim(float fDeltaT)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(muiPackageId);
    // A package that cannot be found does not count as paused, so the animations go on.
    if (pPackage && pPackage->GetEffectivePausedMask() != 0)
        return;
    for (ANMaterialAnim* pAnim : mMatAnimList)
        pAnim->Update(fDeltaT, mppMaterials.data(), GetMaterialCount(), kGameObjHandleInvalid);
}

Text3DInfo* GROctreeBC::GetTextInfo(u32 uiMaterial) const
{
    return uiMaterial < GetMaterialCount() ? mpMaterialInfo[uiMaterial].pText3DInfo : nullptr;
}

// Creates the text on first use. While the environment is registered, the text must join the
// graphics manager's list at once, because RegisterText3D has already been through. Otherwise it
// waits for that call, which would add it a second time if it were listed here.
Text3DInfo* GROctreeBC::ProvideTextInfo(OctreeMaterialInfo& info)
{
    if (!info.pText3DInfo) {
        info.pText3DInfo = new Text3DInfo;
        info.pText3DInfo->pOctreeMatInfo = &info;
        if (IsRegistered())
            gpGraphicsMgrPtr->AddEnvText3DInfo(info.pText3DInfo);
    }
    return info.pText3DInfo;
}

u32 GROctreeBC::SetText(u32 uiMaterial, StringHandle hText, va_list args)
{
    OctreeMaterialInfo* pInfo = GetMaterialInfo(uiMaterial);
    return pInfo ? HUDTxtMgr::SetTextInfoV(ProvideTextInfo(*pInfo), hText, false, args) : 0;
}

void GROctreeBC::SetFormatedText(u32 uiMaterial, const char16_t* pText)
{
    OctreeMaterialInfo* pInfo = GetMaterialInfo(uiMaterial);
    // A null text leaves the current one as it is, and creates none.
    if (!pInfo || !pText)
        return;
    ProvideTextInfo(*pInfo);
    HUDTxtMgr::SetFormatedTextInfo(pInfo->pText3DInfo, pText);
}

void GROctreeBC::GetText(u32 uiMaterial, char16_t* pText, u32 uiCapacity) const
{
    const Text3DInfo* pInfo = GetTextInfo(uiMaterial);
    // Counts the terminator. A stored count of 6 and a capacity of 4 give 4: three characters are
    // copied and the zero goes to index 3, where copy_n's result points. The test for 0 also keeps
    // uiCount - 1 from wrapping round, and then pText is left untouched.
    const u32 uiCount = pInfo ? BUMin(uiCapacity, pInfo->pString.GetCount()) : 0;
    if (pText && uiCount > 0)
        *std::copy_n(pInfo->pString.data(), uiCount - 1, pText) = 0;
}

void GROctreeBC::RegisterText3D()
{
    // Covers the texts that exist by now; ProvideTextInfo adds later ones itself once the
    // registered flag is set.
    for (const OctreeMaterialInfo& info : mpMaterialInfo) {
        if (info.pText3DInfo)
            gpGraphicsMgrPtr->AddEnvText3DInfo(info.pText3DInfo);
    }
}

void GROctreeBC::UnregisterText3D()
{
    // Only takes the texts off the list. They still belong to their infos and keep their content
    // for another registration.
    for (const OctreeMaterialInfo& info : mpMaterialInfo) {
        if (info.pText3DInfo)
            gpGraphicsMgrPtr->RemoveEnvText3DInfo(info.pText3DInfo);
    }
}
