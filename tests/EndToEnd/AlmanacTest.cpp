#include "EndToEnd/Tarrow.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

/// 1 January 2024 began at this second, a Monday; the virtual clock starts there.
constexpr unsigned kNewYear2024 = 1'704'067'200;

/// One run of the courtyard: C at frame 100 and 300 turns to French, then German; Z is held from
/// frame 160 to 280, with the game slowed to a quarter.
class Almanac : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        spRun = new RunResult(PlayWithInput(400,
                                            "100 0 press c\n104 0 release c\n"
                                            "160 0 press z\n280 0 release z\n"
                                            "300 0 press c\n302 0 release c\n",
                                            {"-SlowMotion", "25"}));
        ASSERT_EQ(spRun->iStatus, 0) << spRun->err;
    }
    static void TearDownTestSuite()
    {
        delete spRun;
        spRun = nullptr;
    }

    static std::vector<std::string> Lines(const std::string& start)
    {
        return LinesStarting(spRun->out, start);
    }

    static inline RunResult* spRun = nullptr;
};

TEST_F(Almanac, TellsTheDateOfTheConsolesClock)
{
    const std::vector<std::string> opens = Lines("The almanac opens on ");
    ASSERT_EQ(opens.size(), 1u) << spRun->out;
    unsigned uiDay = 0, uiYear = 0, uiHour = 0, uiMinute = 0, uiSecond = 0, uiSince = 0;
    char szWeekday[16] = {}, szMonth[16] = {};
    ASSERT_EQ(
        std::sscanf(opens[0].c_str(),
                    "The almanac opens on %15s %u %15s %u at %u:%u:%u, %u s since 1970 began.",
                    szWeekday, &uiDay, szMonth, &uiYear, &uiHour, &uiMinute, &uiSecond, &uiSince),
        8)
        << opens[0];
    // The yard opens within the first minute of the virtual clock, and the two clocks agree.
    ASSERT_GE(uiSince, kNewYear2024);
    ASSERT_LT(uiSince, kNewYear2024 + 60);
    EXPECT_EQ(std::string(szWeekday), "Monday");
    EXPECT_EQ(uiDay, 1u);
    EXPECT_EQ(std::string(szMonth), "January");
    EXPECT_EQ(uiYear, 2024u);
    EXPECT_EQ(uiHour, 0u);
    EXPECT_EQ(uiMinute, 0u);
    EXPECT_LE(uiSecond, uiSince - kNewYear2024 + 1);
    EXPECT_GE(uiSecond + 1, uiSince - kNewYear2024);
}

TEST_F(Almanac, ReadsTodaysPageInEachLanguageThatCTurnsTo)
{
    const std::vector<std::string> speaks = Lines("The courtyard speaks ");
    ASSERT_EQ(speaks.size(), 2u) << spRun->out;
    EXPECT_EQ(speaks[0], "The courtyard speaks French now.");
    EXPECT_EQ(speaks[1], "The courtyard speaks German now.");

    const std::vector<std::string> reads = Lines("The almanac read ");
    ASSERT_EQ(reads.size(), 3u) << spRun->out;
    // Monday, in English first, then in the languages that C turned to.
    const char* const kPages[] = {"English page says \"Monday: ", "French page says \"Lundi : ",
                                  "German page says \"Montag: "};
    for (size_t i = 0; i < reads.size(); ++i) {
        EXPECT_NE(reads[i].find(kPages[i]), std::string::npos) << reads[i];
        unsigned uiRead = 0, uiSize = 0, uiPieces = 0, uiMemory = 0;
        ASSERT_EQ(std::sscanf(reads[i].c_str(),
                              "The almanac read %u of its %u bytes in %u pieces, with %u bytes",
                              &uiRead, &uiSize, &uiPieces, &uiMemory),
                  4)
            << reads[i];
        EXPECT_EQ(uiRead, uiSize) << reads[i];
        // Pieces of 256 bytes, the last one short.
        EXPECT_EQ(uiPieces, (uiSize + 255) / 256) << reads[i];
        // It holds the whole file at once; the peaks start again from just before, so the yard's
        // own loading, megabytes of it, does not count.
        EXPECT_GE(uiMemory, uiSize) << reads[i];
        EXPECT_LT(uiMemory, uiSize + 4096) << reads[i];
    }
}

