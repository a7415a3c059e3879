#include "Engine/Audio2/ADAudio2Mgr.h"
#include "API/APIAudio2.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundMedia.h"
#include "DiscWriter/DWSoundOcclusion.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioHandle.h"
#include "Engine/Audio2/ADAudioInput.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/Audio2/ADOcclusionMap.h"
#include "Engine/Audio2/ADStreamFileOffset.h"
#include "Engine/Audio2/ADWwiseFileHandle.h"
#include "Engine/Audio2/ADWwiseFileTask.h"
#include "Engine/Audio2/APIAudio2Parameters.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Platform/Sound/AKSoundEngine.h"
#include "Platform/Sound/SKKit.h"
#include "Support/APIEntryNames.h"
#include "Support/LogicRig.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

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
    return DWSoundBankResource("Clips",
                               {{.name = "Play",
                                 .uiFlags = b3D ? kRZAudioEvent_3D : RZAudioEventFlags_e{},
                                 .samples = {"Clip"}}},
                               image);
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

/// An occlusion map in the manager's list while it lives.
class ListedMap {
public:
    explicit ListedMap(const DWSoundOcclusion& scene) : mBytes(DWSoundOcclusionChunk(scene).Bytes())
    {
        BUMemStream stream(mBytes);
        LDChunk chunk;
        const bool bLoaded = chunk.Read(stream) && mMap.Load(chunk, stream);
        EXPECT_TRUE(bLoaded) << BUTakeFailure();
        gpAudioOcclusionMgrPtr->mOcclusionMapsList.PushFront(&mMap);
    }
    ~ListedMap() { gpAudioOcclusionMgrPtr->mOcclusionMapsList.Remove(&mMap); }
    ListedMap(const ListedMap&) = delete;
    ListedMap& operator=(const ListedMap&) = delete;

private:
    DWBytes mBytes;
    ADOcclusionMap mMap;
};

/// A wall of material 0 across z = fZ from x = fMinX to fMaxX, for |y| < 50: two triangles that
/// meet on the diagonal through ((fMinX + fMaxX) / 2, 0).
void AddWall(DWSoundOcclusion& scene, float fZ, float fMinX, float fMaxX)
{
    const BUVector3 a{fMinX, -50, fZ}, b{fMaxX, -50, fZ}, c{fMaxX, 50, fZ}, d{fMinX, 50, fZ};
    scene.triangles.push_back({{a, b, c}, 0});
    scene.triangles.push_back({{a, c, d}, 0});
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
                                              nullptr, kADTrigger_None);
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

TEST(SoundBank, TheExtraHeadersThatItCarriesGoWithIt)
{
    // The 20-byte form: file, animation, extra data size, subtitle and phoneme sizes.
    DWResource bank = DWSoundBankResource("Voices", {{.name = "Say"}}, {});
    bank.data[0].Add(DWChunk(kCMChunkType_WwiseStreamsExtraHeader,
                             DWBytes().U32("Line"_crc).U32("Nod"_crc).U32(0).U32(0).U32(0)));
    DWDisc disc;
    disc.AddPackage({2, "Voices"}).Add(bank);
    TestEngine engine(disc);
    for (u32 uiPass = 0; uiPass < 2; ++uiPass) {
        ASSERT_TRUE(engine.LoadPackage(2)) << uiPass;
        const ADExtraHeaderInfos* pInfos = gpAudioBankMgrPtr->GetExtraHeaderInfos("Line"_crc);
        ASSERT_NE(pInfos, nullptr) << uiPass;
        EXPECT_EQ(pInfos->headerSpecs.uiAnimCRC, "Nod"_crc) << uiPass;
        ASSERT_TRUE(engine.UnloadPackage(2)) << uiPass;
        engine.RunFrames(10);
        EXPECT_EQ(gpAudioBankMgrPtr->mHashBanks.GetCount(), 0u);
        EXPECT_EQ(gpAudioBankMgrPtr->GetExtraHeaderInfos("Line"_crc), nullptr) << uiPass;
    }
}

