/*
 * Damages copies of the sample's logic module in different ways, puts each on a disc of its own as
 * gamelogic.rso and starts the program on it. Every run must end with status 1 and an error that
 * holds both the file's name and the reason.
 */
#include "DiscWriter/DWDisc.h"
#include "EndToEnd/Tarrow.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

using testing::HasSubstr;

TEST(LogicModule, AFileThatIsNoModuleEndsTheStartWithItsReason)
{
    const std::vector<u8> whole = ReadBytes(SAMPLE_LOGIC_MODULE);
    ASSERT_FALSE(whole.empty());
    // The search starts afresh after each change, so a replacement that still held the symbol
    // would loop for ever. Equal lengths keep everything after it in place.
    const auto replaced = [&](std::string_view symbol, std::string_view replacement) {
        std::vector<u8> bytes = whole;
        while (const auto found = std::ranges::search(bytes, symbol))
            std::ranges::copy(replacement, found.begin());
        return bytes;
    };
    // Changes the third character alone: gpAPIPackage becomes gp_PIPackage. In a mangled name that
    // would overwrite the N after _Z, so the last case spells out its replacement.
    const auto renamed = [&](std::string_view symbol) {
        std::string replacement(symbol);
        replacement[2] = '_';
        return replaced(symbol, replacement);
    };

    const struct {
        std::vector<u8> bytes;
        const char* pszReason;
    } cases[] = {
        {{}, "the file is empty"},
        {std::vector<u8>(3000, 'x'), "not a shared object"},
        {{whole.begin(), whole.begin() + 2000}, "cut short"},
        {renamed("gpAPIPackage"), "gp_PIPackage"},
        {renamed("GLStartModule"), "GLStartModule"},
        // A function that the engine lacks is named as it is written, not as the linker knows it.
        {replaced("_ZN10BaseObject12SetNextStateEjj", "_ZN10BaseObject12SetNextStatfEjj"),
         "BaseObject::SetNextStatf(unsigned int, unsigned int)"},
    };
    for (const auto& [bytes, pszReason] : cases) {
        const TempDir dir;
        DWDisc disc;
        disc.AddFile("gamelogic.rso", bytes);
        disc.WriteTo(dir.Path());

        const RunResult run = Play(1, {"--disc", dir.Path()});
        EXPECT_EQ(run.iStatus, 1) << pszReason;
        EXPECT_THAT(run.err, testing::AllOf(HasSubstr("gamelogic.rso"), HasSubstr(pszReason)));
    }
}
