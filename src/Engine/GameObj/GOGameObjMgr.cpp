/*
 * Holds the objects of the world in one list per type and controls how they enter, change and
 * leave it. Register lists an object and makes it eligible for updates; Unlist reverses the
 * listing, either for deletion or to hand the object back to its package. Placement, activation
 * and kill requests are queued under one lock and carried out when ProcessActivationRequests and
 * ProcessKillRequests take the queues. Activation and kill requests hold handles, so an object
 * deleted in the meantime is passed over.
 */
#include "Engine/GameObj/GOGameObjMgr.h"

#include "API/APILogicTypes.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObjClasses.h"
#include "Engine/GameObj/GOSpline.h"
#include "Engine/GameObj/GOZone.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResChunkHeader.h"
#include "Platform/Assert.h"

GOGameObjMgr::GOGameObjMgr()
{
    LDLoader::Register(kCMChunkType_Gen_GameObjLibrary);
    GOStaticInitClasses();
    ANAnimationHandler::StaticsInit();
}

void GOGameObjMgr::Free()
{
    for (GOGameObj* pObj : TakeQueue(mObjsToPlace))
        Delete(pObj);
    for (const BUDoubleList<GOGameObj>& list : mLists) {
        // Starts from the head each time, as Delete unlinks it and runs logic that may change the
        // list.
        while (!list.IsEmpty())
            Delete(list.GetHead());
    }
}

bool GOGameObjMgr::LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage)
{
    if (!pPackage->RequireLanguageMap())
        return false;
    if (LDPayload count = chunk.ReadSubPayload(stream); !count.Expect(1, sizeof(u32)))
        return BUFail("a library of game objects has no count");

    for (LDChunk entry; chunk.ReadSub(entry, stream);) {
        if (entry.mChunk.uiType == kCMChunkType_GenSub_Resource &&
            !LoadObj(entry, stream, *pPackage))
            return false;
    }
    if (stream.Fail())
        return false;
    pPackage->PostGameObjLoadChunk();
    return true;
}

bool GOGameObjMgr::LoadObj(LDChunk& entry, BUStream& stream, PKPackage& package)
{
    LDChunk sub;
    RZResChunkHeader header;
    // An entry without a usable header is passed over; only a failed stream ends the load.
    if (!entry.RequireSub(sub, stream) || !header.Load(sub, stream, &package))
        return !stream.Fail();

    const CMChunkResourceHeader& info = header.mChunk;
    GOGameObj* pObj = GOCreateObj(info.uiResourceType);
    if (!pObj)
        return BUFail("game object \"%s\" is of the unknown type %u", info.zName,
                      info.uiResourceType);

    // From here on the package deletes it, should the load fail.
    package.AddGameObj(pObj);
    if (pObj->GetHandle() == 0)
        return BUFail("there are more than %u game objects", kMaxObjs);
    pObj->SetPackage(package.GetID());
    pObj->muiGOCRC = info.uiCRC;
    if (!pObj->Load(entry, stream, package))
        return false;
    mCRCToHandle.insert(info.uiCRC, pObj->GetHandle());
    return true;
}

void GOGameObjMgr::SendMessage(GameObjHandle hObj, u32 uiMessage, void* pData) const
{
    if (const GOGameObj* pObj = FindObj(hObj))
        pObj->SendMessage(uiMessage, pData);
}

void GOGameObjMgr::Register(GOGameObj* pObj)
{
    // Only the main thread enters objects into the world, and each just once.
    BUAssert(!GEEngineMgr::IsInLoadingThread() && !pObj->HasAnyFlag(kGOFlag_InGOMgrList));
    BUAssert(pObj->mGameObjType >= kGameObjectType_Base &&
             pObj->mGameObjType < kGameObjectType_Any);
    pObj->PostInit();
    mLists[pObj->mGameObjType - kGameObjectType_Base].PushFront(pObj);
    pObj->SetInGOMgrList(true);
    // A kill from before the listing queued nothing, so its request is made here.
    if (pObj->IsKilled())
        PushKillRequest(*pObj);
    pObj->UpdateRegistration(0);
}

