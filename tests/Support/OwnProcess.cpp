#include "Support/OwnProcess.h"

#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

bool RunInOwnProcess(const std::vector<std::string>& arguments)
{
    std::string program = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t child = 0;
    int iStatus = 0;
    return posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(child, &iStatus, 0) == child && iStatus == 0;
}
