#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gmock/gmock.h>

namespace {

GXImage PictureAfter(int iFrames, const std::string& input)
{
    const TempDir dir;
    const RunResult run = PlayWithInput(iFrames, input, {"--screenshot", dir.Path() / "last.png"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return ReadPNG(dir.Path() / "last.png");
}

// Where the menu's "Close" lies on a 4:3 picture, under the cross when the menu opens.
constexpr u32 kCloseX = 600, kCloseY = 30;
constexpr GXColor kFocused = {120, 200, 255, 255};

TEST(HomeMenu, EscapeOpensTheMenuAndCloseReturnsToTheGame)
{
    const std::string open = "60 0 press home\n61 0 release home\n";
    EXPECT_THAT(PictureAfter(100, open).At(kCloseX, kCloseY), IsColorNear(kFocused, 2));

    // Once the menu has closed, the game looks as if it had never opened.
    const GXImage closed = PictureAfter(140, open + "100 0 press a\n101 0 release a\n");
    EXPECT_EQ(closed, PictureAfter(140, ""));
}

} // namespace