void GOGameObjMgr::Unlist(GOGameObj& obj)
{
    if (!obj.HasAnyFlag(kGOFlag_InGOMgrList))
        return;
    // Update keeps its next object here. Moving it on lets logic delete or unlist any object in
    // the middle of an update, that one included.
    if (mpNextToUpdate == &obj)
        mpNextToUpdate = obj.GetNext();
    BUAssert(!GEEngineMgr::IsInLoadingThread());
    mLists[obj.mGameObjType - kGameObjectType_Base].Remove(&obj);
    obj.SetInGOMgrList(false);
}

void GOGameObjMgr::Delete(GOGameObj* pObj)
{
    // The order matters. Unlisting comes first, so Kill queues no request, and the cleared bit
    // makes UpdateRegistration take the object out of the world. It also needs the object's type
    // to find the list, which the destructor resets. The logic is terminated while the derived
    // object is still whole.
    Unlist(*pObj);
    pObj->Kill();
    pObj->UpdateRegistration(0);
    pObj->StopAllSounds();
    pObj->TerminateLogic();
    delete pObj;
}

void GOGameObjMgr::Forget(GOGameObj& obj)
{
    mAutoDeactivationMgr.Remove(obj);
    // A copy shares its source's CRC, so the entry goes only if it names this very object;
    // otherwise deleting a copy could make the source impossible to find.
    if (GameObjHandle hNamed = 0;
        mCRCToHandle.find(obj.muiGOCRC, hNamed) && hNamed == obj.GetHandle())
        mCRCToHandle.erase(obj.muiGOCRC);
    mHandles.FreeHandle(obj.GetHandle());
}

/// The action may take its object off the list, but must run no logic.
template <class Action>
void GOGameObjMgr::ForEachOfPackage(u32 uiPackageID, Action action)
{
    for (const BUDoubleList<GOGameObj>& list : mLists) {
        for (GOGameObj* pObj : list) {
            if (pObj->muiPackageOwner == uiPackageID)
                action(*pObj);
        }
    }
}

void GOGameObjMgr::UnregisterAllPackageObjs(PKPackage* pPackage)
{
    const u32 uiFlags = pPackage->HasFlag(kPKFlag_KeepLogicStates) ? kDeactivateFlag_KeepLogicStates
                                                                   : kActivationFlag_None;

    // Logic that hears of its deactivation may still put copies into the package.
    for (bool bFoundAny = true; bFoundAny;) {
        // Collects first and notifies afterwards, because the walk over the lists must run no
        // logic. If that logic adds one copy in the first round, the second round moves it and the
        // third finds nothing and ends the loop.
        BUArray<GOGameObj*> leaving(0, kQueueStep);
        ForEachOfPackage(pPackage->GetID(), [&](GOGameObj& obj) {
            Unlist(obj);
            pPackage->AddGameObj(&obj);
            leaving.Append(&obj);
        });
        for (GOGameObj* pObj : leaving) {
            pObj->UpdateRegistration(uiFlags);
            pObj->StopAllSounds();
        }
        bFoundAny = !leaving.IsEmpty();
    }
}

void GOGameObjMgr::PauseAllPackageObjs(u32 uiPackageID, u32 uiMask)
{
    ForEachOfPackage(uiPackageID, [=](GOGameObj& obj) {
        // One shared bit is enough to pause: mask 4 pauses an object with pausable bits 6, but not
        // one with 3. A mask of 0 lifts the pause.
        obj.SetPackagePaused(uiMask & obj.GetPackagePausable());
    });
}

void GOGameObjMgr::SetPackageObjsRenderCamMask(u32 uiPackageID, u32 uiCamMask)
{
    ForEachOfPackage(uiPackageID, [=](GOGameObj& obj) { obj.SetRenderCamMask(uiCamMask); });
}