// Each pool of the sound classes has its first array once the engine has started, before any
// sound is made; one used without it would start with only its growth's worth of slots.
TEST(SoundPools, HoldTheirFirstArraysOnceTheEngineHasStarted)
{
    const TestEngine engine;
    const std::tuple<const char*, const BUPoolBase&, u32> pools[] = {
        {"streaming file", ADWwiseStreamingFileHandle::sPool, 32},
        {"file in memory", ADWwiseInMemoryFileHandle::sPool, 96},
        {"indirect stream file", ADWwiseIndirectStreamFileHandle::sPool, 16},
        {"file task", ADWwiseFileTask::sPool, 32},
        {"parameters", APIAudio2Parameters::sPool, 128},
        {"emitter", ADAudioObject::sPool, 128},
        {"handle", ADAudioHandle::sPool, 256},
        {"emitter of a bone", ADAudioObjectByBone::sPool, 128},
        {"streamed file of a package", ADPakStreamedFile::sPool, 512},
        {"stream offset", ADStreamFileOffset::sPool, 3584},
        {"extra header", ADExtraHeaderInfos::sPool, 16},
        {"indirect stream", ADIndirectStreamInfos::sPool, 16},
        {"pending prepare", ADPendingPrepareEvent::sPool, 16},
        {"sample memory", ADAudioMemoryRef::sPool, 2048},
        {"occlusion map", ADOcclusionMap::sPool, 16},
    };
    for (const auto& [pszName, pool, uiFirst] : pools)
        EXPECT_GE(pool.GetNbElementsAllocated(), uiFirst) << pszName;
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
                                            kGameObjHandleCurrent, nullptr, kADTrigger_None);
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
    gpAudio2MgrPtr->PostWwiseEvent(hHandle, pObject->GetHandle(), "Listen"_crc, {}, {});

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

TEST_F(AudioManager, ASwitchForOneBoneReachesThatBonesEmitterAlone)
{
    GOGameObj* pTester = gpGameObjMgrPtr->GetObj(logic.Find("Tester"));
    std::vector<ADAudioObject*> emitters;
    for (const BoneID uiBone : {BoneID{3}, BoneID{1}, BoneID{2}})
        emitters.push_back(
            gpAudio2MgrPtr->CreateAudioObjectForGameObjOwner(pTester, uiBone, true, true));
    const auto Switched = [&] {
        std::string switched;
        for (const ADAudioObject* pEmitter : emitters)
            switched += pEmitter->HasFlag(kADObjFlag_HasSwitches) ? '1' : '0';
        return switched;
    };

    gpAPIAudio2->SetOneObjectSwitch(logic.Find("Tester"), nullptr, 1, "Ground"_crc, "Gravel"_crc,
                                    true);
    EXPECT_EQ(Switched(), "010");
    gpAPIAudio2->SetOneObjectSwitch(logic.Find("Tester"), nullptr, kBoneIDNone, "Ground"_crc,
                                    "Grass"_crc, true);
    EXPECT_EQ(Switched(), "111");
    engine->RunFrames();
}

