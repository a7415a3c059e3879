#pragma once

#include <string>
#include <vector>

/// Runs this executable again with other arguments and waits for it. True if it ended with 0.
///
/// The console is switched on once in a program's life, so each test and each benchmark gets a
/// process of its own.
bool RunInOwnProcess(const std::vector<std::string>& arguments);
