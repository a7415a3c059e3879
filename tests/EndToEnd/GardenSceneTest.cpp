// The garden's cutscene in the real executable: it plays the first time the ball goes out through
// the far gate, heard in the mix and subtitled on screen, and B cuts it short.

#include "Scenes/GardenScene.h"
#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <utility>

namespace {

constexpr size_t kWaveHeader = kRecordingHeaderSize;
constexpr u32 kRate = 48000;
constexpr double kFrameTime = 1.0 / 30.0;

/// From the start to the far gate and on into the garden, where the ball comes to rest.
constexpr const char* kOutToTheGarden = "0 0 stick 0 1\n"
                                        "19 0 stick 1 0\n"
                                        "31 0 stick 0 1\n"
                                        "67 0 stick 1 0\n"
                                        "77 0 stick 0 1\n"
                                        "181 0 stick 0 0\n";

struct Played {
    std::string out;
    std::vector<float> mix; ///< Stereo.
    std::vector<u8> wave;
    GXImage picture;
};

Played Watch(int iFrames, const std::string& input, std::vector<std::string> arguments = {})
{
    const TempDir dir;
    arguments.insert(arguments.end(),
                     {"--sound", dir.Path() / "mix.wav", "--screenshot", dir.Path() / "last.png"});
    const RunResult result = PlayWithInput(iFrames, input, arguments);
    EXPECT_EQ(result.iStatus, 0) << result.err;
    Played run{.out = result.out, .wave = ReadBytes(dir.Path() / "mix.wav")};
    if (run.wave.size() > kWaveHeader) {
        run.mix.resize((run.wave.size() - kWaveHeader) / sizeof(float));
        std::memcpy(run.mix.data(), run.wave.data() + kWaveHeader, run.mix.size() * sizeof(float));
    }
    run.picture = ReadPNG(dir.Path() / "last.png");
    return run;
}

/// The HUD's white letters in the top left corner's caption and in the top right one's crate
/// counter, from their fractions of a 640 × 480 picture: many while they are up, none while the
/// scene's camera shows sky, brick and hedge there.
size_t CornerInk(const GXImage& picture)
{
    size_t uiInk = 0;
    for (const auto& [x0, x1] : {std::pair{30u, 300u}, std::pair{370u, 620u}})
        for (u32 y = 18; y < 47; ++y)
            for (u32 x = x0; x < x1; ++x) {
                const GXColor c = picture.At(x, y);
                uiInk += c.r > 230 && c.g > 230 && c.b > 230;
            }
    return uiInk;
}

/// The frames in which the cutscene said that it did something, in order.
std::vector<int> FramesOf(const std::string& out, const std::string& what)
{
    std::vector<int> frames;
    const std::regex line("The garden's cutscene " + what + " in frame ([0-9]+)\\.");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        frames.push_back(std::stoi((*it)[1]));
    return frames;
}

std::string Press(int iFrame, const char* pszButton)
{
    return std::to_string(iFrame) + " 0 press " + pszButton + "\n" + std::to_string(iFrame + 2) +
           " 0 release " + pszButton + "\n";
}

/// The mix's two channels summed and the soundtrack, both at a quarter of the rate, so that the
/// search for one in the other stays quick.
std::vector<float> Quartered(const std::vector<float>& samples, u32 uiChannels)
{
    std::vector<float> out(samples.size() / (4 * uiChannels));
    for (size_t i = 0; i < out.size() * 4 * uiChannels; ++i)
        out[i / (4 * uiChannels)] += samples[i];
    return out;
}

/// How alike the soundtrack from `dFrom` to `dTo` seconds and the mix from `dAt` on are: their
/// normalised correlation, 1 for the same shape at any level.
double Likeness(const std::vector<float>& mix, const std::vector<float>& track, double dAt,
                double dFrom, double dTo)
{
    constexpr double kQuarterRate = kRate / 4.0;
    const auto uiFrom = static_cast<size_t>(dFrom * kQuarterRate);
    const auto uiTo = std::min(track.size(), static_cast<size_t>(dTo * kQuarterRate));
    const auto iAt = static_cast<ptrdiff_t>(std::lround((dAt + dFrom) * kQuarterRate));
    double dCross = 0.0, dMix = 0.0, dTrack = 0.0;
    for (size_t i = uiFrom; i < uiTo; ++i) {
        const ptrdiff_t j = iAt + static_cast<ptrdiff_t>(i - uiFrom);
        const double m = j >= 0 && static_cast<size_t>(j) < mix.size() ? mix[j] : 0.0;
        dCross += m * track[i];
        dMix += m * m;
        dTrack += double{track[i]} * track[i];
    }
    return dMix > 0.0 && dTrack > 0.0 ? dCross / std::sqrt(dMix * dTrack) : 0.0;
}

/// Where in the mix, in seconds, the soundtrack starts: the best match of its spoken line from a
/// tenth of a second before `dNear` to four tenths after it.
double FindSoundtrack(const std::vector<float>& mix, const std::vector<float>& track, double dNear,
                      double* pLikeness)
{
    double dBest = -1.0, dAt = 0.0;
    for (double d = dNear - 0.1; d <= dNear + 0.4; d += 4.0 / kRate) {
        const double dLike =
            Likeness(mix, track, d, kGardenSceneLineStart, kGardenSceneLineStart + 1.0);
        if (dLike > dBest)
            dBest = dLike, dAt = d;
    }
    *pLikeness = dBest;
    return dAt;
}

/// The mix time at which a frame began: a recording ended with the last frame of its run.
double MixTimeOfFrame(const Played& run, int iFrames, int iFrame)
{
    return static_cast<double>(run.mix.size() / 2) / kRate - (iFrames - iFrame) * kFrameTime;
}

} // namespace