TEST(SoundBank, ItsHeaderSetsTheGlobalSoundParametersThatItCarries)
{
    struct Case {
        DWBankHeader header;
        u32 uiDopplerCRC;
        float fReverbFactor, fThreshold;
        u32 uiFrequency;
        float fMaxDistanceFactor;
    };
    const Case cases[] = {
        // Before version 7 the Doppler settings are left out, and take their defaults.
        {{.uiVersion = 6, .uiDopplerCRC = 0x1234, .fReverbFactor = 0.5f, .fDopplerUpdatePeriod = 2},
         0x1234,
         0.5f,
         1.0f,
         4,
         1.0f},
        // All ones and exactly 1.0 keep what is there.
        {{.fDopplerDistanceThreshold = 0.5f, .fDopplerUpdatePeriod = 0.1f, .fMaxDistanceFactor = 2},
         0x1234,
         0.5f,
         0.5f,
         10,
         2.0f},
        // A period of 0 keeps the frequency.
        {{.fDopplerDistanceThreshold = 0.25f, .fDopplerUpdatePeriod = 0.0f},
         0x1234,
         0.5f,
         0.25f,
         10,
         1.0f},
    };
    DWDisc disc;
    for (u32 i = 0; i < std::size(cases); ++i) {
        disc.AddPackage({2 + i, "Bank" + std::to_string(i)})
            .Add(DWSoundBankResource("Bank" + std::to_string(i),
                                     {{.name = "Far" + std::to_string(i)}}, {}, cases[i].header));
    }
    TestEngine engine(disc);
    for (u32 i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(engine.LoadPackage(2 + i)) << i;
        EXPECT_EQ(gpAudio2MgrPtr->muiGlobalDopplerCRC, cases[i].uiDopplerCRC) << i;
        EXPECT_EQ(gpAudio2MgrPtr->mfGlobalReverbFactor, cases[i].fReverbFactor) << i;
        EXPECT_EQ(gpAudio2MgrPtr->mfGlobalDopplerDistanceThreshold, cases[i].fThreshold) << i;
        EXPECT_EQ(gpAudio2MgrPtr->muiGlobalDopplerUpdateFrequency, cases[i].uiFrequency) << i;
        EXPECT_EQ(gpAudio2MgrPtr->mfGlobalMaxDistanceFactor, cases[i].fMaxDistanceFactor) << i;
        // An event without a limit has one of 1e18.
        const ResourceHandle hFar = gpAPIResource->GetResourceHandleByCRC(
            kCMResourceType_AudioEvent, DWNameCRC("Far" + std::to_string(i)));
        EXPECT_EQ(gpAPIAudio2->GetMaxDistanceByEvent(hFar), 1e18f) << i;
    }
}

TEST_F(AudioManager, AnApproachingEmitterGetsTheDopplerPitchOfItsOwnSpeed)
{
    // An emitter approaching a listener at rest at 33 units/s: f = 1 − dir·(vL − vS)/330 = 1.1,
    // and 1200·ln 1.1 / 0.30103 = 379.9 cents. Heard through a wall it is placed only every tenth
    // of a second, several frames apart, and its speed is still its own.
    constexpr float kSpeed = 33.0f;
    const u32 uiDoppler = "Doppler"_crc;
    gpAudio2MgrPtr->muiGlobalDopplerCRC = uiDoppler;
    logic.Run([] { gpAPIAudio2->SetListener(0, kGameObjHandleCurrent, nullptr); });
    engine->RunFrames();
    const BUVector3 vListener = gpAudio2MgrPtr->GetListener(0).mVecListenerTrans;

    // A wall 5 units before the listener, whose triangles meet away from the line of approach.
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    AddWall(scene, vListener.z - 5.0f, vListener.x - 40.0f, vListener.x + 60.0f);

    for (const bool bWalled : {false, true}) {
        std::optional<ListedMap> wall;
        if (bWalled)
            wall.emplace(scene);
        ADAudioObject* pEmitter = [] {
            const BUScopedLock lock(gpAudio2MgrPtr->GetObjectsLock());
            return new ADAudioObject(true);
        }();
        const AudioObjectHandle hEmitter = pEmitter->GetHandle();
        pEmitter->Register();
        float fDistance = 30.0f;
        const auto Place = [&](bool bResetVelocity) {
            auto* pCall = new APIAudio2Parameters(kAPIAudioCallType_SetPos, hEmitter);
            pCall->parameters.setPos = {{vListener - kFront * fDistance, kFront}, bResetVelocity};
            gpAudio2MgrPtr->SubmitAPICall(pCall);
        };
        Place(true);
        engine->RunFrames();
        while (fDistance > 15.0f) {
            fDistance -= kSpeed * FrameTime();
            Place(false);
            engine->RunFrames();
        }
        ASSERT_NE(gpAudio2MgrPtr->GetObject(hEmitter), nullptr) << bWalled;
        EXPECT_EQ(pEmitter->mOcclusionInfo.fWallsAmplitude, bWalled ? 0.1f : 1.0f) << bWalled;
        EXPECT_NEAR(pEmitter->mVelocity.z, kSpeed, 0.01f) << bWalled;

        const SKLock lock;
        const auto& objects = SKGetKit().objects;
        const auto found = objects.find(hEmitter);
        ASSERT_NE(found, objects.end()) << bWalled;
        const auto parameter = found->second->parameters.find(uiDoppler);
        ASSERT_NE(parameter, found->second->parameters.end()) << bWalled;
        EXPECT_NEAR(parameter->second.fTo, 379.9f, 0.5f) << bWalled;
    }
}

