/*
 * Drives one actor of a cutscene from waiting, through taking a game object and animating it, to
 * handing it back. Update compares the clock with the record's time range and starts the actor,
 * and PostUpdate, which must follow it in the frame, moves the object, runs the blends and ends
 * the actor. Both the taking and the handing back build a proposal, send it through the owning
 * cutscene, and then act on the record as the receiver left it. What the object was like before is
 * stored at the taking and offered again at the stop. The state member ties these together: Ready,
 * Playing, then Stopping while a blend-out runs or PausedLastFrame while held, then Stopped.
 */
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimationKF.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/Cutscene/ANCutScene.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZHAnim.h"

#include <cmath>

namespace {

/// The game-object bits that a taken object carries.
constexpr u32 kTakenGOFlags = 0x200002;
/// A cutscene's animation that places the object itself.
constexpr AnimCueFlags_e kCutsceneCueFlags = kAnimCueFlag_FromCutscene | kAnimCueFlag_HoldLastFrame;
// Floor in seconds for the blend-out after a held last frame. It must stay above zero, because
// StopAnimation enters its blending branch only for a positive duration.
constexpr float kfMinLastFrameBlendOut = 1.0f / 30.0f;
// Serves two tests in Interpolate: how far below zero the dot product must be before the sign
// flips, and how close to 1 it may come before linear weights replace the sine ones.
constexpr float kfDotEpsilon = 0.0001f;

// A distance of zero in a record means no limit, so it is turned into the largest float. Both the
// start and the stop record pass through here.
float ClipDistance(float fDistance)
{
    return fDistance == 0.0f ? kfFloatMax : fDistance;
}

// Counterpart of Rows: the record keeps orientation and position apart, and they are joined again
// here.
BUMatrix FromRecord(const BXMatrix3& ori, const BUVector3& vPos)
{
    return {ori.Right(), ori.Up(), ori.At(), vPos};
}

// Row order is right, up, at. The translation is dropped, so the caller has to store it in the
// record's separate position field.
BXMatrix3 Rows(const BUMatrix& mat)
{
    return {{mat.Right().x, mat.Right().y, mat.Right().z, mat.Up().x, mat.Up().y, mat.Up().z,
             mat.At().x, mat.At().y, mat.At().z}};
}

// Checks the type tag before the downcast, so null and objects of other types both come out as
// null.
GO3dObj* As3dObj(GOGameObj* pObj)
{
    return pObj && pObj->mGameObjType == kGameObjectType_3dObj ? static_cast<GO3dObj*>(pObj)
                                                               : nullptr;
}

/// Shorter-arc spherical interpolation of the rotations, linear of the translations.
BUMatrix Interpolate(const BUMatrix& begin, const BUMatrix& end, float fT)
{
    const BUQuaternion q0 = begin.ToQuat();
    const BUQuaternion q1 = end.ToQuat();
    float fDot = Dot(q0, q1);
    float fSign = 1.0f;
    // A quaternion and its negative are the same rotation, so a negative dot product means the
    // long way round. With a dot of -0.8 the angle is taken from 0.8 and the end weight is
    // negated.
    if (fDot < -kfDotEpsilon) {
        fDot = -fDot;
        fSign = -1.0f;
    }
    float fW0 = 1.0f - fT;
    float fW1 = fSign * fT;
    // Sine weights divide by the sine of the angle, which vanishes for nearly equal rotations, so
    // those keep the linear weights. This also keeps a dot rounded slightly above 1 away from
    // acos. With a dot of 0.5 the angle is 60 degrees, and at fT 0.5 both weights are sin 30 / sin
    // 60, about 0.577.
    if (1.0f - fDot > kfDotEpsilon) {
        const float fTheta = std::acos(fDot);
        const float fSin = std::sin(fTheta);
        fW0 = std::sin((1.0f - fT) * fTheta) / fSin;
        fW1 = fSign * std::sin(fT * fTheta) / fSin;
    }
    BUQuaternion q = q0 * fW0 + q1 * fW1;
    q.w = BUClampF(q.w, -1.0f, 1.0f);
    return {Normalized(q), begin.Trans() * (1.0f - fT) + end.Trans() * fT};
}

} // namespace

