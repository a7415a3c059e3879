/*
 * Runs the program with the slips of a beginner: a disc without its module, bad option values,
 * unusable paths and options cut short. The tests compare the exit status and the error text,
 * mostly as a whole, so that an extra line fails them too. Status 2 stands for wrong usage, 1 for
 * a place that cannot be used, and 0 for a run that goes on despite the complaint.
 */
#include "EndToEnd/Tarrow.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

using testing::HasSubstr;

namespace {

// Counts matches rather than lines: two on one line count twice. The search resumes one character
// after each match, so overlapping ones count as well.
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
    // The module is removed from a copy, so the sample disc that other tests play stays whole.
    std::filesystem::copy(SAMPLE_DISC, dir.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir.Path() / "Data/gamelogic.rso");

    const RunResult run = Play(30, {"--disc", dir.Path()});
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_THAT(run.err, HasSubstr("no logic module L:/gamelogic.rso"));
    // Thirty frames give the message time to come again; the short phrase would also catch a
    // repeat in other words.
    EXPECT_EQ(CountLines(run.err, "logic module"), 1u) << run.err;
}

TEST(Newcomer, AWrongValueOfAnOptionIsSaidInOneLineOfTheSameWords)
{
    // The values sit just outside each range: 4294967296 is one more than 32 bits hold, and 65536
    // one more than 16 bits. The longest number overflows 64 bits too, and must still be quoted in
    // full. For the lobby, only the port is quoted, without its address.
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"--frames", "abc"}, "--frames: abc is not a whole number from 1 to 4294967295"},
        {{"--frames", "0"}, "--frames: 0 is not a whole number from 1 to 4294967295"},
        {{"--frames", "-5"}, "--frames: -5 is not a whole number from 1 to 4294967295"},
        {{"--frames", "4294967296"},
         "--frames: 4294967296 is not a whole number from 1 to 4294967295"},
        {{"--frames", "123456789012345678901234567890"},
         "--frames: 123456789012345678901234567890 is not a whole number from 1 to 4294967295"},
        {{"--net-port", "65536"}, "--net-port: 65536 is not a whole number from 1 to 65535"},
        {{"--lobby", "127.0.0.1:99999"}, "--lobby: 99999 is not a whole number from 1 to 65535"},
        {{"--lobby", "127.0.0.1:0"}, "--lobby: 0 is not a whole number from 1 to 65535"},
        {{"--disc-latency", "-1"}, "--disc-latency: -1 is not a whole number from 0 to 4294967295"},
        {{"--language", "xx"},
         "--language: xx is not en, ja, de, fr, es, it, nl, zh-hans, zh-hant or ko"},
        {{"--tv-format", "secam"}, "--tv-format: secam is not ntsc, pal, mpal or eurgb60"},
    };
    for (const auto& [arguments, said] : cases) {
        // No frame count is added here, so it is the refusal of the option that ends the run.
        std::vector<std::string> all = {"--headless"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const RunResult run = Tarrow(all).Wait();
        EXPECT_EQ(run.iStatus, 2) << said;
        EXPECT_EQ(run.err, "tarrow: " + said + " (see --help)\n");
    }
}

TEST(Newcomer, AChoiceIsTakenInAnyCase)
{
    // French is checked by what the sample prints, which shows that FR took effect and was not
    // merely accepted.
    const RunResult run = Play(30, {"--language", "FR", "--tv-format", "PAL"});
    EXPECT_EQ(run.iStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("its French page says"));
}

TEST(Newcomer, PlacesThatCannotBeUsedAreSaidAtTheStartWithTheHostsReason)
{
    // Also serves as a path that exists but is a folder, for the second screenshot case.
    const TempDir dir;
    const struct {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"--sound", "/nonexistent/x.wav"},
         "tarrow: cannot write the sound to /nonexistent/x.wav: No such file or directory\n"},
        {{"--screenshot", "/nonexistent/x.png"},
         "tarrow: cannot write the screenshot to /nonexistent/x.png: No such file or directory\n"},
        {{"--screenshot", dir.Path()},
         "tarrow: cannot write the screenshot to " + dir.Path().string() + ": Is a directory\n"},
        {{"--storage", "/proc/nope"},
         "tarrow: cannot keep the console's storage in /proc/nope: No such file or directory\n"},
    };
    for (const auto& [arguments, said] : cases) {
        // With 600 frames asked for, a check made only when the file is written at the end would
        // leave the run's output behind and fail the comparisons below.
        std::vector<std::string> all = {"--headless", "--virtual-clock", "--frames", "600"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const RunResult run = Tarrow(all).Wait();
        EXPECT_EQ(run.iStatus, 1) << said;
        // Nothing ran: the engine's own lines, and the sample's, never came.
        EXPECT_EQ(run.err, said);
        EXPECT_EQ(run.out, "");
    }

    // A file system that takes no new files, whatever its folder's permissions say.
    const RunResult run =
        Tarrow({"--headless", "--virtual-clock", "--frames", "600", "--sound", "/proc/x.wav"})
            .Wait();
    EXPECT_EQ(run.iStatus, 1);
    // The host's reason is left open here, so the count of line breaks takes the place of
    // comparing the whole text.
    EXPECT_THAT(run.err, testing::StartsWith("tarrow: cannot write the sound to /proc/x.wav: "));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(Newcomer, AnOptionWithoutItsValueIsSaidInTheEnginesWords)
{
    // The value's name is the one that the readme and --help give the option.
    const struct {
        std::string option;
        std::string value;
    } cases[] = {{"--frames", "N"}, {"--language", "L"}, {"--tv-format", "F"}};
    for (const auto& [option, value] : cases) {
        // The option comes last so that nothing follows it; with --headless after it, that word
        // could be taken for its value.
        const RunResult run = Tarrow({"--headless", option}).Wait();
        EXPECT_EQ(run.iStatus, 2) << option;
        EXPECT_EQ(run.err, "tarrow: " + option + " needs a value (" + value + ") (see --help)\n");
    }
}
