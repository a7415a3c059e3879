// Runs of the sample whose disc or storage is damaged: each ends as it should, and says why.

#include "EndToEnd/Tarrow.h"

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

} // namespace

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
