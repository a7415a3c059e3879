#pragma once

#include "API/APIPackageTypes.h"

#include <span>

/// What is known of a package before it is loaded. Owned by the package manager, which lets no
/// dependency out of range and no cycle of them in.
struct PKPackageInfo {
    static constexpr u32 kNameSize = 128;
    static constexpr u32 kMaxDependencies = 8;
    static constexpr u32 kDefaultCachePriority = 100;
    static constexpr u32 kLoadFlag_Pooled = 0x80000000; ///< The record is not freed by itself.

    [[nodiscard]] std::span<const u16> GetDependencies() const
    {
        return {puiPakDeps, uiPakDepCount};
    }

    [[nodiscard]] u32 GetLoadFlags() const { return uiLoadFlags & ~kLoadFlag_Pooled; }

    char zName[kNameSize] = {}; ///< The file's path.
    u32 uiPakDepCount = 0;
    u16 puiPakDeps[kMaxDependencies] = {};
    u32 uiLoadFlags = 0;
    u32 uiCachePriority = kDefaultCachePriority;
    u32 uiPackagePausableMask = 0xFFFFFFFF; ///< The global pause bits that pause the package.
};
