// The logic's animation calls on one object: each acts at once, or is queued while the objects
// are being updated and replayed after them, against the object that its handle then names.

#include "Engine/Animation/ANAnimationMgr.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

// Tested against mui3dObjFlags in ValidateAnimHandler: an object with this bit set is treated as
// having no handler.
constexpr u32 kNoAnimAccess = 0x04000000;

// The id at the head of a record tells its real type, so this test has to come before a downcast.
// Null matches no id.
bool IsGetRecord(const AnimationParams* pParams, u32 uiId)
{
    return pParams && pParams->uiStructId == uiId;
}

// The type tag is what makes the downcast valid. Null and objects of other types both come out as
// null, which ValidateAnimHandler then turns down, so callers need no test of their own.
GO3dObjBC* As3dObj(GOGameObj* pObj)
{
    return pObj && pObj->mGameObjType == kGameObjectType_3dObj ? static_cast<GO3dObjBC*>(pObj)
                                                               : nullptr;
}

} // namespace

// The gate that the operations and queries here pass first; it accepts a null object. Only
// TreeInitializeFromResourceID leaves bCheckResource off, because a handler may have no tree
// resource before that call gives it one. The last parameter is ignored.
ANAnimationHandler* ANAnimationMgr::ValidateAnimHandler(GO3dObjBC* pObj, bool bCheckResource, bool)
{
    if (!pObj || pObj->IsInstance() || (pObj->mui3dObjFlags & kNoAnimAccess))
        return nullptr;
    ANAnimationHandler* pHandler = pObj->mpAnimationHandler;
    if (!pHandler || (bCheckResource && !pHandler->GetResource()))
        return nullptr;
    return pHandler;
}

// A call waits only if the queue is on and its object carries kGOFlag_InGOMgrList; an object
// without that flag is acted on directly even during the update. Passing true for bWarning forces
// direct execution. The object must not be null, so callers validate it first.
ANOperationStatus_e ANAnimationMgr::OperationCheck(GO3dObjBC* pObj, bool bWarning,
                                                   const char*) const
{
    if (bWarning || !pObj->HasAnyFlag(kGOFlag_InGOMgrList) || !mAPIStack.OperationCheck())
        return kANOperationStatus_CanBeExecuted;
    return kANOperationStatus_NeedToBeQueued;
}

// Packs a call into one node for APICallbackAnim to unpack; a new operation needs its case there
// as well. The queue must be on, as Add asserts it. The object is kept as a handle rather than a
// pointer, since it may be gone by the time of the replay.
void ANAnimationMgr::OperationAdd(GO3dObjBC* pObj, ANOperations_e eOp,
                                  const AnimationParams* pGetParams, u32 uiValue, float fValue,
                                  const AnimationParams* pParams)
{
    ANOperationNode node;
    node.operation = {eOp, uiValue, 0, fValue, nullptr, nullptr};
    // Without a get record, as for a tree's initialization, the struct id stays 0xFFFFFFFF and the
    // replay uses neither kind of lookup.
    node.anim.hObjectHandle = pObj->GetHandle();
    if (IsGetRecord(pGetParams, kSId_AnimCueGetParams)) {
        const auto* pGet = static_cast<const AnimCueGetParams*>(pGetParams);
        // The lookup is flattened into the node, a tree handle and a node CRC, so the caller's get
        // record need not outlive the call.
        node.anim = {pObj->GetHandle(), kSId_AnimCueGetParams, pGet->hAnimTree, pGet->uiAnimCueCRC};
    } else if (IsGetRecord(pGetParams, kSId_BlenderGetParams)) {
        const auto* pGet = static_cast<const BlenderGetParams*>(pGetParams);
        node.anim = {pObj->GetHandle(), kSId_BlenderGetParams, pGet->hAnimTree, pGet->uiBlenderCRC};
    }

    if (!pParams) {
        mAPIStack.Add(node, nullptr, 0, nullptr, 0);
        return;
    }
    // A record is copied whole, with the array it points to, so that its caller may reuse both.
    switch (pParams->uiStructId) {
    // At least the full struct is copied even if uiSizeof is smaller, because the replay writes a
    // new pTransBones into the copy.
    case kSId_ProceduralTransitionBone: {
        const auto* pBones = static_cast<const AnimCueProcTransitionBone*>(pParams);
        mAPIStack.Add(node, pParams, BUMax<u32>(pParams->uiSizeof, sizeof(*pBones)),
                      pBones->pTransBones, pBones->uiTransBoneCount * sizeof(AnimTransBone));
        break;
    }
    // Same scheme with an array of u32 ids: five ids are 20 bytes of additional data, stored apart
    // from the record and joined to it again at the replay.
    case kSId_ProceduralTransition: {
        const auto* pTrans = static_cast<const AnimCueProcTransition*>(pParams);
        mAPIStack.Add(node, pParams, BUMax<u32>(pParams->uiSizeof, sizeof(*pTrans)),
                      pTrans->puiNotInTransitionBonesID,
                      pTrans->uiNotInTransitionBonesCount * sizeof(u32));
        break;
    }
    default: {
        // A play's records of one kind lie one after the other; their count is the node's value.
        const bool bPlay = eOp == kANOperation_CuePlay || eOp == kANOperation_CueUpdateTarget;
        // Three play records with a uiSizeof of 64 copy 192 bytes, and a count of 0 is taken as 1.
        // The first record's size stands for all, so the records must be equally large. For other
        // operations uiValue is no count, and one record is copied.
        const u32 uiRecords = bPlay ? BUMax<u32>(uiValue, 1) : 1;
        mAPIStack.Add(node, pParams, pParams->uiSizeof * uiRecords, nullptr, 0);
        break;
    }
    }
}