// Sends no stop record: it only clears the root flag, stops the handler's cutscene and frees the
// held message and pose buffer. A state of Stopped means the handler was already dealt with, so it
// is left alone.
ANCutSceneObject::~ANCutSceneObject()
{
    delete std::exchange(mpCutSceneEndMsgData, nullptr);
    if (muiState != kANCutObjState_Stopped && mpObjInfo && mpObj3d) {
        mpObj3d->mui3dObjFlags &= ~k3dObjFlag_CutsceneRoot;
        if (ANAnimationHandler* pHandler = mpObj3d->GetAnimHandler())
            pHandler->CutSceneStop();
        muiState = kANCutObjState_Stopped;
    }
    Buffer::ReleaseBuffer(std::exchange(mpCutsceneBuffer, nullptr));
}

// Refuses a record without an animation and then changes nothing. The record is kept by pointer,
// and RecordIndex later finds it by address, so the resource's record array must stay in place
// while this object uses it.
bool ANCutSceneObject::Init(ANCutScene* pOwner, RZCutSceneObj* pInfo)
{
    if (!pInfo || !pInfo->pAnim)
        return false;
    mpOwner = pOwner;
    mpObjInfo = pInfo;
    muiState = kANCutObjState_Ready;
    return true;
}

RZCutScene* ANCutSceneObject::GetResource() const
{
    return mpOwner ? mpOwner->GetResource() : nullptr;
}

// The earlier of the record's end and the cutscene's end: a record running to 12 s in a 10 s
// cutscene ends at 10. Needs Init to have set both the owner and the record.
float ANCutSceneObject::EndTime() const
{
    return BUMin(mpObjInfo->fMaxTime, mpOwner->GetDuration());
}

bool ANCutSceneObject::IsSkipped() const
{
    return mpOwner && mpOwner->GetStatus() == kCutsceneStatus_Skipped;
}

// Finds the record by address, not by content. When it is not in the array the result is the
// record count, one past the last index, so a caller has to check it against the size of what it
// indexes.
u32 ANCutSceneObject::RecordIndex(const RZCutScene& resource) const
{
    const std::span<const RZCutSceneObj> records(resource.mpCutSceneObj.data(),
                                                 resource.mpCutSceneObj.GetCount());
    for (u32 i = 0; i < records.size(); ++i) {
        if (&records[i] == mpObjInfo)
            return i;
    }
    return static_cast<u32>(records.size());
}

const u8* ANCutSceneObject::AnimGetData(u32& uiSize, u32 uiBuffer) const
{
    // Cleared before any early return, so a null result comes with a size of zero.
    uiSize = 0;
    const RZCutScene* pResource = GetResource();
    // Once the hand-back has begun no more key data is served; the blend-out works from the pose
    // copied in StopAnimation.
    if (!pResource || muiState == kANCutObjState_Stopping || muiState == kANCutObjState_Stopped)
        return nullptr;
    const u32 uiRecord = RecordIndex(*pResource);
    std::span<const u8> data;
    // A skipped cutscene reads the record's skip data instead of the streamed chunks. The buffer
    // index plays no part then, so whichever one is asked for gives the same bytes.
    if (IsSkipped())
        data = uiRecord < pResource->mpSkipData.GetCount() ? pResource->mpSkipData[uiRecord].Span()
                                                           : std::span<const u8>();
    else if (uiBuffer < AnimGetBufferCount())
        data = pResource->GetAnimData(uiRecord, uiBuffer);
    uiSize = static_cast<u32>(data.size());
    return data.empty() ? nullptr : data.data();
}

u32 ANCutSceneObject::AnimGetBufferCount() const
{
    const RZCutScene* pResource = GetResource();
    // Limited to the low byte, the same range as the u8 count that Skip hands to the key reader.
    return pResource ? pResource->mpuiAnimChunkOffsets.GetCount() & 0xFF : 0;
}

float ANCutSceneObject::GetDeltaT() const
{
    // On the frame the object is taken, only the time since the record's start counts, not the
    // whole frame. With a start at 2.00 s and a clock at 2.01 s the step is 0.01, even if the
    // frame lasted 0.033. PostUpdate clears the value, so later frames use the owner's delta.
    return mfStartDeltaT > 0.0f ? mfStartDeltaT : mpOwner->mfCurrentDelta;
}

ResourceHandle ANCutSceneObject::GetPlayingID() const
{
    return mpOwner && mpOwner->GetResource() ? mpOwner->GetResourceHandle()
                                             : kResourceHandleInvalid;
}

// The frame

