#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUPool.h"

/// A streamed sound whose bytes the game hands over itself, such as a cutscene's soundtrack. Both
/// functions are called on the file reader's thread, with positions and sizes in bytes of the
/// sound.
struct ADIndirectStream {
    using GetDataFunc = void (*)(void* pUserData, void* pUserArg, u8* pDest, u32 uiStreamCRC,
                                 u64 uiPosition, u32 uiSize);
    using IsDataReadyFunc = bool (*)(void* pUserData, void* pUserArg, u32 uiStreamCRC,
                                     u64 uiPosition, u32 uiSize);

    u32 uiFileNameCRC = 0; ///< Of the file whose subtitles go with it.
    u32 uiStreamCRC = 0;
    u32 uiTotalStreamSize = 0;
    void* pUserData = nullptr;
    void* pUserArg = nullptr;
    GetDataFunc getIndirectStreamAudioDataFunc = nullptr;
    IsDataReadyFunc indirectStreamIsDataReadyFunc = nullptr;
};

/// An indirect stream as the bank manager files it, by stream CRC. Made and filed by its feeder,
/// which takes it out again through the bank manager.
struct ADIndirectStreamInfos : BUListNode<ADIndirectStreamInfos> {
    BU_POOLED(ADIndirectStreamInfos, 16, 16, 8, kMemoryHeap_Custom);

    [[nodiscard]] u32 GetKey() const { return indStreamInfos.uiStreamCRC; }

    ADIndirectStream indStreamInfos;
};