// Replays one node from TurnOff. The queue is off by then, so the methods called here run their
// direct path, including the checks of their arguments that queueing put off. Results are dropped,
// as the logic that made the call has long moved on.
void ANAnimationMgr::APICallbackAnim(ANOperationNode* pNode)
{
    const ANOperationAnim& anim = pNode->anim;
    const ANOperation& op = pNode->operation;
    // The handle is resolved only now. kGameObjHandleLastFound is not looked up at all, and an
    // object that has vanished or is not a 3D object drops the call silently.
    GOGameObj* pFound = anim.hObjectHandle == kGameObjHandleLastFound
                            ? nullptr
                            : gpGameObjMgrPtr->GetObj(anim.hObjectHandle, nullptr, nullptr,
                                                      kGameObjectType_Any, true, false);
    GO3dObjBC* pObj = As3dObj(pFound);
    if (!pObj)
        return;

    // Both lookups start out invalid and at most one is filled, by the struct id saved in the
    // node. The cases below pick the one that suits their operation.
    AnimCueGetParams cueGet(kAnimTreeHandleInvalid, 0xFFFFFFFF);
    BlenderGetParams blenderGet(kAnimTreeHandleInvalid, 0xFFFFFFFF);
    if (anim.uiGetStructId == kSId_AnimCueGetParams)
        cueGet = {anim.hGetAnimTree, anim.uiGetNodeCRC};
    else if (anim.uiGetStructId == kSId_BlenderGetParams)
        blenderGet = {anim.hGetAnimTree, anim.uiGetNodeCRC};

    ANAnimationMgr& mgr = *gpAnimationMgrPtr;
    // Null when the call carried no record; the cases that need one test it and skip the call
    // otherwise.
    auto* pData = reinterpret_cast<AnimationParams*>(op.pData);
    switch (op.uiOperation) {
    case kANOperation_TreeInitialize: mgr.TreeInitializeFromResourceID(pObj, op.uiValue1); break;
    case kANOperation_CuePlay:
        if (!pData)
            break;
        // The copied record still holds the address of the caller's array, which may be gone, so
        // it is pointed at the queue's own copy before use. An empty array was not copied, and its
        // pointer becomes null here.
        if (pData->uiStructId == kSId_ProceduralTransitionBone)
            reinterpret_cast<AnimCueProcTransitionBone*>(pData)->pTransBones =
                reinterpret_cast<AnimTransBone*>(op.pAddData);
        else if (pData->uiStructId == kSId_ProceduralTransition)
            reinterpret_cast<AnimCueProcTransition*>(pData)->puiNotInTransitionBonesID =
                reinterpret_cast<u32*>(op.pAddData);
        // The same rule as in OperationAdd, where a count of 0 stands for one record, so the
        // number replayed agrees with the number copied.
        mgr.AnimCuePlayProc(pObj, cueGet, static_cast<AnimCuePlayParams*>(pData),
                            BUMax<u32>(op.uiValue1, 1));
        break;
    case kANOperation_CueStop: mgr.AnimCueStop(pObj, cueGet); break;
    // The pause flag was stored as 0 or 1 when the bool was converted to uiValue.
    case kANOperation_CuePause: mgr.AnimCuePause(pObj, cueGet, op.uiValue1 == 1); break;
    case kANOperation_CueSetAddFactor: mgr.AnimCueSetAddFactor(pObj, cueGet, op.fValue); break;
    case kANOperation_CueSetTime: mgr.AnimCueSetTime(pObj, cueGet, op.fValue); break;
    case kANOperation_CueSetSpeed: mgr.AnimCueSetSpeed(pObj, cueGet, op.fValue); break;
    case kANOperation_BlenderSetUpdateChildren:
        mgr.BlenderSetUpdateChildren(pObj, blenderGet, op.uiValue1);
        break;
    case kANOperation_BlenderSetMoveChildren:
        mgr.BlenderSetMoveChildren(pObj, blenderGet, op.uiValue1);
        break;
    case kANOperation_BlenderSetBlendMode:
        mgr.BlenderSetBlendMode(pObj, blenderGet, AnimBlenderFlags_e(op.uiValue1));
        break;
    case kANOperation_BlenderSetFade:
        if (pData)
            mgr.BlenderSetFade(pObj, blenderGet, static_cast<BlenderFadeParams*>(pData));
        break;
    case kANOperation_CueSetAddFade:
        if (pData)
            mgr.AnimCueSetAddFade(pObj, cueGet, static_cast<AnimFade*>(pData));
        break;
    case kANOperation_CueChangeFlag: mgr.AnimCueChangeFlags(pObj, cueGet, op.uiValue1); break;
    case kANOperation_CueUpdateTarget:
        if (pData)
            mgr.AnimCueUpdateTarget(pObj, cueGet, static_cast<AnimCuePlayParams*>(pData),
                                    BUMax<u32>(op.uiValue1, 1));
        break;
    case kANOperation_AllCueStop: mgr.AnimCueAllStop(pObj, cueGet); break;
    case kANOperation_AllCueSetSpeed: mgr.AnimCueAllSetSpeed(pObj, cueGet, op.fValue); break;
    // Operations without a case above, the cutscene ones among them, are ignored here.
    default: break;
    }
}

