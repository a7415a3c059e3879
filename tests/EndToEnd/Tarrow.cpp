#include "EndToEnd/Tarrow.h"

#include "Support/TestBytes.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

Tarrow::Tarrow(std::vector<std::string> arguments, const std::string& display)
{
    // The tests lie one folder below the executable.
    const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    arguments.insert(arguments.begin(), bin / "tarrow");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_DATA_HOME", mDir.Path().c_str(), 1);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const auto& [iFile, pszName] : {std::pair{STDOUT_FILENO, "out"}, {STDERR_FILENO, "err"}}) {
        posix_spawn_file_actions_addopen(&files, iFile, (mDir.Path() / pszName).c_str(),
                                         O_WRONLY | O_CREAT, 0600);
    }
    const int iError = posix_spawn(&mChild, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (iError != 0)
        throw std::system_error(iError, std::generic_category(), argv[0]);
}

std::string Tarrow::Out() const
{
    return ReadText(mDir.Path() / "out");
}

void Tarrow::Signal(int iSignal) const
{
    kill(mChild, iSignal);
}

Tarrow::~Tarrow()
{
    if (mChild > 0 && !mbWaited) {
        kill(mChild, SIGKILL);
        waitpid(mChild, nullptr, 0);
    }
}

RunResult Tarrow::Wait()
{
    int iStatus = 0;
    waitpid(mChild, &iStatus, 0);
    mbWaited = true;
    return {WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -WTERMSIG(iStatus),
            ReadText(mDir.Path() / "out"), ReadText(mDir.Path() / "err")};
}

namespace {

/// Presses A over the first frames: the sample's title movie is skipped, and nothing else of the
/// sample takes A.
constexpr char kSkipIntro[] = "0 0 press a\n10 0 release a\n";

bool Has(const std::vector<std::string>& arguments, const std::string& option)
{
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

} // namespace

RunResult Play(int iFrames, std::vector<std::string> arguments)
{
    if (!Has(arguments, "--input") && !Has(arguments, "--disc"))
        return PlayWithInput(iFrames, "", std::move(arguments));
    return PlayUntouched(iFrames, std::move(arguments));
}

RunResult PlayUntouched(int iFrames, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(),
                     {"--headless", "--virtual-clock", "--frames", std::to_string(iFrames)});
    // Last, so that the places of the caller's own arguments stay as they were.
    arguments.push_back("-Trace");
    return Tarrow(std::move(arguments)).Wait();
}

Shown PlayAndShow(int iFrames, std::vector<std::string> arguments)
{
    const TempDir dir;
    arguments.insert(arguments.end(), {"--screenshot", dir.Path() / "last.png"});
    Shown shown{Play(iFrames, std::move(arguments)), {}};
    shown.picture = ReadPNG(dir.Path() / "last.png");
    return shown;
}

RunResult PlayWithInput(int iFrames, const std::string& input, std::vector<std::string> arguments)
{
    const TempDir dir;
    const std::filesystem::path file = dir.Path() / "input";
    std::ofstream(file) << (Has(arguments, "--disc") ? "" : kSkipIntro) << input;
    arguments.insert(arguments.begin(), {"--input", file});
    return PlayUntouched(iFrames, std::move(arguments));
}

std::vector<std::string> LinesStarting(const std::string& out, const std::string& start)
{
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        if (line.rfind(start, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}
