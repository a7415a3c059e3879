#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gmock/gmock.h>

#include <sstream>

using testing::HasSubstr;

namespace {

/// The player works the materials scene's board: the cross picks ball 2 and then 3, A pins it,
/// the pointer moves onto the seventh chip, 2 turns the cross round, and B folds the board up.
constexpr const char* kPlay = "0 0 stick 0 0\n"
                              "40 0 press right\n42 0 release right\n"
                              "50 0 press right\n52 0 release right\n"
                              "60 0 press a\n62 0 release a\n"
                              "70 0 pointer 0.618 -0.33\n" // The seventh chip's middle.
                              "100 0 point-away\n"
                              "105 0 press 2\n107 0 release 2\n"
                              "130 0 press b\n132 0 release b\n";

struct Played {
    RunResult run;
    GXImage picture;
};

Played PlayBoard(int iFrames)
{
    const TempDir dir;
    RunResult run = PlayWithInput(iFrames, kPlay,
                                  {"-Scene", "materials", "--screenshot", dir.Path() / "last.png"});
    return {std::move(run), ReadPNG(dir.Path() / "last.png")};
}

bool IsGold(GXColor c)
{
    return c.r > 190 && c.g > 130 && c.g < 215 && c.b < 110;
}

bool IsPale(GXColor c)
{
    return c.b > 190 && c.g > 170 && c.r > 150;
}

bool IsPurple(GXColor c)
{
    return c.b > c.r + 15 && c.r > c.g + 30;
}

/// The balls stand 51 px apart on the picture, the first one's middle at x = 90; the marker
/// hovers at 186 px, its pinned copy a little lower.
constexpr u32 BallX(u32 uiBall)
{
    return 90 + 51 * uiBall;
}

} // namespace

TEST(Board, NamesThePickedBallMarksItAndReadsTheVoiceLine)
{
    const Played played = PlayBoard(160);
    const std::string& out = played.run.out;
    ASSERT_EQ(played.run.iStatus, 0) << played.run.err;

    // The package's component is found by its name in small letters.
    EXPECT_THAT(out, HasSubstr("The scene has 1 HUD 3D objects (1 listed); the marker is first, "
                               "its moon belongs to it, drawn in the scene, visible.\n"));
    // The subtitles' style as the disc writes it: 0xFFFFF0C0, centred at the bottom, a black
    // shadow 2 px off.
    EXPECT_THAT(out, HasSubstr("The board reads in the subtitles' style, of scale 1.00, aligned 1 "
                               "across and 2 down, in (1.00, 0.94, 0.75) with a shadow of (0.00, "
                               "0.00, 0.00, 1.00) 2.0 px off.\n"));
    EXPECT_THAT(out, HasSubstr("The board's strip holds 11 windows, 10 of them copies, unnamed; "
                               "its view has a 3D view; its settings blocks: 1; its chips are in "
                               "the HUD's style.\n"));
    // A chip is 0.09 of a strip 0.96 of a board 0.45 of 640 px wide, and 0.78 of a strip 0.17 of
    // a board 0.34 of 480 px high.
    EXPECT_THAT(out, HasSubstr("Its chips are 25 by 22 px; it keeps 11 marks in 2 layers, 10 for "
                               "the balls seen and 1 for the pinned one.\n"));
    EXPECT_THAT(out, HasSubstr("The board looks for more remotes to pair.\n"));
    EXPECT_THAT(out, HasSubstr("The board's view shows its gem at a field of view of 1.00 rad"));

    // Ball 1 at first, then the cross's two, then the pointer's.
    const std::vector<std::string> named = LinesStarting(out, "The board names ball ");
    ASSERT_EQ(named.size(), 4u) << out;
    for (size_t i = 0; i < named.size(); ++i) {
        const char* const kNames[] = {"1, \"Added\"", "2, \"Subtracted\"", "3, \"Masked\"",
                                      "7, \"Emissive\""};
        EXPECT_THAT(named[i], HasSubstr(kNames[i]));
    }
    EXPECT_THAT(out, HasSubstr("The board notes \"Ball 7 of 10 in the row. Seen so far: 4 of "
                               "10.\""));
    // The third chip spans 0.01 + 2 × 0.099 to that and 0.09 of the strip.
    EXPECT_THAT(out, HasSubstr("The marker's copy stays over ball 3.\nThe board marks ball 3 as "
                               "pinned, from 0.208 to 0.298 across its chips.\n"));

    // The voice line's two timed halves, as the disc's string table times them.
    const std::vector<std::string> read = LinesStarting(out, "The board reads part ");
    ASSERT_EQ(read.size(), 2u) << out;
    EXPECT_EQ(read[0], "The board reads part 1 of 2, from 0.0 s to 1.2 s: \"Mind the crates,\"");
    EXPECT_EQ(read[1], "The board reads part 2 of 2, from 1.2 s to 3.0 s: \"they fall when the "
                       "ball pushes them.\"");
    // Then its help, from the package's binary data.
    EXPECT_THAT(out, HasSubstr("The board's help: \"Cross or pointer: pick   A: pin   B: fold\"\n"
                               "The board has read the line; it reads inputs 00000080 frame after "
                               "frame.\n"));

    EXPECT_THAT(out, HasSubstr("The board turns the cross round for the left hand.\n"));
    EXPECT_THAT(out, HasSubstr("The marker hides.\nThe board folds up.\n"));

    // Folded: the chips' row shows the pale sky by the horizon, the marker has gone, and its copy
    // stays over ball 3.
    const GXImage& folded = played.picture;
    EXPECT_EQ(CountIn(folded, 480, 486, 152, 158, IsPurple), 0u);
    EXPECT_GT(CountIn(folded, 478, 500, 150, 172, IsPale), 400u);
    EXPECT_EQ(CountIn(folded, BallX(6) - 14, BallX(6) + 14, 174, 206, IsGold), 0u);
    EXPECT_GT(CountIn(folded, BallX(2) - 14, BallX(2) + 14, 180, 212, IsGold), 20u);
}

TEST(Board, OpenItShowsTheChipsAndTheMarkerOverThePickedBall)
{
    const Played played = PlayBoard(100);
    ASSERT_EQ(played.run.iStatus, 0) << played.run.err;
    const GXImage& open = played.picture;
    // The sixth chip, purple like its cel-shaded ball, clear of its number.
    EXPECT_GT(CountIn(open, 480, 486, 152, 158, IsPurple), 30u);
    EXPECT_LT(CountIn(open, 478, 500, 150, 172, IsPale), 60u); // The chip's number and the band.
    // The marker over the seventh ball, its copy over the third, and none over the others.
    EXPECT_GT(CountIn(open, BallX(6) - 14, BallX(6) + 14, 174, 206, IsGold), 20u);
    EXPECT_GT(CountIn(open, BallX(2) - 14, BallX(2) + 14, 180, 212, IsGold), 20u);
    for (const u32 uiBall : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u})
        EXPECT_EQ(CountIn(open, BallX(uiBall) - 14, BallX(uiBall) + 14, 174, 206, IsGold), 0u)
            << uiBall;
}