void ANCutSceneObject::Update(float fTime)
{
    if (muiState == kANCutObjState_Ready) {
        // The range is half open: a clock exactly at the start takes the object, one exactly at
        // the end does not. Play sets the next state itself, Playing or Stopped.
        if (mpObjInfo->fMinTime <= fTime && fTime < EndTime())
            Play(fTime);
    } else if (muiState == kANCutObjState_Playing && fTime < mpObjInfo->fMinTime) {
        // The clock went back before the start. The cue is stopped and the state returns to Ready,
        // so that entering the range again calls Play again; no stop record is sent on this path.
        ANOperationFastAccess cue;
        if (mpObj3d && mpObj3d->GetAnimHandler()->CutSceneGetMainAnimCue(cue))
            mpObj3d->GetAnimHandler()->AnimCueStop(&cue);
        muiState = kANCutObjState_Ready;
    }
}

void ANCutSceneObject::PostUpdate(float fTime)
{
    switch (muiState) {
    case kANCutObjState_Ready:
        // A clock that stepped over the whole range never takes the object: it is done.
        if (fTime >= EndTime())
            muiState = kANCutObjState_Stopped;
        break;
    case kANCutObjState_Playing:
        // The move is advanced before the end test, so that the end pose which Stop reads from
        // bone 0 includes this frame's step.
        UpdatePosition();
        if (fTime >= EndTime())
            Stop(fTime, true);
        break;
    case kANCutObjState_Stopping:
        UpdatePosition();
        UpdateAnimTransition();
        // Each interpolation sets its duration to zero when it completes, so two zeros mean that
        // nothing is left to blend. The null record makes StopAnimation release the object at
        // once.
        if (mfPosInterpolationDuration <= 0.0f && mfAnimInterpolationDuration <= 0.0f)
            StopAnimation(nullptr);
        break;
    default: break;
    }
    // Cleared last, because UpdatePosition above still reads it through GetDeltaT.
    mfStartDeltaT = 0.0f;
}

// Binding

bool ANCutSceneObject::SetObject(GameObjHandle hObj)
{
    // Dropped first, so a failed lookup never leaves the previous object bound. Failure also sets
    // the state to Stopped.
    mpObj3d = nullptr;
    GOGameObj* pObj = nullptr;
    if (hObj == kGameObjHandleCurrent)
        pObj = GOGameObjMgr::GetCurrentGameObj();
    else if (hObj != kGameObjHandleLastFound && hObj != kGameObjHandleInvalid)
        pObj = gpGameObjMgrPtr->GetObjEx(hObj, nullptr, nullptr, kGameObjectType_3dObj);
    GO3dObj* p3d = As3dObj(pObj);
    // An object without an animation handler is refused, since the cutscene animation is played
    // through that handler.
    if (p3d && p3d->GetAnimHandler()) {
        mpObj3d = p3d;
        return true;
    }
    muiState = kANCutObjState_Stopped;
    return false;
}

void ANCutSceneObject::Terminate()
{
    // False rules out holding the last frame: the pointer is dropped next, and PauseLastFrame
    // could not release a held actor without its object.
    Stop(mpOwner->mfCurrentTime, false);
    mpObj3d = nullptr;
}

// Taking the object

bool ANCutSceneObject::Play(float fTime)
{
    CutSceneObjectStart_MsgData record;
    record.uiStructId = kSId_CutsceneObjectStart_MsgData;
    record.uiSizeof = sizeof(record);
    record.hObjectHandle = mpObjInfo->uiObjHandle;
    record.fCutsceneTime = fTime;
    u32 uiFlags = kCutObjStart_SetTakenFlags;
    if (mpObjInfo->uiParentObjHandle != kGameObjHandleInvalid)
        uiFlags |= kCutObjStart_AttachToCutsceneParent;
    record.matStartOri = Rows(BUMatrix::Identity());
    record.hCutsceneParent = mpObjInfo->uiParentObjHandle;
    record.uiCutsceneParentBoneIndex =
        record.hCutsceneParent != kGameObjHandleInvalid ? mpObjInfo->uiParentBoneIdx : kBoneIDNone;
    record.uiPhysicActivationState = kPSActivationState_Disabled;
    // This first binding only fills the proposal with the object's present values. If it fails the
    // message still goes out, and the receiver may name another object in the record.
    if (SetObject(mpObjInfo->uiObjHandle)) {
        if (mpObj3d->GetParent())
            uiFlags |= kCutObjStart_LeaveParent;
        mpObj3d->GetDeactivableDistances(record.deactivableDistances);
        record.fClipDistance = mpObj3d->mfClipDistance;
    }
    record.uiObjectStartFlags = static_cast<CutsceneObjStartFlags_e>(uiFlags);
    mpOwner->SendMessage(kMessage_CutsceneObjectStart, record);

    // Binds again, because the receiver may have changed the handle. On failure the object pointer
    // is null, so StopAnimation just clears the blend times and marks the actor stopped.
    if (!SetObject(record.hObjectHandle)) {
        StopAnimation(nullptr);
        return false;
    }
    // Has to come before Apply, which overwrites the distances, the placement and possibly the
    // parent that are stored here.
    Remember(*mpObj3d);
    Apply(record);
    // How far the clock has already run past the record's start; GetDeltaT returns it for this
    // frame.
    mfStartDeltaT = fTime - mpObjInfo->fMinTime;
    PlayAnimation(record);
    muiState = kANCutObjState_Playing;
    return true;
}

