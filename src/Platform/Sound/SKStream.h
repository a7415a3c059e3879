#pragma once

#include "Platform/Sound/AKStreamMgr.h"
#include "Platform/Sound/SKMedia.h"

#include <array>
#include <vector>

/// One streamed media file, read through the game's device in two buffers of the granularity
/// and fed to a decoder. The kit's lock guards it; the game's hooks are called from the mixing
/// thread outside that lock, with the requests that `Service` gathers.
class SKStream final : public SKByteSource {
public:
    enum State_e : u8 {
        kState_Closed,  ///< Not opened yet.
        kState_Header,  ///< Waiting for the first block.
        kState_Playing, ///< The header is known.
        kState_Failed,
    };

    SKStream(AkFileID fileID, u32 uiGranularity, bool bLooping);

    [[nodiscard]] AkFileID FileID() const { return muiFileID; }
    [[nodiscard]] State_e State() const { return meState; }
    [[nodiscard]] const SKMediaInfo& Info() const { return mInfo; }
    [[nodiscard]] const std::string& Error() const { return mError; }
    /// The stream failed on what its file holds, not because the game did not open it or called
    /// its reads off, as when the console switches off: the game hears of it.
    [[nodiscard]] bool IsDamaged() const { return meState == kState_Failed && mbDamaged; }
    void SetLooping(bool bLooping) { mbLooping = bLooping; }

    /// After the game's open (outside the lock).
    void Opened(AKRESULT eResult, const AkFileDesc& desc, AkUInt32 uiBlockSize);
    /// The reads to issue now: buffers that are free and a position still to read.
    [[nodiscard]] std::vector<AkAsyncIOTransferInfo*> TakeReadsToIssue();
    /// A read that the game refused at once.
    void ReadRefused(AkAsyncIOTransferInfo* pTransfer);
    /// A read's completion (any engine thread, under the kit's lock), found by its cookie.
    static void Completed(const AkAsyncIOTransferInfo& transfer, AKRESULT eResult);
    /// Whether reads are still with the game; the file may be closed only when none are.
    [[nodiscard]] bool ReadsPending() const;
    [[nodiscard]] AkFileDesc& Desc() { return mDesc; }
    [[nodiscard]] bool IsOpen() const { return mbOpen; }
    void MarkClosed() { mbOpen = false; }

    size_t Read(u8* pTarget, size_t n) override;
    [[nodiscard]] size_t Available() const override;
    [[nodiscard]] bool Complete() const override;
    bool Rewind() override;

private:
    struct Buffer {
        std::vector<u8> bytes;
        AkAsyncIOTransferInfo transfer;
        SKStream* pStream = nullptr;
        u64 uiSerial = 0;  ///< Buffers are consumed in the order they were read.
        u64 uiFilePos = 0; ///< Of the buffer's first byte.
        u32 uiSize = 0;    ///< Bytes that arrived.
        enum : u8 { kFree, kPending, kFull } eState = kFree;
    };

    void ReadHeader(Buffer& buffer);
    [[nodiscard]] Buffer* Current();
    [[nodiscard]] const Buffer* WithSerial(u64 uiSerial) const;
    void Fail(std::string reason, bool bDamaged = true);
    [[nodiscard]] u64 PayloadEnd() const { return u64{mInfo.uiDataOffset} + mInfo.uiDataSize; }

    AkFileID muiFileID;
    u32 muiGranularity;
    u32 muiBlockSize = 1;
    bool mbLooping;
    bool mbOpen = false;
    bool mbDamaged = false;
    State_e meState = kState_Closed;
    AkFileDesc mDesc;
    SKMediaInfo mInfo;
    std::string mError;
    std::array<Buffer, 2> mBuffers;
    u64 muiNextRead = 0;      ///< File position of the next read; all ones when all is read.
    u64 muiConsumed = 0;      ///< File position of the next byte for the decoder.
    u64 muiReadSerial = 0;    ///< Serial of the next read.
    u64 muiConsumeSerial = 0; ///< Serial of the buffer that the decoder reads.
};
