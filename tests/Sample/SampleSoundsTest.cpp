#include "API/API3dObj.h"
#include "API/APIAudio2.h"
#include "API/APIGameObj.h"
#include "API/APIPackage.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Platform/Sound/AKSoundEngine.h"
#include "Platform/Sound/SKKit.h"
#include "Scenes/Figure.h"
#include "Scenes/SampleDisc.h"
#include "Scenes/Sounds.h"
#include "Support/Recording.h"
#include "Support/TempDir.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"
#include "Support/TestPicture.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

/// How many emitters the kit has voices on.
size_t EmittersWithVoices()
{
    AK::SoundEngine::Query::AkRadiusList list;
    (void)AK::SoundEngine::Query::GetMaxRadius(list);
    return static_cast<size_t>(list.end() - list.begin());
}

u32 HandlesInUse()
{
    return ADAudio2Mgr::kMaxAudioHandles - gpAudio2MgrPtr->GetAudioHandles().GetNbFree();
}

/// The courtyard's sounds, the objects that play them on their own and the figure that speaks the
/// line, in the courtyard's package, with the sample's logic and streams; lit, for pictures.
DWDisc SoundsDisc(bool bLit = false)
{
    DWDisc disc;
    DWPackage& yard = disc.AddPackage({.uiID = kSamplePackage_Courtyard, .name = "Courtyard"});
    AddCourtyardSounds(yard);
    AddCourtyardSoundObjects(yard);
    AddFigure(yard);
    if (bLit) {
        yard.Add(DWGameObj{.name = "Light"}.Resource(
            DWLight{.uiFlags = kLightFlag_Ambient, .vColor = {1, 1, 1}}));
    }
    AddSampleStreams(disc);
    return disc;
}

/// Reads a WAV file of stereo 32-bit floats, as the kit writes it.
std::vector<float> ReadMix(const std::filesystem::path& path)
{
    constexpr size_t kHeader = kRecordingHeaderSize;
    const std::vector<u8> bytes = ReadBytes(path);
    std::vector<float> samples(bytes.size() > kHeader ? (bytes.size() - kHeader) / 4 : 0);
    std::memcpy(samples.data(), bytes.data() + kHeader, samples.size() * 4);
    return samples;
}

double Db(double dAmplitude)
{
    return 20.0 * std::log10(dAmplitude);
}

double RmsOf(const std::vector<float>& samples, size_t uiFirst, size_t uiCount, size_t uiStep)
{
    double dSum = 0.0;
    for (size_t i = 0; i < uiCount; ++i)
        dSum += double{samples[uiFirst + i * uiStep]} * samples[uiFirst + i * uiStep];
    return std::sqrt(dSum / static_cast<double>(uiCount));
}

/// The splash's level in dB that the bank's fall-off and the kit's pan law give at a place from it,
/// for an ear that faces +z with +y up: its right is +x, as in the pictures.
double CurveLevelDb(const BUVector3& vOffset, u32 uiChannel)
{
    const std::vector<float> loop = SplashSamples();
    const double dLoopRms = RmsOf(loop, 0, loop.size(), 1);
    const BUVector3 vToSplash = -vOffset;
    const double dDistance = vToSplash.Length();
    const double dFalloff = -std::clamp(dDistance - kSplashNear, 0.0, double{kSplashFar});
    const double dPan = (vToSplash / vToSplash.Length()) * BUVector3(1, 0, 0);
    const double dTheta = (dPan + 1.0) * std::numbers::pi / 4.0;
    return Db(dLoopRms * (uiChannel == 0 ? std::cos(dTheta) : std::sin(dTheta))) + dFalloff;
}