// The operations

bool ANAnimationMgr::TreeInitializeFromResourceID(GO3dObjBC* pObj, ResourceHandle hTree)
{
    // No tree resource is demanded, since this call is what supplies it.
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, false, true);
    if (!pHandler)
        return false;
    if (OperationCheck(pObj, false, "TreeInitializeFromResourceID") ==
        kANOperationStatus_NeedToBeQueued) {
        OperationAdd(pObj, kANOperation_TreeInitialize, nullptr, hTree, 0.0f, nullptr);
        // True means only that the call was accepted. The resource handle is tested at the replay,
        // so the resource has to exist then, not now.
        return true;
    }
    if (hTree == kResourceHandleInvalid || !RZResourceMgrBC::sHandles.GetObj(hTree))
        return false;
    return pHandler->InitializeFromBlendTreeID(*pObj, hTree);
}

AnimTreeHandle ANAnimationMgr::AnimCuePlay(GO3dObjBC* pObj, const AnimCueGetParams& get,
                                           AnimCuePlayParams* pParams)
{
    return AnimCuePlayProc(pObj, get, pParams, 1);
}

// Plays one or more records that lie one after the other. An invalid handle comes back both for a
// refused call and for a queued one, so the caller cannot tell them apart by the result. pParams
// is not const for a reason: on the direct path the first record's transition duration may be set
// to zero.
AnimTreeHandle ANAnimationMgr::AnimCuePlayProc(GO3dObjBC* pObj, const AnimCueGetParams& get,
                                               AnimCuePlayParams* pParams, u32 uiParamsCount)
{
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, true, true);
    ANOperationFastAccess access;
    // The cue is checked before the queue is consulted, so a call on an unknown cue is refused at
    // once. A queued call passes here again at its replay, against the tree as it is then. The
    // check also fills access, which the handler's AnimCuePlay needs further down.
    if (!pHandler || !pParams || !AnimPlayInfo::IsPlayRecord(pParams) ||
        !pHandler->ValidateAnimCue(get, access, false, true))
        return kAnimTreeHandleInvalid;
    if (OperationCheck(pObj, false, "AnimCuePlay") == kANOperationStatus_NeedToBeQueued) {
        // An inertia controller starts from the pose of the moment it is asked for, which is
        // gone once the update has ended.
        if (pParams->uiStructId != kSId_ProceduralInertia)
            OperationAdd(pObj, kANOperation_CuePlay, &get, uiParamsCount, 0.0f, pParams);
        return kAnimTreeHandleInvalid;
    }
    // An actor holding the last frame of its cutscene is let go now; its blend-out out of the
    // cutscene's pose is the transition, so the new animation needs none of its own.
    if (ANCutSceneObject* pActor = pHandler->CutSceneGetObject();
        pActor && pActor->PauseLastFrame(false))
        pParams->fTransitionDuration = 0.0f;
    return pHandler->AnimCuePlay(&access, pParams, uiParamsCount);
}

