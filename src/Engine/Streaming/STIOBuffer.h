#pragma once

#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Multithread/BUWaitableEvent.h"
#include "Engine/Streaming/STTypes.h"

#include <span>

class STFile;

/// A block of memory that shows a range of a file, passed between a stream and the workers by its
/// event: whoever resets that has the buffer until it is signalled again.
///
/// The range is set as soon as a read is made for it, so ask again after waiting.
struct STIOBuffer {
    /// The data size while a read waits for its file's header, which decides the real range.
    static constexpr u32 kPlaceholderSize = 1;

    STIOBuffer() { waitOperation.Signal(); }
    STIOBuffer(const STIOBuffer&) = delete;
    STIOBuffer& operator=(const STIOBuffer&) = delete;
    ~STIOBuffer();

    void AddRef();
    void Release();

    /// Gives the buffer memory that the drive can read into, unless it has some.
    void Allocate(u32 uiNeededSize);

    /// Forgets the range and the last use.
    void Empty();

    [[nodiscard]] bool Holds(const STFile* pFile, u64 uiPos) const
    {
        return pOwner == pFile && uiPos >= uiFilePos && uiPos - uiFilePos < uiDataSize;
    }

    /// The first of the buffers that holds the position, with true; else the least used one.
    static bool FindOrLessUsed(std::span<STIOBuffer* const> buffers, const STFile* pFile, u64 uiPos,
                               STIOBuffer*& pOut);

    int iRefCount = 1;
    BUWaitableEvent waitOperation;
    u32 uiUsageCount = 0; ///< A stamp that rises with each use.
    const STFile* pOwner = nullptr;
    u64 uiFilePos = kSTUnknown; ///< Uncompressed; a disc offset in a file's own two buffers.
    u32 uiSize = kSTBlockSize;
    u32 uiDataSize = 0;
    STIOErrors_e uiLastError = STIOError_Success; ///< How the last task on it ended.
    u8* pBuffer = nullptr;
};