void ANCutSceneObject::Remember(GO3dObj& obj)
{
    // The local matrix is stored, so it is relative to the previous parent if there is one.
    // SetEndPosition relies on this when it puts the object back under that parent.
    mMatPreviousPos = obj.GetFrame().GetLocalMat();
    const GOGameObj* pParent = obj.GetParent();
    mhPreviousParent = pParent ? pParent->GetHandle() : kGameObjHandleInvalid;
    muiPreviousParentBoneIndex = pParent ? obj.GetParentBone() : kBoneIDNone;
    obj.GetDeactivableDistances(mPreviousDeactivableDistances);
    mfPreviousClipDistance = obj.mfClipDistance;
}

void ANCutSceneObject::Apply(const CutSceneObjectStart_MsgData& record)
{
    mpObj3d->SetDeactivableDistances(record.deactivableDistances);
    mpObj3d->mfClipDistance = ClipDistance(record.fClipDistance);
    if (PSRigidBodyGO* pBody = mpObj3d->GetPhysic()) {
        // The physics state is remembered here rather than in Remember, just before it is
        // overwritten, because it exists only for an object with a body.
        muiPreviousPhysicActivationState = pBody->GetActivationState();
        PSRequestUtils::QuickSetActivationState(pBody, record.uiPhysicActivationState);
    }
    if (record.uiObjectStartFlags & kCutObjStart_SetTakenFlags)
        mpObj3d->SetGOFlagsBits(kTakenGOFlags);
    mpObj3d->Activate(kActivationFlag_ByCutscene);
    // SetStartPosition edits the flags, so it gets a copy and the caller's record keeps what the
    // receiver chose.
    CutSceneObjectStart_MsgData copy = record;
    SetStartPosition(copy);
}

void ANCutSceneObject::PlaceLocally(const BUMatrix& mat)
{
    mpObj3d->SetLocalTransform(mat, true, true, false, true);
}

void ANCutSceneObject::SetStartPosition(CutSceneObjectStart_MsgData& record)
{
    u32 uiFlags = record.uiObjectStartFlags;
    GOGameObj* pParent = nullptr;
    BoneID uiBone = record.uiCutsceneParentBoneIndex;
    if (uiFlags & kCutObjStart_AttachToCutsceneParent &&
        record.hCutsceneParent != kGameObjHandleInvalid) {
        pParent = gpGameObjMgrPtr->FindObj(record.hCutsceneParent);
        if (pParent) {
            // With a parent the object is placed in that parent's space, so moving into the first
            // frame from a world matrix and letting the animation drive the root are both dropped.
            // This happens as soon as the parent is found, before its bone is checked.
            uiFlags &= ~(kCutObjStart_MoveIntoFirstFrame | kCutObjStart_AnimDrivesRoot);
            GO3dObj* pParent3d = As3dObj(pParent);
            if (uiBone != kBoneIDNone &&
                (!pParent3d || !ANValidation::ValidateBone(*pParent3d, uiBone)))
                pParent = nullptr;
        }
    }
    mfPosInterpolationTime = mfPosInterpolationDuration = 0.0f;
    if (uiFlags & kCutObjStart_MoveIntoFirstFrame) {
        // Captured before the object leaves its parent and is placed below, since both steps can
        // change its world matrix.
        mMatInterpolationBegin = mpObj3d->GetWorldMat();
        // The target is bone 0 in the first frame. When the animation drives the root no target is
        // computed here, and the pending flag set further down records that.
        if (!(uiFlags & kCutObjStart_AnimDrivesRoot)) {
            BUVector3 vRight, vUp, vAt, vTrans;
            // The first frame of the record that took the object, whoever the object is.
            if (ANCutScene::GetBoneFirstFramePosition(mpObj3d, GetResource(), *mpObjInfo, 0,
                                                      &vRight, &vUp, &vAt, &vTrans))
                mMatInterpolationEnd = {vRight, vUp, vAt, vTrans};
        }
        // A positive duration is what switches on the movement in UpdatePosition; zero leaves the
        // object where it is placed below.
        mfPosInterpolationDuration = record.fPositionInterpolationDuration;
    }
    if (uiFlags & kCutObjStart_LeaveParent && mpObj3d->GetParent())
        mpObj3d->LeaveParent(false);
    mMatObjStartPos = FromRecord(record.matStartOri, record.vStartPos);
    PlaceLocally(mMatObjStartPos);
    // The comparison keeps an object from being made its own child when the record names it as the
    // parent.
    if (pParent && pParent != mpObj3d) {
        // A 3D parent takes a child on a bone only; without one it is the parent's own child.
        GO3dObj* pParent3d = As3dObj(pParent);
        if (pParent3d && uiBone != kBoneIDNone)
            pParent3d->AddChild(mpObj3d, uiBone);
        else
            pParent->AddChild(mpObj3d, uiBone);
    }
    // The root flag stays on the object while it is taken; StopAnimation and the destructor clear
    // it.
    if (uiFlags & kCutObjStart_AnimDrivesRoot) {
        muiFlags = static_cast<Flags_e>(muiFlags | kFlag_EndPositionPending);
        mpObj3d->mui3dObjFlags |= k3dObjFlag_CutsceneRoot;
    }
    record.uiObjectStartFlags = static_cast<CutsceneObjStartFlags_e>(uiFlags);
}

