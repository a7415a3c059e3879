/*
 * Keeps the registries that drawing reads (environments, domes, objects drawn first, cube map
 * zones) and runs the steps of a frame. Init sets up the pools before the layer below. Update
 * advances effects and fades, and Render brings lights and cameras up to date before
 * GRGraphicsMgrImp draws. Register and Unregister mirror one another across the list, its count,
 * the handles and the clipping manager, so a step added to one needs its counterpart in the other.
 */
#include "Engine/Graphics/GRGraphicsMgr.h"

#include "BaseUtils/BUAssert.h"
#include "Engine/Animation/ANBoneKF.h"
#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRDynMesh.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Graphics/ProbeSet/GRProbeSetRequest.h"

namespace {

constexpr u32 kOctreeHandleInvalid = 0xFFFFFFFF;

} // namespace

bool GRGraphicsMgr::Init()
{
    mClipMgr.Init();
    GRMaterial::StaticInitRegistry();
    GRMaterial::StaticInit();
    GeomMaterialInfo::StaticInit();
    ANMaterialAnim::StaticInit();
    GRCubeMapInfos::StaticInit();
    GRDynMesh::StaticInit();
    GRDynMeshIndexed::StaticInit();
    GROctree::StaticInit();
    GRTexture::StaticInit();
    GRProbeSetRequest::StaticInit();
    ANBoneKF::StaticInit(); // The pool of single-bone keyframe states.
    return GRGraphicsMgrImp::Init();
}

void GRGraphicsMgr::Update(float fDeltaT)
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    mFoliageMgr.Update(fDeltaT);
    mWebMgr.Update(fDeltaT);
    mMotionTrailMgr.Update(fDeltaT);
    for (GROctree* pOctree : mpOctree)
        pOctree->UpdateEnvMatAnim(fDeltaT);
    UpdateFadingEnvInstances(fDeltaT);
}

void GRGraphicsMgr::Render()
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    // Leaves before the position override is applied, because it is only restored at the end: the
    // two calls must stay a pair.
    if (mbShouldTerminate)
        return;
    gpGameObjMgrPtr->UpdateRenderPosOverride();
    gpLightsMgr->Update();
    gpCameraMgrPtr->UpdateCameras();
    GRGraphicsMgrImp::Render();
    gpGameObjMgrPtr->RestoreRenderPosOverride();
}

void GRGraphicsMgr::StopRendering()
{
    mbShouldTerminate = true;
    GRGraphicsMgrImp::StopRendering();
    mWebMgr.Terminate();
}

void GRGraphicsMgr::Register(GROctree* pOctree)
{
    mbShadowMapSceneBBoxDirty = true;
    mpOctree.PushFront(pOctree);
    pOctree->mHandle = sOctreeHandles.GetHandle(pOctree);
    mClipMgr.RegisterEnvMap(pOctree);
    ++muiOctreeCount;
    pOctree->ApplyEnvMap();
    pOctree->RegisterText3D();
}

void GRGraphicsMgr::Unregister(GROctree* pOctree)
{
    // The list decides whether the rest runs, so a second call neither lowers the count again nor
    // frees the handle twice.
    if (!mpOctree.Remove(pOctree))
        return;
    pOctree->SetNext(nullptr);
    sOctreeHandles.FreeHandle(std::exchange(pOctree->mHandle, kOctreeHandleInvalid));
    mbShadowMapSceneBBoxDirty = true;
    // Entries of the fading list point at this environment's instances and would dangle once it is
    // destroyed.
    ForgetFadingInstancesOf(pOctree);
    pOctree->UnregisterText3D();
    mClipMgr.UnregisterEnvMap(pOctree);
    BUAssert(muiOctreeCount > 0);
    --muiOctreeCount;
    ++muiOctreeUnregisterCount;

    // An active cube map would keep its texture after the package has gone.
    if (pOctree->HasEnvMaps())
        RefreshActiveEnvMap();
}

void GRGraphicsMgr::AddDome(GameObjHandle hObj, u32 uiPriority)
{
    GOGameObj* pDome = gpGameObjMgrPtr->FindObj(hObj);
    if (!pDome)
        return;

    // Dead handles go too, so that they take no place in the test for a full list. Walking
    // backwards matters: RemoveDome moves later entries down, and those have been checked already.
    for (u32 i = muiNbDomes; i-- > 0;) {
        const GOGameObj* pListed = gpGameObjMgrPtr->FindObj(mhDomes[i]);
        if (!pListed || pListed == pDome)
            RemoveDome(i);
    }
    if (muiNbDomes == kMaxDomes)
        return;

    // Inserts from the back. With priorities 10, 20, 30 and a new 20, only the 30 moves up, and
    // the new dome lands at index 2, behind its equal.
    u32 uiPlace = muiNbDomes++;
    for (; uiPlace > 0 && muiDomePriority[uiPlace - 1] > uiPriority; --uiPlace) {
        mhDomes[uiPlace] = mhDomes[uiPlace - 1];
        muiDomePriority[uiPlace] = muiDomePriority[uiPlace - 1];
    }
    mhDomes[uiPlace] = pDome->GetHandle();
    muiDomePriority[uiPlace] = uiPriority;

    pDome->mFrame.GetLocalMat().Trans() = kvZero;
    pDome->UpdateFrame();
}

void GRGraphicsMgr::RemoveDomeWithHandle(GameObjHandle hObj)
{
    for (u32 i = 0; i < muiNbDomes; ++i) {
        if (mhDomes[i] == hObj)
            return RemoveDome(i);
    }
}

void GRGraphicsMgr::RemoveDome(u32 uiIndex)
{
    BUAssert(uiIndex < muiNbDomes);
    // The count drops first, so reading one entry ahead ends at the old last one. Removing index 1
    // of 4 copies 2 to 1 and 3 to 2.
    for (--muiNbDomes; uiIndex < muiNbDomes; ++uiIndex) {
        mhDomes[uiIndex] = mhDomes[uiIndex + 1];
        muiDomePriority[uiIndex] = muiDomePriority[uiIndex + 1];
    }
}

void GRGraphicsMgr::AddRenderFirstObj(GameObjHandle hObj)
{
    if (!mhRenderFirstObjs.IsFull())
        mhRenderFirstObjs.Append(hObj);
}

void GRGraphicsMgr::RemoveRenderFirstObj(GameObjHandle hObj)
{
    mhRenderFirstObjs.RemoveIndexOrdered(mhRenderFirstObjs.LinearFind(hObj));
}

bool GRGraphicsMgr::RegisterCubeMapZones(GOZone* pZone)
{
    // Slots are not compacted: unregistering leaves holes that are filled here again, so readers
    // of the array must skip null.
    for (GOZone*& pSlot : mLstZoneCubeMap) {
        if (!pSlot) {
            pSlot = pZone;
            return true;
        }
    }
    return false;
}

void GRGraphicsMgr::UnregisterCubeMapZones(GOZone* pZone)
{
    for (GOZone*& pSlot : mLstZoneCubeMap) {
        if (pSlot == pZone)
            pSlot = nullptr;
    }
}