TEST_F(Almanac, TheHourglassSlowsTheGameWhileZIsHeld)
{
    EXPECT_EQ(Lines("The hourglass slows the game to ").size(), 1u) << spRun->out;
    EXPECT_NE(spRun->out.find("The hourglass slows the game to 0.25x.\n"), std::string::npos);
    const std::vector<std::string> ran = Lines("The hourglass ran out after ");
    ASSERT_EQ(ran.size(), 1u) << spRun->out;
    unsigned uiFrames = 0;
    float fGameTime = 0.0f, fFps = 0.0f;
    ASSERT_EQ(std::sscanf(ran[0].c_str(),
                          "The hourglass ran out after %u frames and %f s of game time; the engine "
                          "drew %f frames a second.",
                          &uiFrames, &fGameTime, &fFps),
              3)
        << ran[0];
    // Z was held for 120 frames; the slowing begins and ends a frame after each change.
    EXPECT_NEAR(uiFrames, 120.0f, 2.0f) << ran[0];
    // The virtual clock gives every frame the same length, a 30th or a 60th of a second.
    EXPECT_TRUE(fFps > 29.0f && fFps < 61.0f) << ran[0];
    EXPECT_NEAR(fGameTime, 0.25f * uiFrames / fFps, 0.01f) << ran[0];
}

constexpr double kMixRate = 48000.0; ///< Frames of two samples a second.

/// How long the run's mix lasts, in seconds: 48 kHz, two channels of 32-bit floats after
/// its header. The samples go to mix.
double MixSeconds(const std::vector<std::string>& arguments, RunResult& run, int iFrames,
                  std::vector<float>& mix)
{
    const TempDir dir;
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--sound", dir.Path() / "mix.wav"});
    run = PlayWithInput(iFrames, "", all);
    const std::vector<u8> bytes = ReadBytes(dir.Path() / "mix.wav");
    mix.assign(bytes.size() < kRecordingHeaderSize
                   ? 0
                   : (bytes.size() - kRecordingHeaderSize) / sizeof(float),
               0.0f);
    if (!mix.empty())
        std::memcpy(mix.data(), bytes.data() + kRecordingHeaderSize, mix.size() * sizeof(float));
    return double(mix.size()) / (kMixRate * 2);
}

/// The loudest sample of the mix from dFrom to dTo seconds.
float Peak(const std::vector<float>& mix, double dFrom, double dTo)
{
    float fPeak = 0.0f;
    for (size_t i = size_t(std::max(dFrom, 0.0) * kMixRate) * 2;
         i < std::min(mix.size(), size_t(dTo * kMixRate) * 2); ++i)
        fPeak = std::max(fPeak, std::abs(mix[i]));
    return fPeak;
}

