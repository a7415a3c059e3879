#pragma once

enum HostExitStatus_e : int {
    kHostExit_Orderly = 0,
    kHostExit_Failure = 1,
    kHostExit_Usage = 2,
};

/// Prints one line on standard error. The program goes on, and its exit status is not affected.
[[gnu::format(printf, 1, 2)]] void HostWarn(const char* pszFormat, ...);

/// Prints one line on standard error. The program goes on, but will end with a failure status.
[[gnu::format(printf, 1, 2)]] void HostReportFailure(const char* pszFormat, ...);

/// Prints one line on standard error. The program goes on, but will end with the usage status,
/// which no later failure replaces: the run was wrong from its command line on.
[[gnu::format(printf, 1, 2)]] void HostReportUsage(const char* pszFormat, ...);

/// Prints one line on standard error and ends the program at once with a failure status.
[[noreturn, gnu::format(printf, 1, 2)]] void HostFatal(const char* pszFormat, ...);

/// The status that the program would end with now.
[[nodiscard]] HostExitStatus_e HostGetExitStatus();