void GOGameObjMgr::Adopt(GOGameObj* pObj)
{
    if (!GEEngineMgr::IsInLoadingThread()) {
        pObj->PostInit();
        Place(pObj);
        return;
    }

    // Only the main thread enters objects into the world.
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(pObj->muiPackageOwner);
    // A package that is still loading takes the object along with its own. Otherwise it waits in
    // the queue for ProcessActivationRequests, and Register then does the PostInit that is left
    // out here.
    if (pPackage && pPackage->HasFlag(kPKFlag_LoadThreadRunning)) {
        pPackage->AddGameObj(pObj);
    } else {
        const BUScopedLock lock(mQueueLock);
        mObjsToPlace.Append(pObj);
    }
}

void GOGameObjMgr::Place(GOGameObj* pObj)
{
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(pObj->muiPackageOwner);
    if (pPackage && !pPackage->HasFlag(kPKFlag_Active)) {
        pPackage->AddGameObj(pObj);
        return;
    }
    // Set here because PauseAllPackageObjs reaches only listed objects, and this one may have
    // missed an earlier pause.
    pObj->SetPackagePaused(pPackage &&
                           (pPackage->GetEffectivePausedMask() & pObj->GetPackagePausable()));
    Register(pObj);
}

GOSpline* GOGameObjMgr::CreateDynamicGOSpline(const BSplineDefinition& definition, u32 uiPackageID)
{
    auto* pSpline = new GOSpline;
    if (pSpline->GetHandle() == 0 || !pSpline->Create(definition)) {
        delete pSpline;
        return nullptr;
    }
    pSpline->SetPackage(uiPackageID);
    // Only the bit is set; once the spline is listed, UpdateRegistration acts on it.
    pSpline->SetGOFlagsBits(kGOFlag_Active);
    pSpline->Init();
    Adopt(pSpline);
    return pSpline;
}

/// What is asked for while the entries are carried out waits for the next time.
template <class T>
BUArray<T> GOGameObjMgr::TakeQueue(BUArray<T>& queue)
{
    // Held only for the swap, so the entries are carried out without the lock and may push new
    // requests.
    const BUScopedLock lock(mQueueLock);
    return std::exchange(queue, BUArray<T>(0, kQueueStep));
}

void GOGameObjMgr::ApplyActivateRequest(GOGameObj& obj, ActivateRequests_e uiRequest)
{
    u32 uiFlags = kActivationFlag_ByLogic;
    if (uiRequest & kActivateRequest_Marked)
        uiFlags |= kActivationFlag_Marked;
    if (uiRequest & kActivateRequest_KeepLogicStates)
        uiFlags |= kDeactivateFlag_KeepLogicStates;

    // Anything but the exact activate value is a deactivation, the same test by which
    // PushObjActivateRequest picks the queued flag.
    if (uiRequest == kActivateRequest_Activate)
        obj.Activate(uiFlags);
    else
        obj.DeActivate(uiFlags);
}

void GOGameObjMgr::PushObjActivateRequest(GOGameObj* pObj, ActivateRequests_e uiRequest)
{
    const BUScopedLock lock(mQueueLock);
    const bool bActivate = uiRequest == kActivateRequest_Activate;
    const GOFlags_e eQueued = bActivate ? kGOFlag_ActivateQueued : kGOFlag_DeactivateQueued;
    // An object has one handle in the queue at most. Activate, then deactivate, appends it once
    // and overwrites the value, so only the deactivation runs. A repeat in the same direction
    // changes nothing.
    if (pObj->HasAnyFlag(eQueued))
        return;

    if (!pObj->HasAnyFlag(kGOFlags_RequestQueued))
        mActivateRequests.Append(pObj->GetHandle());
    pObj->muiQueuedRequest = uiRequest;
    pObj->ResetGOFlagsBits(kGOFlags_RequestQueued);
    pObj->SetGOFlagsBits(eQueued);
}

