#include "Engine/Audio2/ADAudio2Mgr.h"
#include "API/APIAudio2.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/Audio2/ADAudioInput.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Platform/Sound/AKSoundEngine.h"
#include "Platform/Sound/SKKit.h"
#include "Support/APIEntryNames.h"
#include "Support/LogicRig.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using testing::HasSubstr;

namespace {

const BUVector3 kFront(0.0f, 0.0f, 1.0f);

/// Whether the kit has the emitter as a game object of its own: it refuses calls on others.
/// Listener 0 alone is what an emitter hears anyway.
bool KitKnows(AudioObjectHandle hObject)
{
    return AK::SoundEngine::SetActiveListeners(hObject, 0x1) == AK_Success;
}

/// A bank whose event "Play" plays the media "Clip" once, positioned or not.
DWResource ClipBank(bool b3D)
{
    DWSoundBank kit{.uiID = DWNameCRC("Clips")};
    kit.buses.push_back({.uiID = DWNameCRC("Effects")});
    kit.nodes.push_back({.uiID = 1000,
                         .bPositional = b3D,
                         .uiBusID = DWNameCRC("Effects"),
                         .uiMediaID = DWNameCRC("Clip")});
    kit.events.push_back(
        {.uiID = DWNameCRC("Play"), .actions = {{.eType = kSKAction_Play, .uiTarget = 1000}}});
    const std::vector<u8> image = DWWriteSoundBank(kit);
    return DWSoundBankResource(
        "Clips", {{.name = "Play", .uiFlags = b3D ? 0x10u : 0u, .samples = {"Clip"}}}, image);
}

/// A bank whose event "Listen" plays what an audio input gives.
DWResource InputBank()
{
    DWSoundBank kit{.uiID = DWNameCRC("Inputs")};
    kit.nodes.push_back({.uiID = 2000, .eType = kSKNode_AudioInput});
    kit.events.push_back(
        {.uiID = DWNameCRC("Listen"), .actions = {{.eType = kSKAction_Play, .uiTarget = 2000}}});
    const std::vector<u8> image = DWWriteSoundBank(kit);
    return DWSoundBankResource("Inputs", {{.name = "Listen"}}, image);
}

/// An input of one channel that gives a few blocks of a tone, then has nothing, then ends. It
/// notes where the mix stood at each of the kit's pulls.
struct ToneInput {
    enum Phase_e { kGiving, kDry, kEnding };

    static bool Fill(const AudioDataCallbackParams* pParams, u16& uiValidFrames)
    {
        auto& tone = *static_cast<ToneInput*>(pParams->pUserData);
        tone.pulls.push_back({tone.ePhase, SKGetKit().uiMixedFrames});
        uiValidFrames = 0;
        if (tone.ePhase == kEnding)
            return false;
        if (tone.ePhase == kGiving) {
            auto* pSamples = static_cast<s16*>(pParams->pvData);
            for (u16 f = 0; f < pParams->uiNbFramesMax; ++f)
                pSamples[f] = static_cast<s16>(f % 48 < 24 ? 8000 : -8000);
            uiValidFrames = pParams->uiNbFramesMax;
        }
        return true;
    }

    struct Pull {
        Phase_e ePhase;
        u64 uiMixed;
    };
    std::atomic<Phase_e> ePhase = kGiving;
    std::vector<Pull> pulls;
};

/// One second of a quiet 440 Hz tone, held in memory.
DWResource OneSecondClip()
{
    DWSoundClip clip;
    for (u32 f = 0; f < 48000; ++f)
        clip.samples.push_back(0.25f * std::sin(2.0f * 3.14159265f * 440.0f * f / 48000.0f));
    return DWSoundMediaResource("Clip", DWWriteSoundPCM(clip), {.bank = "Clips"});
}

/// A sound rig whose main package holds a bank with one event that the kit does not play, and a
/// resource of another kind.
class AudioRig : public LogicRig {
protected:
    void SetUp() override
    {
        disc.Main().Add(DWSoundBankResource("Beeps", {{.name = "Beep"}}, {}));
        disc.Main().Add(ClipBank(false)).Add(OneSecondClip()).Add(InputBank());
        disc.Main().Add(DWBinaryData("Blob", DWBytes().U32(1)));
        Start();
        hBeep = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Beep"_crc);
        ASSERT_NE(hBeep, kResourceHandleInvalid);
    }

