/*
 * Boots the host, runs the engine only if preparation succeeds, and leaves the program either way.
 */
#include "Engine/GEEngineMgr.h"
#include "Platform/Host/Host.h"

int main(int argc, char** argv)
{
    const HostCommandLine commandLine = HostBoot(argc, argv);
    if (GEEngineMgr::PrepareProgram(commandLine.argc, commandLine.argv))
        GEEngineMgr::Run();
    GEEngineMgr::LeaveProgram();
}
