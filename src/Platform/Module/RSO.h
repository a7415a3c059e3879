#pragma once

#include "Platform/Types.h"

#include <span>

// The module linker. A module is a shared object; what it may import from the program is listed in
// src/API/Exports.list.

struct RSOLinkResult {
    void* pStart = nullptr;         ///< The start function, or null.
    const char* pszError = nullptr; ///< Why it is null. Valid until the next link.
};

/// Links a module from its file's bytes, which the caller may then free, and runs its static
/// constructors. All its imports must resolve now. A module is never unlinked. A crash while it
/// links ends the program with a line that names the module by `pszName`, as "L:/gamelogic.rso".
[[nodiscard]] RSOLinkResult RSOLink(std::span<const u8> image, const char* pszStartFunction,
                                    const char* pszName);
