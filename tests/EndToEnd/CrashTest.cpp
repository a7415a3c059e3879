#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "EndToEnd/Tarrow.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

// A logic module that breaks ends the engine with a failure and one line that says where: which
// module, which class, and what of it ran.

TEST(Crash, ALogicModuleThatBreaksEndsTheRunWithALineThatNamesItsClass)
{
    const struct {
        const char* pszClass;
        std::vector<std::string> said;
    } cases[] = {
        {"NullReader",
         {"the logic module L:/gamelogic.rso crashed with SIGSEGV at address 0x0 in "
          "L:/gamelogic.rso+0x",
          ", while logic class NullReader ran the update function of state 0 "
          "(L:/gamelogic.rso+0x"}},
        // Its fault comes when no stack is left to report it on, but for the crash report's own.
        {"Recurser",
         {"the logic module L:/gamelogic.rso crashed with SIGSEGV at address 0x",
          ", while logic class Recurser ran the update function of state 0 "
          "(L:/gamelogic.rso+0x"}},
        {"Thrower",
         {"the logic module L:/gamelogic.rso threw std::runtime_error (\"the thrower gives up\"), "
          "which nothing caught, while logic class Thrower ran the enter function of state 0 "
          "(L:/gamelogic.rso+0x"}},
    };
    for (const auto& [pszClass, said] : cases) {
        const TempDir dir;
        DWDisc disc;
        disc.AddFile("gamelogic.rso", ReadBytes(CRASHING_LOGIC_MODULE));
        disc.Main().Add(DWLogicCode(pszClass));
        disc.Main().Add(DWGameObj{.name = "Breaker", .logics = {{pszClass}}}.Resource());
        disc.WriteTo(dir.Path());

        const RunResult run = Play(30, {"--disc", dir.Path()});
        EXPECT_EQ(run.iStatus, 1) << pszClass << ": " << run.err;
        for (const std::string& part : said)
            EXPECT_THAT(run.err, HasSubstr(part)) << pszClass;
        // One line, and nothing of the host's own words for it.
        EXPECT_EQ(std::ranges::count(run.err, '\n'), 1) << run.err;
        EXPECT_THAT(run.err, testing::Not(HasSubstr("terminate called")));
    }
}