TEST_F(AudioManager, ARemoteSpeakerStaysOnWhileAnySoundOfItsPlays)
{
    // Speaker 0 plays a sound that ends at once and another of a second; the kit's remote
    // speakers come on once with the first and go off once after the last.
    const ResourceHandle hPlay = LoadPlay();
    constexpr ADTriggerFlags_e kSpeaker0 = ADTriggerFlags_e(1u << kADTrigger_SpeakerMaskShift);
    AudioHandle hLong = kAudioHandleInvalid;
    logic.Run([&] {
        (void)gpAPIAudio2->TriggerEventAtPos(BUVector3(0.0f), kFront, hBeep, kGameObjHandleCurrent,
                                             nullptr, kSpeaker0);
        hLong = gpAPIAudio2->TriggerEventAtPos(BUVector3(0.0f), kFront, hPlay,
                                               kGameObjHandleCurrent, nullptr, kSpeaker0);
    });
    std::string onOff;
    bool bOn = false;
    u32 uiFramesOn = 0;
    for (u32 uiFrame = 0; uiFrame < 90; ++uiFrame) {
        engine->RunFrames();
        const bool bNow = gpAudio2MgrPtr->GetFlags() & kADMgrFlag_SpeakersActive;
        if (bNow != bOn)
            onOff += bNow ? "on " : "off ";
        bOn = bNow;
        uiFramesOn += bNow;
    }
    EXPECT_EQ(onOff, "on off ");
    EXPECT_FALSE(gpAPIAudio2->IsHandleActive(hLong));
    // On for the second that the long one played, give or take the frames of its start and end.
    EXPECT_NEAR(uiFramesOn * FrameTime(), 1.0f, 0.2f);
}

TEST_F(AudioManager, AnEmittersWaysRoundAWallFollowTheListenerAsItMoves)
{
    // An emitter 20 units behind a short wall, and a way round each end of it. A listener that
    // moves less than a twentieth of the distance keeps the ways that the emitter found, sorted
    // anew by how far each now is from it.
    DWSoundOcclusion scene;
    scene.materials = {{"Stone", 0.25f}};
    AddWall(scene, 5.0f, -3.0f, 3.0f);
    scene.nodes = {{.position = {-4.0f, 0.0f, 4.5f}}, {.position = {4.0f, 0.0f, 4.5f}}};
    const ListedMap wall(scene);

    GOGameObj* pTester = gpGameObjMgrPtr->GetObj(logic.Find("Tester"));
    const auto MoveListener = [&](float fX) {
        pTester->SetWorldTransform(BUMatrix::Translation({fX, 0.0f, 0.0f}), false, true, false,
                                   true);
        engine->RunFrames(6);
    };
    MoveListener(0.4f);
    logic.Run([] { gpAPIAudio2->SetListener(0, kGameObjHandleCurrent, nullptr); });
    ADAudioObject* pEmitter = [] {
        const BUScopedLock lock(gpAudio2MgrPtr->GetObjectsLock());
        return new ADAudioObject(true);
    }();
    pEmitter->Register();
    pEmitter->mPosition = {0.0f, 0.0f, 20.0f};
    pEmitter->ResetVelocityOrigin();
    pEmitter->muiFlags |= kADObjFlag_PosChanged;
    const auto FirstWayX = [&] {
        const auto& ways = pEmitter->mOcclusionInfo.mVisibleNodes.mNodes;
        EXPECT_EQ(ways.GetCount(), 2u);
        return ways.GetCount() ? ways.data()[0].mpPropagationNode->mPosition.x : 0.0f;
    };

    // Its first update, before it knows how far the listener is, looks for no way round; the
    // listener's next step has it look.
    engine->RunFrames(6);
    MoveListener(0.45f);
    EXPECT_EQ(FirstWayX(), 4.0f) << "the right end is the nearer";
    MoveListener(-0.35f);
    EXPECT_EQ(FirstWayX(), -4.0f) << "now the left end is";
}