// Hands new target records to a cue that is already playing a procedural animation. Unlike a play,
// the cue is looked up only on the direct path, so a queued call with a wrong cue fails at the
// replay. False is returned for a queued call as well.
bool ANAnimationMgr::AnimCueUpdateTarget(GO3dObjBC* pObj, const AnimCueGetParams& get,
                                         AnimCuePlayParams* pParams, u32 uiParamsCount)
{
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, true, true);
    ANOperationFastAccess access;
    if (!pHandler || !pParams || !AnimPlayInfo::IsPlayRecord(pParams))
        return false;
    if (OperationCheck(pObj, false, "AnimCueUpdateTarget") == kANOperationStatus_NeedToBeQueued) {
        OperationAdd(pObj, kANOperation_CueUpdateTarget, &get, uiParamsCount, 0.0f, pParams);
        return false;
    }
    ANAnimCue* pCue = pHandler->ValidateAnimCue(get, access, true, true);
    // ValidateAnimCue has to run first, as it fills access.hAnimTree. A missing cue leaves pTree
    // null, so the single test of pTree below also guards the use of pCue.
    ANTree* pTree = pCue ? pHandler->TreeGetFromHandle(access.hAnimTree) : nullptr;
    return pTree && pCue->AnimProcUpdateTarget(*pHandler, *pTree, pParams, uiParamsCount);
}

namespace {

/// The cue of an immediate call, or null when the call was queued or names nothing.
template <class Queue>
ANAnimCue* Prepare(ANAnimationMgr& mgr, GO3dObjBC* pObj, const AnimCueGetParams& get,
                   bool bCheckAnim, const char* zName, ANAnimationHandler*& pHandler, Queue queue)
{
    // pHandler is an output: it is written on every path and is sure to be non-null when a cue is
    // returned.
    pHandler = ANAnimationMgr::ValidateAnimHandler(pObj, true, true);
    if (!pHandler)
        return nullptr;
    if (mgr.OperationCheck(pObj, false, zName) == kANOperationStatus_NeedToBeQueued) {
        // The callable runs before Prepare returns, which is why the callers' lambdas may capture
        // their arguments by reference.
        queue();
        return nullptr;
    }
    // Serves the lookup alone and is then dropped; operations that need it afterwards, such as
    // AnimCueSetAddFade, do these steps themselves.
    ANOperationFastAccess access;
    return pHandler->ValidateAnimCue(get, access, bCheckAnim, true);
}

} // namespace

