#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Audio2/ADIndirectStream.h"
#include "Engine/Audio2/ADStreamFileOffset.h"

#include <cstdint>

class PKPackage;
class RZAudioBankBase;

enum ADWwiseFileHandleFlags_e : u32 {
    kFileHandleFlag_Streamed = 0x1,
    kFileHandleFlag_Indirect = 0x2,
    kFileHandleFlag_Closed = 0x4,
    kFileHandleFlag_CachedStream = 0x8,
    kFileHandleFlag_ClosedByKit = 0x100, ///< Freed with the last of its queued reads.
};
API_FLAG_OPERATORS(ADWwiseFileHandleFlags_e)

/// One file that the sound kit has open through the file reader; the kit keeps its address in the
/// file's descriptor. Owned by the file reader, which frees it once the kit has closed it and no
/// queued read refers to it any more.
struct ADWwiseFileHandle : BUListNode<ADWwiseFileHandle> {
    virtual ~ADWwiseFileHandle() = default;

    [[nodiscard]] uintptr_t GetKey() const { return reinterpret_cast<uintptr_t>(this); }
    [[nodiscard]] bool Has(ADWwiseFileHandleFlags_e eFlag) const { return uiFlags & eFlag; }

    /// Where the kit's file starts in the engine's file, and its size, in bytes.
    [[nodiscard]] virtual u64 GetStartPos() const = 0;
    [[nodiscard]] virtual u64 GetSize() const = 0;

    ADWwiseFileHandleFlags_e uiFlags{};
    u32 uiNbTasks = 0; ///< Queued reads of the file, which keep it alive.
};

/// A sound bank inside its package's file. Holds a usage of the bank and counts itself among the
/// users of the package's stream, so that neither goes while the kit has the file open.
struct ADWwiseInMemoryFileHandle final : ADWwiseFileHandle {
    BU_POOLED(ADWwiseInMemoryFileHandle, 16, 96, 16, kMemoryHeap_Custom);

    [[nodiscard]] u64 GetStartPos() const override { return muiFileOffset; }
    [[nodiscard]] u64 GetSize() const override { return uiDataSize; }

    RZAudioBankBase* pBank = nullptr;
    PKPackage* pPackage = nullptr;
    u32 uiPakId = 0;
    u32 uiDataSize = 0;
    u64 muiFileOffset = 0; ///< Of the bank's data in the package's file.
};

/// A streamed sound of the streamed-sound file.
struct ADWwiseStreamingFileHandle final : ADWwiseFileHandle {
    BU_POOLED(ADWwiseStreamingFileHandle, 16, 32, 8, kMemoryHeap_Custom);

    [[nodiscard]] u64 GetStartPos() const override { return streamingFileInfos.uiFileOffset; }
    [[nodiscard]] u64 GetSize() const override { return streamingFileInfos.uiWaveBinarySize; }

    u32 uiLoadedExtraHeaderCRC = 0xFFFFFFFF; ///< The file whose subtitles it filed, if any.
    ADStreamFileOffset streamingFileInfos;
};

/// A sound whose bytes its feeder hands over.
struct ADWwiseIndirectStreamFileHandle final : ADWwiseFileHandle {
    BU_POOLED(ADWwiseIndirectStreamFileHandle, 16, 16, 8, kMemoryHeap_Custom);

    [[nodiscard]] u64 GetStartPos() const override { return 0; }
    [[nodiscard]] u64 GetSize() const override { return indStreamInfos.uiTotalStreamSize; }

    ADIndirectStream indStreamInfos;
};