TEST_F(AudioManager, AStopWhileASoundWaitsToStartEndsItOnceItStarts)
{
    // The object stops its sounds in the frame that asked for one: the sound, still queued, is
    // posted in the next update and stopped right after, well before its second is out.
    const ResourceHandle hPlay = LoadPlay();
    AudioHandle hHandle = kAudioHandleInvalid;
    logic.Run([&] {
        hHandle = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, hPlay,
                                            kGameObjHandleCurrent, nullptr, kADTrigger_None);
        GOGameObjMgr::GetCurrentGameObj()->StopAllSounds();
    });
    ASSERT_NE(hHandle, kAudioHandleInvalid);
    engine->RunFrames(6);
    EXPECT_FALSE(gpAPIAudio2->IsHandleActive(hHandle));

    // Without the stop, the same sound plays on.
    logic.Run([&] {
        hHandle = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, hPlay,
                                            kGameObjHandleCurrent, nullptr, kADTrigger_None);
    });
    engine->RunFrames(6);
    EXPECT_TRUE(gpAPIAudio2->IsHandleActive(hHandle));
}

TEST_F(AudioManager, AListenerThatStandsStillHearsItsSidesSwapAtOnce)
{
    // The kit hears of a listener when it moves or turns; one that stands still and is mirrored
    // must still have its left ear turned to the right, and back again.
    logic.Run([] { gpAPIAudio2->SetListener(0, kGameObjHandleCurrent, nullptr); });
    engine->RunFrames(6);
    const auto SideX = [] {
        const SKLock lock;
        return SKGetKit().listeners[0].position.OrientationSide.X;
    };
    const float fSide = SideX();
    ASSERT_NE(fSide, 0.0f);
    for (const bool bMirrored : {true, false, true}) {
        logic.Run([=] { gpAPIAudio2->SetListenerMirrored(0, bMirrored); });
        engine->RunFrames(6);
        EXPECT_EQ(SideX(), bMirrored ? -fSide : fSide) << bMirrored;
        EXPECT_EQ(gpAudio2MgrPtr->GetListenerMirrored(0), bMirrored);
    }
}

