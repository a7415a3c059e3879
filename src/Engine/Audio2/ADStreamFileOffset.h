#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUPool.h"

/// Where one streamed sound lies in the streamed-sound file. Owned by the bank manager, which files
/// it by the sound's CRC; the file reader keeps copies in its open files. Positions are absolute.
struct ADStreamFileOffset : BUListNode<ADStreamFileOffset> {
    BU_POOLED(ADStreamFileOffset, 16, 3584, 256, kMemoryHeap_Custom);

    static constexpr u32 kStoredSize = 32;

    [[nodiscard]] u32 GetKey() const { return uiCRC; }

    u64 uiFileOffset = 0; ///< Of the sound's chunks.
    u32 uiFlags = 0;
    u32 uiCRC = 0;
    u32 uiExtraHeaderSize = 0; ///< 0 when it has no subtitles or phonemes.
    u32 uiPaddingSize = 0;
    u64 uiWaveBinaryAbsOffset = 0; ///< Of the wave data itself.
    u32 uiWaveBinarySize = 0;
    u32 uiPakId = 0; ///< The package whose catalogue named it; two may name one sound.
};

/// One streamed sound that a package's catalogue lists, for the languages of `uiLanguageMask`.
/// Owned by the bank manager, in the package's own table.
struct ADPakStreamedFile : BUListNode<ADPakStreamedFile> {
    BU_POOLED(ADPakStreamedFile, 16, 512, 256, kMemoryHeap_Custom);

    [[nodiscard]] u32 GetKey() const { return uiCRC; }

    u32 uiCRC = 0;
    u32 uiLanguageMask = 0;
};
