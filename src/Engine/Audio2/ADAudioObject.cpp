/*
 * Drives one sound emitter: decides each frame whether it must be placed anew, works out what the
 * kit should hear of it, and keeps the list of sounds it plays. Update3DSounds turns the changes
 * gathered in muiFlags into a kind of placing held in mui3DPosCalcFlags, and each kind ends in
 * UpdateSoundPosToWwise, which remembers what was last sent. PostWwiseEvent places the emitter
 * before it posts. The kit's end callback merely marks a handle as ended, and Update later deletes
 * it on the main thread. Pending events are counted apart from the handles, so that a stop can
 * wait for them.
 */
#include "Engine/Audio2/ADAudioObject.h"

#include "BaseUtils/BUCRC.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioKit.h"
#include "Engine/Audio2/APIAudio2Parameters.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSInterrupt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr float kFullUpdatePeriod = 0.1f; ///< Seconds between full position updates.
constexpr float kSpeedOfSound = 330.0f;   ///< Units per second.
constexpr float kMaxDopplerCents = 4800.0f;
// The pitch glides to each new value over this time, as updates come in steps.
constexpr int kDopplerRampMs = 33;
// A full swing from 0 to 1 takes half a second.
constexpr float kObstructionSpeed = 2.0f; ///< Of the smoothing, per second.
constexpr float kInaudible = 0.0001f;     ///< Volumes at or below this count as silence.
// Asked for with every post; PostWwiseEvent adds the marker and cue flags when the event or its
// caller wants them.
constexpr u32 kEventCallbacks =
    ADKit::kCallback_EndOfEvent | ADKit::kCallback_Duration | ADKit::kCallback_PlayPosition;

/// The lock that guards one emitter's list of handles, chosen by its address.
BUCriticalSection& HandleListLock(const ADAudioObject* pObject)
{
    // A fixed set of locks serves all emitters, so two emitters can share one and then merely wait
    // for each other. 137 is odd, so addresses aligned to 16 still reach every lock.
    static BUCriticalSection sLocks[137];
    return sLocks[reinterpret_cast<uintptr_t>(pObject) % 137];
}

} // namespace

// Life.

ADAudioObject::ADAudioObject(GOGameObj* pOwner, BoneID uiBone, bool b3D, bool bFollowOwner)
    : muiBoneIndex(uiBone)
{
    Construct(b3D, bFollowOwner);
    // Construct has to run first, since it sets the killed flag tested here.
    if (pOwner && !HasFlag(kADObjFlag_Killed)) {
        mpGameObjOwner = pOwner;
        mhGameObjOwner = pOwner->GetHandle();
        pOwner->AddAudioObject(this);
    }
}

ADAudioObject::ADAudioObject(bool b3D)
{
    // With no owner there is no position to follow.
    Construct(b3D, false);
}

void ADAudioObject::Construct(bool b3D, bool bFollowOwner)
{
    if (b3D) {
        muiFlags |= kADObjFlag_3D;
        // Counts as pending work in Update3DSounds, so a new emitter gets its first placing even
        // if nobody reports a move.
        mui3DPosCalcFlags |= kADPosCalc_Moved;
    }
    if (bFollowOwner)
        muiFlags |= kADObjFlag_FollowOwner;
    ResetStructs();
    mHandle = gpAudio2MgrPtr->AddAudioObject(this);
    // With every handle taken, the emitter is refused: it never reaches the kit or its owner, takes
    // no sound, and the next object update frees it.
    if (mHandle == kAudioObjectHandleInvalid)
        muiFlags |= kADObjFlag_Killed;
}

// The kit and the owner are told first, while the emitter is still in the manager's table. The
// reverb buses go last, one release for each send that still holds one.
ADAudioObject::~ADAudioObject()
{
    Unregister(true);
    gpAudio2MgrPtr->RemoveAudioObject(this);
    for (u32 i = 0; i < kNbReverbSends; ++i)
        ReleaseReverbSend(i);
}

// Puts the emitter in a neutral state: amplitudes of 1 mean nothing muffles it, and 0xFFFFFFFF
// means no listener chosen. The sends are overwritten, not released; ReleaseReverbSend is what
// gives a bus back.
void ADAudioObject::ResetStructs()
{
    mPosition = mLastRealPosition = mOrientation = mVelocity = BUVector3(0.0f);
    mfTimeSinceLastRealPosition = 0.0f;
    mLastPositionSent = {};
    mCurrentPhoneme = {};
    mhCurrentPhonemes = kPhonemeHandleInvalid;
    mOcclusionInfo.mfCurrentTranslation = 0.0f;
    mOcclusionInfo.mfDistanceToClosestListener = 0.0f;
    mOcclusionInfo.mfLastDistanceToClosestListener = 0.0f;
    mOcclusionInfo.fPathAmplitude = mOcclusionInfo.fWallsAmplitude = 1.0f;
    mOcclusionInfo.mListenerThresholdPosition = mOcclusionInfo.mThresholdPosition = BUVector3(0.0f);
    mOcclusionInfo.muiClosestListener = 0xFFFFFFFF;
    mOcclusionObstructionInfos = {};
    for (ADObjectReverbInfos& send : mReverbs)
        send = {};
}

