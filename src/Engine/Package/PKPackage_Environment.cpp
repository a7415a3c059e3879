/*
 * Drives and looks up a package's environments by index, after the loading functions have filled
 * them. An index out of range is answered with null, 0 or kNotFound, or nothing is done. The Find
 * functions turn a CRC into an index within one component of an environment. Camera masks go
 * straight to the parts that exist at the time, and the package keeps its own mask for occluders
 * registered and environments switched later.
 */
#include "Engine/Audio2/ADOcclusionMap.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Engine/Graphics/FX/GRProjectedDecal.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightGrid.h"
#include "Engine/NavMesh/NMNavMeshMap.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"

namespace {

// The CRC that stands for no name. The Find functions here answer kNotFound for it without
// searching.
constexpr u32 kNoCRC = 0xFFFFFFFF;

} // namespace

// In a package that is not active the type is only noted down, and no component is switched.
void PKPackageBC::ActivateEnvironment(u32 uiIndex, u32 uiActiveEnvType)
{
    if (uiIndex >= GetEnvCount())
        return;
    if (HasFlag(kPKFlag_Active))
        mEnvironments[uiIndex].SwitchComponents(uiActiveEnvType, muiRenderCamMask);
    else
        mEnvironments[uiIndex].uiRegisteredEnvType = uiActiveEnvType;
}

// Any bit in the effective paused mask stops the update: a mask of 4 does so just as 1 does. An
// environment without a render octree has nothing to update.
void PKPackageBC::UpdateEnvironment(float fDeltaT)
{
    if (!HasFlag(kPKFlag_Loaded) || GetEffectivePausedMask() != 0)
        return;
    for (PKEnvironment& env : mEnvironments)
        if (env.pRender)
            env.pRender->Update(fDeltaT, true);
}

// The span refers to the package's own array, so a change made through it, as in
// SetGlobalRenderCamMask, reaches the real decals.
std::span<GRProjectedDecal> PKPackageBC::GetProjectedDecals() const
{
    return {mpGlobalProjectedDecals, muiNumProjectedDecals};
}

void PKPackageBC::SetGlobalRenderCamMask(u32 uiCamMask)
{
    for (PKEnvironment& env : mEnvironments) {
        if (env.pRender) {
            env.pRender->SetRenderCamMask(uiCamMask);
            env.SetOccludersRenderCamMask(uiCamMask);
        }
    }
    if (mpGlobalFoliage)
        mpGlobalFoliage->SetRenderCamMask(uiCamMask);
    for (GRProjectedDecal& decal : GetProjectedDecals())
        decal.SetRenderCamMask(uiCamMask);

    // Stored whether or not the package is active, because ActivateEnvironment and
    // RegisterOccluder pass on this member. Game objects of an inactive package are left alone,
    // and the pending flag records that they still lack the mask.
    muiRenderCamMask = uiCamMask;
    if (HasFlag(kPKFlag_Active))
        gpGameObjMgrPtr->SetPackageObjsRenderCamMask(muiPackageID, uiCamMask);
    else
        AddFlags(kPKFlag_RenderCamMaskPending);
}

void PKPackageBC::SetEnvRenderCamMask(u32 uiIndex, u32 uiCamMask)
{
    if (uiIndex >= GetEnvCount())
        return;
    PKEnvironment& env = mEnvironments[uiIndex];
    env.uiRenderCamMask = uiCamMask;
    if (env.pRender)
        env.pRender->SetRenderCamMask(uiCamMask);
    if (env.pFoliage)
        env.pFoliage->SetRenderCamMask(uiCamMask);
    env.SetOccludersRenderCamMask(uiCamMask);
}

// An answer of 0 can also mean that there is no such environment.
u32 PKPackageBC::GetEnvRenderCamMask(u32 uiIndex) const
{
    return uiIndex < GetEnvCount() ? mEnvironments[uiIndex].uiRenderCamMask : 0;
}

GROcclusionPrim* PKPackageBC::GetOccluder(u32 uiIndex, u32 uiOccluder)
{
    // The environment index must be tested first, as the second test already uses it to reach the
    // array.
    if (uiIndex >= GetEnvCount() || uiOccluder >= mEnvironments[uiIndex].occlusion.prims.GetCount())
        return nullptr;
    return &mEnvironments[uiIndex].occlusion.prims[uiOccluder];
}

