#pragma once

#include "Platform/Host/HostExit.h"
#include "Platform/Host/HostOptions.h"

#include <variant>

/// Reads the two-dash options and leaves the rest to the engine. After `--help` or wrong usage it
/// has printed what is to be said, and returns the status to end with.
[[nodiscard]] std::variant<HostOptions, HostExitStatus_e>
HostParseCommandLine(int argc, const char* const* argv);

/// Checks that there is a disc to play (kHostExit_Usage when --disc is missing and no sample disc
/// lies beside the program), that the disc's root is a folder, that the files which the options
/// name can be written and that the storage's folder can be used, making it if it is missing, so
/// that a run does not fail at its end. Says why not in one line, and returns kHostExit_Failure
/// then.
[[nodiscard]] HostExitStatus_e HostCheckPlaces(const HostOptions& options);
