#pragma once

#include "Platform/Types.h"

#include <span>

/// The start of a sector-compressed file; see docs/formats/compressed-files.md.
struct BUCompressHeader {
    static constexpr u32 kMagicNumber = 0xBABEB1B0;
    static constexpr u32 kStoredSize = 40;
    static constexpr u32 kMaxSectorSize = 0x8000;
    static constexpr u32 kMaxBigChunkSize = 0x40000;

    /// The number of entries in the lookup table.
    [[nodiscard]] u64 GetUncompFileNbSectors() const
    {
        return uiUncompFileSize / uiSectorSize + (uiUncompFileSize % uiSectorSize != 0);
    }

    u32 uiMagicNumber;
    u32 uiSectorSize;      ///< Of a compressed sector, and of the spans that the lookup indexes.
    u32 uiTotalHeaderSize; ///< Where sector 0 starts.
    u32 uiBigChunkSize;    ///< The most that one sector yields.
    u64 uiCompDataSize;
    u64 uiUncompFileSize;
    u32 uiNbSectorsCompData;
    u32 uiPadding;
};

/// The rule that pairs a ".pak" file with its compressed twin.
namespace BUCompress {

/// False if the name is not that of a package, or does not fit.
bool GetCompressedFileName(const char* pszName, std::span<char> out);

/// Gives the name itself, unless the disc holds only its compressed twin.
void GetLastUpdatedFile(const char* pszName, std::span<char> out);

} // namespace BUCompress
