// What a 3D object keeps for itself of the materials that it shares with others.

#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Resources/RZGeometry.h"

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
    return !pMaterial || !(pMaterial->GetEXFlags() & kMultiMaterial);
}

GeomMaterialInfo* GO3dObjBC::GetMaterialInfo(u32 uiMatId, u32 uiGeomId)
{
    const RZGeometry* pGeometry = GetGeometry(uiGeomId);
    if (IsInstance() || !pGeometry || uiMatId >= pGeometry->GetNbMaterials())
        return nullptr;

    auto& infos = mInfo.mpGeomList[uiGeomId].ppMaterialInfo;
    if (infos.IsEmpty())
        infos.Allocate(pGeometry->GetNbMaterials());
    if (infos[uiMatId])
        return infos[uiMatId];

    const GRMaterial* pMaterial = pGeometry->GetMaterial(uiMatId);
    GeomMaterialInfo* pInfo = infos[uiMatId] = new GeomMaterialInfo;
    pInfo->SetEnabled(IsEnabledAtFirst(pMaterial));
    pInfo->uiOverrideGeom = static_cast<u16>(uiMatId);
    if (pMaterial) {
        pInfo->fDistortionAlpha = pMaterial->mfDistortionAlpha;
        pInfo->fDistortionIndex = pMaterial->mfDistortionIndex;
    }
    return pInfo;
}

void GO3dObjBC::FreeMaterialInfos(GO3dObjGeomInfo& slot)
{
    for (GeomMaterialInfo* pInfo : slot.ppMaterialInfo) {
        if (pInfo)
            FreeMaterialAnim(*pInfo);
        delete pInfo;
    }
    slot.ppMaterialInfo.Destroy();
}

void GO3dObjBC::MaterialAnimPlay(u32 hAnim, u32 uiFlags, GameObjHandle hNotify,
                                 GetObjParams* pNotifyParams, u32 uiGeomId)
{
    const u32 uiMatId = MaterialAnimHandleGetMaterial(hAnim);
    GeomMaterialInfo* pInfo = GetMaterialInfo(uiMatId, uiGeomId);
    if (!pInfo || !GetMaterial(uiMatId, uiGeomId))
        return;
    if (!pInfo->pMaterialAnim) {
        pInfo->pMaterialAnim = new ANMaterialAnim;
        ++muiMatAnimsCount;
    }
    pInfo->pMaterialAnim->Play(hAnim, uiFlags, hNotify, pNotifyParams);
}

void GO3dObjBC::MaterialAnimStop(u32 uiMatId, u32 uiGeomId)
{
    if (GeomMaterialInfo* pInfo = GetMaterialInfo(uiMatId, uiGeomId))
        FreeMaterialAnim(*pInfo);
}

void GO3dObjBC::FreeMaterialAnim(GeomMaterialInfo& info)
{
    ANMaterialAnim* pAnim = std::exchange(info.pMaterialAnim, nullptr);
    if (!pAnim)
        return;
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
        for (u32 m = 0; g < slots.GetCount() && m < slots[g].ppMaterialInfo.GetCount(); ++m) {
            const GeomMaterialInfo* pInfo = slots[g].ppMaterialInfo[m];
            ANMaterialAnim* pAnim = mpUpdatingAnim = pInfo ? pInfo->pMaterialAnim : nullptr;
            if (!pAnim)
                continue;
            const std::span materials = slots[g].pGeometry->GetMaterials();
            pAnim->Update(fDeltaT, materials.data(), materials.size(), GetHandle());
            if (!std::exchange(mpUpdatingAnim, nullptr))
                delete pAnim;
        }
    }
}
