/*
 * Starts a second copy of the running executable with posix_spawn, blocks until it ends and turns
 * its wait status into a bool.
 */
#include "Support/OwnProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

bool RunInOwnProcess(const std::vector<std::string>& arguments, const char* szStdoutPath)
{
    std::string program = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (szStdoutPath)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, szStdoutPath,
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // Text still buffered here would otherwise come out after the child's when both share an
    // output.
    std::fflush(nullptr);
    pid_t child = 0;
    int iStatus = 0;
    const bool bSpawned =
        posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // A raw status of 0 means a normal exit with code 0, so death by a signal is false too.
    return bSpawned && waitpid(child, &iStatus, 0) == child && iStatus == 0;
}
