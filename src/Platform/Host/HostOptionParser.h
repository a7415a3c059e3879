#pragma once

#include "Platform/Host/HostExit.h"
#include "Platform/Host/HostOptions.h"

#include <variant>

/// Reads the two-dash options and leaves the rest to the engine. After `--help` or wrong usage it
/// has printed what is to be said, and returns the status to end with.
[[nodiscard]] std::variant<HostOptions, HostExitStatus_e>
HostParseCommandLine(int argc, const char* const* argv);