/// What an ear hears of the splash, standing at each of these places from it for a while, facing
/// +z with +y up (so that its right is +x): a loop's RMS in each channel. With the monument, the
/// courtyard's sound occlusion stands around the middle.
std::vector<std::array<double, 2>> SplashHeard(std::span<const BUVector3> offsets, bool bMonument)
{
    constexpr u32 kRate = 48000;
    constexpr double kStay = 3.0; ///< Seconds at each place.
    const TempDir dir;
    DWDisc disc;
    DWPackage& yard = disc.AddPackage({.uiID = kSamplePackage_Courtyard, .name = "Courtyard"});
    if (bMonument)
        yard.Add(DWEnvironment("Courtyard", {CourtyardSoundOcclusion()}));
    AddCourtyardSounds(yard);
    yard.Add(DWLogicCode("SoundSource"));
    DWParamBlock args{.uiCRC = DWNameCRC("SoundSource")};
    args.body.U32(DWNameCRC("PlaySplash")).U32(0);
    yard.Add(DWGameObj{.name = "Splash",
                       .local = BUMatrix::Translation(kSplashPlace),
                       .logics = {{"SoundSource", args}}}
                 .Resource());
    yard.Add(DWGameObj{.name = "Ear"}.Resource());
    disc.AddFile("gamelogic.rso", ReadBytes(SAMPLE_LOGIC_MODULE));
    {
        TestEngine engine(disc, {.soundFile = dir.Path() / "mix.wav"});
        EXPECT_TRUE(engine.LoadPackage(kSamplePackage_Courtyard));
        const GameObjHandle hEar =
            gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Ear"));
        gpAudio2MgrPtr->SetListener(0, hEar);
        double dTime = 0.0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            const BUVector3 vPlace = kSplashPlace + offsets[i];
            gpAPIGameObj->SetPosAt(hEar, nullptr, &kvAxisY, &kvAxisZ, &vPlace);
            if (i == 0 && !engine.RunUntil([] { return HandlesInUse() == 1; }, 120))
                return {};
            for (; dTime < kStay * static_cast<double>(i + 1);
                 dTime += gpEngineMgrPtr->mEngineTimer.mfUnscaledDelta)
                engine.RunFrames();
        }
    }

    const std::vector<float> mix = ReadMix(dir.Path() / "mix.wav");
    size_t uiStart = 0;
    while (uiStart < mix.size() && mix[uiStart] == 0.0f && mix[uiStart + 1] == 0.0f)
        uiStart += 2;
    const size_t uiLoop = SplashSamples().size();
    std::vector<std::array<double, 2>> heard;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // One whole loop, well inside the stay, so that its level is the clip's own.
        const size_t uiFirst = uiStart + 2 * static_cast<size_t>((kStay * i + 0.6) * kRate);
        if (uiFirst + 2 * uiLoop > mix.size())
            return {};
        heard.push_back({RmsOf(mix, uiFirst, uiLoop, 2), RmsOf(mix, uiFirst + 1, uiLoop, 2)});
    }
    return heard;
}

} // namespace

TEST(SampleSounds, TheSplashFollowsItsCurveWithDistanceAndSideInEachChannel)
{
    const BUVector3 offsets[] = {{4, 0, -8}, {-12, 0, 5}, {0, 0, 20}, {0.5f, 0, 0.5f}};
    const auto heard = SplashHeard(offsets, false);
    ASSERT_EQ(heard.size(), std::size(offsets));
    for (size_t i = 0; i < std::size(offsets); ++i) {
        for (u32 uiChannel = 0; uiChannel < 2; ++uiChannel)
            EXPECT_NEAR(Db(heard[i][uiChannel]), CurveLevelDb(offsets[i], uiChannel), 0.5)
                << "place " << i << ", channel " << uiChannel;
    }
}

TEST(SampleSounds, TheMonumentMufflesTheSplashOnlyWhereItStandsBetween)
{
    // From where the camera starts, behind the monument; then from beside the splash.
    const BUVector3 offsets[] = {BUVector3(-3.5f, 3.1f, -12.0f) - kSplashPlace, {6, 0, -3}};
    const auto heard = SplashHeard(offsets, true);
    ASSERT_EQ(heard.size(), std::size(offsets));
    for (u32 uiChannel = 0; uiChannel < 2; ++uiChannel) {
        // Fully obstructed and occluded: 12 + 18 dB down, and the low-pass takes some more.
        const double dDrop = CurveLevelDb(offsets[0], uiChannel) - Db(heard[0][uiChannel]);
        EXPECT_GT(dDrop, 30.0) << uiChannel;
        EXPECT_LT(dDrop, 45.0) << uiChannel;
        EXPECT_NEAR(Db(heard[1][uiChannel]), CurveLevelDb(offsets[1], uiChannel), 0.5) << uiChannel;
    }
}

