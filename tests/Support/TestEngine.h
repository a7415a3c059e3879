#pragma once

#include "Platform/Host/HostOptions.h"
#include "Support/TempDir.h"

#include <functional>

class DWDisc;

/// The whole engine, started on a disc as `main` starts it, with the frames in the test's hands.
/// Make one in a process, before anything that needs the engine; the caller is its main thread.
class TestEngine {
public:
    /// On a disc with an empty main package.
    explicit TestEngine(HostOptions options = {});

    explicit TestEngine(const DWDisc& disc, HostOptions options = {});
    /// On a disc already written there, such as the sample's.
    explicit TestEngine(const std::filesystem::path& discDir, HostOptions options = {});

    /// Ends the engine in the orderly way.
    ~TestEngine();

    void RunFrames(u32 uiCount = 1);

    /// Runs frames until the condition holds. False if it still does not after the last.
    [[nodiscard]] bool RunUntil(const std::function<bool()>& condition, u32 uiMaxFrames = 1000);

    /// Runs frames until nothing is loading, unloading or waiting to be freed. False if that never
    /// comes.
    [[nodiscard]] bool RunUntilSettled();

    /// These load and activate, or deactivate and unload, and run frames until it is done.
    [[nodiscard]] bool LoadPackage(u32 uiPackageId);
    [[nodiscard]] bool UnloadPackage(u32 uiPackageId);

    [[nodiscard]] std::filesystem::path DiscPath() const { return mDir.Path() / "disc"; }
    [[nodiscard]] std::filesystem::path StoragePath() const { return mDir.Path() / "storage"; }

private:
    void Start(const std::filesystem::path& discDir, HostOptions options);

    TempDir mDir;
};
