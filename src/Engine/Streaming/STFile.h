#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Streaming/wii/STFile_wii.h"

/// The one open record of a disc file, shared by all streams on its path and owned by the stream
/// manager. Its worker opens and reads it, the decompression worker inflates its sectors, and any
/// thread may ask for its geometry once it is open.
///
/// Data moves in buffer-fulls: a 32 KB block of a plain file, or what one compressed sector yields.
class STFile final : public STFileImp {
public:
    BU_POOLED(STFile, 16, 32, 16, kMemoryHeap_Custom);

    STFile(const char* pszPath, u32 uiWorker);

    /// Also true for the ".pak" path of a file that was opened as its ".pkz".
    [[nodiscard]] bool IsSameFile(const char* pszPath) const;

    /// No file has a cached twin on this console.
    [[nodiscard]] bool IsCacheFile() const { return false; }

    /// Opens the file or, for a missing package, its compressed twin.
    STIOErrors_e Open(u32 uiOpenFlags);
    STIOErrors_e ReadFileHeader();
    void InitUncompressedFile();

    /// Where the buffer-full that holds a position starts.
    [[nodiscard]] u64 GetReadOffset(u64 uiPos) const;

    /// The length of the buffer-full that starts at a position.
    [[nodiscard]] u32 GetDataReadSize(u64 uiPos) const;

    /// Where on the disc the buffer-full that holds a position is stored.
    [[nodiscard]] u64 GetDiscOffset(u64 uiPos) const;

    /// True if one of the two disc buffers holds the block at a disc offset.
    [[nodiscard]] bool IsOffsetAvailable(u64 uiDiscOffset) const;

    /// Reads the block of a plain file that holds a position.
    STIOErrors_e ReadBlock(u8* pDest, u64 uiPos);

    /// Lends a disc buffer, filled with the stored bytes for a position. Whatever the result, the
    /// caller is to signal and release it.
    STIOErrors_e ReadInternal(STIOBuffer*& pLent, u64 uiPos);

    STIOErrors_e WriteInternal(const STIOBuffer& source);

    /// Inflates the sector in a lent disc buffer, and gives the size that it yielded. A plain
    /// file's buffer is copied: at most `uiSize` bytes, which becomes the number copied.
    STIOErrors_e DecompressBuffer(const STIOBuffer& source, u8* pDest, u32& uiSize);

    STFile* mpNextFile = nullptr;
    const u32 muiWorker;

private:
    static bool CompressionCallback(void* pFile, u8* pData, u32 uiSize, u32 uiFilePos);

    STIOErrors_e DecodeHeader(STIOBuffer& firstBlock);

    /// The index of the disc buffer whose data starts at the offset; past the last if none does.
    [[nodiscard]] u32 FindDiscBuffer(u64 uiDiscOffset) const;
};