    /// The event "Play", once its clip is in memory.
    ResourceHandle LoadPlay()
    {
        const ResourceHandle hPlay =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Play"_crc);
        gpAPIResource->LoadDiscardableData(hPlay, kResDiscardablePriority_High);
        EXPECT_TRUE(engine->RunUntil([=] { return gpAPIResource->IsLoaded(hPlay, true); }));
        return hPlay;
    }

    AudioHandle Beep() const
    {
        return gpAPIAudio2->TriggerEventAtPos(BUVector3(0.0f), kFront, hBeep, kGameObjHandleCurrent,
                                              nullptr, 0);
    }

    ResourceHandle hBeep = kResourceHandleInvalid;
};

} // namespace

TEST(AudioTable, KeepsItsEntriesInTheirOrder)
{
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIAudio2),
        "GetGameObj SetGameState SetListener StopHandle StopHandlesOnOwner StopAllSounds "
        "PauseHandle PauseHandlesOnOwner GetCurrentSoundDuration GetCurrentSoundTime "
        "GetCumulHandleTime GetHandleTimeInfos AudioOcclusionMaterialFindIndexFromCRC "
        "AudioOcclusionMaterialGetFlags AudioOcclusionMaterialAddFlags "
        "AudioOcclusionMaterialRemoveFlags SetReverbCollisionFlags GetReverbZonePriority "
        "GetMaxDistanceByHandle GetMaxDistanceByObject GetMaxDistanceByEvent "
        "GetDestinationBusForEvent IsHandleActive ZoneHasReverb SetRTPCValue GetAudioHandle "
        "SetObjectSwitch SetOneObjectSwitch TriggerEvent TriggerEventAtPos GetSamplesCountInEvent "
        "SetReverbActive Set2DListenerIndex GetAudioSamplesListFromState SetMaxConcurrentStreams "
        "SetVolumeThreshold AudioOverrideBackgroundMusic AudioRestoreBackgroundMusic "
        "SetOutputToSecondaryAudio TriggerEventAtPosWithOwner SetListenerMirrored "
        "GetListenerMirrored SetListener3DAttenuation GetListener3DAttenuation");
}

using AudioManager = AudioRig;

TEST_F(AudioManager, AFullHandleTableRefusesTheNextSoundAndUndoesIt)
{
    std::vector<AudioHandle> handles;
    AudioHandle hRefused = 0;
    logic.Run([&] {
        for (u32 i = 0; i < ADAudio2Mgr::kMaxAudioHandles; ++i)
            handles.push_back(Beep());
        hRefused = Beep();
    });
    std::ranges::sort(handles);
    EXPECT_EQ(std::ranges::unique(handles).size(), 0u);
    EXPECT_EQ(std::ranges::count(handles, kAudioHandleInvalid), 0);
    EXPECT_EQ(hRefused, kAudioHandleInvalid);

    // The kit knows no such event, so every sound ends in the next frame with its message, and
    // the emitters, the refused one too, run out of time two seconds later.
    engine->RunFrames(2);
    std::string trace = logic.TakeTrace("Tester");
    EXPECT_EQ(std::ranges::count(trace, ' ') + 1, ADAudio2Mgr::kMaxAudioHandles) << trace;
    EXPECT_THAT(trace, HasSubstr("152"));
    EXPECT_EQ(gpAudio2MgrPtr->GetAudioHandles().GetNbFree(), ADAudio2Mgr::kMaxAudioHandles);
    ASSERT_TRUE(engine->RunUntil([] { return !gpAudio2MgrPtr->HaveSounds(); }, 200));

    AudioHandle hAgain = kAudioHandleInvalid;
    logic.Run([&] { hAgain = Beep(); });
    EXPECT_NE(hAgain, kAudioHandleInvalid);
}

TEST_F(AudioManager, AnIdleEmitterLeavesTheKitAfterTwoSeconds)
{
    AudioHandle hHandle = kAudioHandleInvalid;
    logic.Run([&] { hHandle = Beep(); });
    const AudioObjectHandle hObject =
        gpAudio2MgrPtr->GetHandle(hHandle)->mpAudioObject->GetHandle();
    engine->RunFrames();
    EXPECT_TRUE(KitKnows(hObject));

    u32 uiFrames = 0;
    while (gpAudio2MgrPtr->GetObject(hObject) && uiFrames < 400) {
        engine->RunFrames();
        ++uiFrames;
    }
    // Two seconds of frames of 1/60 s, give or take the frame that kills and the one that frees.
    EXPECT_NEAR(uiFrames * FrameTime(), 2.0f, 3.0f * FrameTime());
    EXPECT_FALSE(KitKnows(hObject));
    EXPECT_FALSE(gpAudio2MgrPtr->HaveSounds());
}

