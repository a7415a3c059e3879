#include "API/APIAudio2.h"
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr u32 kBellCount = 3;
/// The notes of the bank's scale, by the values of the bells' "BellNote" switch.
constexpr std::array<u32, 5> kNotes = {"BellC"_crc, "BellD"_crc, "BellE"_crc, "BellG"_crc,
                                       "BellA"_crc};
/// The tune, as notes of the scale; its last note is held.
constexpr std::array<u32, 8> kTune = {3, 2, 4, 3, 2, 1, 2, 0};
constexpr float kBeat = 0.5f;                        ///< Seconds between notes.
constexpr float kHoldAt = 7.5f * kBeat;              ///< When the last note is held,
constexpr float kReleaseAt = kHoldAt + 2.0f * kBeat; ///< let go,
constexpr float kPhrase = 12.0f * kBeat;             ///< and when the tune begins again.
constexpr float kFade = 0.3f;                        ///< Seconds of a hold's or a release's fade.
constexpr float kDamp = 0.05f;      ///< Seconds in which a restruck bell is damped.
constexpr float kQuietest = -60.0f; ///< Decibels below which nothing is mixed.
constexpr float kSwing = 0.3f;      ///< Radians at the strike.
constexpr float kSwingHertz = 1.4f;

/// The bell that rings a note: the low notes the left bell, the high ones the right.
constexpr u32 BellFor(u32 uiNote)
{
    return uiNote < 2 ? 0 : uiNote < 4 ? 1 : 2;
}

/// Plays a short tune on the three bells from the beam, over and over, while the camera is within
/// their reach: each strike sets the bell's note switch and rings the one event on the bell,
/// damping the sound that it still makes; each bell swings while it sounds, less as its sound dies.
/// The tune's last note is held a moment and then let go. Its arguments: the CRC of the bells'
/// event, then that of the zone whose echo they ring in.
class Chimes final : public BaseObject {
public:
    explicit Chimes(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Chimes"_crc);
        muiEvent = in.U32();
        muiZone = in.U32();
        if (!in.Ok())
            muiEvent = 0;
        SetStateFn(kState_Loading, StateFn(&Chimes::Load));
        SetStateFn(kState_Ringing, StateFn(&Chimes::Ring));
        SetNextState(kState_Loading);
        mhRinging.fill(kAudioHandleInvalid);
    }

private:
    enum States_e : u32 { kState_Loading, kState_Ringing, kState_Count };

    void Load(float);
    void Ring(float fDelta);
    void Strike(u32 uiNote);
    void Swing(u32 uiBell) const;
    void Hold() const;
    void Release() const;
    u32 HandleMessage(u32 uiMessage, void* pData) override;

    [[nodiscard]] bool Heard(GameObjHandle hBell) const;

    u32 muiEvent = 0;
    u32 muiZone = 0;
    ResourceHandle mhEvent = kResourceHandleInvalid;
    u32 muiNoteCount = 0; ///< The event's samples: the notes that a bell can ring.
    float mfClock = 0.0f; ///< Seconds into the phrase.
    u32 muiNext = 0;      ///< The next note of the tune.
    u32 muiPhrases = 0;
    std::array<GameObjHandle, kBellCount> mhBells{};
    std::array<AudioHandle, kBellCount> mhRinging{};
    AudioHandle mhLast = kAudioHandleInvalid; ///< The tune's last note, which is held.
};

void Chimes::Load(float)
{
    mhEvent = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, muiEvent);
    if (mhEvent == kResourceHandleInvalid)
        return;
    gpAPIResource->LoadDiscardableData(mhEvent, kResDiscardablePriority_High);
    if (!gpAPIResource->IsLoaded(mhEvent, true))
        return;
    for (u32 i = 0; i < kBellCount; ++i) {
        char szName[16];
        std::snprintf(szName, sizeof szName, "ChimeBell%u", i + 1);
        mhBells[i] = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, BUCRCGenerate(szName));
        // Each bell has its emitter from the start, sounding its lowest note until told.
        gpAPIAudio2->SetObjectSwitch(mhBells[i], nullptr, kBoneIDNone, "BellNote"_crc,
                                     kNotes[2 * i]);
    }
    muiNoteCount = std::min<u32>(gpAPIAudio2->GetSamplesCountInEvent(mhEvent), kNotes.size());
    // The bells' tails die away into silence: nothing below this is worth mixing.
    gpAPIAudio2->SetVolumeThreshold(kQuietest);
    gpAPIAudio2->Set2DListenerIndex(0);
    const GameObjHandle hZone = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiZone);
    const bool bEcho = gpAPIAudio2->ZoneHasReverb(hZone, nullptr);
    gpAPIAudio2->SetReverbActive(bEcho);
    Tell("The chimes ring %u notes on bus %08X, heard to %.0f m; their echo has priority "
         "%u.\n",
         muiNoteCount, gpAPIAudio2->GetDestinationBusForEvent(mhEvent),
         gpAPIAudio2->GetMaxDistanceByEvent(mhEvent),
         bEcho ? gpAPIAudio2->GetReverbZonePriority(hZone, nullptr) : 0u);
    SetNextState(kState_Ringing);
}