// True only if a cue was stopped in this very call; a queued stop returns false, just as an
// unknown cue does.
bool ANAnimationMgr::AnimCueStop(GO3dObjBC* pObj, const AnimCueGetParams& get)
{
    ANAnimationHandler* pHandler;
    ANAnimCue* pCue = Prepare(*this, pObj, get, false, "AnimCueStop", pHandler, [&] {
        OperationAdd(pObj, kANOperation_CueStop, &get, 0, 0.0f, nullptr);
    });
    if (!pCue)
        return false;
    pCue->Stop(*pHandler, true);
    return true;
}

// bPause works both ways: false resumes through the same operation.
void ANAnimationMgr::AnimCuePause(GO3dObjBC* pObj, const AnimCueGetParams& get, bool bPause)
{
    ANAnimationHandler* pHandler;
    if (ANAnimCue* pCue = Prepare(*this, pObj, get, false, "AnimCuePause", pHandler, [&] {
            OperationAdd(pObj, kANOperation_CuePause, &get, bPause, 0.0f, nullptr);
        }))
        pCue->Pause(bPause);
}

// Written out instead of using Prepare because the handler needs the access that the lookup fills.
// A null fade is refused before queueing, and a queued one is copied by its uiSizeof, so the
// caller may discard it after the call.
void ANAnimationMgr::AnimCueSetAddFade(GO3dObjBC* pObj, const AnimCueGetParams& get,
                                       const AnimFade* pFade)
{
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, true, true);
    if (!pHandler || !pFade)
        return;
    if (OperationCheck(pObj, false, "AnimCueSetAddFade") == kANOperationStatus_NeedToBeQueued) {
        OperationAdd(pObj, kANOperation_CueSetAddFade, &get, 0, 0.0f, pFade);
        return;
    }
    ANOperationFastAccess access;
    if (pHandler->ValidateAnimCue(get, access, false, true))
        pHandler->AnimCueSetAddFade(&access, pFade);
}

void ANAnimationMgr::AnimCueSetAddFactor(GO3dObjBC* pObj, const AnimCueGetParams& get,
                                         float fFactor)
{
    ANAnimationHandler* pHandler;
    if (ANAnimCue* pCue = Prepare(*this, pObj, get, true, "AnimCueSetAddFactor", pHandler, [&] {
            OperationAdd(pObj, kANOperation_CueSetAddFactor, &get, 0, fFactor, nullptr);
        })) {
        // The slot is used without a null test, which is why this call, like the other setters
        // that reach into the slot, passes true for bCheckAnim.
        ANAnimSlot* pSlot = pCue->GetCurrentAnim();
        pSlot->mfAddFactor = ANValidation::ValidateAdditiveFactor(fFactor, pSlot->mfAddFactor);
    }
}

void ANAnimationMgr::AnimCueSetTime(GO3dObjBC* pObj, const AnimCueGetParams& get, float fTime)
{
    ANAnimationHandler* pHandler;
    if (ANAnimCue* pCue = Prepare(*this, pObj, get, true, "AnimCueSetTime", pHandler, [&] {
            OperationAdd(pObj, kANOperation_CueSetTime, &get, 0, fTime, nullptr);
        })) {
        // Besides moving the cue, a change of time marks the handler's tree as animated; the
        // setters of speed and factor leave that flag alone.
        pHandler->muiTreeFlags |= kTreeFlag_Animated;
        pCue->SetTime(fTime);
    }
}

void ANAnimationMgr::AnimCueSetSpeed(GO3dObjBC* pObj, const AnimCueGetParams& get, float fSpeed)
{
    ANAnimationHandler* pHandler;
    if (ANAnimCue* pCue = Prepare(*this, pObj, get, true, "AnimCueSetSpeed", pHandler, [&] {
            OperationAdd(pObj, kANOperation_CueSetSpeed, &get, 0, fSpeed, nullptr);
        })) {
        ANAnimSlot* pSlot = pCue->GetCurrentAnim();
        // The current speed goes along with the new one, so the validation can take both into
        // account. This happens on the direct path; the queue stores fSpeed as it was given.
        pSlot->mfSpeed = ANValidation::ValidateSpeed(fSpeed, pSlot->mfSpeed);
    }
}

