/*
 * Follows one posted sound event from creation to teardown and works out how far its playback has
 * got. Construction links the handle to its emitter, Init takes hold of the event, and
 * SetPlayingId records the kit's id, without which the position queries return 0. Durations
 * reported by the kit go through AddSoundDuration into a current and a cumulative figure, which
 * the time getters combine with the position read from the kit. The destructor gives back what
 * those steps took and also copes with a handle whose Init failed.
 */
#include "Engine/Audio2/ADAudioHandle.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioInput.h"
#include "Engine/Audio2/ADAudioKit.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZAudioSample.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

#include <algorithm>

namespace {

/// How far the kit's guess of the play position may run ahead of what it has played.
constexpr float kMaxExtrapolationMs = 500.0f;

} // namespace

ADAudioHandle::ADAudioHandle(ADAudioObject* pAudioObject, float fMaxDistance, GameObjHandle hNotify,
                             ADAudioInput* pInput)
    : mpAudioObject(pAudioObject), mfMaxDistance(fMaxDistance), mhGameObjToNotify(hNotify),
      mpAudioInput(pInput)
{
    pAudioObject->AddAudioHandle(this);
    if (pInput)
        pInput->SetAudioHandleOwner(this);
}

ADAudioHandle::~ADAudioHandle()
{
    if (mpAudioInput)
        mpAudioInput->SetAudioHandleOwner(nullptr);
    mpAudioObject->RemoveAudioHandle(this);
    // The table is keyed by the playing id, so a handle whose id is still 0 is taken to have no
    // entry there.
    if (muiWwisePlayingId != 0)
        gpAudio2MgrPtr->RemoveFromPlayIdTable(this);
    gpAudio2MgrPtr->RemoveAudioHandle(mhHandle);
    if (mpAudioEventRes) {
        // The samples go first, as ReleaseSamples walks the event's own list and so needs the
        // usage that is given back last.
        ReleaseSamples();
        const int iStillPlaying = AtomicDecrement(&mpAudioEventRes->miPlayRefCount);
        BUAssert(iStillPlaying >= 0);
        mpAudioEventRes->Release();
    }
}

bool ADAudioHandle::Init(ResourceHandle hEvent)
{
    RZAudioEvent* pEvent = RZFromHandle<RZAudioEvent>(hEvent);
    if (!pEvent)
        return false;
    pEvent->Get();
    mpAudioEventRes = pEvent;
    muiAudioEventCRC = pEvent->GetCRC();
    AtomicIncrement(&pEvent->miPlayRefCount);
    // Each request is matched by one release in ReleaseSamples, which skips the same null entries.
    for (RZAudioSample* pSample : pEvent->GetSamples()) {
        if (pSample)
            gpResourceMgrPtr->AcquireDiscardableData(pSample, kResDiscardablePriority_High, false);
    }
    return true;
}

void ADAudioHandle::ReleaseSamples()
{
    for (RZAudioSample* pSample : mpAudioEventRes->GetSamples()) {
        if (pSample)
            gpResourceMgrPtr->ReleaseDiscardableData(pSample, false);
    }
}

void ADAudioHandle::SetPlayingId(u32 uiPlayingId)
{
    muiEngineFrameStarted = gpEngineMgrPtr->GetFrameCount();
    muiWwisePlayingId = uiPlayingId;
    // Must follow the assignment of the id, as the table reads its key through GetKey.
    gpAudio2MgrPtr->AddToPlayIdTable(this);
}

void ADAudioHandle::SetEnded()
{
    AtomicOr(&miFlags, kADHandleFlag_Ended);
}

void ADAudioHandle::AddSoundDuration(float fSeconds)
{
    // Sounds of 2, 3 and 4 s reported in turn leave 5 s as previous and 4 s as current.
    mfCumulPreviousSoundsDuration += mfCurSoundDuration;
    mfCurSoundDuration = fSeconds;
}

GameObjHandle ADAudioHandle::GetGameObjOwner() const
{
    return mpAudioObject ? mpAudioObject->mhGameObjOwner : kGameObjHandleInvalid;
}

float ADAudioHandle::GetPlayPositionMs() const
{
    // An event started in frame 100 reports 0 in frames 100 and 101; the kit is first asked in
    // frame 102.
    if (muiWwisePlayingId == 0 || gpEngineMgrPtr->GetFrameCount() <= muiEngineFrameStarted + 1)
        return 0.0f;
    float fMs = 0.0f;
    if (!HasEnded()) {
        // The kit may not know the source yet; on this host it is asked once more at once, as a
        // wait for time to pass would never end under the simulated clock.
        bool bKnown = ADKit::GetSourcePlayPosition(muiWwisePlayingId, fMs, true);
        if (!bKnown && !HasEnded())
            bKnown = ADKit::GetSourcePlayPosition(muiWwisePlayingId, fMs, true);
        float fPlainMs = 0.0f;
        // With an extrapolated 1900 ms and a plain 1200 ms, the result is held to 1700 ms.
        if (bKnown && ADKit::GetSourcePlayPosition(muiWwisePlayingId, fPlainMs, false))
            fMs = std::min(fMs, fPlainMs + kMaxExtrapolationMs);
    }
    // Tested again instead of in an else branch, as the kit's thread can set the bit during the
    // queries above. The full length of the current sound then replaces what was read.
    if (HasEnded())
        fMs = mfCurSoundDuration * 1000.0f;
    return fMs;
}

float ADAudioHandle::GetCurSoundTime() const
{
    return GetPlayPositionMs() / 1000.0f;
}

float ADAudioHandle::GetCumulTime() const
{
    if (muiWwisePlayingId == 0)
        return 0.0f;
    return mfCumulPreviousSoundsDuration + GetCurSoundTime();
}