// The start point and the elapsed time restart together: UpdateVelocity divides the one by the
// other, so resetting just one would give a false speed.
void ADAudioObject::ResetVelocityOrigin()
{
    mLastRealPosition = mPosition;
    mfTimeSinceLastRealPosition = 0.0f;
}

void ADAudioObject::Register()
{
    if (mHandle == kAudioObjectHandleInvalid)
        return;
    ADKit::RegisterGameObj(mHandle);
    muiFlags |= kADObjFlag_Registered;
    // FLT_MAX stands for "not measured yet". UpdateSortFactor takes the smaller of the old and new
    // distances, so the first real one wins. A ResetStructs after this would put zeros back.
    mOcclusionInfo.mfDistanceToClosestListener = FLT_MAX;
    mOcclusionInfo.mfLastDistanceToClosestListener = FLT_MAX;
}

// May run twice, as it does for an emitter that is killed and then destroyed: the owner part is
// skipped once the pointer is null, and the kit part once the registered flag is clear.
void ADAudioObject::Unregister(bool bFromKit)
{
    mhGameObjOwner = kGameObjHandleInvalid;
    if (mpGameObjOwner) {
        // The end of a line that the owner no longer hears could not stop its animation.
        for (ADAudioHandle* pHandle = mAudioHandlesList.mpHead; pHandle;
             pHandle = pHandle->mpNextHandle) {
            // 0xFFFFFFFF asks for the animation to stop. The call reads mpGameObjOwner, so it must
            // come before that pointer is cleared.
            if (pHandle->miFlags & kADHandleFlag_VOAnimation)
                NotifyAnimHandlerOfVOAnimation(pHandle, 0xFFFFFFFF);
        }
        // The owner lets go of the entry before it is deleted, or its chain would lead to freed
        // memory.
        mpGameObjOwner->RemoveAudioObject(mpAudioObjByBone);
        ResetHasSwitches();
        delete mpAudioObjByBone;
    }
    mpGameObjOwner = nullptr;
    mpAudioObjByBone = nullptr;
    // A killed emitter stays known to the kit until it is destroyed, so that destruction can
    // still take it out.
    if (bFromKit && HasFlag(kADObjFlag_Registered)) {
        ADKit::UnregisterGameObj(mHandle);
        muiFlags &= ~kADObjFlag_Registered;
    }
}

void ADAudioObject::Kill()
{
    Unregister(false);
    muiFlags |= kADObjFlag_Killed;
}

// The emitter takes over the entry: Unregister deletes it, so no other emitter may share it.
void ADAudioObject::SetGameObjOwner(GOGameObj* pOwner, ADAudioObjectByBone* pEntry)
{
    mpGameObjOwner = pOwner;
    mhGameObjOwner = pOwner ? pOwner->GetHandle() : kGameObjHandleInvalid;
    mpAudioObjByBone = pEntry;
}

// A handle whose sound has ended still counts until Update deletes it, and an event not yet posted
// counts through the pending number.
bool ADAudioObject::IsIdle() const
{
    return miNbPendingEventsToTrigger == 0 && !mAudioHandlesList.mpHead;
}

void ADAudioObject::AddPendingEvent()
{
    // The increment is a read and a write; masking interrupts keeps another change from falling
    // between them and being lost.
    const OSInterruptLock interrupts;
    ++miNbPendingEventsToTrigger;
}

int ADAudioObject::RemovePendingEvent()
{
    const OSInterruptLock interrupts;
    // The count stops at 0, because CancelPendingEvents may have cleared it before a late post
    // reports back. The result is read under the same mask, so the caller tests the count that
    // this call left.
    if (miNbPendingEventsToTrigger > 0)
        --miNbPendingEventsToTrigger;
    return miNbPendingEventsToTrigger;
}

// Each frame.

void ADAudioObject::Update(float fDeltaT)
{
    // The time runs down only while the emitter is idle and not kept alive; CallbackEndOfEvent
    // fills it up again.
    if (IsIdle() && !HasFlag(kADObjFlag_KeepAlive))
        mfInactiveTimeLeft -= fDeltaT;
    for (ADAudioHandle* pHandle = mAudioHandlesList.mpHead; pHandle;) {
        // Taken before the handle may be deleted, since its links go with it.
        ADAudioHandle* pNext = pHandle->mpNextHandle;
        if (pHandle->HasEnded())
            DeleteAudioHandleAndSendEndMessage(pHandle);
        pHandle = pNext;
    }
}

