// Runs of the sample whose disc or storage is damaged: each ends as it should, and says why.

#include "EndToEnd/Tarrow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"

#include <gmock/gmock.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

/// A copy of the sample's disc, to damage.
class DiscCopy {
public:
    DiscCopy()
    {
        const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        fs::copy(bin.parent_path() / "disc", mDir.Path(), fs::copy_options::recursive);
    }

    [[nodiscard]] fs::path Path() const { return mDir.Path(); }
    [[nodiscard]] fs::path Data(const char* pszName) const
    {
        return mDir.Path() / "Data" / pszName;
    }

private:
    TempDir mDir;
};

GXImage PictureAfter(int iFrames, const std::string& input, std::vector<std::string> arguments = {})
{
    const TempDir dir;
    arguments.insert(arguments.end(), {"--screenshot", dir.Path() / "last.png"});
    const RunResult run = PlayWithInput(iFrames, input, std::move(arguments));
    EXPECT_EQ(run.iStatus, 0) << run.err;
    return ReadPNG(dir.Path() / "last.png");
}

/// The light pixels of the rows from uiTop to uiBottom, one bit each, row after row.
std::vector<bool> LightPixels(const GXImage& picture, u32 uiTop, u32 uiBottom)
{
    std::vector<bool> light;
    for (u32 uiY = uiTop; uiY < uiBottom; ++uiY)
        for (u32 uiX = 0; uiX < picture.uiWidth; ++uiX)
            light.push_back(picture.At(uiX, uiY).r > 160);
    return light;
}

// The notice's text lies in the middle fifth of the screen, from 192 to 288.
constexpr u32 kTextTop = 192, kTextBottom = 288;

} // namespace

// The disc taken out while the courtyard loads holds the load up; the game's own screen says what
// to do, in the console's language and by the condition, and the game goes on once it is over.
TEST(DamagedDisc, TheGameSaysWhatIsWrongWithTheDiscAndGoesOnWhenItIsRight)
{
    const GXImage out = PictureAfter(60, "0 0 disc out\n");
    const GXImage unreadable = PictureAfter(60, "0 0 disc unreadable\n", {"--language", "fr"});
    for (const GXImage* pPicture : {&out, &unreadable}) {
        EXPECT_THAT(pPicture->At(5, 5), IsRGB(0, 0, 0, 8));
        const std::vector<bool> text = LightPixels(*pPicture, kTextTop, kTextBottom);
        EXPECT_GT(std::ranges::count(text, true), 1000);
        EXPECT_EQ(std::ranges::count(LightPixels(*pPicture, 0, kTextTop), true), 0);
    }
    EXPECT_NE(LightPixels(out, kTextTop, kTextBottom),
              LightPixels(unreadable, kTextTop, kTextBottom));

    // Back in, the courtyard comes, its sky in the corner, and the notice has gone.
    const GXImage back = PictureAfter(150, "0 0 disc out\n60 0 disc in\n");
    const GXColor sky = back.At(5, 5);
    EXPECT_TRUE(sky.b > 150 && sky.b > sky.r)
        << int(sky.r) << " " << int(sky.g) << " " << int(sky.b);
}

TEST(DamagedDisc, ASceneThatCannotBeLoadedEndsTheRunWithAFailureNamingItsFile)
{
    const DiscCopy disc;
    fs::resize_file(disc.Data("Physics.pkz"), 3000);
    const RunResult run = Play(60, {"--disc", disc.Path(), "-Scene", "physics"});
    EXPECT_EQ(run.iStatus, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Physics.pkz: "));
}

TEST(DamagedDisc, TheBannerWrittenAfreshIsNotTakenForTheGame)
{
    const TempDir storage;
    const std::string save = "30 0 press 1\n32 0 release 1\n";
    const RunResult first = PlayWithInput(60, save, {"--storage", storage.Path()});
    ASSERT_THAT(first.out, HasSubstr("Saved the ball at"));

    // The next run finds the save without its banner, and writes the banner by itself.
    fs::remove(storage.Path() / "home" / "banner.bin");
    const RunResult next = PlayWithInput(60, "", {"--storage", storage.Path()});
    EXPECT_EQ(next.iStatus, 0) << next.err;
    EXPECT_TRUE(fs::exists(storage.Path() / "home" / "banner.bin"));
    EXPECT_THAT(next.out, testing::Not(HasSubstr("Saved the ball")));
}