TEST(GardenScene, TheFirstVisitPlaysItWithItsSoundtrackInStepTheSameEachRun)
{
    constexpr int kFrames = 520;
    const Played run = Watch(kFrames, kOutToTheGarden);
    const auto begun = FramesOf(run.out, "begins"), ended = FramesOf(run.out, "ends");
    ASSERT_EQ(begun.size(), 1u) << run.out;
    ASSERT_EQ(ended.size(), 1u) << run.out;
    // Ten seconds at 30 frames a second; its clock follows the sound, which may start a little
    // late.
    EXPECT_NEAR(ended[0] - begun[0], kGardenSceneDuration / kFrameTime, 6) << run.out;
    // Its camera takes the lens that its first keys give, 50 degrees high (the keys hold the
    // width of a 4:3 picture), before it is shown.
    const size_t uiLens = run.out.find("The garden's cutscene is seen through a lens 50.0 degrees "
                                       "high.\nThe garden's cutscene begins");
    EXPECT_NE(uiLens, std::string::npos) << run.out;

    // The soundtrack is in the mix, starting with the scene.
    const std::vector<float> mix = Quartered(run.mix, 2);
    const std::vector<float> track = Quartered(GardenSceneSamples(), 1);
    const double dBegin = MixTimeOfFrame(run, kFrames, begun[0]);
    double dLikeness = 0.0;
    const double dStart = FindSoundtrack(mix, track, dBegin, &dLikeness);
    EXPECT_GT(dLikeness, 0.6) << "the spoken line is heard";
    // Once the first of it has been read; the scene's clock waits for it.
    EXPECT_GE(dStart, dBegin - kFrameTime);
    EXPECT_LT(dStart, dBegin + 0.25);
    // Its tune goes on to the end, at the same place.
    EXPECT_GT(Likeness(mix, track, dStart, 6.0, 9.0), 0.3);

    // The HUD's corners are back once it has ended.
    EXPECT_GT(CornerInk(run.picture), 200u);

    const Played again = Watch(kFrames, kOutToTheGarden);
    EXPECT_EQ(again.out, run.out);
    EXPECT_TRUE(again.wave == run.wave) << "the same mix, to the sample";
}