void PKPackageBC::RegisterOccluder(u32 uiIndex, u32 uiOccluder)
{
    GROcclusionPrim* pPrim = GetOccluder(uiIndex, uiOccluder);
    // A set pClipOccluder counts as registered, so a second call in a row does nothing.
    // UnregisterOccluder makes the opposite test.
    if (pPrim && !pPrim->pClipOccluder)
        gpGraphicsMgrPtr->mClipMgr.RegisterOccluder(pPrim, muiRenderCamMask);
}

void PKPackageBC::UnregisterOccluder(u32 uiIndex, u32 uiOccluder)
{
    GROcclusionPrim* pPrim = GetOccluder(uiIndex, uiOccluder);
    if (pPrim && pPrim->pClipOccluder)
        gpGraphicsMgrPtr->mClipMgr.UnregisterOccluder(pPrim);
}

GROctree* PKPackageBC::GetRenderOctree(u32 uiIndex) const
{
    // Null has two meanings here and in the getters below: no such environment, or one that lacks
    // the component.
    return uiIndex < GetEnvCount() ? mEnvironments[uiIndex].pRender : nullptr;
}

PSCollisionMap* PKPackageBC::GetCollisionMap(u32 uiIndex) const
{
    return uiIndex < GetEnvCount() ? mEnvironments[uiIndex].pCollision.Get() : nullptr;
}

ADOcclusionMap* PKPackageBC::GetAudioOcclusionMap(u32 uiIndex) const
{
    return uiIndex < GetEnvCount() ? mEnvironments[uiIndex].pAudioOcclusion.Get() : nullptr;
}

NMNavMeshMap* PKPackageBC::GetNavMeshMap(u32 uiIndex) const
{
    return uiIndex < GetEnvCount() ? mEnvironments[uiIndex].pNavMeshMap.Get() : nullptr;
}

u32 PKPackageBC::GetNavMeshCount(u32 uiIndex) const
{
    const NMNavMeshMap* pMap = GetNavMeshMap(uiIndex);
    return pMap ? pMap->GetNavMeshCount() : 0;
}

GRLightGrid* PKPackageBC::GetLightGrid(u32 uiIndex, u32 uiGrid) const
{
    if (uiIndex >= GetEnvCount() || uiGrid >= mEnvironments[uiIndex].lightGrids.GetCount())
        return nullptr;
    return mEnvironments[uiIndex].lightGrids[uiGrid].Get();
}

u32 PKPackageBC::FindOccluderIndexFromCRC(u32 uiIndex, u32 uiCRC) const
{
    if (uiIndex >= GetEnvCount() || uiCRC == kNoCRC)
        return kNotFound;
    return mEnvironments[uiIndex].occlusion.occluderCRCTable.FindID(uiCRC);
}

u32 PKPackageBC::FindLightGridIndexFromCRC(u32 uiIndex, u32 uiCRC) const
{
    if (uiCRC == kNoCRC)
        return kNotFound;
    // GetLightGrid returns null past the last grid, which ends the loop, and also for a bad
    // environment index, which ends it at once. This needs an array without gaps, and
    // LoadLightGridGroup stores one only when each place is filled. Of two grids with the same CRC
    // the first is found.
    for (u32 i = 0; const GRLightGrid* pGrid = GetLightGrid(uiIndex, i); ++i)
        if (pGrid->muiLightGridCRC == uiCRC)
            return i;
    return kNotFound;
}

u32 PKPackageBC::FindColMatIndexFromCRC(u32 uiIndex, u32 uiCRC) const
{
    const PSCollisionMap* pMap = GetCollisionMap(uiIndex);
    // The condition of the ?: is the whole of "pMap && uiCRC != kNoCRC", so the map is not touched
    // when it is null.
    return pMap && uiCRC != kNoCRC ? pMap->FindColMatIndexFromCRC(uiCRC, true) : kNotFound;
}

u32 PKPackageBC::FindAudioOcclusionMatIndexFromCRC(u32 uiIndex, u32 uiCRC) const
{
    const ADOcclusionMap* pMap = GetAudioOcclusionMap(uiIndex);
    return pMap && uiCRC != kNoCRC ? pMap->FindAudioOcclusionMatIndexFromCRC(uiCRC, true)
                                   : kNotFound;
}

u32 PKPackageBC::FindNavMeshIndexFromCRC(u32 uiIndex, u32 uiCRC) const
{
    const NMNavMeshMap* pMap = GetNavMeshMap(uiIndex);
    return pMap && uiCRC != kNoCRC ? pMap->FindNavMeshIndexFromCRC(uiCRC, true) : kNotFound;
}