TEST(SoundBank, ABadBankFailsItsPackageWithAReason)
{
    const auto bank = [](std::initializer_list<DWChunk> children) {
        DWResource resource = DWSoundBankResource("Bad", {}, {});
        resource.data = {DWChunk(kCMChunkType_WwiseSoundBank, children)};
        return resource;
    };
    const auto header = [](DWBytes bytes) {
        return DWChunk(kCMChunkType_WwiseSoundBankHeader, bytes).Version(7);
    };
    const DWBytes fields = DWBytes().U32(0xFFFFFFFF).F32(1.0f).F32(1.0f).F32(0.25f).F32(1.0f);
    const u8 kGarbage[] = {'N', 'O', 'P', 'E', 0, 0, 0, 0};
    const std::pair<DWResource, const char*> cases[] = {
        {bank({header(DWBytes(fields).U32(0))}), "cut short"},
        {bank({header(DWBytes(fields).U32(0).U32(1000))}), "cut short"},
        {bank({header(DWBytes(fields).U32(0).U32(1).U32(1).U32(0).F32(0.0f).U32(0).U32(50))}),
         "more samples"},
        {bank({header(DWBytes(fields).U32(64).U32(0)),
               DWChunk(kCMChunkType_WwiseSoundBankData, kGarbage)}),
         "fewer than its 64 bytes"},
        {bank({header(DWBytes(fields).U32(sizeof(kGarbage)).U32(0)),
               DWChunk(kCMChunkType_WwiseSoundBankData, kGarbage)}),
         "refuses the bank"},
    };

    DWDisc disc;
    for (u32 i = 0; i < std::size(cases); ++i)
        disc.AddPackage({2 + i, "Bad" + std::to_string(i)}).Add(cases[i].first);
    TestEngine engine(disc);
    for (u32 i = 0; i < std::size(cases); ++i) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(engine.LoadPackage(2 + i)) << i;
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(cases[i].second)) << i;
        ASSERT_TRUE(engine.UnloadPackage(2 + i));
    }
    EXPECT_EQ(gpAudioBankMgrPtr->mHashEvents.GetCount(), 0u);
    EXPECT_EQ(gpAudioBankMgrPtr->mHashBanks.GetCount(), 0u);
}

TEST_F(AudioManager, QueriesOnOtherResourcesAnswerNoneAndScaleDistancesOnce)
{
    // Entries that take an event give their defaults for any other resource.
    const ResourceHandle hBlob =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_BinaryData, "Blob"_crc);
    for (const ResourceHandle hResource : {hBlob, kResourceHandleInvalid}) {
        EXPECT_EQ(gpAPIAudio2->GetMaxDistanceByEvent(hResource), 1e18f);
        EXPECT_EQ(gpAPIAudio2->GetDestinationBusForEvent(hResource), 0xFFFFFFFFu);
        EXPECT_EQ(gpAPIAudio2->GetSamplesCountInEvent(hResource), 0u);
    }

    // The farthest emitter of the object, times the banks' factor: max(10, 15) × 2.
    GOGameObj* pTester = gpGameObjMgrPtr->GetObj(logic.Find("Tester"));
    for (const float fDistance : {10.0f, 15.0f}) {
        ADAudioObject* pEmitter =
            gpAudio2MgrPtr->CreateAudioObjectForGameObjOwner(pTester, kBoneIDNone, true, true);
        pEmitter->mfMaxDistance = fDistance;
        pEmitter->muiFlags |= kADObjFlag_HasSwitches;
    }
    gpAudio2MgrPtr->mfGlobalMaxDistanceFactor = 2.0f;
    EXPECT_EQ(gpAPIAudio2->GetMaxDistanceByObject(logic.Find("Tester"), nullptr), 30.0f);
    EXPECT_EQ(gpAPIAudio2->GetMaxDistanceByObject(kGameObjHandleInvalid, nullptr), 1e18f);

    // The listener of 2D sounds is one of the four.
    gpAPIAudio2->Set2DListenerIndex(2);
    gpAPIAudio2->Set2DListenerIndex(4);
    EXPECT_EQ(gpAudio2MgrPtr->Get2DListenerIndex(), 2u);
}