// True asks for a placing, and mui3DPosCalcFlags tells which kind: orientation alone, position
// without occlusion, or the full one. False means that nothing changed, that the change must wait
// for the period, or that the placing was already done here.
bool ADAudioObject::Update3DSounds(float fDeltaT)
{
    mfTimeSinceLastRealPosition += fDeltaT;
    const u32 uiMgrFlags = gpAudio2MgrPtr->GetFlags();
    if (!(uiMgrFlags & kADMgrFlag_HasListener) || !HasFlag(kADObjFlag_Registered))
        return false;

    // Saved before this frame's placing can change the flag. UpdateSoundPosToWwise compares the
    // two to refresh the reverb of an emitter that stands still but has gained or lost its path.
    muiFlags = HasFlag(kADObjFlag_NoPath) ? muiFlags | kADObjFlag_NoPathBefore
                                          : muiFlags & ~kADObjFlag_NoPathBefore;
    // At a time scale of 0.5, a step of 0.01 s counts as 0.02 s, so slow motion does not stretch
    // the period between full updates.
    mfAccTimeSinceLast3dUpdate += fDeltaT / gpEngineMgrPtr->mfTimeScale;
    if (uiMgrFlags & kADMgrFlag_ListenersMoved)
        muiFlags |= kADObjFlag_ListenersMoved;
    mui3DPosCalcFlags &= ~kADPosCalc_OrientationOnly;
    const bool bMoved = HasFlag(kADObjFlag_PosChanged);
    // An emitter at rest must not carry the speed of its last move into later Doppler sums.
    if (!bMoved)
        mVelocity = BUVector3(0.0f);

    const bool bListenersMoved = HasFlag(kADObjFlag_ListenersMoved);
    // Changes that an earlier full update moved over from muiFlags, and the flag set at
    // construction, still count as work.
    const bool bPending = mui3DPosCalcFlags & (kADPosCalc_Moved | kADPosCalc_ListenersMoved);
    const bool bListenersChanged =
        uiMgrFlags & (kADMgrFlag_ListenerRemoved | kADMgrFlag_ListenersChanged);
    if (!(bListenersMoved || bMoved || bPending || bListenersChanged)) {
        if (!HasFlag(kADObjFlag_OriChanged))
            return false;
        // Nothing moved, so the turn can be sent without a path search and without waiting for the
        // period.
        mui3DPosCalcFlags |= kADPosCalc_OrientationOnly;
        return true;
    }

    constexpr ADAudioObjectFlags_e kChanges =
        kADObjFlag_PosChanged | kADObjFlag_OriChanged | kADObjFlag_ListenersMoved;
    // The costly full update is due once more than 0.1 s has gathered, or at once when the set of
    // listeners changed.
    if (mfAccTimeSinceLast3dUpdate > kFullUpdatePeriod || bListenersChanged) {
        muiFlags &= ~kChanges;
        mui3DPosCalcFlags &= ~kADPosCalc_NoOcclusion;
        if (bMoved)
            mui3DPosCalcFlags |= kADPosCalc_Moved;
        if (bListenersMoved)
            mui3DPosCalcFlags |= kADPosCalc_ListenersMoved;
        if (bListenersChanged) {
            // A changed set of listeners cannot wait for its turn by sort factor, so the emitter
            // is placed here and the caller is told that nothing is left.
            UpdatePosAndOcclusion(fDeltaT);
            return false;
        }
        UpdateSortFactor();
        return true;
    }
    // Between full updates, an emitter marked as free of occlusion can still follow its position,
    // as that needs no path search.
    if ((mui3DPosCalcFlags & kADPosCalc_NoOcclusion) && (bMoved || bPending)) {
        muiFlags &= ~kChanges;
        return true;
    }
    // The change flags stay set here, so the move is picked up when the period is over.
    return false;
}

void ADAudioObject::UpdateSortFactor()
{
    // Read before it is overwritten: an emitter that was near or has just come near counts as
    // near.
    const float fPrevious = mOcclusionInfo.mfDistanceToClosestListener;
    u32 uiListener = 0xFFFFFFFF;
    float fSqr = 0.0f;
    BUVector3 vListener;
    gpAudio2MgrPtr->GetDistanceFromClosestListener(mPosition, uiListener, fSqr, vListener);
    mOcclusionInfo.mfLastDistanceToClosestListener = fPrevious;
    mOcclusionInfo.mfDistanceToClosestListener = fSqr > 0.0f ? std::sqrt(fSqr) : 0.0f;
    mOcclusionInfo.muiClosestListener = uiListener;
    // UpdatePosAndOcclusion reads this translation but does not measure it, so the sort factor has
    // to be updated first for a fresh value.
    mOcclusionInfo.mfCurrentTranslation = (mPosition - mOcclusionInfo.mThresholdPosition).Length();

    // Near emitters, emitters that moved far and emitters that waited long come first.
    const float fDistance = std::min(fPrevious, mOcclusionInfo.mfDistanceToClosestListener);
    // Waits below one second give no bonus; beyond that the factor shrinks in proportion.
    const float fWaited = std::max(1.0f, mfAccTimeSinceLast3dUpdate);
    // A smaller factor means more urgent. At distance 10 of 50, moved by 1 unit, it is 0.12 + 0.2
    // = 0.32, and after a wait of 2 s it is 0.16. The movement term is gone from 2 units on, and
    // the distance term all but vanishes while the maximum distance is unknown.
    mfSortFactor = (0.6f * fDistance / mfMaxDistance +
                    0.4f * std::max(0.0f, 0.5f * (2.0f - mOcclusionInfo.mfCurrentTranslation))) /
                   fWaited;
}

