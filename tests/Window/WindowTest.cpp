#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"
#include "Support/Recording.h"
#include "Support/TestBytes.h"
#include "Window/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>

// The sample in a real window, on the real clock, played with real key presses. The machine may be
// loaded: every wait polls what the program says, and its limit is generous and no measure of
// speed.

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Polls until the condition holds or the time is up. True if it held.
template <typename Condition>
bool Await(Clock::duration limit, Condition isMet)
{
    for (const auto end = Clock::now() + limit; !isMet();) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

/// Whether the program has ended, leaving it to be waited for.
bool HasEnded(const Tarrow& game)
{
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(game.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == game.Pid();
}

/// Ends the program if it still runs, and tells how it ended, for a failure's message.
std::string Stop(Tarrow& game)
{
    if (!HasEnded(game))
        game.Signal(SIGKILL);
    const RunResult run = game.Wait();
    return "exit status " + std::to_string(run.iStatus) + "\n" + run.out + run.err;
}

std::string Xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    return RunTool(std::move(arguments)).out;
}

/// The program's first window, once it is on the screen; 0 if none came.
unsigned long FindWindow(const Tarrow& game)
{
    unsigned long uiWindow = 0;
    Await(120s, [&] {
        std::istringstream(
            Xdotool({"search", "--onlyvisible", "--pid", std::to_string(game.Pid())})) >>
            uiWindow;
        return uiWindow != 0 || HasEnded(game);
    });
    return uiWindow;
}

std::vector<std::string> LinesWith(const std::string& text, std::string_view part)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.find(part) != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

/// Holds a key down until the program prints a new line with that text, as a player waits for the
/// game to answer, and lets go. The key goes up and down again now and then, for the game reacts
/// to a press only while it watches. The line, or empty if none came.
std::string PressUntil(const Tarrow& game, const std::string& key, std::string_view answer)
{
    const size_t uiBefore = LinesWith(game.Out(), answer).size();
    const auto hasAnswered = [&] { return LinesWith(game.Out(), answer).size() > uiBefore; };
    for (const auto end = Clock::now() + 120s; Clock::now() < end && !HasEnded(game);) {
        Xdotool({"keydown", key});
        const bool bAnswered = Await(5s, hasAnswered);
        Xdotool({"keyup", key});
        if (bAnswered)
            return LinesWith(game.Out(), answer).back();
        std::this_thread::sleep_for(1s);
    }
    return {};
}

/// The first place written as "(x, y, z)" in a line.
struct Place {
    std::string text;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

std::optional<Place> PlaceIn(const std::string& line)
{
    const size_t uiOpen = line.find('('), uiClose = line.find(')');
    Place place;
    if (uiOpen == std::string::npos || uiClose == std::string::npos ||
        std::sscanf(line.c_str() + uiOpen, "(%f, %f, %f)", &place.x, &place.y, &place.z) != 3)
        return std::nullopt;
    place.text = line.substr(uiOpen, uiClose - uiOpen + 1);
    return place;
}

std::optional<Place> Save(const Tarrow& game)
{
    return PlaceIn(PressUntil(game, "1", "Saved the ball at"));
}

/// A picture of a scene, not a blank or black window: mostly lit, in many colours.
testing::AssertionResult IsScene(const GXImage& image)
{
    if (image.pixels.empty())
        return testing::AssertionFailure() << "there is no picture";
    const auto uiLit = std::ranges::count_if(image.pixels, [](GXColor c) {
        return std::max({c.r, c.g, c.b}) > 40;
    });
    std::set<u32> colors;
    for (const GXColor c : image.pixels)
        colors.insert(u32{c.r} << 16 | u32{c.g} << 8 | c.b);
    if (2 * uiLit < static_cast<std::ptrdiff_t>(image.pixels.size()) || colors.size() < 500)
        return testing::AssertionFailure() << uiLit << " of " << image.pixels.size()
                                           << " pixels are lit, in " << colors.size() << " colours";
    return testing::AssertionSuccess();
}

/// Xvfb and xdotool, or the reason why the test cannot run.
std::string MissingTool()
{
    for (const char* pszTool : {"Xvfb", "xdotool"}) {
        if (!IsInstalled(pszTool))
            return std::string(pszTool) + " is missing: scripts/setup installs it";
    }
    return {};
}

#define REQUIRE_TOOLS()                                                                            \
    if (const std::string missing = MissingTool(); !missing.empty()) {                             \
        if (std::getenv("CI"))                                                                     \
            FAIL() << missing;                                                                     \
        GTEST_SKIP() << missing << "; the sample cannot be played in a window here";               \
    }

/// Waits a while after a tap, then counts the lines with that text since the tap.
size_t AnswersToTap(const Tarrow& game, const std::string& key, std::string_view answer)
{
    const size_t uiBefore = LinesWith(game.Out(), answer).size();
    // A zero delay sends the key's release straight after its press, as fast as the server can.
    Xdotool({"key", "--delay", "0", key});
    Await(20s, [&] { return LinesWith(game.Out(), answer).size() > uiBefore || HasEnded(game); });
    std::this_thread::sleep_for(2s); // A second answer would come within this.
    return LinesWith(game.Out(), answer).size() - uiBefore;
}

/// The program's `--sound` recording: 48 kHz stereo floats after its header. It is made
/// on the real clock, so that its last frame is mixed about when the program ends.
class Recording {
public:
    static constexpr double kRate = 48000.0;

    explicit Recording(const std::filesystem::path& path)
    {
        const std::vector<u8> bytes = ReadBytes(path);
        if (bytes.size() > kHeader) {
            mSamples.resize((bytes.size() - kHeader) / sizeof(float));
            std::memcpy(mSamples.data(), bytes.data() + kHeader, mSamples.size() * sizeof(float));
        }
    }

    [[nodiscard]] double Seconds() const
    {
        return static_cast<double>(mSamples.size()) / 2 / kRate;
    }

    /// Of both channels, between two times that count back from the end, in seconds.
    [[nodiscard]] double RmsBeforeEnd(double dFrom, double dTo) const
    {
        const auto At = [&](double dBack) {
            return 2 * static_cast<size_t>(std::clamp(Seconds() - dBack, 0.0, Seconds()) * kRate);
        };
        double dSum = 0.0;
        const size_t uiFrom = At(dFrom), uiTo = At(dTo);
        for (size_t i = uiFrom; i < uiTo; ++i)
            dSum += double{mSamples[i]} * mSamples[i];
        return uiTo > uiFrom ? std::sqrt(dSum / static_cast<double>(uiTo - uiFrom)) : 0.0;
    }

    /// The level below about 60 Hz, where the hum of the ball's rumble lies and no other sound of
    /// the sample does (the music, the voices and the title's chords start at 140 Hz), between two
    /// times that count back from the end. The mix of both channels goes through four one-pole
    /// low-passes, y += a·(x − y) with a = 1 − e^(−2π·fc/rate), run from the start so that they
    /// have settled.
    [[nodiscard]] double LowRmsBeforeEnd(double dFrom, double dTo) const
    {
        constexpr double kCutOff = 60.0;
        const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * kCutOff / kRate);
        const auto At = [&](double dBack) {
            return static_cast<size_t>(std::clamp(Seconds() - dBack, 0.0, Seconds()) * kRate);
        };
        const size_t uiFrom = At(dFrom), uiTo = At(dTo);
        std::array<double, 4> poles = {};
        double dSum = 0.0;
        for (size_t f = 0; f < uiTo; ++f) {
            double x = 0.5 * (double{mSamples[2 * f]} + mSamples[2 * f + 1]);
            for (double& y : poles)
                x = y += a * (x - y);
            if (f >= uiFrom)
                dSum += x * x;
        }
        return uiTo > uiFrom ? std::sqrt(dSum / static_cast<double>(uiTo - uiFrom)) : 0.0;
    }

    /// Each second's level, from the start, for a failure's message.
    [[nodiscard]] std::string Levels() const
    {
        std::string levels;
        for (double d = Seconds(); d > 0.0; d -= 1.0)
            levels += std::to_string(RmsBeforeEnd(d, std::max(d - 1.0, 0.0))).substr(0, 5) + " ";
        return levels;
    }

private:
    static constexpr size_t kHeader = kRecordingHeaderSize;
    std::vector<float> mSamples;
};

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

TEST(Window, KeysRollTheBallWhichIsSavedAndLoadedAndClosingTheWindowEndsInOrder)
{
    REQUIRE_TOOLS();
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    setenv("DISPLAY", display.Name().c_str(), 1); // For xdotool.

    const TempDir dir;
    Tarrow game({"--storage", dir.Path() / "storage", "--screenshot", dir.Path() / "last.png",
                 "--sound", dir.Path() / "mix.wav"},
                display.Name());
    const unsigned long uiWindow = FindWindow(game);
    ASSERT_NE(uiWindow, 0u) << "no window came; " << Stop(game);
    // Without a window manager the keyboard goes where it is sent.
    Xdotool({"windowfocus", std::to_string(uiWindow)});

    // The game answers button 2 once its logic runs; nothing is saved yet.
    ASSERT_NE(PressUntil(game, "2", "There is no saved game to load."), "") << Stop(game);
    const Clock::time_point logicAnswered = Clock::now();
    const std::optional<Place> start = Save(game);
    ASSERT_TRUE(start) << Stop(game);
    // The greeting is spoken as the courtyard opens, and its low voice reaches a little way into
    // the band of the ball's rumble: the roll starts after it.
    std::this_thread::sleep_until(logicAnswered + 4s);

    // W holds the stick forward, which rolls the ball along +z, towards the far wall.
    Xdotool({"keydown", "w"});
    const Clock::time_point rollStart = Clock::now();
    std::optional<Place> rolled;
    Await(120s, [&] {
        rolled = Save(game);
        return !rolled || rolled->z > start->z + 5.0f;
    });
    Xdotool({"keyup", "w"});
    const Clock::time_point rollEnd = Clock::now();
    ASSERT_TRUE(rolled) << Stop(game);
    EXPECT_GT(rolled->z, start->z + 5.0f) << game.Out();

    // The ball rolls on a little after the key goes up; button 2 brings it back to the last save.
    // On a busy machine a press that seemed unanswered may have saved once more, later: the load
    // goes back to whichever save came last.
    const std::optional<Place> loaded = PlaceIn(PressUntil(game, "2", "Loaded the ball back to"));
    ASSERT_TRUE(loaded) << Stop(game);
    const std::optional<Place> lastSave =
        PlaceIn(LinesWith(game.Out(), "Saved the ball at").back());
    ASSERT_TRUE(lastSave) << game.Out();
    EXPECT_GE(lastSave->z, rolled->z) << game.Out();
    EXPECT_EQ(loaded->text, lastSave->text) << game.Out();

    EXPECT_TRUE(IsScene(display.Grab(uiWindow)));

    ASSERT_TRUE(display.AskToClose(uiWindow)) << Stop(game);
    if (!Await(120s, [&] { return HasEnded(game); })) {
        ADD_FAILURE() << "closing the window did not end the program";
        game.Signal(SIGKILL);
    }
    const Clock::time_point end = Clock::now();
    const RunResult run = game.Wait();
    EXPECT_EQ(run.iStatus, 0) << run.err;
    EXPECT_TRUE(IsScene(ReadPNG(dir.Path() / "last.png")));

    // The recording runs from the start to the end, with the voice, the music and the ball's
    // rumble in it: not silent.
    const Recording mix(dir.Path() / "mix.wav");
    EXPECT_GT(mix.Seconds(), SecondsBetween(rollStart, end)) << "the recording covers the roll";
    EXPECT_GT(mix.RmsBeforeEnd(SecondsBetween(rollStart, end), SecondsBetween(rollEnd, end)), 0.01)
        << "each second: " << mix.Levels();

    // Standing, the ball is all but silent. Held down, W sets it rolling, and its rumble comes in
    // after the press and lasts while it rolls on. The two clocks may differ by a frame or two of
    // sound, and the ball takes a moment to gather speed, hence the margins around the press.
    const double dPress = SecondsBetween(rollStart, end);
    const double dStanding = mix.LowRmsBeforeEnd(dPress + 2.0, dPress + 0.3);
    const double dRolling =
        mix.LowRmsBeforeEnd(dPress - 0.5, std::max(SecondsBetween(rollEnd, end) - 1.0, 0.0));
    EXPECT_GT(dRolling, 0.004) << "the rumble of the roll; standing: " << dStanding;
    EXPECT_GT(dRolling, 3.0 * dStanding) << "the rumble comes with the press of W";
}

TEST(Window, ATapOfNoDurationSavesOnceAndLoadsOnce)
{
    REQUIRE_TOOLS();
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    setenv("DISPLAY", display.Name().c_str(), 1);

    const TempDir dir;
    Tarrow game({"--storage", dir.Path() / "storage"}, display.Name());
    const unsigned long uiWindow = FindWindow(game);
    ASSERT_NE(uiWindow, 0u) << "no window came; " << Stop(game);
    Xdotool({"windowfocus", std::to_string(uiWindow)});
    ASSERT_NE(PressUntil(game, "2", "There is no saved game to load."), "") << Stop(game);

    // Press and release both come between two of the game's looks at the keyboard.
    EXPECT_EQ(AnswersToTap(game, "1", "Saved the ball at"), 1u) << game.Out();
    EXPECT_EQ(AnswersToTap(game, "2", "Loaded the ball back to"), 1u) << game.Out();

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait().iStatus, 0);
}