void ANCutSceneObject::PlayAnimation(const CutSceneObjectStart_MsgData& record)
{
    AnimCuePlayParams params;
    params.uiAnimCueFlags = kCutsceneCueFlags;
    params.hAnimCueHandle = mpObjInfo->pAnim->GetHandle();
    // The cue starts at zero even when the object is taken late; the overshoot is kept apart in
    // mfStartDeltaT.
    params.fStartTime = 0.0f;
    params.uiAnimCueEndVersion = 0;
    params.uiRefBoneForInterpolation = kBoneIDNone;
    // Without the blend-in flag the transition fields keep the defaults of the parameter struct.
    if (record.uiObjectStartFlags & kCutObjStart_BlendIn) {
        params.transition = kTransition_CrossFadeOut;
        params.fTransitionDuration = record.fAnimationInterpolationDuration;
    }
    mpObj3d->GetAnimHandler()->CutSceneStart(this, params);
}

// Handing it back

void ANCutSceneObject::ProposeStop(CutSceneObjectStop_MsgData& record, float fTime) const
{
    record.uiStructId = kSId_CutsceneObjectStop_MsgData;
    record.uiSizeof = sizeof(record);
    record.hObjectHandle = mpObj3d->GetHandle();
    record.fCutsceneTime = fTime;
    // Stop refuses only the Stopped state, so it can run again during a blend-out, and this flag
    // tells the receiver so.
    u32 uiFlags = muiState == kANCutObjState_Stopping ? kCutObjStop_WasStopping : 0u;
    const GOGameObj* pParent = mpObj3d->GetParent();
    // Compares the present parent with the one from before the cutscene. From A to B proposes both
    // leaving and going back; from no parent to B only leaving; from A to none only going back;
    // still under A proposes neither.
    if (pParent && pParent->GetHandle() != mhPreviousParent)
        uiFlags |= kCutObjStop_LeaveParent;
    if (mhPreviousParent != kGameObjHandleInvalid &&
        (!pParent || pParent->GetHandle() != mhPreviousParent)) {
        uiFlags |= kCutObjStop_BackToInGameParent;
        record.hInGameParent = mhPreviousParent;
    }
    record.uiObjectStopFlags = static_cast<CutsceneObjStopFlags_e>(uiFlags);
    // The proposed end is the world pose of bone 0, so it is where the animation brought the root,
    // not where the object's own frame stands.
    BUMatrix bone0;
    mpObj3d->GetBoneWorldMat(0, bone0);
    record.vEndPos = bone0.Trans();
    record.matEndOri = Rows(bone0);
    record.vObjStartPos = mMatPreviousPos.Trans();
    record.matObjStartOri = Rows(mMatPreviousPos);
    record.uiInGameParentBoneIndex = muiPreviousParentBoneIndex;
    record.deactivableDistances = mPreviousDeactivableDistances;
    record.uiPhysicActivationState = muiPreviousPhysicActivationState;
    record.fClipDistance = mfPreviousClipDistance;
}

