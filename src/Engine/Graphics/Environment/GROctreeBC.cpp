/*
 * Holds the lifetime of an environment's materials and textures, and the settings that reach all
 * its pieces. A texture slot pairs the resource with its discardable data, and a cube map entry
 * borrows the pointer from its slot. Destruction runs from GROctree, which unregisters the
 * reflection planes, down to GROctreeBC, which lets go of animations, texts and materials.
 */
#include "Engine/Graphics/Environment/GROctreeBC.h"

#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRReflectionPlane.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

void GROctreeTexture::Acquire(u32 uiCRC, bool bImmediateProcess)
{
    // The old texture goes first, so the slot never holds two.
    Release();
    mpTexture = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(uiCRC);
    if (mpTexture) {
        gpResourceMgrPtr->AcquireDiscardableData(mpTexture, kResDiscardablePriority_Medium,
                                                 bImmediateProcess);
    }
}

void GROctreeTexture::Release()
{
    // The discardable data is given back while the texture is still held.
    if (mpTexture)
        gpResourceMgrPtr->ReleaseDiscardableData(mpTexture, false);
    RZSafeRelease(mpTexture);
}

GROctreeBC::GROctreeBC(u32 uiPackageId, u32 uiCRC) : muiPackageId(uiPackageId), muiCRC(uiCRC) {}

GROctreeBC::~GROctreeBC()
{
    for (OctreeMaterialInfo& info : mpMaterialInfo) {
        DestroyEnvMatAnim(info);
        // Does not take the text off the graphics manager's list, so UnregisterText3D must have
        // run before.
        delete info.pText3DInfo;
    }
    for (GRMaterial* pMaterial : mppMaterials) {
        if (pMaterial) {
            pMaterial->RequestSubResourcesUnload(false);
            GRMaterial::ReleaseMaterial(pMaterial, false);
        }
    }
}

GROctree::~GROctree()
{
    // The planes are members of the base class, which is destroyed after this body, so they still
    // exist here.
    if (!mppReflectionPlane.IsEmpty())
        gpGraphicsMgrPtr->mReflectionMgr.UnregisterReflectionPlane(this);
}

void GROctreeBC::UnloadMaterials_HACK_UNTIL_RZMaterial()
{
    for (GRMaterial* pMaterial : mppMaterials) {
        if (pMaterial)
            GRMaterial::UnloadMaterial_HACK_UNTIL_RZMaterial(pMaterial);
    }
}

void GROctreeBC::SetRenderCamMask(u32 uiMask)
{
    // Kept as well as passed on, since RegisterEnvMap enters the pieces with this mask.
    muiRenderCamMask = uiMask;
    for (GROctreePrim& prim : mpPrims)
        prim.SetRenderCamMask(uiMask);
    for (GROctreeObjInstance& instance : mpInstances)
        instance.SetRenderCamMask(uiMask);
}

void GROctreeBC::SetEnvMap(u32 uiIndex, u32 uiTypeID, u32 uiTextureCRC, bool bImmediateProcess)
{
    mEnvMapTextures[uiIndex].Acquire(uiTextureCRC, bImmediateProcess);
    mEnvMapInfosLst[uiIndex].muiTypeID = static_cast<u16>(uiTypeID);
    mEnvMapInfosLst[uiIndex].mpTexture = mEnvMapTextures[uiIndex].Get();
}

void GROctreeBC::ApplyEnvMap()
{
    gpGraphicsMgrPtr->SetActiveEnvMap(muiNbEnvMap, mEnvMapInfosLst);
}