void ADAudioObject::UpdatePosAndOcclusion(float fDeltaT)
{
    // The limit used below is a quarter of this, a twentieth of the distance to the listener: at
    // 20 units, 1 unit of movement. Far emitters thus search for paths less often.
    const float fQuarterStep = mOcclusionInfo.mfDistanceToClosestListener / 5.0f;
    // A reference, so the query below stores its choice straight in mOcclusionInfo.
    u32& uiListener = mOcclusionInfo.muiClosestListener;
    const u32 uiPreviousListener = uiListener;
    const bool bListenersChanged = gpAudio2MgrPtr->GetFlags() & kADMgrFlag_ListenersChanged;
    // The stored listener is kept while it is valid, which spares a second query after
    // UpdateSortFactor.
    if (uiListener == 0xFFFFFFFF ||
        gpAudio2MgrPtr->GetListener(uiListener).muiGOHandle == kGameObjHandleInvalid ||
        bListenersChanged) {
        float fSqr = 0.0f;
        BUVector3 vListener;
        gpAudio2MgrPtr->GetDistanceFromClosestListener(mPosition, uiListener, fSqr, vListener);
    }
    // Nothing is sent and the gathered time is left alone, so the update stays due until a
    // listener exists.
    if (uiListener == 0xFFFFFFFF)
        return;

    const BUVector3 vListenerPos = gpAudio2MgrPtr->GetListener(uiListener).mVecListenerTrans;
    const BUVector3 vListenerMove = vListenerPos - mOcclusionInfo.mListenerThresholdPosition;
    const float fTranslation = mOcclusionInfo.mfCurrentTranslation;
    // The moves of emitter and listener are combined as squares, so either one alone or both
    // together can pass the limit.
    if (fTranslation * fTranslation + vListenerMove.SqrLength() >
        (0.25f * fQuarterStep) * (0.25f * fQuarterStep)) {
        // Both places are stored together, since the next comparison needs the pair that belongs
        // to the same check.
        mOcclusionInfo.mThresholdPosition = mPosition;
        mOcclusionInfo.mListenerThresholdPosition = vListenerPos;
        if (gpAudioOcclusionMgrPtr->HitsWall(mPosition, vListenerPos))
            gpAudioOcclusionMgrPtr->ResetVisibleNodes(mPosition, mOcclusionInfo.mVisibleNodes,
                                                      mfMaxDistance, uiListener);
    } else if (mui3DPosCalcFlags & kADPosCalc_ListenersMoved) {
        // The nodes are refreshed when the listeners moved.
        gpAudioOcclusionMgrPtr->UpdateVisibleNodes(mOcclusionInfo.mVisibleNodes);
    }

    // Starts as the true position, which is therefore what gets sent if the calculation leaves it
    // alone.
    BUVector3 vVirtual = mPosition;
    float fPathObsRatio = 0.0f;
    const bool bKnown = HasFlag(kADObjFlag_MaxDistanceKnown);
    // While the maximum distance is unknown it is 1e18, and a tenth of that would be useless, so 1
    // is passed instead. A known distance of 50 gives 5.
    const bool bAudible = gpAudio2MgrPtr->Calculate3DPositionning(
        mfMaxDistance, mPosition, bKnown ? 0.1f * mfMaxDistance : 1.0f, uiListener,
        mOcclusionInfo.mVisibleNodes, vVirtual, mOcclusionInfo.fPathAmplitude,
        mOcclusionInfo.fWallsAmplitude, fPathObsRatio, mui3DPosCalcFlags);
    // Must be settled before UpdateVelocity, which leaves out the Doppler for an emitter without a
    // path.
    muiFlags = bAudible ? muiFlags & ~kADObjFlag_NoPath : muiFlags | kADObjFlag_NoPath;

    // Silence both through the walls and along the path is needed for full obstruction; one
    // audible way is enough for none. These are targets, which UpdateObstruction approaches step
    // by step.
    const bool bSilent =
        mOcclusionInfo.fWallsAmplitude <= kInaudible && mOcclusionInfo.fPathAmplitude <= kInaudible;
    mOcclusionObstructionInfos.fTargetOcclusion = bSilent ? 1.0f : 0.0f;
    mOcclusionObstructionInfos.fTargetObstruction = bSilent ? 1.0f : 0.0f;

    if (uiListener != uiPreviousListener)
        ADKit::SetActiveListeners(mHandle, uiListener == 0xFFFFFFFF ? 0 : 1u << uiListener);

    UpdateVelocity(fDeltaT);
    // The kit hears the sound from the virtual position, while the velocity above comes from the
    // true one.
    UpdateSoundPosToWwise(vVirtual, false);
    // Keeping the remainder holds the average rate: 0.13 s leaves 0.03 s towards the next update.
    // After a long wait the missed periods are dropped, so 0.57 s leaves 0.07 s.
    mfAccTimeSinceLast3dUpdate = std::fmod(mfAccTimeSinceLast3dUpdate, kFullUpdatePeriod);
}

// Leaves the gathered time alone, so the next full update still comes when it is due.
void ADAudioObject::UpdatePosNoOcclusion(float fDeltaT)
{
    UpdateVelocity(fDeltaT);
    UpdateSoundPosToWwise(mPosition, false);
}

void ADAudioObject::UpdateOrientation()
{
    // The position serves just the comparison with the last one sent. The kit keeps the position
    // it has, which may be a virtual one.
    UpdateSoundPosToWwise(mPosition, true);
}

