/*
 * Runs the lobby program as a child process, reads its port from the child's standard output, and
 * controls it by signals.
 */
#include "LobbyProcess.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

LobbyProcess::LobbyProcess(const std::filesystem::path& events, const std::filesystem::path& files)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    miPid = fork();
    if (miPid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        execl(TARROW_LOBBY, TARROW_LOBBY, "--port", "0", "--announce", "--events", events.c_str(),
              "--files", files.c_str(), nullptr);
        _exit(127);
    }
    // Without this close, fscanf would never see end of file if the child exited before printing a
    // port.
    close(pipeFds[1]);
    std::FILE* pOut = fdopen(pipeFds[0], "r");
    unsigned uiPort = 0;
    if (pOut && std::fscanf(pOut, "%u", &uiPort) == 1)
        muiPort = u16(uiPort);
    if (pOut)
        std::fclose(pOut);
}

LobbyProcess::~LobbyProcess()
{
    Kill();
}

void LobbyProcess::Kill()
{
    if (miPid <= 0)
        return;
    kill(miPid, SIGKILL);
    waitpid(miPid, nullptr, 0);
    // After the reaping the pid may be reused, so -1 turns later calls, the destructor's included,
    // into no-ops.
    miPid = -1;
}

void LobbyProcess::Pause()
{
    if (miPid > 0)
        kill(miPid, SIGSTOP);
}

void LobbyProcess::Resume()
{
    if (miPid > 0)
        kill(miPid, SIGCONT);
}
