#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

namespace {

constexpr const char* kCameIn = "The garden beyond the gate has come in.";
constexpr const char* kWent = "The garden beyond the gate has gone.";
constexpr const char* kNothingToLoad = "There is no saved game to load.";

/// What the sample's logic says over that many frames with that input and console storage.
std::string Reports(int iFrames, const std::string& input, const std::filesystem::path& storage)
{
    const RunResult run = PlayWithInput(iFrames, input, {"--storage", storage});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return run.out;
}

std::string Press(int iFrame, const char* pszButton)
{
    return std::to_string(iFrame) + " 0 press " + pszButton + "\n" + std::to_string(iFrame + 2) +
           " 0 release " + pszButton + "\n";
}

struct Place {
    float x, y, z;
};

float Distance(const Place& a, const Place& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

/// The places in the lines that begin with `prefix`, in order; a line may hold several.
std::vector<std::vector<Place>> PlacesSaid(const std::string& out, const std::string& prefix)
{
    std::vector<std::vector<Place>> lines;
    std::istringstream in(out);
    const std::regex place(R"(\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\))");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(prefix))
            continue;
        std::vector<Place>& places = lines.emplace_back();
        for (std::sregex_iterator it(line.begin(), line.end(), place), end; it != end; ++it)
            places.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3])});
    }
    return lines;
}

/// From the start to the far gate: along the lane, round the monument's left, and in line with the
/// gap in the colonnade.
constexpr const char* kToTheGate = "0 0 stick 0 1\n"
                                   "19 0 stick 1 0\n"
                                   "31 0 stick 0 1\n"
                                   "67 0 stick 1 0\n"
                                   "77 0 stick 0 1\n";

/// The same, with B pressed once the garden's cutscene has begun, which it does the first time the
/// ball goes out: it cuts the scene short, and the game's camera is back.
const std::string kToTheGateSkippingTheScene = std::string(kToTheGate) + Press(191, "b");

/// The last picture after that many frames with that input.
GXImage PictureAfter(int iFrames, const std::string& input)
{
    const TempDir dir;
    const RunResult run = PlayWithInput(iFrames, input, {"--screenshot", dir.Path() / "last.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return ReadPNG(dir.Path() / "last.png");
}

bool IsGreen(GXColor c)
{
    return c.g > 1.3f * c.r && c.g > 1.3f * c.b;
}

/// The garden's hedges, and the shaded leaves of the yard's trees; the lawn is lighter.
bool IsHedge(GXColor c)
{
    return IsGreen(c) && c.g < 110;
}

bool IsLawn(GXColor c)
{
    return IsGreen(c) && c.g >= 110;
}

} // namespace

TEST(Keepers, TheGardenIsDrawnWhileItIsInAndTheSameEachTime)
{
    // Out in the garden, seen through the gateway: the hedges along the path and at its end.
    const GXImage out = PictureAfter(221, kToTheGateSkippingTheScene);
    ASSERT_EQ(out.uiWidth, 640u);
    EXPECT_GT(CountIn(out, 120, 520, 200, 420, IsHedge), 20000u);
    EXPECT_TRUE(out == PictureAfter(221, kToTheGateSkippingTheScene))
        << "a package streamed in on its own thread";

    // Back in the yard and looking at the gate: only the lawn beyond it, up to the horizon. The
    // lawn's texture has a few dark spots; the hedges, had they stayed, would fill a quarter.
    const GXImage back = PictureAfter(281, kToTheGateSkippingTheScene + "181 0 stick 0 -1\n"
                                                                        "231 0 stick 0 0\n");
    EXPECT_GT(CountIn(back, 240, 380, 115, 255, IsLawn), 5000u);
    EXPECT_LT(CountIn(back, 240, 380, 115, 255, IsHedge), 2000u);
}

TEST(Keepers, TheGardenComesInWhenTheBallGoesOutThroughTheGateAndGoesWhenItComesBack)
{
    const TempDir storage;
    EXPECT_THAT(Reports(200, "", storage.Path()), testing::Not(testing::HasSubstr(kCameIn)));

    // Out to the garden's far hedge, back into the yard, out again and in again.
    const std::string out = Reports(421,
                                    std::string(kToTheGate) + "181 0 stick 0 -1\n"
                                                              "241 0 stick 0 1\n"
                                                              "321 0 stick 0 -1\n"
                                                              "391 0 stick 0 0\n",
                                    storage.Path());
    // What the gate says, without the lines of the cutscene that the first visit plays.
    std::string gate;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("The garden beyond the gate"))
            gate += line + "\n";
    const std::string twice = std::string(kCameIn) + "\n" + kWent + "\n";
    EXPECT_EQ(gate, twice + twice) << out;
}