TEST(SampleSounds, AThudStartsInTheBlockOfTheFrameThatAsksForIt)
{
    constexpr u64 kBlock = 48000 / 60;
    const TempDir dir;
    DWDisc disc;
    DWPackage& yard = disc.AddPackage({.uiID = kSamplePackage_Courtyard, .name = "Courtyard"});
    AddCourtyardSounds(yard);
    yard.Add(DWGameObj{.name = "Ear"}.Resource());
    u64 uiFrameMixed = 0;
    {
        TestEngine engine(disc, {.soundFile = dir.Path() / "mix.wav"});
        ASSERT_TRUE(engine.LoadPackage(kSamplePackage_Courtyard));
        gpAudio2MgrPtr->SetListener(
            0, gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Ear")));
        const ResourceHandle hThud =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "PlayThud"_crc);
        gpAPIResource->LoadDiscardableData(hThud, kResDiscardablePriority_High);
        ASSERT_TRUE(engine.RunUntil([=] { return gpAPIResource->IsLoaded(hThud, true); }));
        engine.RunFrames(7);

        // As a crate's logic does in the frame of its fall: that frame's sound phase posts it, and
        // the mix has reached the frame's time when the frame is over.
        ASSERT_NE(gpAPIAudio2->TriggerEventAtPos({0, 0, 3}, kvAxisZ, hThud, kGameObjHandleInvalid,
                                                 nullptr, kADTrigger_None),
                  kAudioHandleInvalid);
        engine.RunFrames();
        {
            const SKLock lock;
            uiFrameMixed = SKGetKit().uiMixedFrames;
        }
        engine.RunFrames(30);
    }
    const std::vector<float> mix = ReadMix(dir.Path() / "mix.wav");
    u64 uiOnset = 0;
    while (2 * uiOnset < mix.size() && mix[2 * uiOnset] == 0.0f && mix[2 * uiOnset + 1] == 0.0f)
        ++uiOnset;
    ASSERT_LT(2 * uiOnset, mix.size()) << "the thud is heard";
    EXPECT_GT(uiOnset + kBlock, uiFrameMixed);
    EXPECT_LT(uiOnset, uiFrameMixed + kBlock);
}

TEST(SampleSounds, AThudUnderTheGatewayEchoesAndOneBeforeItDoesNot)
{
    constexpr u32 kRate = 48000;
    const TempDir dir;
    DWDisc disc;
    DWPackage& yard = disc.AddPackage({.uiID = kSamplePackage_Courtyard, .name = "Courtyard"});
    AddCourtyardSounds(yard);
    AddGatewayEcho(yard);
    yard.Add(
        DWGameObj{.name = "Ear", .local = BUMatrix::Translation({0, 1.5f, kGatewayLine - 4.0f})}
            .Resource());
    // Short of the gateway, then two units into it, where the echo sends at full level.
    const BUVector3 places[] = {{0, 1, kGatewayLine - 3.0f}, {0, 1, kGatewayLine}};
    {
        TestEngine engine(disc, {.soundFile = dir.Path() / "mix.wav"});
        ASSERT_TRUE(engine.LoadPackage(kSamplePackage_Courtyard));
        gpAudio2MgrPtr->SetListener(
            0, gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Ear")));
        const ResourceHandle hThud =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "PlayThud"_crc);
        gpAPIResource->LoadDiscardableData(hThud, kResDiscardablePriority_High);
        ASSERT_TRUE(engine.RunUntil([=] { return gpAPIResource->IsLoaded(hThud, true); }));
        for (const BUVector3& vPlace : places) {
            ASSERT_NE(gpAPIAudio2->TriggerEventAtPos(vPlace, kvAxisZ, hThud, kGameObjHandleInvalid,
                                                     nullptr, kADTrigger_None),
                      kAudioHandleInvalid);
            engine.RunFrames(90);
        }
    }

    // Each thud's own sound lasts a quarter of a second; what follows it is the echo's alone.
    const std::vector<float> mix = ReadMix(dir.Path() / "mix.wav");
    std::vector<size_t> onsets;
    for (size_t f = 0; 2 * f < mix.size(); ++f) {
        const bool bSilentBefore = onsets.empty() || f > onsets.back() + 2 * kRate;
        // The echo's tail dies away slowly; a thud starts loud.
        if (bSilentBefore && std::max(std::fabs(mix[2 * f]), std::fabs(mix[2 * f + 1])) > 0.01f)
            onsets.push_back(f);
    }
    ASSERT_EQ(onsets.size(), 2u);
    const auto TailRms = [&](size_t uiOnset) {
        const size_t uiFrom = uiOnset + kRate * 3 / 10, uiTo = uiOnset + kRate;
        return RmsOf(mix, 2 * uiFrom, uiTo - uiFrom, 2);
    };
    EXPECT_EQ(TailRms(onsets[0]), 0.0);
    EXPECT_GT(TailRms(onsets[1]), 1e-4);
}