// Replaces the slot's flags as a whole rather than adding to them, so the caller has to pass each
// flag that should stay set.
void ANAnimationMgr::AnimCueChangeFlags(GO3dObjBC* pObj, const AnimCueGetParams& get, u32 uiFlags)
{
    ANAnimationHandler* pHandler;
    if (ANAnimCue* pCue = Prepare(*this, pObj, get, true, "AnimCueChangeFlags", pHandler, [&] {
            OperationAdd(pObj, kANOperation_CueChangeFlag, &get, uiFlags, 0.0f, nullptr);
        }))
        pCue->GetCurrentAnim()->muiAnimFlags = ANValidation::ValidateAnimFlags(uiFlags);
}

// Passes the lookup on unresolved, as it may concern several cues, and leaves the choice of them
// to the handler. With no result, a call that matched nothing goes unnoticed by the caller.
void ANAnimationMgr::AnimCueAllStop(GO3dObjBC* pObj, const AnimCueGetParams& get)
{
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, true, true);
    if (!pHandler)
        return;
    if (OperationCheck(pObj, false, "AnimCueAllStop") == kANOperationStatus_NeedToBeQueued)
        OperationAdd(pObj, kANOperation_AllCueStop, &get, 0, 0.0f, nullptr);
    else
        pHandler->AnimCueAllStop(get);
}

void ANAnimationMgr::AnimCueAllSetSpeed(GO3dObjBC* pObj, const AnimCueGetParams& get, float fSpeed)
{
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, true, true);
    if (!pHandler)
        return;
    // The speed travels in fValue and is handed to the handler as given; no validation takes place
    // at this level, unlike in AnimCueSetSpeed.
    if (OperationCheck(pObj, false, "AnimCueAllSetSpeed") == kANOperationStatus_NeedToBeQueued)
        OperationAdd(pObj, kANOperation_AllCueSetSpeed, &get, 0, fSpeed, nullptr);
    else
        pHandler->AnimCueAllSetSpeed(get, fSpeed);
}

namespace {

// The common path of the blender setters. act runs only when the call is direct; a queued call
// keeps just eOp, uiValue and pParams, and its replay enters the public setter again, which builds
// act anew. So eOp must be the operation whose case in APICallbackAnim calls that same setter, and
// the value and record must carry all that act uses.
template <class Act>
bool OnBlender(ANAnimationMgr& mgr, GO3dObjBC* pObj, const BlenderGetParams& get,
               ANOperations_e eOp, u32 uiValue, const AnimationParams* pParams, const char* zName,
               Act act)
{
    ANAnimationHandler* pHandler = ANAnimationMgr::ValidateAnimHandler(pObj, true, true);
    if (!pHandler)
        return false;
    if (mgr.OperationCheck(pObj, false, zName) == kANOperationStatus_NeedToBeQueued) {
        mgr.OperationAdd(pObj, eOp, &get, uiValue, 0.0f, pParams);
        // Queued counts as success, although the blender has not been looked up yet and may prove
        // missing at the replay.
        return true;
    }
    ANOperationFastAccess access;
    ANBlender* pBlender = pHandler->ValidateBlender(get, access);
    if (!pBlender)
        return false;
    act(*pHandler, *pBlender);
    return true;
}

} // namespace

bool ANAnimationMgr::BlenderSetUpdateChildren(GO3dObjBC* pObj, const BlenderGetParams& get,
                                              u32 uiFlags)
{
    return OnBlender(*this, pObj, get, kANOperation_BlenderSetUpdateChildren, uiFlags, nullptr,
                     "BlenderSetUpdateChildren", [uiFlags](ANAnimationHandler& h, ANBlender& b) {
                         b.SetUpdateChildren(h, uiFlags, false);
                     });
}

