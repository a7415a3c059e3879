// Each input that once made a fuzz target fail is fed to that target again. A target stops the
// process on a fault, so a failure shows as a crash, with the target's reason on standard error.

#include "FuzzEngine.h"
#include "Support/TestBytes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* pszName;
    void (*pfnFeed)(std::span<const u8>);
};

void PrintTo(const Target& target, std::ostream* pOut)
{
    *pOut << target.pszName;
}

constexpr Target kTargets[] = {
    {"CompressedFile", FuzzCompressedFile},
    {"Package", FuzzPackage},
    {"DisplayList", FuzzDisplayList},
    {"SaveFile", FuzzSaveFile},
    {"Text", FuzzText},
    {"Media", FuzzMedia},
    {"Movie", FuzzMovie},
    {"Keyframes", FuzzKeyframes},
    {"SoundBank", FuzzSoundBank},
    {"Font", FuzzFont},
    {"StringTable", FuzzStringTable},
    {"HudWindow", FuzzHudWindow},
    {"Streams", FuzzStreams},
    {"Cutscene", FuzzCutscene},
    {"Session", FuzzSession},
    {"Lobby", FuzzLobby},
    {"LobbyRequests", FuzzLobbyRequests},
    {"Matchmaking", FuzzMatchmaking},
};

class FuzzRegressions : public testing::TestWithParam<Target> {};

// A process holds one target's engine, and each test runs in a process of its own.
TEST_P(FuzzRegressions, AreHandledSoundly)
{
    const fs::path dir = fs::path(TARROW_FUZZ_REGRESSIONS) / GetParam().pszName;
    std::vector<fs::path> inputs;
    if (fs::is_directory(dir))
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            inputs.push_back(entry.path());
    std::ranges::sort(inputs);

    GetParam().pfnFeed({});
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        GetParam().pfnFeed(ReadBytes(input));
    }
    RecordProperty("inputs", int(inputs.size()));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, testing::ValuesIn(kTargets),
                         [](const auto& test) { return std::string(test.param.pszName); });

} // namespace