void GOGameObjMgr::ProcessActivationRequests()
{
    // Placed first, so that a request for one of these objects finds it already listed.
    for (GOGameObj* pObj : TakeQueue(mObjsToPlace))
        Place(pObj);

    for (const GameObjHandle hObj : TakeQueue(mActivateRequests)) {
        if (GOGameObj* pObj = FindObj(hObj)) {
            // Cleared before the change, so that logic which asks again during it is queued anew.
            pObj->ResetGOFlagsBits(kGOFlags_RequestQueued);
            ApplyActivateRequest(*pObj, pObj->muiQueuedRequest);
        }
    }
}

void GOGameObjMgr::PushKillRequest(const GOGameObj& obj)
{
    const BUScopedLock lock(mQueueLock);
    mKillRequests.Append(obj.GetHandle());
}

void GOGameObjMgr::ProcessKillRequests(bool bDelete)
{
    for (const GameObjHandle hObj : TakeQueue(mKillRequests)) {
        GOGameObj* pObj = FindObj(hObj);
        // Leaves the world now, even if its deletion has to wait.
        if (pObj)
            pObj->UpdateRegistration(0);
        // An unlisted object belongs to its package, so its request is dropped. One that may not
        // be deleted yet goes into the fresh queue and is tried at the next call, not in this
        // loop.
        if (!pObj || !pObj->HasAnyFlag(kGOFlag_InGOMgrList))
            continue;
        if (bDelete && pObj->CanBeDeleted())
            Delete(pObj);
        else
            PushKillRequest(*pObj);
    }
}

void GOGameObjMgr::Update(float fDeltaT)
{
    mAutoDeactivationMgr.Update();
    gpAnimationMgrPtr->AnimUpdateStart(fDeltaT);
    for (const BUDoubleList<GOGameObj>& list : mLists) {
        for (GOGameObj* pObj = list.GetHead(); pObj; pObj = mpNextToUpdate) {
            mpNextToUpdate = pObj->GetNext();
            if (!pObj->IsGORegistered() || pObj->HasAnyFlag(kGOFlag_Killed))
                continue;
            if (!pObj->HasAnyFlag(kGOFlags_AnyPaused))
                pObj->Update(fDeltaT);
            else if (pObj->IsPlayingCutscene())
                pObj->UpdateCutsceneActor(fDeltaT);
        }
    }
    gpAnimationMgrPtr->AnimUpdateEnd();
}

void GOGameObjMgr::UpdateGameLogicCamera(float)
{
    for (GOGameObj* pCamera : GetList(kGameObjectType_Camera)) {
        if (pCamera->IsGORegistered())
            pCamera->UpdateFrame();
    }
}

void GOGameObjMgr::UpdateEmitterBoundingVolumes()
{
    for (GOGameObj* pEmitter : GetList(kGameObjectType_Emitter)) {
        if (pEmitter->IsGORegistered())
            pEmitter->UpdateBoundingVolume();
    }
}

void GOGameObjMgr::ProcessZonePendingRegister()
{
    // The lists are kept by type, which is what makes the cast valid.
    for (GOGameObj* pZone : GetList(kGameObjectType_Zone))
        static_cast<GOZone*>(pZone)->ProcessPendingRegister();
}

void GOGameObjMgr::SetGameObjectInitMgr(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GetObj(hObj, pParams);
    mhInitMgr = pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

void GOGameObjMgr::NotifyInitialised(const GOGameObj& obj) const
{
    GameObjHandle hObj = obj.GetHandle();
    // The receiver is kept as a handle and looked up each time, so it may be deleted without being
    // reset here.
    SendMessage(mhInitMgr, kMessage_ObjInitialised, &hObj);
}

void GOGameObjMgr::SetCallbackCopyKill(GOCopyCallback pfnCopy, GOKillCallback pfnKill)
{
    mpCallbackCopy = pfnCopy;
    mpCallbackKill = pfnKill;
}
