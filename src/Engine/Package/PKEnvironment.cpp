/*
 * Puts a level's static world into the managers that use it and takes it out again.
 * SwitchComponents compares the wanted bits with uiRegisteredEnvType and gives each changed
 * component to a helper, which registers or unregisters it. Occluders also carry their own state
 * in pClipOccluder, because they can be switched singly. The helpers pass plain pointers to
 * components that stay owned here.
 */
#include "Engine/Package/PKEnvironment.h"

#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightGrid.h"
#include "Engine/Graphics/GRLightGridsMgr.h"
#include "Engine/Graphics/ProbeSet/GRProbeSet.h"
#include "Engine/NavMesh/NMNavMeshMap.h"
#include "Engine/NavMesh/NMNavMeshMgr.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

// A missing component is skipped in both directions, so callers need not test for null.
template <class Manager, class Component>
void Switch(Manager& manager, Component* pComponent, bool bOn)
{
    if (pComponent && bOn)
        manager.Register(pComponent);
    else if (pComponent)
        manager.Unregister(pComponent);
}

void SwitchOccluders(PKOcclusionMap& occlusion, bool bOn, u32 uiCamMask)
{
    // pClipOccluder shows whether a primitive is registered, so one that was switched singly is
    // neither added twice nor removed twice. The mask matters only when registering, which is why
    // the destructor can pass 0.
    for (GROcclusionPrim& prim : occlusion.prims) {
        if (bOn && !prim.pClipOccluder)
            gpGraphicsMgrPtr->mClipMgr.RegisterOccluder(&prim, uiCamMask);
        else if (!bOn && prim.pClipOccluder)
            gpGraphicsMgrPtr->mClipMgr.UnregisterOccluder(&prim);
    }
}

void SwitchSoundOcclusion(ADOcclusionMap& map, bool bOn)
{
    if (bOn) {
        gpAudioOcclusionMgrPtr->mOcclusionMapsList.PushFront(&map);
    } else {
        gpAudioOcclusionMgrPtr->mOcclusionMapsList.Remove(&map);
        gpAudio2MgrPtr->ForceResetVisibleNodesForAllAudioObjects();
    }
}

void SwitchLightGrids(std::span<BUOwned<GRLightGrid>> grids, bool bOn)
{
    for (const BUOwned<GRLightGrid>& pGrid : grids) {
        if (bOn)
            gpLightGridsMgr->AddLightGrid(pGrid.Get());
        else
            gpLightGridsMgr->RemoveLightGrid(pGrid.Get());
    }
}

void SwitchProbeSets(const PKProbeSets& sets, bool bOn)
{
    // With no probe sets the span is empty, and the null array is never read.
    for (GRProbeSet& set : std::span(sets.pProbeSets, sets.uiNbProbeSets)) {
        if (bOn)
            gpGraphicsMgrPtr->mProbeSetMgr.RegisterProbeSet(&set);
        else
            gpGraphicsMgrPtr->mProbeSetMgr.UnregisterProbeSet(&set);
    }
}

} // namespace

PKEnvironment::PKEnvironment() = default;

PKEnvironment::~PKEnvironment()
{
    // Occluders can also be registered one by one, whatever the state of the package.
    SwitchOccluders(occlusion, false, 0);
    // SwitchComponents has no bit for the navigation map, so it is withdrawn here. Its owner frees
    // it only after this body has ended.
    Switch(guiNavMeshMgrBuf, pNavMeshMap.Get(), false);

    if (pRender) {
        pRender->UnloadMaterials_HACK_UNTIL_RZMaterial();
        pRender->RequestDelayedDeletion();
    }
    if (pFoliage)
        pFoliage->RequestDelayedDeletion();
    if (probeSets.pProbeSets)
        probeSets.pProbeSets->RequestDelayedDeletion();
}

void PKEnvironment::SwitchComponents(u32 uiEnvType, u32 uiOccluderCamMask)
{
    // The exclusive or leaves the bits that differ: 0x5 registered and 0x6 wanted give 0x3, so bit
    // 0 goes off, bit 1 comes on and bit 2 is left alone.
    const u32 uiChanged = uiRegisteredEnvType ^ uiEnvType;
    if (uiChanged & kEnvType_Render)
        Switch(*gpGraphicsMgrPtr, pRender, uiEnvType & kEnvType_Render);
    if (uiChanged & kEnvType_Collision)
        Switch(*gpPhysicMgrPtr, pCollision.Get(), uiEnvType & kEnvType_Collision);
    if (uiChanged & kEnvType_Occlusion)
        SwitchOccluders(occlusion, uiEnvType & kEnvType_Occlusion, uiOccluderCamMask);
    // The helper takes a reference, so a missing map must be ruled out before the call.
    if ((uiChanged & kEnvType_SoundOcclusion) && pAudioOcclusion)
        SwitchSoundOcclusion(*pAudioOcclusion, uiEnvType & kEnvType_SoundOcclusion);
    if (uiChanged & kEnvType_Foliage)
        Switch(gpGraphicsMgrPtr->mFoliageMgr, pFoliage, uiEnvType & kEnvType_Foliage);
    if (uiChanged & kEnvType_LightGrids)
        SwitchLightGrids(lightGrids, uiEnvType & kEnvType_LightGrids);
    if (uiChanged & kEnvType_ProbeSets)
        SwitchProbeSets(probeSets, uiEnvType & kEnvType_ProbeSets);
    // The bits of missing components are recorded too; they mean wanted rather than present.
    uiRegisteredEnvType = uiEnvType;
}

void PKEnvironment::SetOccludersRenderCamMask(u32 uiCamMask)
{
    for (GROcclusionPrim& prim : occlusion.prims)
        if (prim.pClipOccluder)
            prim.pClipOccluder->muiRenderCamMask = uiCamMask;
}