TEST(GardenScene, BSkipsItAndTheSecondVisitPlaysNothing)
{
    // Skipped two seconds in; back into the yard, and out once more.
    constexpr int kFrames = 520, kSkip = 231;
    const Played run = Watch(kFrames, std::string(kOutToTheGarden) + Press(kSkip, "b") +
                                          "260 0 stick 0 -1\n"
                                          "330 0 stick 0 1\n"
                                          "400 0 stick 0 0\n");
    const auto begun = FramesOf(run.out, "begins"), ended = FramesOf(run.out, "ends");
    ASSERT_EQ(begun.size(), 1u) << run.out;
    ASSERT_LT(begun[0], kSkip - 30) << "B comes after the scene has begun";
    ASSERT_EQ(ended.size(), 1u) << run.out;
    EXPECT_GE(ended[0], kSkip);
    EXPECT_LE(ended[0], kSkip + 2) << "it ended at once";
    const auto Count = [&](const std::string& line) {
        size_t uiCount = 0;
        for (size_t i = run.out.find(line); i != std::string::npos; i = run.out.find(line, i + 1))
            ++uiCount;
        return uiCount;
    };
    EXPECT_EQ(Count("The garden beyond the gate has come in."), 2u) << run.out;
    EXPECT_EQ(Count("The garden beyond the gate has gone."), 1u) << run.out;

    // Its sound is heard up to the skip and not after it.
    const std::vector<float> mix = Quartered(run.mix, 2);
    const std::vector<float> track = Quartered(GardenSceneSamples(), 1);
    double dLikeness = 0.0;
    const double dStart =
        FindSoundtrack(mix, track, MixTimeOfFrame(run, kFrames, begun[0]), &dLikeness);
    EXPECT_GT(dLikeness, 0.6);
    const double dSkipped = (kSkip - begun[0]) * kFrameTime;
    EXPECT_LT(std::abs(Likeness(mix, track, dStart, dSkipped + 0.3, dSkipped + 3.0)), 0.05);
}

TEST(GardenScene, ComingBackBeforeItHasEndedStopsItAndGivesTheGameItsCameraBack)
{
    // Back through the gate some four seconds in, where the garden, its actors and its camera go.
    constexpr int kBack = 215;
    const Played run = Watch(360, std::string(kOutToTheGarden) + std::to_string(kBack) +
                                      " 0 stick 0 -1\n285 0 stick 0 0\n");
    const auto begun = FramesOf(run.out, "begins"), ended = FramesOf(run.out, "ends");
    ASSERT_EQ(begun.size(), 1u) << run.out;
    ASSERT_LT(begun[0], kBack) << run.out;
    ASSERT_EQ(ended.size(), 1u) << run.out;
    EXPECT_GT(ended[0], kBack);
    EXPECT_LT(ended[0], begun[0] + kGardenSceneDuration / kFrameTime - 60) << "cut short";
    const size_t uiEnded = run.out.find("The garden's cutscene ends");
    const size_t uiGone = run.out.find("The garden beyond the gate has gone.");
    ASSERT_NE(uiGone, std::string::npos) << run.out;
    EXPECT_LT(uiEnded, uiGone) << "it ends before its actors go";
    // The HUD's corners are up over the game's own camera.
    EXPECT_GT(CornerInk(run.picture), 200u);
}

TEST(GardenScene, PlusHoldsItWhileTheGameIsPaused)
{
    // Two seconds of pause, some three seconds in: the scene ends that much later, its clock and
    // its sound held with the game's.
    constexpr int kPause = 60;
    const Played run =
        Watch(580, std::string(kOutToTheGarden) + Press(260, "plus") + Press(260 + kPause, "plus"));
    const auto begun = FramesOf(run.out, "begins"), ended = FramesOf(run.out, "ends");
    ASSERT_EQ(begun.size(), 1u) << run.out;
    ASSERT_LT(begun[0], 260) << "the pause comes after the scene has begun";
    ASSERT_EQ(ended.size(), 1u) << run.out;
    EXPECT_NEAR(ended[0] - begun[0], kGardenSceneDuration / kFrameTime + kPause, 6) << run.out;
}

TEST(GardenScene, AGameSavedBeforeTheFirstVisitPlaysItAgainOnceLoaded)
{
    // Saved before the ball goes out; out to the garden, where B cuts the scene short; the save
    // is loaded, which brings the ball back, and it goes out once more.
    std::string input;
    for (const int iBegin : {40, 270}) {
        const auto At = [&](int iFrame, const char* pszWhat) {
            input += std::to_string(iBegin + iFrame) + " 0 " + pszWhat + "\n";
        };
        if (iBegin == 40)
            At(0, "press 1"), At(2, "release 1");
        At(4, "stick 0 1"), At(22, "stick 1 0"), At(34, "stick 0 1"), At(70, "stick 1 0");
        At(80, "stick 0 1"), At(162, "press b"), At(163, "release b"), At(165, "stick 0 0");
        At(167, "press 2"), At(169, "release 2"), At(172, "press b"), At(173, "release b");
    }
    const Played run = Watch(460, input);
    EXPECT_THAT(run.out, testing::HasSubstr("Saved the ball at")) << run.out;
    EXPECT_EQ(FramesOf(run.out, "begins").size(), 2u) << run.out;
    EXPECT_EQ(FramesOf(run.out, "ends").size(), 2u) << run.out;
}

