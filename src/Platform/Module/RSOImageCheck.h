#pragma once

#include "Platform/Types.h"

#include <span>

/// What in a module's file the host's linker would trip over, found before it maps the file: the
/// headers, the segments and sections that they place, and the dynamic tables (strings, symbols,
/// hash, relocations, constructors), all checked against the file's size and against each other.
/// Null when nothing is wrong that this can see; otherwise why, as "it is cut short: ...".
/// Code and data bytes carry no check of their own, so damage there may still pass.
[[nodiscard]] const char* RSOFindImageFlaw(std::span<const u8> image);
