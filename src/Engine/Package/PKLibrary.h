#pragma once

#include "Platform/Types.h"

// What the libraries that a package reads by itself have in common: a count, then named entries.

class BUStream;
class LDChunk;
class PKPackage;

/// Handles have 16 bits for an entry's index.
inline constexpr u32 kPKMaxLibraryEntries = 0xFFFF;

/// Reads the count sub-chunk. False, with a reason, if that many entries cannot follow it.
[[nodiscard]] bool PKReadEntryCount(LDChunk& library, BUStream& stream, u32& uiCount);

/// Reads the header with which an entry begins. False if the entry is for another language, or if
/// the header is damaged, which fails the stream.
[[nodiscard]] bool PKReadEntryName(LDChunk& entry, BUStream& stream, const PKPackage& package,
                                   u32& uiCRC);
