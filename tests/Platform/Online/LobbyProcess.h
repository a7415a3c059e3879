#pragma once

#include "Platform/Types.h"

#include <filesystem>
#include <string>

/// A lobby service of its own, on a free loopback port, for one test. Killed at the end.
class LobbyProcess {
public:
    LobbyProcess(const std::filesystem::path& events, const std::filesystem::path& files);
    ~LobbyProcess();
    LobbyProcess(const LobbyProcess&) = delete;
    LobbyProcess& operator=(const LobbyProcess&) = delete;

    [[nodiscard]] u16 Port() const { return muiPort; }
    [[nodiscard]] int Pid() const { return miPid; }
    /// Ends the service at once, as a crash would.
    void Kill();
    /// Stops the service answering, as a machine too busy to run it would, and lets it go on.
    void Pause();
    void Resume();

private:
    int miPid = -1;
    u16 muiPort = 0;
};