namespace {

/// The figure, frame by frame: its mouth's three shapes' weights, whether an emitter of it holds a
/// line's keys, and how high its right elbow is over its feet.
struct FigureFrame {
    std::array<float, 3> fWeights;
    bool bSpeaking;
    float fElbowHeight;
    bool operator==(const FigureFrame&) const = default;
};

/// In this process, with that controller input by frame number.
std::vector<FigureFrame> WatchTheFigureHere(u32 uiFrames, const std::string& input)
{
    DWDisc disc = SoundsDisc();
    disc.AddFile("gamelogic.rso", ReadBytes(SAMPLE_LOGIC_MODULE));
    const TempDir dir;
    HostOptions options;
    if (!input.empty()) {
        options.inputFile = dir.Path() / "input";
        std::ofstream(options.inputFile) << input;
    }
    TestEngine engine(disc, options);
    if (!engine.LoadPackage(kSamplePackage_Courtyard))
        return {};
    const GameObjHandle hFigure =
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Figure"));
    const auto& figure = *static_cast<const GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hFigure));
    const BoneID uiElbow =
        gpAPI3dObj->FindBoneIndexFromCRC(hFigure, nullptr, DWNameCRC("ForearmR"));
    std::vector<FigureFrame> frames;
    for (u32 i = 0; i < uiFrames; ++i) {
        engine.RunFrames();
        const auto& morphs = figure.GetInstanceInfo().mpGeomList[0].pfMorphs;
        if (morphs.GetCount() != 3)
            return {};
        bool bSpeaking = false;
        for (const ADAudioObjectByBone* pEntry = figure.GetFirstAudioObject(); pEntry;
             pEntry = pEntry->pNext) {
            AudioHandle hLine = kAudioHandleInvalid;
            const CMPhonemeMorphData* pLine = pEntry->pAudioObj->GetPhonemeMorph(hLine);
            // Its keys go with the line's stream, and no emitter keeps them after that.
            bSpeaking |= pLine && pLine->pMorphData;
        }
        BUVector3 vElbow{}, vFeet{};
        gpAPI3dObj->BoneGetWorldPos(hFigure, nullptr, uiElbow, nullptr, nullptr, nullptr, &vElbow);
        gpAPIGameObj->GetPos(hFigure, nullptr, nullptr, nullptr, nullptr, &vFeet);
        frames.push_back({{morphs[0], morphs[1], morphs[2]}, bSpeaking, vElbow.y - vFeet.y});
    }
    return frames;
}

/// The same in a child process, as the console is switched on once in a process's life.
std::vector<FigureFrame> WatchTheFigure(u32 uiFrames, const std::string& input = {})
{
    constexpr size_t kFramesAt = 8; ///< After the count, aligned for the frames.
    static_assert(alignof(FigureFrame) <= kFramesAt);
    const size_t uiBytes = kFramesAt + uiFrames * sizeof(FigureFrame);
    void* pMap = mmap(nullptr, uiBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (pMap == MAP_FAILED)
        return {};
    auto* puiCount = static_cast<u32*>(pMap);
    auto* pFrames = reinterpret_cast<FigureFrame*>(static_cast<u8*>(pMap) + kFramesAt);
    *puiCount = 0;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const std::vector<FigureFrame> frames = WatchTheFigureHere(uiFrames, input);
        std::ranges::copy(frames, pFrames);
        *puiCount = static_cast<u32>(frames.size());
        std::fflush(nullptr);
        _exit(0);
    }
    int iStatus = 0;
    const bool bDone = child > 0 && waitpid(child, &iStatus, 0) == child && WIFEXITED(iStatus) &&
                       WEXITSTATUS(iStatus) == 0;
    std::vector<FigureFrame> frames;
    if (bDone)
        frames.assign(pFrames, pFrames + *puiCount);
    munmap(pMap, uiBytes);
    return frames;
}

} // namespace

