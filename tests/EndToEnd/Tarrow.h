#pragma once

#include "Support/ReadPNG.h"
#include "Support/TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

/// How a run of the executable ended.
struct RunResult {
    int iStatus = -1; ///< The exit status, or minus the signal that killed it.
    std::string out;
    std::string err;
};

/// The real executable, with console storage of its own. It runs without a display unless it is
/// given one, such as ":1".
class Tarrow {
public:
    explicit Tarrow(std::vector<std::string> arguments, const std::string& display = {});
    /// A run that nobody waited for, as when a test stops at a failed assertion, is killed.
    ~Tarrow();
    Tarrow(const Tarrow&) = delete;
    Tarrow& operator=(const Tarrow&) = delete;

    [[nodiscard]] pid_t Pid() const { return mChild; }
    /// What it has printed on standard output so far.
    [[nodiscard]] std::string Out() const;
    void Signal(int iSignal) const;
    RunResult Wait();

private:
    TempDir mDir;
    pid_t mChild = 0;
    bool mbWaited = false;
};

/// Plays that many frames headless on the virtual clock, with "-Trace", so that the sample's
/// objects in every scene tell what they do. On the sample disc, A skips the title movie unless
/// an input file is given.
RunResult Play(int iFrames, std::vector<std::string> arguments = {});

/// The same, title movie and all.
RunResult PlayUntouched(int iFrames, std::vector<std::string> arguments = {});

/// The same, with the controller input that these lines of an input file give, after the A that
/// skips the title movie.
RunResult PlayWithInput(int iFrames, const std::string& input,
                        std::vector<std::string> arguments = {});

/// A run and the last picture it showed.
struct Shown {
    RunResult run;
    GXImage picture;
};

/// Plays as Play does, and keeps the last picture.
Shown PlayAndShow(int iFrames, std::vector<std::string> arguments = {});

/// The lines of a run's output that begin with `start`, in order.
[[nodiscard]] std::vector<std::string> LinesStarting(const std::string& out,
                                                     const std::string& start);