bool ANCutSceneObject::Stop(float fTime, bool bAllowPausedLastFrame)
{
    // Nothing to hand back: the actor has already finished or never took an object.
    if (muiState == kANCutObjState_Stopped || !mpObjInfo || !mpObj3d)
        return false;
    // On the heap because a held last frame keeps the record beyond this call, until
    // PauseLastFrame releases it or the destructor frees it.
    auto* pIntern = new CutSceneObjectStop_MsgDataIntern;
    CutSceneObjectStop_MsgData& record = pIntern->mMessage;
    ProposeStop(record, fTime);
    mpOwner->SendMessage(kMessage_CutsceneObjectStop, record);
    if (!mpObj3d) {
        delete pIntern; // The receiver's own calls released the object meanwhile.
        return true;
    }
    mpObj3d->SetDeactivableDistances(record.deactivableDistances);
    mpObj3d->mfClipDistance = ClipDistance(record.fClipDistance);
    // A hold puts off the physics state, flags, end position and animation stop; the distances
    // above are restored already. The exchange frees a record left from an earlier hold.
    if (bAllowPausedLastFrame && record.uiObjectStopFlags & kCutObjStop_HoldLastFrame) {
        muiState = kANCutObjState_PausedLastFrame;
        delete std::exchange(mpCutSceneEndMsgData, pIntern);
        return true;
    }
    ApplyStop(record);
    delete pIntern;
    return true;
}

void ANCutSceneObject::ApplyStop(const CutSceneObjectStop_MsgData& record)
{
    if (PSRigidBodyGO* pBody = mpObj3d->GetPhysic())
        PSRequestUtils::QuickSetActivationState(pBody, record.uiPhysicActivationState);
    if (!(record.uiObjectStopFlags & kCutObjStop_KeepTakenFlags))
        mpObj3d->ResetGOFlagsBits(kTakenGOFlags);
    // The position goes first: it reads the animated bone 0 as the start of a move, and
    // StopAnimation may clear the object pointer.
    SetEndPosition(record);
    StopAnimation(&record);
}

bool ANCutSceneObject::PauseLastFrame(bool bPause)
{
    if (bPause) {
        muiState = kANCutObjState_PausedLastFrame;
        return true;
    }
    // A release needs the record that Stop stored. A hold set only through the branch above has
    // none, so releasing it returns false.
    if (muiState != kANCutObjState_PausedLastFrame || !mpCutSceneEndMsgData || !mpObj3d)
        return false;
    CutSceneObjectStop_MsgData& record = mpCutSceneEndMsgData->mMessage;
    // Raises a zero duration to the floor, so that ApplyStop takes the blending path even if the
    // receiver asked for no blend.
    record.fAnimationInterpolationDuration =
        BUMax(record.fAnimationInterpolationDuration, kfMinLastFrameBlendOut);
    ApplyStop(record);
    // Freed only after ApplyStop, which still works on a reference into it.
    delete std::exchange(mpCutSceneEndMsgData, nullptr);
    muiState = kANCutObjState_Stopping;
    return true;
}

