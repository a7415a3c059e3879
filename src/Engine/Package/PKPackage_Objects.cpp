/*
 * Takes a package's game objects from the list that loading fills to the game object manager, or
 * to their deletion. PostGameObjLoadChunk resolves references, attaches children to parents and
 * then constructs the logic; Init and PostInit are separate later passes, so one pass is over for
 * all objects before the next begins. RegisterGameObjs and DeleteGameObjs both empty the list.
 */
#include "Engine/GameLogic/common/GLAPI3dObj.h"
#include "Engine/GameLogic/common/GLAPIGameObj.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr u32 kNoCRC = 0xFFFFFFFF;

// A parent that cannot be found leaves the child unattached, without an error.
void AttachToParent(const PKParentInfoForGO& link)
{
    const GameObjHandle hParent =
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, link.uiParentCRC, false);
    GOGameObj* pParent = gpGameObjMgrPtr->FindObj(hParent);
    if (!pParent)
        return;

    // Stays like this for a parent that is not a 3D object and for a link that names no bone; the
    // child then hangs on the object itself.
    u32 uiBone = GO3dObj::kNoBone;
    if (pParent->mGameObjType == kGameObjectType_3dObj && link.uiBoneCRC != kNoCRC) {
        // An instance has no bones before it has its source.
        auto* p3dParent = static_cast<GO3dObj*>(pParent);
        p3dParent->ResolveSource();
        uiBone = p3dParent->FindBoneIndexFromCRC(link.uiBoneCRC);
    }

    if (uiBone < GO3dObj::kNoBone)
        GLAPI3dObj::AddChild(hParent, nullptr, link.uiObjHandle, nullptr, uiBone);
    else
        GLAPIGameObj::AddChild(hParent, nullptr, link.uiObjHandle, nullptr);
}

/// Deletes the objects that allow it, and keeps the order of the rest. False if none did.
bool DeleteWillingObjs(BUList<GOGameObj>& objs)
{
    bool bDeletedAny = false;
    for (GOGameObj* pObj : objs) {
        if (!pObj->CanBeDeleted())
            continue;
        objs.Remove(pObj);
        pObj->Kill();
        pObj->TerminateLogic();
        delete pObj;
        bDeletedAny = true;
    }
    return bDeletedAny;
}

} // namespace

void PKPackageBC::AddGameObj(GOGameObj* pObj)
{
    // Later walks see the objects in reverse: adding A, B and C gives C, B, A.
    mGameObjList.PushFront(pObj);
}

void PKPackageBC::AddParentInfoForGO(GameObjHandle uiObjHandle, u32 uiParentCRC, u32 uiBoneCRC)
{
    if (uiParentCRC != 0 && uiParentCRC != kNoCRC)
        mParentInfoForGO.Append({uiObjHandle, uiParentCRC, uiBoneCRC});
}

void PKPackageBC::PostGameObjLoadChunk()
{
    ResolveCRC();
    RequestHUDData();
    ConstructGamelogics();
}

void PKPackageBC::ResolveCRC()
{
    gpResourceMgrPtr->ResolveCRC(muiPackageID);
    ProcessParentInfoForGO();
    ResolveHUD();
    for (GOGameObj* pObj : mGameObjList)
        pObj->ResolveCRC();
}

void PKPackageBC::ProcessParentInfoForGO()
{
    for (const PKParentInfoForGO& link : mParentInfoForGO)
        AttachToParent(link);
    // The links are used up here, so resolving again does not attach a child twice.
    mParentInfoForGO.Destroy();
}

void PKPackageBC::ConstructGamelogics()
{
    for (GOGameObj* pObj : mGameObjList) {
        if (pObj->miGOFlags & kGOFlag_Active)
            pObj->LoadUsedResourcesDiscardableData(true, kResDiscardablePriority_Medium, false);
        pObj->ConstructLogic();
    }
}

void PKPackageBC::InitObjects()
{
    AddFlags(kPKFlag_InitialisingObjects);
    for (GOGameObj* pObj : mGameObjList)
        pObj->Init();
    RemoveFlags(kPKFlag_InitialisingObjects);
}

void PKPackageBC::PostInitObjects()
{
    for (GOGameObj* pObj : mGameObjList)
        pObj->PostInit();
}

void PKPackageBC::RegisterGameObjs()
{
    const u32 uiPausedMask = GetEffectivePausedMask();
    while (GOGameObj* pObj = mGameObjList.PopFront()) {
        pObj->SetNext(nullptr);
        // An object killed before it was registered is torn down here, and the manager never sees
        // it.
        if (pObj->miGOFlags & kGOFlag_Killed) {
            pObj->TerminateLogic();
            pObj->UnloadUsedResourcesDiscardableData(true);
            delete pObj;
            continue;
        }

        gpGameObjMgrPtr->Register(pObj);
        // Pauses the object only for reasons it accepts: a mask of 0b110 on an object that allows
        // 0b010 gives 0b010.
        pObj->SetPackagePaused(uiPausedMask & pObj->GetPackagePausable());
        if (HasFlag(kPKFlag_RenderCamMaskPending))
            pObj->SetRenderCamMask(muiRenderCamMask);
    }
    // Dropped only after the loop, as each object has to see the pending mask.
    RemoveFlags(kPKFlag_RenderCamMaskPending);
}

void PKPackageBC::DeleteGameObjs()
{
    for (GOGameObj* pObj : mGameObjList)
        pObj->UnloadUsedResourcesDiscardableData(true);

    // Deleting one object may be what another waits for.
    while (DeleteWillingObjs(mGameObjList)) {
    }
    // These still refused in a pass that deleted nothing, so the manager takes them over. Had A
    // only been waiting for B, a pass after B's deletion would have removed it.
    while (GOGameObj* pObj = mGameObjList.PopFront())
        gpPackageMgrPtr->AddGOToDelete(pObj);
}