TEST(Departure, LeavesTheGameAsTheCommandLineAsksOrSaysWhyNot)
{
    // 300 frames are 5 s at the least; one that leaves after a second of play ends well before.
    constexpr int kFrames = 300;
    const struct {
        std::vector<std::string> arguments;
        const char* pszSaid;
        bool bLaunches; ///< The host says where it leaves for.
        bool bEnds;
    } kCases[] = {
        {{"-LeaveAfter", "1", "-LeaveFor", "ferry", "north", "south", "-Scene", "courtyard"},
         "Leaving for \"ferry\" with 2 arguments.",
         true,
         true},
        {{"-LeaveAfter", "1", "-LeaveFor", "ferry", "-LeaveWith", "two tickets"},
         "Leaving for \"ferry\" with 11 bytes of launch data.",
         true,
         true},
        {{"-LeaveAfter", "1", "-LeaveForDataManager"},
         "Leaving for the console's data manager.",
         false,
         true},
        // The engine takes eight arguments at most.
        {{"-LeaveAfter", "1", "-LeaveFor", "ferry", "a", "b", "c", "d", "e", "f", "g", "h", "i"},
         "The engine will not leave for \"ferry\" with 9 arguments.",
         false,
         false},
    };
    double dFullRun = 0.0;
    for (const auto& c : kCases) {
        RunResult run;
        std::vector<float> mix;
        const double dSeconds = MixSeconds(c.arguments, run, kFrames, mix);
        EXPECT_EQ(run.iStatus, 0) << run.err;
        EXPECT_NE(run.out.find(std::string(c.pszSaid) + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("leaving for \"ferry\"") != std::string::npos, c.bLaunches)
            << run.err;
        if (!c.bEnds) {
            dFullRun = dSeconds;
            continue;
        }
        EXPECT_LT(dSeconds, 4.0) << c.pszSaid;
        // The yard is heard, and then, half a second of game time before it leaves, nothing
        // more: every sound was stopped, the loops among them.
        EXPECT_GT(Peak(mix, 0.0, dSeconds - 0.6), 0.05f) << c.pszSaid;
        EXPECT_EQ(Peak(mix, dSeconds - 0.3, dSeconds), 0.0f) << c.pszSaid;
    }
    EXPECT_GE(dFullRun, 4.5);
}

TEST(Departure, EndsTheCutsceneUnderWayBeforeItLeaves)
{
    // Out through the far gate: the garden's cutscene begins some six seconds in and lasts ten.
    const RunResult run = PlayWithInput(400,
                                        "0 0 stick 0 1\n19 0 stick 1 0\n31 0 stick 0 1\n"
                                        "67 0 stick 1 0\n77 0 stick 0 1\n181 0 stick 0 0\n",
                                        {"-LeaveAfter", "7", "-LeaveForDataManager"});
    ASSERT_EQ(run.iStatus, 0) << run.err;
    unsigned uiBegan = 0, uiEnded = 0;
    const std::vector<std::string> began = LinesStarting(run.out, "The garden's cutscene begins");
    const std::vector<std::string> ended = LinesStarting(run.out, "The garden's cutscene ends");
    ASSERT_EQ(began.size(), 1u) << run.out;
    ASSERT_EQ(ended.size(), 1u) << run.out;
    ASSERT_EQ(std::sscanf(began[0].c_str(), "The garden's cutscene begins in frame %u.", &uiBegan),
              1);
    ASSERT_EQ(std::sscanf(ended[0].c_str(), "The garden's cutscene ends in frame %u.", &uiEnded),
              1);
    // Ended half a second of game time before the game leaves, long before its own end, and at
    // once: not left to find its soundtrack gone and wait for it.
    EXPECT_LT(uiEnded, uiBegan + 60) << run.out;
    EXPECT_EQ(run.out.find("The garden's cutscene waits for the disc"), std::string::npos)
        << run.out;
    EXPECT_LT(run.out.find(ended[0]), run.out.find("Leaving for the console's data manager."));
}

TEST(FreshStart, ForgetsTheSavedGameAsTheYardOpens)
{
    const TempDir storage;
    const auto Run = [&](std::vector<std::string> arguments, const std::string& input) {
        arguments.insert(arguments.end(), {"--storage", storage.Path()});
        const RunResult run = PlayWithInput(90, input, arguments);
        EXPECT_EQ(run.iStatus, 0) << run.err;
        return run.out;
    };
    // Nothing saved yet: there is nothing to forget.
    const std::string first = Run({"-FreshStart"}, "40 0 press 1\n42 0 release 1\n");
    EXPECT_NE(first.find("No saved game was forgotten.\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Saved the ball at"), std::string::npos) << first;
    // The save of the first run is gone before the player asks for it.
    const std::string second = Run({"-FreshStart"}, "60 0 press 2\n62 0 release 2\n");
    EXPECT_NE(second.find("Forgot the saved game; the yard starts afresh.\n"), std::string::npos)
        << second;
    EXPECT_NE(second.find("There is no saved game to load.\n"), std::string::npos) << second;
}

} // namespace
