/*
 * Streams a sound file through a set of buffers without doing the I/O itself: it hands out
 * transfers to be issued and learns their results through `Completed` or `ReadRefused`. `Opened`
 * comes first; the first read then brings the header, and `ReadHeader` finds the payload and lets
 * further reads follow. Buffers are numbered in order of issue, and `Read` uses them up in that
 * order, freeing each for another transfer. A looping stream queues the payload's start behind its
 * end, and `Rewind` moves the position there. After `Fail`, no reads are handed out and `Read`
 * gives nothing.
 */
#include "Platform/Sound/SKStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr u64 kNothingToRead = ~u64{0};
}

SKStream::SKStream(AkFileID fileID, u32 uiGranularity, bool bLooping)
    : muiFileID(fileID), muiGranularity(uiGranularity), mbLooping(bLooping)
{
    for (Buffer& buffer : mBuffers) {
        buffer.bytes.resize(uiGranularity);
        // Lets `Completed` find the stream from the transfer's cookie alone; it ties the buffers
        // to this object's address.
        buffer.pStream = this;
    }
}

void SKStream::Fail(std::string reason, bool bDamaged)
{
    // The first reason is kept: later failures often only follow from it.
    if (meState != kState_Failed) {
        mError = std::move(reason);
        mbDamaged = bDamaged;
    }
    meState = kState_Failed;
}

void SKStream::Opened(AKRESULT eResult, const AkFileDesc& desc, AkUInt32 uiBlockSize)
{
    if (eResult != AK_Success) {
        char text[80];
        std::snprintf(text, sizeof(text), "streamed file 0x%08X does not open", muiFileID);
        Fail(text, false); // The game knows why.
        return;
    }
    mDesc = desc;
    // Set before the checks below, so a file they refuse still counts as open.
    mbOpen = true;
    muiBlockSize = std::max<AkUInt32>(uiBlockSize, 1);
    // Reads advance by whole granules, so this keeps their file positions on block boundaries.
    if (muiGranularity % muiBlockSize != 0 || desc.iFileSize <= 12) {
        Fail("streamed file with a bad block size or length");
        return;
    }
    meState = kState_Header;
    muiNextRead = 0;
}

std::vector<AkAsyncIOTransferInfo*> SKStream::TakeReadsToIssue()
{
    std::vector<AkAsyncIOTransferInfo*> reads;
    if (meState != kState_Header && meState != kState_Playing)
        return reads;
    for (Buffer& buffer : mBuffers) {
        if (buffer.eState != Buffer::kFree || muiNextRead == kNothingToRead)
            continue;
        // Until the header is known, only the first block is read.
        if (meState == kState_Header && muiNextRead != 0)
            break;
        const u64 uiFileSize = static_cast<u64>(mDesc.iFileSize);
        // Transfers may complete in any order; the serial keeps the order in which their bytes are
        // consumed.
        buffer.uiSerial = muiReadSerial++;
        buffer.uiFilePos = muiNextRead;
        buffer.uiSize = 0;
        buffer.eState = Buffer::kPending;
        buffer.transfer = {};
        buffer.transfer.uFilePosition = muiNextRead;
        buffer.transfer.uBufferSize = muiGranularity;
        // The last read is cut at the file's end: with granules of 4096, a file of 10000 bytes
        // asks for 1808 at 8192.
        buffer.transfer.uRequestedSize =
            static_cast<u32>(std::min<u64>(muiGranularity, uiFileSize - muiNextRead));
        buffer.transfer.pBuffer = buffer.bytes.data();
        buffer.transfer.pCookie = &buffer;
        reads.push_back(&buffer.transfer);

        const u64 uiEnd = muiNextRead + buffer.transfer.uRequestedSize;
        const u64 uiStop = meState == kState_Playing ? PayloadEnd() : uiFileSize;
        if (meState == kState_Header) {
            muiNextRead = uiEnd < uiFileSize ? uiEnd : kNothingToRead;
            break;
        }
        // A loop restarts at the block that holds the payload's start: with blocks of 2048 and
        // data at 5000 it reads from 4096, and `Read` skips the first 904 bytes.
        if (uiEnd < uiStop)
            muiNextRead = uiEnd;
        else
            muiNextRead =
                mbLooping ? mInfo.uiDataOffset / muiBlockSize * muiBlockSize : kNothingToRead;
    }
    return reads;
}

void SKStream::ReadRefused(AkAsyncIOTransferInfo* pTransfer)
{
    static_cast<Buffer*>(pTransfer->pCookie)->eState = Buffer::kFree;
    Fail("the device refused a read");
}