TEST_F(AudioManager, AFullEmitterTableRefusesTheNextEmitterAndItsSounds)
{
    // Free emitters that play nothing fill the table; they die of idleness two seconds later.
    {
        const BUScopedLock lock(gpAudio2MgrPtr->GetObjectsLock());
        while ((new ADAudioObject(false))->GetHandle() != kAudioObjectHandleInvalid) {
        }
    }
    AudioHandle hAtPos = 0, hOnOwner = 0;
    logic.Run([&] {
        hAtPos = Beep();
        hOnOwner = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, 4, hBeep,
                                             kGameObjHandleCurrent, nullptr, kADTrigger_None);
        gpAPIAudio2->SetOneObjectSwitch(kGameObjHandleCurrent, nullptr, 5, "Ground"_crc,
                                        "Gravel"_crc, true);
    });
    EXPECT_EQ(hAtPos, kAudioHandleInvalid);
    EXPECT_EQ(hOnOwner, kAudioHandleInvalid);
    EXPECT_EQ(gpAudio2MgrPtr->GetAudioHandles().GetNbFree(), ADAudio2Mgr::kMaxAudioHandles);
    EXPECT_EQ(gpGameObjMgrPtr->GetObj(logic.Find("Tester"))->GetFirstAudioObject(), nullptr);
    engine->RunFrames();
    EXPECT_FALSE(KitKnows(0));
    ASSERT_TRUE(engine->RunUntil([] { return !gpAudio2MgrPtr->HaveSounds(); }, 200));
    EXPECT_EQ(logic.TakeTrace("Tester"), "");
}

TEST_F(AudioManager, ATriggerWhoseSoundHasGoneLeavesItsEmitterIdleAndRunsItsStop)
{
    // The emitter counts the trigger as pending; the sound goes before the queue reaches it.
    GOGameObj* pTester = gpGameObjMgrPtr->GetObj(logic.Find("Tester"));
    ADAudioObject* pEmitter = gpAudio2MgrPtr->GetAudioObjectForGameObjOwner(
        pTester, true, kBoneIDNone, false, true, false);
    const AudioObjectHandle hEmitter = pEmitter->GetHandle();
    const AudioHandle hGone =
        gpAudio2MgrPtr->GetNewAudioHandle(pEmitter, hBeep, 1e18f, kGameObjHandleInvalid);
    delete gpAudio2MgrPtr->GetHandle(hGone);
    auto* pCall = new APIAudio2Parameters(kAPIAudioCallType_TriggerEvent, hGone);
    pCall->parameters.triggerEvent = {hEmitter, {}, hBeep, "Beep"_crc, {}};
    gpAudio2MgrPtr->SubmitAPICall(pCall);
    pEmitter->StopAll();
    ASSERT_TRUE(pEmitter->HasFlag(kADObjFlag_StopRequested));

    engine->RunFrames();
    ASSERT_EQ(gpAudio2MgrPtr->GetObject(hEmitter), pEmitter);
    EXPECT_FALSE(pEmitter->HasFlag(kADObjFlag_StopRequested));
    EXPECT_TRUE(pEmitter->IsIdle());
    EXPECT_TRUE(engine->RunUntil([=] { return !gpAudio2MgrPtr->GetObject(hEmitter); }, 200));
}

TEST_F(AudioManager, AFadeOfAnyLengthThatTheLogicGivesRunsAsLongAsTheKitAllows)
{
    // Milliseconds beyond an int saturate, so that the longest fades outlast the clip; a fade
    // that is no number is no time at all.
    const ResourceHandle hPlay = LoadPlay();
    for (const auto& [fFade, bStillPlaying] :
         {std::pair{3.0e6f, true}, std::pair{std::numeric_limits<float>::quiet_NaN(), false}}) {
        AudioHandle hHandle = kAudioHandleInvalid;
        logic.Run([&] {
            hHandle = gpAPIAudio2->TriggerEvent(kGameObjHandleCurrent, nullptr, kBoneIDNone, hPlay,
                                                kGameObjHandleCurrent, nullptr, kADTrigger_None);
        });
        engine->RunFrames(2);
        logic.Run([&] {
            gpAPIAudio2->StopHandle(kADAPIStopHandleType_Stop, hHandle, fFade,
                                    kADAPICurveInterpolation_Linear);
        });
        engine->RunFrames(10);
        EXPECT_EQ(gpAPIAudio2->IsHandleActive(hHandle), bStillPlaying) << fFade;
        ASSERT_TRUE(engine->RunUntil([&] { return !gpAPIAudio2->IsHandleActive(hHandle); }, 120));
    }
}