void ANCutSceneObject::SetEndPosition(const CutSceneObjectStop_MsgData& record)
{
    muiFlags = static_cast<Flags_e>(muiFlags & ~kFlag_EndPositionPending);
    const u32 uiFlags = record.uiObjectStopFlags;
    if (uiFlags & kCutObjStop_LeaveParent && mpObj3d->GetParent())
        mpObj3d->LeaveParent(false);

    BUMatrix end = FromRecord(record.matEndOri, record.vEndPos);
    bool bMove = uiFlags & kCutObjStop_MoveToEnd;
    GO3dObj* pParent = nullptr;
    // Going back under the former parent uses the remembered local matrix instead of the world end
    // pose, and is never spread over time because the interpolation matrices are in world space.
    if (uiFlags & kCutObjStop_BackToInGameParent && record.hInGameParent != kGameObjHandleInvalid) {
        end = FromRecord(record.matObjStartOri, record.vObjStartPos);
        bMove = false;
        pParent = As3dObj(gpGameObjMgrPtr->FindObj(record.hInGameParent));
    }
    mfPosInterpolationTime = mfPosInterpolationDuration = 0.0f;
    // The move needs the object through the blend-out: without one it is placed at once.
    if (bMove && record.fPositionInterpolationDuration > 0.0f &&
        record.fAnimationInterpolationDuration > 0.0f) {
        mpObj3d->GetBoneWorldMat(0, mMatInterpolationBegin);
        mMatInterpolationEnd = end;
        mfPosInterpolationDuration = record.fPositionInterpolationDuration;
    } else {
        // Bone 0 is reset to identity because the object's frame now carries the pose. In one
        // dimension, with the frame at 10 and the animated root 3 ahead, the end is 13; leaving
        // the bone offset in place would show the object at 16.
        const BUVector3 vUp = {0, 1, 0}, vAt = {0, 0, 1}, vTrans = {0, 0, 0};
        mpObj3d->BoneSetLocalPos(0, &vUp, &vAt, &vTrans, nullptr);
        PlaceLocally(end);
        if (PSRigidBodyGO* pBody = mpObj3d->GetPhysic())
            pBody->muiFlags |= kPhysicFlag_NeedsPrecalc;
    }
    // Null when the former parent can no longer be found or is not a 3D object; the object then
    // stays unattached.
    if (pParent) {
        const BoneID uiBone = record.uiInGameParentBoneIndex;
        // The cast reaches the base class AddChild, for a child that hangs on no bone.
        if (uiBone == kBoneIDNone)
            static_cast<GOGameObj*>(pParent)->AddChild(mpObj3d);
        else if (ANValidation::ValidateBone(*pParent, uiBone))
            pParent->AddChild(mpObj3d, uiBone);
    }
}

// With a positive blend time in the record, it starts the blend-out and keeps the object in
// Stopping; otherwise, including for a null record, it releases the object at once. PostUpdate
// makes the second kind of call when the first has run its course.
void ANCutSceneObject::StopAnimation(const CutSceneObjectStop_MsgData* pRecord)
{
    mfAnimInterpolationTime = mfAnimInterpolationDuration = 0.0f;
    if (!mpObj3d) {
        muiState = kANCutObjState_Stopped;
        return;
    }
    mpObj3d->mui3dObjFlags &= ~k3dObjFlag_CutsceneRoot;
    ANAnimationHandler* pHandler = mpObj3d->GetAnimHandler();
    if (!pHandler) {
        // The handler is being destroyed, and takes the cutscene's tree with it.
        mpObj3d = nullptr;
        muiState = kANCutObjState_Stopped;
        return;
    }
    ANAnimationHandler& handler = *pHandler;
    if (pRecord && pRecord->fAnimationInterpolationDuration > 0.0f) {
        mfAnimInterpolationDuration = pRecord->fAnimationInterpolationDuration;
        // Allocated on the first blend-out, reused by later ones and released in the destructor.
        if (!mpCutsceneBuffer)
            mpCutsceneBuffer = Buffer::GetBufferFromMemory(handler, true);
        // The pose is copied before the handler is told to prepare its stop, so the blend starts
        // from what was active at the hand-back.
        Buffer::Copy(*mpCutsceneBuffer, *handler.GetActiveTree()->GetBuffer(handler));
        mpCutsceneBuffer->puiTRSFlags[0] &= ~1u;
        handler.CutScenePrepareStop();
        muiState = kANCutObjState_Stopping;
        return;
    }
    // Cleared before the handler stops, which is why the handler is held in a local reference. A
    // call back into Stop from there finds no object and returns false.
    mpObj3d = nullptr;
    handler.CutSceneStop();
    muiState = kANCutObjState_Stopped;
}

// Moves and blends

void ANCutSceneObject::UpdatePosition()
{
    const float fDeltaT = GetDeltaT();
    // A frame in which the cutscene clock did not advance leaves the move where it was.
    if (fDeltaT <= 0.0f || !mpObj3d)
        return;
    if (mfPosInterpolationDuration <= 0.0f) {
        mfPosInterpolationTime = 0.0f;
        return;
    }
    mfPosInterpolationTime += fDeltaT;
    float fT = mfPosInterpolationTime / mfPosInterpolationDuration;
    // The last step lands exactly on the end. For a 0.5 s move, 0.48 plus 0.033 gives 0.513, so fT
    // becomes 1 rather than 1.026. The zeroed duration tells PostUpdate that the move is over.
    if (mfPosInterpolationTime >= mfPosInterpolationDuration) {
        fT = 1.0f;
        mfPosInterpolationTime = mfPosInterpolationDuration = 0.0f;
    }
    PlaceLocally(Interpolate(mMatInterpolationBegin, mMatInterpolationEnd, fT));
}