void ADAudioObject::UpdateObstruction(float fDeltaT)
{
    OcclusionObstructionInfos& info = mOcclusionObstructionInfos;
    if (info.fLastObstructionSet == info.fTargetObstruction &&
        info.fLastOcclusionSet == info.fTargetOcclusion)
        return;
    // With a step of 0.1 s each value moves by at most 0.2. PostWwiseEvent passes 0.5 s, which
    // gives a step of 1 and reaches the target at once, so a new sound does not fade into its
    // obstruction.
    const float fStep = kObstructionSpeed * fDeltaT;
    auto Approach = [fStep](float fFrom, float fTo) {
        return std::clamp(fFrom + std::clamp(fTo - fFrom, -fStep, fStep), 0.0f, 1.0f);
    };
    info.fLastObstructionSet = Approach(info.fLastObstructionSet, info.fTargetObstruction);
    info.fLastOcclusionSet = Approach(info.fLastOcclusionSet, info.fTargetOcclusion);
    const u32 uiListener = mOcclusionInfo.muiClosestListener;
    if (uiListener != 0xFFFFFFFF)
        ADKit::SetObstructionAndOcclusion(mHandle, uiListener, info.fLastObstructionSet,
                                          info.fLastOcclusionSet);
}

void ADAudioObject::UpdateVelocity(float fDeltaT)
{
    // PostWwiseEvent places the emitter with a step of 0. Returning here avoids a division by zero
    // and keeps the start point and its time for the next real step.
    if (fDeltaT == 0.0f)
        return;
    // An emitter heard through walls is placed every tenth of a second, so its last position
    // may be several frames old.
    const float fElapsed =
        mfTimeSinceLastRealPosition > 0.0f ? mfTimeSinceLastRealPosition : fDeltaT;
    // A move of 3 units gathered over 0.1 s gives 30 units per second; dividing by a single frame
    // of 1/60 s would give 180.
    mVelocity = (mPosition - mLastRealPosition) / fElapsed;
    ResetVelocityOrigin();
    if (!HasFlag(kADObjFlag_NoPath))
        RecalculateDoppler();
}

// Doppler: f = 1 − dir · (v_listener − v_emitter) / c, with dir the unit vector to the listener.
void ADAudioObject::RecalculateDoppler()
{
    const u32 uiListener = mOcclusionInfo.muiClosestListener;
    if (uiListener == 0xFFFFFFFF)
        return;
    const AD2Listener& listener = gpAudio2MgrPtr->GetListener(uiListener);
    BUVector3 vDir = listener.mVecListenerTrans - mPosition;
    const float fSqr = vDir.SqrLength();
    float fDistance = 0.0f;
    // Almost on top of the listener the direction has no meaning. The vector then stays as short
    // as it is, so the shift is close to none and nothing is divided by zero.
    if (fSqr > 0.001f) {
        fDistance = std::sqrt(fSqr);
        vDir /= fDistance;
    }
    // Counts near and far calls alike. With a frequency of 4, a far emitter is served at counts 0,
    // 4, 8 and so on, a near one at each call. The floor of 1 keeps the remainder defined for a
    // frequency of 0.
    const u32 uiCount = muiDopplerUpdateCount++;
    const u32 uiEvery = std::max(1u, gpAudio2MgrPtr->muiGlobalDopplerUpdateFrequency);
    if (fDistance > gpAudio2MgrPtr->mfGlobalDopplerDistanceThreshold * mfMaxDistance &&
        uiCount % uiEvery != 0)
        return;
    // An emitter that nears a still listener at 33 units per second gives 1.1, a higher pitch. One
    // that flees at 400 would give about -0.21; the floor of 0.001 keeps the logarithm defined.
    const float fFactor =
        std::max(0.001f, 1.0f - (vDir * (listener.mListenerVelocity - mVelocity)) / kSpeedOfSound);
    SetDoppler(fFactor);
}

void ADAudioObject::SetDoppler(float fFactor)
{
    // Cents from the natural logarithm over log10(2): the sound's own scale, about 2.3 times the
    // musical one, which the banks' curves were tuned to.
    const float fSign = fFactor < 0.0f ? -1.0f : 1.0f;
    // A factor of 1.1 gives about 380 cents. The limits are reached at factors of about 3.33 and
    // 0.30.
    const float fCents = std::clamp(1200.0f * fSign * std::log(std::fabs(fFactor)) / 0.30103f,
                                    -kMaxDopplerCents, kMaxDopplerCents);
    // Set in the scope of this emitter, so that others keep their own pitch.
    ADKit::SetRTPCValue(gpAudio2MgrPtr->muiGlobalDopplerCRC, fCents, mHandle, kDopplerRampMs,
                        kADAPICurveInterpolation_Linear);
}

void ADAudioObject::UpdateSoundPosToWwise(const BUVector3& vPos, bool bOrientationOnly)
{
    AkSoundPositionRecord& sent = mLastPositionSent;
    // The kit is not called for a place it already has, but the reverb still follows a change of
    // path.
    if (vPos == sent.position && mOrientation == sent.orientation) {
        if (HasFlag(kADObjFlag_NoPath) != HasFlag(kADObjFlag_NoPathBefore))
            UpdateReverb();
        return;
    }
    if (!bOrientationOnly)
        sent.position = vPos;
    sent.orientation = mOrientation;
    ADKit::SetPosition(mHandle, sent.position, sent.orientation);
    // A turn on the spot leaves the reverb sends as they are.
    if (!bOrientationOnly)
        UpdateReverb();
}

void ADAudioObject::ForceResetVisibleNodes()
{
    mOcclusionInfo.mVisibleNodes.mNodes.Clear();
    mOcclusionInfo.mVisibleNodes.muiClosestListener = 0xFFFFFFFF;
    // Makes the next UpdateSortFactor find a huge translation, so the full update after it passes
    // its limit and checks the path anew.
    mOcclusionInfo.mThresholdPosition = BUVector3(FLT_MAX);
}

