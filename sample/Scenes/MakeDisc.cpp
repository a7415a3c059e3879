/*
 * Builds the sample disc into the one directory given, and turns an exception into a reported
 * failure and exit status.
 */
#include "Platform/Host/HostExit.h"
#include "Scenes/SampleDisc.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        HostWarn("usage: %s DIRECTORY", argv[0]);
        return kHostExit_Usage;
    }
    try {
        MakeSampleDisc().WriteTo(argv[1]);
    } catch (const std::exception& error) {
        HostReportFailure("%s", error.what());
    }
    return HostGetExitStatus();
}