// Smooth fall from 1 to 0 with no slope at either end. At a quarter of the time the weight is 1 -
// 0.0625 * 2.5, about 0.844; halfway it is 0.5. The duration must be positive, which the caller
// checks.
float ANCutSceneObject::BlendOutWeight(float fTime, float fDuration)
{
    const float fU = BUMin(fTime, fDuration) / fDuration;
    return 1.0f - fU * fU * (3.0f - 2.0f * fU);
}

void ANCutSceneObject::UpdateAnimTransition()
{
    if (mfAnimInterpolationDuration <= 0.0f) {
        mfAnimInterpolationTime = 0.0f;
        return;
    }
    // Runs on the engine's frame time, not on GetDeltaT, so the blend-out finishes even when the
    // cutscene clock stands still. The clamp makes the final weight exactly 0.
    mfAnimInterpolationTime = BUMin(mfAnimInterpolationTime + gpEngineMgrPtr->mEngineTimer.mfDelta,
                                    mfAnimInterpolationDuration);
    const float fWeight = BlendOutWeight(mfAnimInterpolationTime, mfAnimInterpolationDuration);
    if (mpObj3d && mpCutsceneBuffer)
        mpObj3d->GetAnimHandler()->BlendRootBuffer(mpCutsceneBuffer, fWeight);
    if (mfAnimInterpolationTime >= mfAnimInterpolationDuration)
        mfAnimInterpolationDuration = 0.0f;
}

// Control

bool ANCutSceneObject::Pause(bool bPause)
{
    // Only Playing can be paused and only Paused resumed. Actors that are waiting, held on the
    // last frame or blending out return false and keep their state.
    const ANCutObjStates_e eFrom = bPause ? kANCutObjState_Playing : kANCutObjState_Paused;
    if (muiState != eFrom || !mpObj3d)
        return false;
    ANOperationFastAccess access;
    // The state changes below even if the handler has no main cue to pause.
    if (mpObj3d->GetAnimHandler()->CutSceneGetMainAnimCue(access) && access.uiNode)
        static_cast<ANAnimCue*>(access.uiNode)->Pause(bPause);
    muiState = bPause ? kANCutObjState_Paused : kANCutObjState_Playing;
    return true;
}

ANAnimKFData* ANCutSceneObject::KFDataInUse() const
{
    ANAnimationHandler* pHandler = mpObj3d ? mpObj3d->GetAnimHandler() : nullptr;
    ANOperationFastAccess access;
    // The stored pointer is not followed here, only compared: it is returned once the handler
    // still plays this actor and its current animation proves to own that very data.
    if (!mpKFData || !pHandler || pHandler->CutSceneGetObject() != this ||
        !pHandler->CutSceneGetMainAnimCue(access) || !access.uiNode)
        return nullptr;
    const ANAnimSlot* pSlot = static_cast<const ANAnimCue*>(access.uiNode)->GetCurrentAnim();
    // During a transition the current slot is the transition itself, so the animation to check is
    // the one being blended in.
    if (pSlot && pSlot->IsTransition()) {
        const ANAnimCue* pIncoming = static_cast<const ANAnimationTrans*>(pSlot)->GetIncomingCue();
        pSlot = pIncoming ? pIncoming->GetCurrentAnim() : nullptr;
    }
    // The downcast below is valid only for these two key-frame types.
    if (!pSlot || (pSlot->GetType() != kAnimation_AnimationKF &&
                   pSlot->GetType() != kAnimation_AnimationKFAdd))
        return nullptr;
    const ANAnimKFData& data = static_cast<const ANAnimationKF*>(pSlot)->mAnimData;
    return &data == mpKFData ? mpKFData : nullptr;
}

bool ANCutSceneObject::Skip(RZCutScene* pResource)
{
    // An object that was never taken has no reader to send to the end, and one that was handed
    // back has lost its reader with its cutscene tree.
    ANAnimKFData* pKFData = KFDataInUse();
    // Also false when the key data is no longer in use, so nothing is written through a stale
    // pointer.
    if (muiState == kANCutObjState_Stopped || !pKFData || !pResource)
        return false;
    const u32 uiIndex = RecordIndex(*pResource);
    // A record without skip data passes a size of zero.
    const u32 uiSize = uiIndex < pResource->mpSkipData.GetCount()
                           ? static_cast<u32>(pResource->mpSkipData[uiIndex].GetCount())
                           : 0;
    pKFData->Skip(uiSize, static_cast<u8>(AnimGetBufferCount()));
    return true;
}
