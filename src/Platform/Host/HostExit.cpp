/*
 * Prints the program's messages to standard error, one line each, and keeps the status it will end
 * with. The reporting functions share one formatting helper; two of them then change an atomic
 * status that starts as orderly. HostFatal ends the process itself instead.
 */
#include "Platform/Host/HostExit.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<HostExitStatus_e> sStatus = kHostExit_Orderly;

void PrintLine(const char* pszFormat, va_list args)
{
    // Formatted first, so that lines of different threads never interleave.
    char szLine[1024];
    std::vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    std::fprintf(stderr, "tarrow: %s\n", szLine);
}

} // namespace

void HostWarn(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    PrintLine(pszFormat, args);
    va_end(args);
}

void HostReportFailure(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    PrintLine(pszFormat, args);
    va_end(args);
    // Only an orderly status gives way: if kHostExit_Usage (2) is already stored, the exchange
    // fails and 2 stays.
    HostExitStatus_e eOrderly = kHostExit_Orderly;
    sStatus.compare_exchange_strong(eOrderly, kHostExit_Failure);
}

void HostReportUsage(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    PrintLine(pszFormat, args);
    va_end(args);
    sStatus = kHostExit_Usage;
}

void HostFatal(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    PrintLine(pszFormat, args);
    va_end(args);
    // _Exit runs no atexit handlers or static destructors, so buffered output is flushed here
    // first.
    std::fflush(nullptr);
    std::_Exit(kHostExit_Failure);
}

HostExitStatus_e HostGetExitStatus()
{
    return sStatus;
}