// Events.

void ADAudioObject::AddAudioHandle(ADAudioHandle* pHandle)
{
    const BUScopedLock lock(HandleListLock(this));
    // On an empty list the tail is null, so the handle becomes both head and tail with no
    // neighbours.
    pHandle->mpPrevHandle = mAudioHandlesList.mpTail;
    pHandle->mpNextHandle = nullptr;
    if (mAudioHandlesList.mpTail)
        mAudioHandlesList.mpTail->mpNextHandle = pHandle;
    else
        mAudioHandlesList.mpHead = pHandle;
    mAudioHandlesList.mpTail = pHandle;
}

void ADAudioObject::RemoveAudioHandle(ADAudioHandle* pHandle)
{
    // Removed once, from the list it is on.
    BUAssert(pHandle->mpPrevHandle ? pHandle->mpPrevHandle->mpNextHandle == pHandle
                                   : mAudioHandlesList.mpHead == pHandle);
    // Each side is either a neighbour or an end of the list, so the handle is taken out without
    // walking the list.
    BUAssert(pHandle->mpNextHandle ? pHandle->mpNextHandle->mpPrevHandle == pHandle
                                   : mAudioHandlesList.mpTail == pHandle);
    (pHandle->mpPrevHandle ? pHandle->mpPrevHandle->mpNextHandle : mAudioHandlesList.mpHead) =
        pHandle->mpNextHandle;
    (pHandle->mpNextHandle ? pHandle->mpNextHandle->mpPrevHandle : mAudioHandlesList.mpTail) =
        pHandle->mpPrevHandle;
    // With the links cleared, a second removal trips the first assertion, as the list no longer
    // starts with this handle.
    pHandle->mpPrevHandle = pHandle->mpNextHandle = nullptr;
}

GOGameObj* ADAudioObject::ResolveNotified(GameObjHandle hNotify) const
{
    if (hNotify == kGameObjHandleLastFound || hNotify == kGameObjHandleInvalid)
        return nullptr;
    // The owner at the time of the call, not at the time of the post: null once the emitter has
    // let go of it.
    if (hNotify == kGameObjHandleCurrent)
        return mpGameObjOwner;
    return gpGameObjMgrPtr->GetObj(hNotify);
}

void ADAudioObject::DeleteAudioHandleAndSendEndMessage(ADAudioHandle* pHandle)
{
    // Gives back the speaker references that PostWwiseEvent took, found again through the flags it
    // stored in the handle.
    const u32 uiSpeakers = pHandle->muiAPIFlags >> kADTrigger_SpeakerMaskShift;
    for (u32 i = 0; i < ADAudio2Mgr::kNbSpeakers; ++i) {
        if (uiSpeakers >> i & 1)
            gpAudio2MgrPtr->ReleaseRefGamepadSpeaker(i);
    }
    // The message reads the handle, so it goes out before the deletion, and none is sent while the
    // engine quits.
    if (!gpEngineMgrPtr->mbQuit) {
        if (GOGameObj* pNotified = ResolveNotified(pHandle->mhGameObjToNotify)) {
            CueEnd_AudioEventEnded message{pHandle->muiAudioEventCRC, pHandle->mhHandle,
                                           mhGameObjOwner};
            pNotified->SendMessage(kMessage_SoundEnded, &message);
        }
    }
    delete pHandle;
}

void ADAudioObject::PostWwiseEvent(u32 uiEventId, ADAudioHandle* pHandle,
                                   RZAudioEventFlags_e uiEventFlags, ADTriggerFlags_e uiAPIFlags)
{
    // Marker callbacks are asked for only when the event has markers or the caller wants to hear
    // of them. Raw markers include the cues of music.
    u32 uiCallbacks = kEventCallbacks;
    if ((uiEventFlags & kRZAudioEvent_Markers) || (uiAPIFlags & kADTrigger_StartMessageAtMarkers))
        uiCallbacks |= ADKit::kCallback_Marker;
    if (uiAPIFlags & kADTrigger_RawMarkers)
        uiCallbacks |= ADKit::kCallback_MusicUserCue | ADKit::kCallback_Marker;

    if (Is3D()) {
        // The emitter is placed before the post, so that the sound starts at the right spot. A
        // step of 0 leaves the velocity alone.
        UpdatePosAndOcclusion(0.0f);
        UpdateObstruction(0.5f);
    } else {
        UpdateReverb2D();
    }

    // Stored before the post, because the callbacks and the release of the speakers read the flags
    // from the handle.
    pHandle->muiAPIFlags = uiAPIFlags;
    if (u32 uiSpeakers = uiAPIFlags >> kADTrigger_SpeakerMaskShift) {
        for (u32 i = 0; i < ADAudio2Mgr::kNbSpeakers; ++i) {
            if (uiSpeakers >> i & 1)
                gpAudio2MgrPtr->GetRefGamepadSpeaker(i);
        }
        if (uiAPIFlags & kADTrigger_SpeakerExtraBit)
            uiSpeakers |= 0x1000;
        ADKit::SetActiveControllers(mHandle, uiSpeakers);
    }

    // A post that was not wanted takes the same way as one the kit refused: the handle goes and
    // the object to notify still gets its end message, so it does not wait for a sound that never
    // plays.
    const u32 uiPlayingId =
        uiAPIFlags & kADTrigger_DoNotPost
            ? 0
            : ADKit::PostEvent(uiEventId, mHandle, uiCallbacks, pHandle->mhHandle);
    if (uiPlayingId == 0) {
        DeleteAudioHandleAndSendEndMessage(pHandle);
    } else {
        pHandle->SetPlayingId(uiPlayingId);
        const float fDistance = pHandle->mfMaxDistance;
        // The first known distance replaces the unknown one; after that the value only grows here.
        // With 40 and then 60 it becomes 60, and a later 30 leaves it there.
        if (fDistance < kUnknownMaxDistance &&
            (fDistance > mfMaxDistance || !HasFlag(kADObjFlag_MaxDistanceKnown))) {
            mfMaxDistance = fDistance;
            muiFlags |= kADObjFlag_MaxDistanceKnown;
        }
    }

    // Needed after success and refusal alike, or a waiting stop would never run. If one is
    // waiting, it also ends the sound just posted.
    EndPendingEvent();
}

