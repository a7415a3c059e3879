#include "EndToEnd/Tarrow.h"

#include "DiscWriter/DWDisc.h"

#include <gmock/gmock.h>

#include <csignal>
#include <thread>

using testing::HasSubstr;

TEST(StartUp, RunsItsFramesAndEndsInSilence)
{
    const RunResult run = Play(600);
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(run.err, "");
}

TEST(StartUp, HelpListsEveryOptionAndAnUnknownOneIsWrongUsage)
{
    const RunResult help = Tarrow({"--help"}).Wait();
    EXPECT_EQ(help.iStatus, 0);
    for (const char* pszOption :
         {"--disc", "--storage", "--language", "--widescreen", "--tv-format", "--headless",
          "--virtual-clock", "--frames", "--screenshot", "--input"})
        EXPECT_THAT(help.out, HasSubstr(pszOption));

    const RunResult wrong = Play(1, {"--wide-screen"});
    EXPECT_EQ(wrong.iStatus, 2);
    EXPECT_THAT(wrong.err, HasSubstr("--wide-screen"));
}

TEST(StartUp, AFailureEndsWithStatusOneAndItsReason)
{
    const TempDir empty, damaged;
    DWDisc().WriteTo(damaged.Path());
    std::filesystem::resize_file(damaged.Path() / "Data/Main.pak", 21);

    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {{"--disc", empty.Path() / "nowhere"},
         "the disc's folder " + (empty.Path() / "nowhere").string() + " does not exist"},
        {{"--disc", damaged.Path() / "Data/Main.pak"},
         "the disc's root " + (damaged.Path() / "Data/Main.pak").string() + " is not a folder"},
        {{"--disc", empty.Path()}, "there is no Data/Main.pak in " + empty.Path().string()},
        {{"--disc", damaged.Path()}, "Main.pak"},
        {{"-Name", std::string(260, 'x')}, "argument 2"},
    };
    for (const auto& [arguments, reason] : cases) {
        const RunResult run = Play(1, arguments);
        EXPECT_EQ(run.iStatus, 1) << reason;
        EXPECT_THAT(run.err, HasSubstr(reason));
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(StartUp, ATerminationSignalPressesThePowerButton)
{
    Tarrow tarrow({"--headless"});
    std::this_thread::sleep_for(std::chrono::seconds(2));
    tarrow.Signal(SIGTERM);
    EXPECT_EQ(tarrow.Wait().iStatus, 0);
}
