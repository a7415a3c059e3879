#include "EndToEnd/Tarrow.h"

#include <gmock/gmock.h>

#include <filesystem>

using testing::HasSubstr;

namespace {

size_t CountLines(const std::string& text, std::string_view part)
{
    size_t uiCount = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++uiCount;
    return uiCount;
}

} // namespace

// The mistakes of someone who makes a first disc of their own, each answered by one clear line.

TEST(Newcomer, ADiscWithLogicClassesButNoModuleSaysSoOnceAndGoesOn)
{
    const TempDir dir;
    std::filesystem::copy(SAMPLE_DISC, dir.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir.Path() / "Data/gamelogic.rso");

    const RunResult run = Play(30, {"--disc", dir.Path()});
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_THAT(run.err, HasSubstr("no logic module L:/gamelogic.rso"));
    EXPECT_EQ(CountLines(run.err, "logic module"), 1u) << run.err;
}

TEST(Newcomer, AFrameCountThatIsNoNumberIsSaidToBeNone)
{
    const RunResult run = Tarrow({"--headless", "--frames", "abc"}).Wait();
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("--frames: abc is not a number"));
}