TEST(SampleSounds, TheFiguresMouthTakesItsLinesShapesAndShutsAfterIt)
{
    constexpr u32 kFrames = 150;
    const std::vector<FigureFrame> frames = WatchTheFigure(kFrames);
    ASSERT_EQ(frames.size(), kFrames);
    const auto first = std::ranges::find_if(frames, &FigureFrame::bSpeaking);
    ASSERT_NE(first, frames.end()) << "the figure says its line";
    const auto last = std::find_if(first, frames.end(), [](const auto& f) { return !f.bSpeaking; });
    ASSERT_NE(last, frames.end()) << "and finishes it";
    // The line lasts 7 syllables of 0.22 s and a tenth of a second of silence: at 30 frames a
    // second, about 49 frames.
    EXPECT_NEAR(static_cast<double>(last - first), 49.0, 3.0);

    // Open, wide and round reach the heights that the line's keys give them: 0.9, 0.6, 0.7.
    std::array<float, 3> fHighest{};
    std::vector<std::array<float, 3>> shapes;
    for (auto it = first; it != last; ++it) {
        for (size_t m = 0; m < 3; ++m)
            fHighest[m] = std::max(fHighest[m], it->fWeights[m]);
        if (shapes.empty() || shapes.back() != it->fWeights)
            shapes.push_back(it->fWeights);
    }
    EXPECT_NEAR(fHighest[0], 0.9f, 0.02f) << "open";
    EXPECT_NEAR(fHighest[1], 0.6f, 0.02f) << "wide";
    EXPECT_NEAR(fHighest[2], 0.7f, 0.02f) << "round";
    EXPECT_GT(shapes.size(), 30u) << "the mouth moves through the line, not in a few jumps";

    // Before and after it, the mouth is shut.
    const auto ExpectShut = [&](auto from, auto to) {
        for (auto it = from; it != to; ++it)
            EXPECT_EQ(it->fWeights, (std::array<float, 3>{})) << "frame " << it - frames.begin();
    };
    ExpectShut(frames.begin(), first);
    ExpectShut(last, frames.end());
    EXPECT_EQ(WatchTheFigure(kFrames), frames) << "the same on every run";
}

namespace {

/// The mouth's dark red, lit or in shade, which neither the skin nor the nose comes near.
bool IsMouth(GXColor c)
{
    return c.r < 110 && c.r > c.g + 12 && c.r >= c.b + 8 && c.g < 60;
}

} // namespace

