#pragma once

#include "Platform/Types.h"

#include <span>

// What the two tables of drive letters have in common.

constexpr u32 kBUNbDrives = 26;

/// Room for a path on the disc, with its terminator.
constexpr u32 kBUMaxPath = 260;

/// 0 for A or a, and so on; kBUNbDrives for any other character.
[[nodiscard]] constexpr u32 BUGetDriveIndex(char cLetter)
{
    if (cLetter >= 'A' && cLetter <= 'Z')
        return static_cast<u32>(cLetter - 'A');
    return cLetter >= 'a' && cLetter <= 'z' ? static_cast<u32>(cLetter - 'a') : kBUNbDrives;
}

[[nodiscard]] constexpr bool BUHasDrive(const char* pszPath)
{
    return pszPath[0] != '\0' && pszPath[1] == ':';
}

/// Writes one text after the other. If they do not fit the result is empty, as a path that is cut
/// short might name another file.
void BUConcatPath(std::span<char> out, const char* pszFirst, const char* pszSecond = "");

/// Writes a directory, ending in "/".
void BUStoreDirectory(std::span<char> out, const char* pszDirectory);

/// Writes a directory that ends in "/" and then a path, less one leading slash of either kind.
void BUJoinPath(std::span<char> out, const char* pszDirectory, const char* pszPath);
