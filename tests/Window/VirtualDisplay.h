#pragma once

#include "Platform/GX/GXInspect.h"
#include "Support/TempDir.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

/// How a program run by `RunTool` ended, and what it printed on standard output.
struct ToolResult {
    int iStatus = -1; ///< The exit status, or minus the signal that killed it.
    std::string out;
};

/// True if a program of that name is on the PATH.
[[nodiscard]] bool IsInstalled(const std::string& name);

/// Runs a program from the PATH, with this process's environment, and waits for it.
[[nodiscard]] ToolResult RunTool(std::vector<std::string> arguments);

/// An X server of its own with one screen in memory, on a display number that no other server
/// holds. It stops at the end of its scope.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// Such as ":1"; empty if the server did not start, and then `Log` says why.
    [[nodiscard]] const std::string& Name() const { return mName; }
    /// What the server has printed.
    [[nodiscard]] std::string Log() const;

    /// What a window shows on the screen now; an empty image if it cannot be read.
    [[nodiscard]] GXImage Grab(unsigned long uiWindow) const;
    /// Asks a window's program to close it, as a window manager does when the user closes it.
    bool AskToClose(unsigned long uiWindow) const;

private:
    TempDir mDir;
    pid_t mServer = 0;
    std::string mName;
};