TEST(Keepers, LoadingPutsTheBallBackWhereItWasSavedAlsoInTheNextRun)
{
    const TempDir storage;
    // Saved on the way forward; loaded once it has rolled on; saved again, standing still.
    const std::string out = Reports(160,
                                    "0 0 stick 0 1\n" + Press(40, "1") + Press(90, "2") +
                                        "90 0 stick 0 0\n" + Press(130, "1"),
                                    storage.Path());
    const auto saved = PlacesSaid(out, "Saved the ball at");
    const auto loaded = PlacesSaid(out, "Loaded the ball back to");
    ASSERT_EQ(saved.size(), 2u) << out;
    ASSERT_EQ(loaded.size(), 1u) << out;
    ASSERT_EQ(loaded[0].size(), 2u) << out;
    EXPECT_LT(Distance(loaded[0][0], saved[0][0]), 0.01f);
    EXPECT_GT(Distance(loaded[0][1], saved[0][0]), 3.0f) << "the ball had rolled on";
    EXPECT_LT(Distance(saved[1][0], saved[0][0]), 0.3f) << "the ball stays where it was put";

    // The next run starts where the ball starts, and finds the last save.
    const std::string next = Reports(90, Press(30, "2") + Press(60, "1"), storage.Path());
    const auto nextSaved = PlacesSaid(next, "Saved the ball at");
    ASSERT_EQ(nextSaved.size(), 1u) << next;
    EXPECT_LT(Distance(nextSaved[0][0], saved[1][0]), 0.3f);
}

TEST(Keepers, AfterALoadTheBallsTrailStartsAfreshRatherThanBridgeTheJump)
{
    // Saved on the way forward, loaded at the far wall: the ball goes back 12 metres at once.
    const std::string input =
        "0 0 stick 0 1\n" + Press(40, "1") + Press(90, "2") + "90 0 stick 0 0\n";
    const auto trail = [&](int iFrames) {
        const TempDir storage, pictures;
        const RunResult run = PlayWithInput(
            iFrames, input,
            {"--storage", storage.Path(), "--screenshot", pictures.Path() / "last.png"});
        EXPECT_EQ(run.iStatus, 0) << run.err;
        const GXImage picture = ReadPNG(pictures.Path() / "last.png");
        return std::ranges::count_if(picture.pixels, [](GXColor c) {
            // The ribbon's orange over the flagstones; the planters' bricks are darker.
            return c.r >= 210 && c.g >= 135 && c.g < 200 && c.b < 120;
        });
    };
    const auto uiRolling = trail(89), uiLoaded = trail(110);
    EXPECT_GT(uiRolling, 1000) << "the trail behind the rolling ball";
    EXPECT_LT(uiLoaded, uiRolling / 4) << "a ribbon from the far wall to where the ball was put";
}

TEST(Keepers, FreshStorageHasNothingToLoadAndThePlayGoesOn)
{
    const TempDir storage;
    const std::string out = Reports(90, Press(30, "2") + Press(60, "1"), storage.Path());
    EXPECT_THAT(out, testing::HasSubstr(kNothingToLoad));
    EXPECT_THAT(out, testing::HasSubstr("Saved the ball at"));
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("Loaded the ball")));
}