void Chimes::Ring(float fDelta)
{
    const float fWas = mfClock;
    mfClock += fDelta;
    if (mfClock >= kPhrase) {
        mfClock -= kPhrase;
        muiNext = 0;
        ++muiPhrases;
        // Whatever still hangs on from the last phrase ends before the next.
        for (const GameObjHandle hBell : mhBells)
            gpAPIAudio2->StopHandlesOnOwner(kADAPIStopHandleType_Stop, hBell, nullptr, kFade,
                                            kADAPICurveInterpolation_Linear);
    }
    if (muiNoteCount > 0 && muiNext < kTune.size() && mfClock >= kBeat * float(muiNext))
        Strike(kTune[muiNext++] % muiNoteCount);
    if (fWas < kHoldAt && mfClock >= kHoldAt)
        Hold();
    if (fWas < kReleaseAt && mfClock >= kReleaseAt)
        Release();
    for (u32 i = 0; i < kBellCount; ++i)
        Swing(i);
}

bool Chimes::Heard(GameObjHandle hBell) const
{
    BUVector3 vBell{}, vEar{};
    gpAPIGameObj->GetPos(hBell, nullptr, nullptr, nullptr, nullptr, &vBell);
    gpAPIGameObj->GetPos(gpAPICamera->GetRenderCam(0), nullptr, nullptr, nullptr, nullptr, &vEar);
    // A reach not yet known answers as unlimited: the smallest known one counts.
    const float fReach = std::min({gpAPIAudio2->GetMaxDistanceByObject(hBell, nullptr),
                                   gpAPIAudio2->GetMaxDistanceByHandle(mhLast),
                                   gpAPIAudio2->GetMaxDistanceByEvent(mhEvent)});
    return (vBell - vEar).Length() < fReach;
}

void Chimes::Strike(u32 uiNote)
{
    const u32 uiBell = BellFor(uiNote);
    const GameObjHandle hBell = mhBells[uiBell];
    if (!Heard(hBell))
        return;
    // A bell struck again is damped first, so that its rings never pile up.
    const AudioHandle hStill = gpAPIAudio2->GetAudioHandle(hBell, nullptr, kBoneIDNone);
    if (gpAPIAudio2->IsHandleActive(hStill))
        gpAPIAudio2->StopHandle(kADAPIStopHandleType_Stop, hStill, kDamp,
                                kADAPICurveInterpolation_Linear);
    gpAPIAudio2->SetOneObjectSwitch(hBell, nullptr, kBoneIDNone, "BellNote"_crc, kNotes[uiNote],
                                    true);
    BUVector3 vBell{};
    gpAPIGameObj->GetPos(hBell, nullptr, nullptr, nullptr, nullptr, &vBell);
    const AudioHandle hRing = gpAPIAudio2->TriggerEventAtPosWithOwner(
        vBell, kvAxisZ, hBell, nullptr, mhEvent, kGameObjHandleCurrent, nullptr, kADTrigger_None);
    mhRinging[uiBell] = hRing;
    if (muiNext == kTune.size())
        mhLast = hRing;
}

/// Swings about the beam's line, less and less as the sound dies, upright once it has.
void Chimes::Swing(u32 uiBell) const
{
    float fLength = 0.0f, fTime = 0.0f, fInAll = 0.0f;
    gpAPIAudio2->GetHandleTimeInfos(mhRinging[uiBell], fLength, fTime, fInAll);
    float fAngle = 0.0f;
    if (fLength > 0.0f && fTime < fLength)
        fAngle = kSwing * (1.0f - fTime / fLength) * std::sin(6.2831853f * kSwingHertz * fInAll);
    const BUVector3 vUp = {std::sin(fAngle), std::cos(fAngle), 0.0f};
    gpAPIGameObj->SetPos(mhBells[uiBell], nullptr, &vUp, &kvAxisZ, nullptr);
}

/// The last note's bell holds its sound, fading into the hold.
void Chimes::Hold() const
{
    const GameObjHandle hBell = gpAPIAudio2->GetGameObj(mhLast);
    gpAPIAudio2->PauseHandlesOnOwner(true, hBell, nullptr, kFade, kADAPICurveInterpolation_Sine);
    SetSoundsHeld(hBell, true);
}

void Chimes::Release() const
{
    gpAPIAudio2->PauseHandle(false, mhLast, kFade, kADAPICurveInterpolation_Sine);
    SetSoundsHeld(gpAPIAudio2->GetGameObj(mhLast), false);
    if (muiPhrases > 0)
        return;
    Tell("The chimes hold their last note at %.2f s of its %.2f s, %.2f s after its "
         "strike.\n",
         gpAPIAudio2->GetCurrentSoundTime(mhLast), gpAPIAudio2->GetCurrentSoundDuration(mhLast),
         gpAPIAudio2->GetCumulHandleTime(mhLast));
}

u32 Chimes::HandleMessage(u32 uiMessage, void* pData)
{
    if (uiMessage != kMessage_SoundEnded)
        return BaseObject::HandleMessage(uiMessage, pData);
    const auto& ended = *static_cast<const CueEnd_AudioEventEnded*>(pData);
    for (AudioHandle& hRinging : mhRinging) {
        if (hRinging == ended.hAudioHandle)
            hRinging = kAudioHandleInvalid;
    }
    return 1;
}

} // namespace

LOGIC_CLASS(Chimes);