void ADAudioObject::EndPendingEvent()
{
    if (RemovePendingEvent() == 0 && HasFlag(kADObjFlag_StopRequested))
        StopAll();
}

void ADAudioObject::StopAll()
{
    // A stop sent now would miss events that are still to be posted. It is remembered instead, and
    // EndPendingEvent calls back here when the count reaches 0.
    if (miNbPendingEventsToTrigger == 0) {
        muiFlags &= ~kADObjFlag_StopRequested;
        ADKit::StopAll(mHandle);
    } else {
        muiFlags |= kADObjFlag_StopRequested;
    }
}

void ADAudioObject::CancelPendingEvents()
{
    for (ADAudioHandle* pHandle = mAudioHandlesList.mpHead; pHandle;) {
        ADAudioHandle* pNext = pHandle->mpNextHandle;
        // A playing id of 0 marks a handle that has not been posted; sounds already playing go on.
        if (pHandle->muiWwisePlayingId == 0)
            DeleteAudioHandleAndSendEndMessage(pHandle);
        pHandle = pNext;
    }
    const OSInterruptLock interrupts;
    miNbPendingEventsToTrigger = 0;
}

void ADAudioObject::ExecuteActionOnAllEvent(u32 uiAction, int iMs, u32 uiCurve)
{
    // An event that plays twice has two handles and gets two calls, each with its own playing id.
    for (ADAudioHandle* pHandle = mAudioHandlesList.mpHead; pHandle;
         pHandle = pHandle->mpNextHandle)
        ADKit::ExecuteActionOnEvent(pHandle->muiAudioEventCRC, uiAction, mHandle, iMs, uiCurve,
                                    pHandle->muiWwisePlayingId);
}

// Kit callbacks.

void ADAudioObject::CallbackEndOfEvent(ADAudioHandle* pHandle)
{
    if (!pHandle)
        return;
    const bool bOnSpeakers = pHandle->muiAPIFlags >> kADTrigger_SpeakerMaskShift;
    // An emitter heard on gamepad speakers is given 1 second of idleness instead of 2.
    mfInactiveTimeLeft = bOnSpeakers ? kIdleLifetime / 2.0f : kIdleLifetime;
    if (pHandle->miFlags & kADHandleFlag_VOAnimation)
        NotifyAnimHandlerOfVOAnimation(pHandle, 0xFFFFFFFF);
    // Comes last: from here on Update may delete the handle on the main thread, so nothing may
    // touch it afterwards.
    pHandle->SetEnded();
}

// A CRC of 0xFFFFFFFF means stop, and any other starts that animation. Emitters without an owner,
// or whose owner is no 3D object, are passed over; the type is checked before the cast.
void ADAudioObject::NotifyAnimHandlerOfVOAnimation(ADAudioHandle* pHandle, u32 uiAnimCRC)
{
    // A 3D object that animates plays the line's voice-over animation over its own, in step with
    // the sound; the end of the line stops it, unless another line has taken its place.
    GOGameObj* pOwner = pHandle->mpAudioObject->mpGameObjOwner;
    if (!pOwner || pOwner->mGameObjType != kGameObjectType_3dObj)
        return;
    ANAnimationHandler* pAnimation = static_cast<GO3dObjBC*>(pOwner)->GetAnimHandler();
    if (!pAnimation)
        return;
    // Tells CallbackEndOfEvent and Unregister that there is an animation to stop. Atomic, because
    // the kit's thread and the main thread both use these flags.
    AtomicOr(&pHandle->miFlags, kADHandleFlag_VOAnimation);
    if (uiAnimCRC == 0xFFFFFFFF && pAnimation->mhAudioHandle != pHandle->mhHandle)
        return;
    pAnimation->muiDesiredVOAnimationFileCRC = uiAnimCRC;
    pAnimation->mhAudioHandle = pHandle->mhHandle;
}

