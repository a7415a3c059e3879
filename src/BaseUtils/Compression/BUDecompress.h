#pragma once

#include "BaseUtils/Compression/BUCompress.h"
#include "BaseUtils/Containers/BUHeapArray.h"

struct z_stream_s;

/// What a reader knows of one sector-compressed file. The tables do not change once they are read,
/// so any thread may map positions; only one at a time may inflate.
struct BUDecompressStruct {
    /// Refills `pData` with up to `uiSize` bytes from a file position. False with a reason.
    using RefillCallback = bool (*)(void* pUser, u8* pData, u32 uiSize, u32 uiFilePos);

    static constexpr u32 kNotCompressed = 0;
    static constexpr u32 kDamaged = 0xFFFFFFFF;

    BUDecompressStruct() = default;
    BUDecompressStruct(const BUDecompressStruct&) = delete;
    BUDecompressStruct& operator=(const BUDecompressStruct&) = delete;
    ~BUDecompressStruct() { Terminate(); }

    /// Reads and checks the header and the tables. `pData` holds the file's first `uiSize` bytes
    /// and is refilled if the tables go on beyond them. Returns the number of bytes they take,
    /// kNotCompressed, or kDamaged with a reason.
    [[nodiscard]] u32 InitV2(u8* pData, u32 uiSize, u64 uiFileSize, void* pUser,
                             RefillCallback pfnRefill);
    void Terminate();

    /// The sector that holds an uncompressed position; one of the last for a position past the end.
    [[nodiscard]] u32 GetSectorFromUncompPos(u64 uiUncompPos) const;
    [[nodiscard]] u64 GetCompPosFromUncompPos(u64 uiUncompPos) const;
    [[nodiscard]] u32 GetCompSectorIndex(u64 uiFileOffset) const;

    [[nodiscard]] u64 GetUncompStart(u32 uiSector) const;
    [[nodiscard]] u32 GetUncompSize(u32 uiSector) const;
    [[nodiscard]] u32 GetCompSize(u32 uiSector) const;

    BUCompressHeader mCompHeader{};
    BUHeapArray<u64> mpuiSectorTable; ///< Where each sector's uncompressed bytes end.
    BUHeapArray<u32> mpuiLookup;      ///< The sector in which each span of the data ends.
    u8* mpDecompBuffer = nullptr;     ///< Where the next sector goes; the caller sets it.
    u32 muiDecompSize = 0;            ///< What the last sector yielded.
    z_stream_s* mpzStrm = nullptr;

private:
    [[nodiscard]] bool CheckSectorTable() const;
    [[nodiscard]] bool CheckLookup() const;
    [[nodiscard]] bool StartInflating();
};

namespace BUDecompress {

/// Inflates one sector into `mpDecompBuffer`. False unless it yields all that the table promises
/// and leaves its zlib stream unfinished. Other threads run meanwhile.
[[nodiscard]] bool DecompressSectorBuffer(u32 uiSector, const u8* pSource, u32 uiSourceSize,
                                          BUDecompressStruct& state);

} // namespace BUDecompress
