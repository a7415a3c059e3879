#pragma once

#include <string>
#include <vector>

/// Runs this executable again with other arguments and waits for it. True if it ended with 0.
/// With `szStdoutPath`, what the child prints on standard output goes to that file in place of
/// this process's standard output.
///
/// The console is switched on once in a program's life, so each test and each benchmark gets a
/// process of its own.
bool RunInOwnProcess(const std::vector<std::string>& arguments, const char* szStdoutPath = nullptr);