TEST(Window, OneQuickTapOrClickClosesTheHomeMenu)
{
    REQUIRE_TOOLS();
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << display.Log();
    setenv("DISPLAY", display.Name().c_str(), 1);

    const TempDir dir;
    Tarrow game({"--storage", dir.Path() / "storage"}, display.Name());
    const unsigned long uiWindow = FindWindow(game);
    ASSERT_NE(uiWindow, 0u) << "no window came; " << Stop(game);
    const std::string window = std::to_string(uiWindow);
    Xdotool({"windowfocus", window});
    // The pointer rests in a corner of the picture, over no button of the menu.
    Xdotool({"mousemove", "--window", window, "5", "5"});
    ASSERT_NE(PressUntil(game, "2", "There is no saved game to load."), "") << Stop(game);

    // Space is A, which presses "Close", under the cross when the menu opens.
    ASSERT_NE(PressUntil(game, "Escape", "The HOME menu has opened."), "") << Stop(game);
    EXPECT_EQ(AnswersToTap(game, "space", "The HOME menu has closed."), 1u) << game.Out();

    // A click on "Close", where it lies in the picture: 7/8 of the way across, 1/15 down.
    ASSERT_NE(PressUntil(game, "Escape", "The HOME menu has opened."), "") << Stop(game);
    const GXImage shown = display.Grab(uiWindow);
    ASSERT_FALSE(shown.pixels.empty());
    const u32 uiPictureWidth = std::min(shown.uiWidth, shown.uiHeight * 4 / 3);
    const u32 uiPictureHeight = std::min(shown.uiHeight, shown.uiWidth * 3 / 4);
    const u32 uiX = (shown.uiWidth - uiPictureWidth) / 2 + uiPictureWidth * 7 / 8;
    const u32 uiY = (shown.uiHeight - uiPictureHeight) / 2 + uiPictureHeight / 15;
    Xdotool({"mousemove", "--window", window, std::to_string(uiX), std::to_string(uiY)});
    const size_t uiBefore = LinesWith(game.Out(), "The HOME menu has closed.").size();
    Xdotool({"click", "1"});
    Await(20s, [&] {
        return LinesWith(game.Out(), "The HOME menu has closed.").size() > uiBefore ||
               HasEnded(game);
    });
    EXPECT_EQ(LinesWith(game.Out(), "The HOME menu has closed.").size(), uiBefore + 1)
        << game.Out();

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait().iStatus, 0);
}