TEST_F(AudioManager, AOneSecondClipLastsOneSecondAndEndsWithOneMessage)
{
    const ResourceHandle hPlay = LoadPlay();
    AudioHandle hHandle = kAudioHandleInvalid;
    logic.Run([&] {
        hHandle = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, hPlay,
                                            kGameObjHandleCurrent, nullptr, 0);
    });
    ASSERT_NE(hHandle, kAudioHandleInvalid);
    // Nothing is known of it before the kit has started it.
    EXPECT_EQ(gpAPIAudio2->GetCurrentSoundTime(hHandle), 0.0f);
    engine->RunFrames(15);
    EXPECT_TRUE(gpAPIAudio2->IsHandleActive(hHandle));
    EXPECT_FLOAT_EQ(gpAPIAudio2->GetCurrentSoundDuration(hHandle), 1.0f);
    // Half a second in, give or take the frames that posted it and the kit's look ahead.
    EXPECT_NEAR(gpAPIAudio2->GetCurrentSoundTime(hHandle), 15 * FrameTime(), 0.1f) << FrameTime();
    EXPECT_EQ(gpAPIAudio2->GetGameObj(hHandle), logic.Find("Tester"));

    (void)logic.TakeTrace("Tester");
    ASSERT_TRUE(engine->RunUntil([&] { return !gpAPIAudio2->IsHandleActive(hHandle); }, 120));
    engine->RunFrames(2);
    EXPECT_EQ(logic.TakeTrace("Tester"), "152");
}

TEST_F(AudioManager, AnInputIsPulledEachBlockWhileItGivesOnlyEverySixtiethWhenDryAndEndsAsItSays)
{
    ToneInput tone;
    ADAudioInput input({.uiSampleRate = 48000, .uiNbChannels = 1}, ToneInput::Fill, &tone);
    ADAudioObject* pObject = [] {
        const BUScopedLock lock(gpAudio2MgrPtr->GetObjectsLock());
        return new ADAudioObject(false);
    }();
    pObject->AddPendingEvent();
    const ResourceHandle hListen =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Listen"_crc);
    const AudioHandle hHandle =
        gpAudio2MgrPtr->GetNewAudioHandle(pObject, hListen, 1e18f, kGameObjHandleInvalid, &input);
    ASSERT_NE(hHandle, kAudioHandleInvalid);
    gpAudio2MgrPtr->PostWwiseEvent(hHandle, pObject->GetHandle(), "Listen"_crc, 0, 0);

    engine->RunFrames(15);
    tone.ePhase = ToneInput::kDry;
    engine->RunFrames(30);
    EXPECT_TRUE(gpAPIAudio2->IsHandleActive(hHandle));
    tone.ePhase = ToneInput::kEnding;
    ASSERT_TRUE(engine->RunUntil([&] { return !gpAPIAudio2->IsHandleActive(hHandle); }, 30));

    // While it gives, every block of the mix asks it; while it is dry, once a sixtieth of a
    // second has passed since the last pull, at the next block.
    constexpr u64 kSixtieth = 48000 / 60;
    u64 uiLongestWhileGiving = 0, uiShortestDry = ~u64{0}, uiLongestDry = 0;
    u32 uiDryPulls = 0;
    for (size_t i = 1; i < tone.pulls.size(); ++i) {
        const u64 uiGap = tone.pulls[i].uiMixed - tone.pulls[i - 1].uiMixed;
        if (tone.pulls[i].ePhase == ToneInput::kGiving)
            uiLongestWhileGiving = std::max(uiLongestWhileGiving, uiGap);
        if (tone.pulls[i].ePhase == ToneInput::kDry &&
            tone.pulls[i - 1].ePhase == ToneInput::kDry) {
            uiShortestDry = std::min(uiShortestDry, uiGap);
            uiLongestDry = std::max(uiLongestDry, uiGap);
            ++uiDryPulls;
        }
    }
    ASSERT_GT(uiDryPulls, 10u);
    EXPECT_LT(uiLongestWhileGiving, kSixtieth);
    EXPECT_GE(uiShortestDry, kSixtieth);
    EXPECT_LE(uiLongestDry, kSixtieth + uiLongestWhileGiving);
    // It ended at its first answer of false, and was asked nothing after it.
    EXPECT_EQ(tone.pulls.back().ePhase, ToneInput::kEnding);
    EXPECT_EQ(std::ranges::count(tone.pulls, ToneInput::kEnding, &ToneInput::Pull::ePhase), 1);
}