void ADAudioObject::CallbackMarker(ADAudioHandle* pHandle, const char* pszLabel)
{
    if (!pHandle)
        return;
    // Raw markers skip voice lines altogether: the manager queues the label's CRC, or 0 for a null
    // or empty label.
    if (pHandle->muiAPIFlags & kADTrigger_RawMarkers) {
        const u32 uiCRC = pszLabel && *pszLabel ? BUCRCGenerate(pszLabel) : 0;
        gpAudio2MgrPtr->EnqueueMarkerEvent({pHandle->mhGameObjToNotify, {uiCRC}});
        return;
    }
    u32 uiFileCRC = 0;
    ADAudioBankMgr::ExtraHeaderSummary extra;
    if (pszLabel) {
        // "name[suffix]" names the file "name"; a label without a closing bracket is all name.
        size_t uiLength = std::strlen(pszLabel);
        if (uiLength > 0 && pszLabel[uiLength - 1] == ']') {
            // "line01[fr]" gives a length of 6, and so "line01". The last opening bracket counts,
            // so "a[b][c]" gives "a[b]"; a closing bracket with no opening one gives an empty
            // name.
            const char* pOpen = std::strrchr(pszLabel, '[');
            uiLength = pOpen ? static_cast<size_t>(pOpen - pszLabel) : 0;
        }
        uiFileCRC = BUCRCGenerate(pszLabel, static_cast<u32>(uiLength));
        // A loading thread may unload the header meanwhile, so its values are copied.
        extra = gpAudioBankMgrPtr->SummariseExtraHeader(uiFileCRC);
    }
    const u32 uiAnimCRC = extra.uiAnimCRC;

    if (pHandle->muiAPIFlags & kADTrigger_StartMessageAtMarkers) {
        const SoundStart_MsgData message{pHandle->mhHandle,
                                         pHandle->mpAudioEventRes
                                             ? pHandle->mpAudioEventRes->GetHandle()
                                             : kResourceHandleInvalid,
                                         mhGameObjOwner, uiFileCRC, uiAnimCRC};
        // Handed to the logic manager rather than sent to the object directly, since this runs on
        // the kit's thread.
        gpLogicMgrPtr->PostMessage(nullptr, pHandle->mhGameObjToNotify, nullptr,
                                   kMessage_SoundStart, &message, sizeof(message),
                                   kEngineState_AfterLogic, true);
    }
    if (uiAnimCRC != 0xFFFFFFFF)
        NotifyAnimHandlerOfVOAnimation(pHandle, uiAnimCRC);

    // The count is passed before it is raised, so that successive subtitles of one handle carry
    // different numbers.
    if (!(pHandle->muiAPIFlags & kADTrigger_NoSubtitles) && extra.bFound &&
        extra.hString != kStringHandleInvalid) {
        HUDTxtMgr::CheckForSubtitle2(
            extra.hString, pHandle->GetCurSoundDuration(), pHandle->mhHandle,
            pHandle->mpAudioEventRes ? pHandle->mpAudioEventRes->GetHandle()
                                     : kResourceHandleInvalid,
            pHandle->muiSubtitlesSentCount);
        ++pHandle->muiSubtitlesSentCount;
    }

    const bool bPhonemes =
        extra.bHasData && extra.hPhonemes != 0xFFFFFFFF && extra.uiPhonemeDataSize != 0;
    // Cleared first, so that a line without phonemes does not go on with those of the line before.
    mCurrentPhoneme = {};
    mhCurrentPhonemes = kPhonemeHandleInvalid;
    if (bPhonemes) {
        // A handle of 0 has no slot to copy. The slot handle stays invalid, so GetPhonemeMorph
        // leaves this state as it is.
        if (extra.hPhonemes == 0) {
            mCurrentPhoneme.uiNbMorphsCRC = 0xFFFFFFFF;
        } else if (const CMPhonemeMorphData* pSlot =
                       gpAudioBankMgrPtr->GetPhonemes(extra.hPhonemes)) {
            // The copy and its slot are kept as a pair, because GetPhonemeMorph checks one against
            // the other.
            mCurrentPhoneme = *pSlot;
            mhCurrentPhonemes = extra.hPhonemes;
        }
    }
    mhLastAudioHandleMarkerCallback = pHandle->mhHandle;
}

// The result is never null. It points into the emitter, so it lasts no longer than the emitter
// does, and the next voice marker overwrites what it shows.
CMPhonemeMorphData* ADAudioObject::GetPhonemeMorph(AudioHandle& hOut)
{
    hOut = mhLastAudioHandleMarkerCallback;
    // The copy points into the line's extra header, which goes when its stream closes: a slot
    // that no longer holds those keys means that the line is gone. Only the address is compared.
    if (mhCurrentPhonemes != kPhonemeHandleInvalid) {
        const CMPhonemeMorphData* pSlot = gpAudioBankMgrPtr->GetPhonemes(mhCurrentPhonemes);
        if (!pSlot || pSlot->pMorphData != mCurrentPhoneme.pMorphData) {
            mCurrentPhoneme = {};
            mhCurrentPhonemes = kPhonemeHandleInvalid;
        }
    }
    return &mCurrentPhoneme;
}

// Reverb sends.

void ADAudioObject::ReleaseReverbSend(u32 uiSend)
{
    // Safe to repeat: the send is emptied afterwards, and an empty one, with bus 0xFFFFFFFF,
    // releases nothing. The index must be below kNbReverbSends.
    ADObjectReverbInfos& send = mReverbs[uiSend];
    if (send.reverb.auxBusID != 0xFFFFFFFF)
        gpAudio2MgrPtr->DeActivateReverb(send.reverb.auxBusID);
    send = {};
}