TEST(SampleSounds, SeenCloseTheFiguresMouthOpensAndShutsWithItsLine)
{
    DWDisc disc = SoundsDisc(true);
    disc.AddFile("gamelogic.rso", ReadBytes(SAMPLE_LOGIC_MODULE));
    TestPicture picture(disc);
    ASSERT_TRUE(picture.LoadPackage(kSamplePackage_Courtyard));
    // Face to face, a metre and a half off, in a narrow view: the head fills half its height.
    GOCamera& camera = picture.Camera();
    camera.SetFOV(BUDegToRad(20.0f));
    camera.mfNear = 0.1f;
    const BUVector3 vMouth = kFigurePlace + BUVector3(0.0f, 1.66f, 0.12f);
    TestPicture::Place(camera, vMouth + BUVector3(0.0f, 0.0f, 1.5f), vMouth);

    const auto& figure = *static_cast<const GO3dObjBC*>(gpGameObjMgrPtr->FindObj(
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Figure"))));
    std::vector<u32> speaking, after;
    for (u32 i = 0; i < 120; ++i) {
        const GXImage image = picture.Draw();
        const u32 uiMouth = static_cast<u32>(std::ranges::count_if(image.pixels, IsMouth));
        const auto& morphs = figure.GetInstanceInfo().mpGeomList[0].pfMorphs;
        const bool bMoving = std::ranges::any_of(morphs, [](float f) { return f != 0.0f; });
        (bMoving ? speaking : after).push_back(uiMouth);
    }
    ASSERT_GT(speaking.size(), 30u);
    ASSERT_GT(after.size(), 30u);
    // Shut, the mouth is a thin slot, the same size whichever way the idle head turns; open, the
    // jaw's drop shows several times as much of it.
    const auto [uiShutLeast, uiShutMost] = std::ranges::minmax(after);
    EXPECT_GT(uiShutLeast, 30u) << "the shut mouth shows";
    EXPECT_LT(uiShutMost, 2 * uiShutLeast);
    EXPECT_GT(std::ranges::max(speaking), 3 * uiShutMost) << "it opens";
    // It opens and closes again on each syllable but the last, which shuts it.
    u32 uiTurns = 0;
    for (size_t i = 2; i < speaking.size(); ++i)
        uiTurns += (speaking[i] > speaking[i - 1]) != (speaking[i - 1] > speaking[i - 2]);
    EXPECT_GE(uiTurns, 6u) << "and narrows between syllables";
}

TEST(SampleSounds, TheFigureWavesWhileItSpeaks)
{
    // A pressed early in the line: the arm goes up while the mouth still moves. The elbow hangs
    // 0.32 m under the shoulder's 1.55 m; the arm raised by 2.5 rad lifts it to
    // 1.55 + 0.32 cos(π − 2.5) = 1.81 m.
    const std::vector<FigureFrame> frames = WatchTheFigure(60, "20 0 press a\n22 0 release a\n");
    ASSERT_EQ(frames.size(), 60u);
    u32 uiWavingWhileSpeaking = 0;
    for (const FigureFrame& frame : frames) {
        const bool bMouthMoves = frame.fWeights != std::array<float, 3>{};
        uiWavingWhileSpeaking += frame.bSpeaking && bMouthMoves && frame.fElbowHeight > 1.7f;
    }
    EXPECT_GT(uiWavingWhileSpeaking, 15u);
}

TEST(SampleSounds, APackageUnloadedWhileItsSoundsStreamLeavesNoVoiceAndNoHandle)
{
    DWDisc disc = SoundsDisc();
    disc.AddFile("gamelogic.rso", ReadBytes(SAMPLE_LOGIC_MODULE));
    TestEngine engine(disc);
    ASSERT_TRUE(engine.LoadPackage(kSamplePackage_Courtyard));

    // The splash, the music and the voice line, the last two streamed.
    ASSERT_TRUE(engine.RunUntil([] { return HandlesInUse() == 3; }, 120));
    engine.RunFrames(10);
    EXPECT_EQ(EmittersWithVoices(), 3u);

    // The line's start marker named it, and its mouth shapes, read from the streamed file's extra
    // header, are the speaker's now: three morphs.
    const GOGameObj* pSpeaker = gpGameObjMgrPtr->GetObj(
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Figure")));
    ASSERT_NE(pSpeaker, nullptr);
    ASSERT_NE(pSpeaker->GetFirstAudioObject(), nullptr);
    AudioHandle hSpoke = kAudioHandleInvalid;
    const CMPhonemeMorphData* pMouth =
        pSpeaker->GetFirstAudioObject()->pAudioObj->GetPhonemeMorph(hSpoke);
    EXPECT_NE(gpAudio2MgrPtr->GetHandle(hSpoke), nullptr);
    EXPECT_EQ(pMouth->uiNbMorphsCRC, 3u);
    ASSERT_NE(pMouth->pListOfMorphsCRC, nullptr);
    EXPECT_EQ(pMouth->pListOfMorphsCRC[1], DWNameCRC("MouthWide"));
    EXPECT_EQ(ANJobsKF::Validate({pMouth->pMorphData, pMouth->uiMorphDataSize}), nullptr)
        << "the mouth shapes are keys that a face can read";

    ASSERT_TRUE(engine.UnloadPackage(kSamplePackage_Courtyard));
    EXPECT_TRUE(engine.RunUntil([] { return !gpAudio2MgrPtr->HaveSounds(); }, 240));
    EXPECT_EQ(HandlesInUse(), 0u);
    EXPECT_EQ(EmittersWithVoices(), 0u);

    // And it all comes back with the package.
    ASSERT_TRUE(engine.LoadPackage(kSamplePackage_Courtyard));
    EXPECT_TRUE(engine.RunUntil([] { return HandlesInUse() == 3; }, 120));
}