TEST(GardenScene, ItsOwnCameraShowsItWithoutTheHudAndItsSubtitleIsInTheConsolesLanguage)
{
    // Two seconds in, the first half of the line is spoken.
    constexpr int kFrames = 230;
    const auto IsSubtitle = [](GXColor c) {
        return c.r > 240 && c.g >= 220 && c.g <= 252 && c.b >= 165 && c.b <= 215;
    };
    const auto Ink = [&](const GXImage& picture) {
        size_t uiInk = 0;
        for (u32 y = 384; y < 456; ++y)
            for (u32 x = 32; x < 608; ++x)
                uiInk += IsSubtitle(picture.At(x, y));
        return uiInk;
    };
    std::vector<Played> runs;
    for (const char* pszLanguage : {"en", "fr", "de"}) {
        runs.push_back(Watch(kFrames, kOutToTheGarden, {"--language", pszLanguage}));
        ASSERT_EQ(FramesOf(runs.back().out, "begins").size(), 1u) << runs.back().out;
        EXPECT_GT(Ink(runs.back().picture), 300u) << pszLanguage;
        // The scene has the screen: the HUD's corners are down while it plays.
        EXPECT_LT(CornerInk(runs.back().picture), 10u) << pszLanguage;
    }
    for (size_t a = 0; a < runs.size(); ++a) {
        for (size_t b = a + 1; b < runs.size(); ++b) {
            size_t uiDiffering = 0;
            for (size_t i = 0; i < runs[a].picture.pixels.size(); ++i)
                uiDiffering +=
                    IsSubtitle(runs[a].picture.pixels[i]) != IsSubtitle(runs[b].picture.pixels[i]);
            EXPECT_GT(uiDiffering, 300u) << "another line in languages " << a << " and " << b;
        }
    }
    const Played& english = runs.front();

    // Skipped, the game's own camera is back with the HUD's corners, and the subtitle gone.
    const Played skipped = Watch(kFrames, std::string(kOutToTheGarden) + Press(200, "b"));
    EXPECT_LT(Ink(skipped.picture), 10u);
    EXPECT_GT(CornerInk(skipped.picture), 200u);
    size_t uiMoved = 0;
    for (size_t i = 0; i < english.picture.pixels.size(); ++i) {
        const GXColor a = english.picture.pixels[i], b = skipped.picture.pixels[i];
        uiMoved += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    }
    EXPECT_GT(uiMoved, english.picture.pixels.size() / 3) << "another point of view";
}

TEST(GardenScene, ASlowDiscHoldsItsClockUntilTheNextChunkArrivesAndItStillEnds)
{
    // Every read takes 0.8 s from just before the ball reaches the gate: the scene's chunks come
    // in while it plays, and the window ahead runs dry.
    constexpr int kFrames = 900;
    const Played run =
        Watch(kFrames, kOutToTheGarden, {"--disc-latency", "800", "--disc-latency-from", "150"});
    const auto begun = FramesOf(run.out, "begins"), ended = FramesOf(run.out, "ends");
    const auto waits = FramesOf(run.out, "waits for the disc");
    const auto resumes = FramesOf(run.out, "goes on");
    ASSERT_EQ(begun.size(), 1u) << run.out;
    ASSERT_EQ(ended.size(), 1u) << run.out;
    ASSERT_FALSE(waits.empty()) << run.out;
    ASSERT_EQ(resumes.size(), waits.size()) << run.out;
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_GT(waits[i], begun[0]);
        EXPECT_GT(resumes[i], waits[i]);
        EXPECT_LT(resumes[i], ended[0]);
    }
    // Its clock stood still while it waited, then made up the time that its sound had played on.
    EXPECT_GE(ended[0] - begun[0], kGardenSceneDuration / kFrameTime - 6) << run.out;
    EXPECT_LE(FramesOf(run.out, "has all its data").front(), ended[0]);
    EXPECT_GT(FramesOf(run.out, "has all its data").front(), waits[0])
        << "the last chunk came late";
}