// The flags fit in the node's uiValue, so no record is queued.
bool ANAnimationMgr::BlenderSetMoveChildren(GO3dObjBC* pObj, const BlenderGetParams& get,
                                            u32 uiFlags)
{
    return OnBlender(*this, pObj, get, kANOperation_BlenderSetMoveChildren, uiFlags, nullptr,
                     "BlenderSetMoveChildren",
                     [uiFlags](ANAnimationHandler&, ANBlender& b) { b.SetMoveChildren(uiFlags); });
}

bool ANAnimationMgr::BlenderSetBlendMode(GO3dObjBC* pObj, const BlenderGetParams& get,
                                         AnimBlenderFlags_e eFlags)
{
    return OnBlender(*this, pObj, get, kANOperation_BlenderSetBlendMode, eFlags, nullptr,
                     "BlenderSetBlendMode", [eFlags](ANAnimationHandler&, ANBlender& b) {
                         // Bits outside the mode mask are dropped here, when the mode is applied.
                         // The queue carries eFlags whole, and the replay passes through this mask
                         // too.
                         b.SetBlendMode(eFlags & kAnimBlender_ModeMask);
                     });
}

bool ANAnimationMgr::BlenderSetFade(GO3dObjBC* pObj, const BlenderGetParams& get,
                                    const BlenderFadeParams* pParams)
{
    // Tested before queueing, so a null never enters the queue. The lambda may keep the bare
    // pointer, as it runs within this call; a queued call relies on the copy of uiSizeof bytes
    // made by OperationAdd.
    if (!pParams)
        return false;
    return OnBlender(*this, pObj, get, kANOperation_BlenderSetFade, 0, pParams, "BlenderSetFade",
                     [pParams](ANAnimationHandler& h, ANBlender& b) { b.SetFade(h, *pParams); });
}

// Queries

AnimTreeHandle ANAnimationMgr::GetAnimTreeHandle(GO3dObjBC* pObj, const AnimCueGetParams& get)
{
    // Answers from the present state: a play still waiting in the queue does not show in the
    // result until it has been replayed.
    const ANAnimCue* pCue = AnimCueGet(pObj, get, false);
    return pCue ? pCue->TreeGetHandle() : kAnimTreeHandleInvalid;
}

// Runs even while calls are being queued, since it changes nothing and never asks OperationCheck.
// It passes false as the last argument of ValidateAnimCue, where the operations pass true. A null
// object gives null.
ANAnimCue* ANAnimationMgr::AnimCueGet(GO3dObjBC* pObj, const AnimCueGetParams& get, bool bCheckAnim)
{
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, true, true);
    ANOperationFastAccess access;
    return pHandler ? pHandler->ValidateAnimCue(get, access, bCheckAnim, false) : nullptr;
}

// The blender counterpart of AnimCueGet. The pointer belongs to the object's tree, so look it up
// again rather than keep it across frames.
ANBlender* ANAnimationMgr::BlenderGet(GO3dObjBC* pObj, const BlenderGetParams& get)
{
    ANAnimationHandler* pHandler = ValidateAnimHandler(pObj, true, true);
    ANOperationFastAccess access;
    return pHandler ? pHandler->ValidateBlender(get, access) : nullptr;
}

// Resolves the handle first and leaves the rest to the overload above. A handle that finds
// nothing, or no 3D object, ends as null there, so no separate test is needed.
ANAnimCue* ANAnimationMgr::AnimCueGet(GameObjHandle hObj, GetObjParams* pParams,
                                      const AnimCueGetParams& get, bool bCheckAnim)
{
    GOGameObj* pObj = gpGameObjMgrPtr->GetObj(hObj, pParams, nullptr, kGameObjectType_3dObj);
    return AnimCueGet(As3dObj(pObj), get, bCheckAnim);
}

ANBlender* ANAnimationMgr::BlenderGet(GameObjHandle hObj, GetObjParams* pParams,
                                      const BlenderGetParams& get)
{
    GOGameObj* pObj = gpGameObjMgrPtr->GetObj(hObj, pParams, nullptr, kGameObjectType_3dObj);
    return BlenderGet(As3dObj(pObj), get);
}
