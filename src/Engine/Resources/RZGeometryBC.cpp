/*
 * Manages what a mesh uses of other resources. ResolveCRC turns the stored names of textures and
 * sub-models into pointers, and UnresolveCRC gives them back. Between the two, a load request
 * acquires their second-stage data and an unload request releases it, paired through
 * `mbResourcesAcquired`. IsResLoadedQuick remembers a successful check, so that the resources are
 * not asked again on each call.
 */
#include "Engine/Resources/RZGeometryBC.h"

#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Resources/RZResourceMgr.h"

RZGeometryBC::RZGeometryBC(u32 uiCRC, bool bRegister)
    : RZResourceDiscardable(kType, uiCRC, bRegister)
{
    miDeleteDelay = kRZGPUDeleteDelay;
}

// Relies on entries of one name lying side by side. If a name is at places 3 and 4, the first call
// sets the iterator to 3, the second to 4, and the third finds another name at 5, gives kNoIndex
// and leaves the iterator alone.
u32 RZGeometryBC::FindMaterialIndexFromCRC(u32 uiCRC, u32& uiIterator) const
{
    const u32 uiPlace = uiIterator == kNoIndex
                            ? static_cast<u32>(mMaterialsCRCTable.FindFirstEntryIndexByCRC(uiCRC))
                            : uiIterator + 1;
    const BUCRCTableEntry* pEntry = mMaterialsCRCTable.GetEntry(uiPlace);
    if (!pEntry || pEntry->uiCRC != uiCRC)
        return kNoIndex;
    uiIterator = uiPlace;
    return pEntry->uiID;
}

void RZGeometryBC::ResolveCRC(u32 uiPackageId)
{
    RZResource::ResolveCRC(uiPackageId);
    for (u32 i = 0; i < mppTextures.GetCount(); ++i)
        mppTextures[i] =
            gpResourceMgrPtr->GetResourceByCRC(kCMResourceType_Texture, mpTextureCRCs[i]);
    for (u32 i = 0; i < muiNbSubModels; ++i)
        mppSubModelGeo[i] = gpResourceMgrPtr->GetResourceByCRC(kType, mpSubModelInfos[i].uiGeoCRC);
}

void RZGeometryBC::UnresolveCRC()
{
    RZResource::UnresolveCRC();
    for (RZResource*& pTexture : mppTextures)
        RZSafeRelease(pTexture);
    for (RZResource*& pGeometry : mppSubModelGeo)
        RZSafeRelease(pGeometry);
}

void RZGeometryBC::RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority)
{
    // Materials that came with the first stage can ask for their own resources. Otherwise they may
    // not be in memory yet, and `mppTextures` stands in for them below.
    if (!mbAllDiscardable) {
        for (GRMaterial* pMaterial : mppMaterials)
            pMaterial->RequestSubResourcesLoad(ePriority, true);
    }

    // A geometry that is asked for before it knows what it uses must not release that later.
    mbResourcesAcquired = HasResFlag(kRZFlag_Resolved);
    if (!mbResourcesAcquired)
        return;
    for (RZResource* pTexture : mppTextures)
        gpResourceMgrPtr->AcquireDiscardableData(pTexture, ePriority, true);
    for (RZResource* pGeometry : mppSubModelGeo)
        gpResourceMgrPtr->AcquireDiscardableData(pGeometry, ePriority, true);
}

void RZGeometryBC::RequestSpecificSubResourcesUnload()
{
    if (!mbAllDiscardable) {
        for (GRMaterial* pMaterial : mppMaterials)
            pMaterial->RequestSubResourcesUnload(true);
    }

    // The exchange clears the mark as it tests it, so a second unload, or one after a request made
    // before ResolveCRC, releases nothing.
    if (!std::exchange(mbResourcesAcquired, false))
        return;
    for (RZResource* pTexture : mppTextures)
        gpResourceMgrPtr->ReleaseDiscardableData(pTexture, true);
    for (RZResource* pGeometry : mppSubModelGeo)
        gpResourceMgrPtr->ReleaseDiscardableData(pGeometry, true);
}

bool RZGeometryBC::IsSpecificSubResourcesLoaded(bool bRecursive) const
{
    if (!RZResourceDiscardable::IsSpecificSubResourcesLoaded(bRecursive))
        return false;
    for (const RZResource* pTexture : mppTextures) {
        // A null entry is passed over, so a texture that was not found does not hold the mesh back
        // for good.
        if (pTexture && !pTexture->IsResLoaded(bRecursive))
            return false;
    }
    for (const GRMaterial* pMaterial : mppMaterials) {
        if (pMaterial && !pMaterial->IsAllResPreloaded())
            return false;
    }
    return true;
}

bool RZGeometryBC::IsResLoadedQuick()
{
    // Finding the mesh not loaded rearms the full check. Once that check succeeds, later calls
    // test just the data flag.
    if (!HasResFlag(kRZFlag_Loaded)) {
        mbShouldCheckRecursiveLoaded = true;
        return false;
    }
    if (!mbShouldCheckRecursiveLoaded)
        return HasResFlag(kRZFlag_DataPresent);

    mbShouldCheckRecursiveLoaded = !IsSpecificSubResourcesLoaded(false);
    return !mbShouldCheckRecursiveLoaded;
}

void RZGeometryBC::UnloadMaterials_HACK_UNTIL_RZMaterial()
{
    // AddResFlags gives the flags from before the call, so one step both tests and sets, and a
    // repeated call ends here.
    if (AddResFlags(kRZFlag_MaterialsUnloaded) & kRZFlag_MaterialsUnloaded)
        return;
    for (GRMaterial* pMaterial : mppMaterials) {
        if (pMaterial)
            GRMaterial::UnloadMaterial_HACK_UNTIL_RZMaterial(pMaterial);
    }
}

void RZGeometryBC::ReleaseMaterials()
{
    UnloadMaterials_HACK_UNTIL_RZMaterial();
    mMaterialsCRCTable.Clear();
    // The member is emptied before the first release, so GetMaterials does not give out materials
    // that are going away. The array itself lies in `mpData`, which the caller frees afterwards.
    for (GRMaterial* pMaterial : std::exchange(mppMaterials, {})) {
        if (pMaterial)
            GRMaterial::ReleaseMaterial(pMaterial, false);
    }
}