void SKStream::Completed(const AkAsyncIOTransferInfo& transfer, AKRESULT eResult)
{
    auto& buffer = *static_cast<Buffer*>(transfer.pCookie);
    SKStream& self = *buffer.pStream;
    // A transfer that is no longer pending has been dealt with already, so a repeated completion
    // changes nothing.
    if (buffer.eState != Buffer::kPending)
        return;
    if (eResult != AK_Success || transfer.uRequestedSize == 0) {
        buffer.eState = Buffer::kFree;
        self.Fail(eResult == AK_Cancelled ? "a read was cancelled" : "a read failed",
                  eResult != AK_Cancelled);
        return;
    }
    buffer.uiSize = std::min(transfer.uRequestedSize, self.muiGranularity);
    buffer.eState = Buffer::kFull;
    if (self.meState == kState_Header && buffer.uiFilePos == 0)
        self.ReadHeader(buffer);
}

void SKStream::ReadHeader(Buffer& buffer)
{
    std::string reason;
    if (!SKParseMedia({buffer.bytes.data(), buffer.uiSize}, static_cast<u64>(mDesc.iFileSize),
                      mInfo, reason)) {
        Fail("streamed media: " + reason);
        return;
    }
    // Later reads stop at the payload's end, so this also keeps the size left in
    // `TakeReadsToIssue` from wrapping below zero.
    if (PayloadEnd() > static_cast<u64>(mDesc.iFileSize)) {
        Fail("streamed media whose data runs past the file");
        return;
    }
    meState = kState_Playing;
    // The header's buffer stays full, so payload bytes that came with it are consumed from there.
    muiConsumed = mInfo.uiDataOffset;
    const u64 uiEnd = buffer.uiFilePos + buffer.uiSize;
    if (uiEnd >= PayloadEnd())
        muiNextRead = mbLooping ? mInfo.uiDataOffset / muiBlockSize * muiBlockSize : kNothingToRead;
    else
        muiNextRead = uiEnd;
}

bool SKStream::ReadsPending() const
{
    // While this holds, a transfer handed out still points into these buffers.
    return std::any_of(mBuffers.begin(), mBuffers.end(),
                       [](const Buffer& b) { return b.eState == Buffer::kPending; });
}

const SKStream::Buffer* SKStream::WithSerial(u64 uiSerial) const
{
    for (const Buffer& buffer : mBuffers) {
        if (buffer.eState == Buffer::kFull && buffer.uiSerial == uiSerial)
            return &buffer;
    }
    return nullptr;
}

SKStream::Buffer* SKStream::Current()
{
    return const_cast<Buffer*>(WithSerial(muiConsumeSerial));
}

size_t SKStream::Available() const
{
    if (meState != kState_Playing)
        return 0;
    size_t uiBytes = 0;
    u64 uiAt = muiConsumed;
    for (u64 s = muiConsumeSerial; s < muiConsumeSerial + mBuffers.size(); ++s) {
        const Buffer* pBuffer = WithSerial(s);
        if (pBuffer == nullptr || uiAt < pBuffer->uiFilePos)
            break;
        const u64 uiEnd = std::min(pBuffer->uiFilePos + pBuffer->uiSize, PayloadEnd());
        if (uiAt >= uiEnd)
            break;
        uiBytes += uiEnd - uiAt;
        // Buffers beyond this one may already hold the next round of a loop, which does not count
        // until `Rewind`.
        if (uiEnd == PayloadEnd())
            break;
        uiAt = uiEnd;
    }
    return uiBytes;
}

bool SKStream::Complete() const
{
    return meState == kState_Playing && Available() == PayloadEnd() - muiConsumed;
}

size_t SKStream::Read(u8* pTarget, size_t n)
{
    size_t uiDone = 0;
    while (uiDone < n && meState == kState_Playing && muiConsumed < PayloadEnd()) {
        Buffer* pBuffer = Current();
        if (pBuffer == nullptr || muiConsumed < pBuffer->uiFilePos)
            break;
        const u64 uiEnd = std::min(pBuffer->uiFilePos + pBuffer->uiSize, PayloadEnd());
        const size_t uiTake = static_cast<size_t>(std::min<u64>(n - uiDone, uiEnd - muiConsumed));
        std::memcpy(pTarget + uiDone, pBuffer->bytes.data() + (muiConsumed - pBuffer->uiFilePos),
                    uiTake);
        uiDone += uiTake;
        muiConsumed += uiTake;
        // The end may be the payload's rather than the buffer's; any file bytes after the payload
        // are dropped with it.
        if (muiConsumed >= uiEnd) {
            // This buffer is spent: it takes the next read.
            pBuffer->eState = Buffer::kFree;
            ++muiConsumeSerial;
        }
    }
    return uiDone;
}

bool SKStream::Rewind()
{
    // Refused before the payload's end, since the next buffers in order still hold the rest of
    // this round.
    if (!mbLooping || meState != kState_Playing || muiConsumed != PayloadEnd())
        return false;
    muiConsumed = mInfo.uiDataOffset;
    return true;
}
