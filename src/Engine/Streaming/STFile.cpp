/*
 * Opens a disc file, finds out whether it is compressed, and translates positions in the
 * uncompressed data into disc offsets and buffer sizes. ReadFileHeader comes after Open and before
 * any question of geometry, since it settles which of the two layouts applies. ReadInternal then
 * lends a disc buffer with the stored bytes, and DecompressBuffer turns these into the data that a
 * stream sees. The two disc buffers double as a small cache, looked up by disc offset, in which
 * the one used longest ago is refilled.
 */
#include "Engine/Streaming/STFile.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUStream.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cstring>

// ReadInternal asks for kSTBlockSize bytes from the start of a sector, so a larger sector would
// reach the inflation incomplete.
static_assert(BUCompressHeader::kMaxSectorSize <= kSTBlockSize, "a sector is read in one piece");

STFile::STFile(const char* pszPath, u32 uiWorker) : STFileImp(pszPath), muiWorker(uiWorker)
{
    for (STIOBuffer& buffer : mpBuffers)
        buffer.pOwner = this;
}

bool STFile::IsSameFile(const char* pszPath) const
{
    char szTwin[kBUMaxPath];
    return std::strcmp(pszPath, mszFilePath) == 0 ||
           (BUCompress::GetCompressedFileName(pszPath, szTwin) &&
            std::strcmp(szTwin, mszFilePath) == 0);
}

STIOErrors_e STFile::Open(u32 uiOpenFlags)
{
    // A file to be written keeps the path it was given. For reading, the chosen path replaces the
    // stored one, which is why IsSameFile also compares the twin's name.
    if (!(uiOpenFlags & BUStream::kW)) {
        char szChosen[kBUMaxPath];
        BUCompress::GetLastUpdatedFile(mszFilePath, szChosen);
        BUConcatPath(mszFilePath, szChosen);
    }
    return STFileImp::Open(uiOpenFlags);
}

void STFile::InitUncompressedFile()
{
    // A size other than 0 also tells ReadFileHeader that the header has been dealt with.
    muiNeededBufferSize = kSTBlockSize;
    mbIsCompressed = false;
    muiLastError = STIOError_Success;
}

STIOErrors_e STFile::ReadFileHeader()
{
    if (muiNeededBufferSize != 0 || muiFileSize == 0)
        return STIOError_Success;

    STIOBuffer* pFirstBlock = nullptr;
    // The file still counts as plain at this point, so position 0 means disc offset 0.
    STIOErrors_e error = ReadInternal(pFirstBlock, 0);
    if (error == STIOError_Success)
        error = DecodeHeader(*pFirstBlock);
    // ReadInternal resets the event and adds a reference even when the read fails. Without this
    // pair the next user of the buffer would wait forever.
    pFirstBlock->waitOperation.Signal();
    pFirstBlock->Release();
    // The file's own buffers keep their first reference: the last release would delete a member.
    BUAssert(pFirstBlock->iRefCount > 0);
    return error;
}

STIOErrors_e STFile::DecodeHeader(STIOBuffer& firstBlock)
{
    const u32 uiHeaderSize = mCompression.InitV2(firstBlock.pBuffer, kSTBlockSize, muiFileSize,
                                                 this, CompressionCallback);
    // The block stays listed under offset 0, so a following read of the file's start is served
    // from memory.
    if (uiHeaderSize == BUDecompressStruct::kNotCompressed) {
        InitUncompressedFile();
        return STIOError_Success;
    }

    // Long tables have passed through the buffer, so it may no longer show the first block.
    firstBlock.Empty();
    if (uiHeaderSize == BUDecompressStruct::kDamaged)
        return STIOError_OperationFailed;

    gpStreamMgrPtr->InitStaticDecompBuf();
    mbIsCompressed = true;
    // Rounded up to whole blocks: with 32 KB blocks, a chunk of 40000 bytes needs a buffer of
    // 65536.
    muiNeededBufferSize = BUAlignUp(mCompression.mCompHeader.uiBigChunkSize, kSTBlockSize);
    return STIOError_Success;
}

bool STFile::CompressionCallback(void* pFile, u8* pData, u32 uiSize, u32 uiFilePos)
{
    return static_cast<STFile*>(pFile)->Read(pData, uiFilePos, uiSize) == STIOError_Success;
}

u64 STFile::GetReadOffset(u64 uiPos) const
{
    if (mbIsCompressed)
        return mCompression.GetUncompStart(mCompression.GetSectorFromUncompPos(uiPos));
    // With 32 KB blocks, position 70000 belongs to the block that starts at 65536.
    return uiPos - uiPos % kSTBlockSize;
}

u32 STFile::GetDataReadSize(u64 uiPos) const
{
    if (mbIsCompressed)
        return mCompression.GetUncompSize(mCompression.GetSectorFromUncompPos(uiPos));
    // The last block is shorter: in a file of 70000 bytes, the one at 65536 holds 4464. The
    // position must not lie past the end, or the unsigned subtraction would wrap.
    return static_cast<u32>(std::min<u64>(kSTBlockSize, muiFileSize - uiPos));
}

u64 STFile::GetDiscOffset(u64 uiPos) const
{
    return mbIsCompressed ? mCompression.GetCompPosFromUncompPos(uiPos) : GetReadOffset(uiPos);
}

u32 STFile::FindDiscBuffer(u64 uiDiscOffset) const
{
    // The offset must be the exact start of the buffer's data, not just lie within it. The size is
    // tested too, because an emptied buffer holds nothing.
    const auto startsThere = [&](const STIOBuffer& buffer) {
        return buffer.uiFilePos == uiDiscOffset && buffer.uiDataSize != 0;
    };
    return static_cast<u32>(std::ranges::find_if(mpBuffers, startsThere) - mpBuffers);
}

bool STFile::IsOffsetAvailable(u64 uiDiscOffset) const
{
    return FindDiscBuffer(uiDiscOffset) < std::size(mpBuffers);
}

STIOErrors_e STFile::ReadBlock(u8* pDest, u64 uiPos)
{
    const u64 uiDiscOffset = GetDiscOffset(uiPos);
    if (IsOffsetAvailable(uiDiscOffset)) {
        const STIOBuffer& block = mpBuffers[FindDiscBuffer(uiDiscOffset)];
        STStreamMgr::MemCopy(pDest, block.pBuffer, block.uiDataSize);
        return STIOError_Success;
    }
    // A whole block is requested even at the end of the file, so the destination needs room for
    // kSTBlockSize bytes.
    u32 uiSize = kSTBlockSize;
    return Read(pDest, uiDiscOffset, uiSize);
}

STIOErrors_e STFile::ReadInternal(STIOBuffer*& pLent, u64 uiPos)
{
    const u64 uiDiscOffset = GetDiscOffset(uiPos);
    pLent = IsOffsetAvailable(uiDiscOffset)
                ? &mpBuffers[FindDiscBuffer(uiDiscOffset)]
                : std::ranges::min_element(mpBuffers, {}, &STIOBuffer::uiUsageCount);
    // The reference is taken before the wait, so that the buffer stays alive during it; resetting
    // the event then keeps other users out until the caller signals.
    pLent->AddRef();
    pLent->waitOperation.Wait();
    pLent->waitOperation.Reset();
    pLent->uiUsageCount = muiCurrentBufferUsageCount++;
    // Another user may have filled a buffer during the wait, so the answer from before it may be
    // out of date.
    if (IsOffsetAvailable(uiDiscOffset))
        return STIOError_Success;

    pLent->uiFilePos = uiDiscOffset;
    pLent->uiDataSize = kSTBlockSize;
    return Read(pLent->pBuffer, uiDiscOffset, pLent->uiDataSize);
}

STIOErrors_e STFile::WriteInternal(const STIOBuffer& source)
{
    u32 uiSize = source.uiDataSize;
    return Write(source.pBuffer, source.uiFilePos, uiSize);
}

STIOErrors_e STFile::DecompressBuffer(const STIOBuffer& source, u8* pDest, u32& uiSize)
{
    // A plain file's bytes are already what the reader wants.
    if (!mbIsCompressed) {
        uiSize = std::min(uiSize, source.uiDataSize);
        STStreamMgr::MemCopy(pDest, source.pBuffer, uiSize);
        return STIOError_Success;
    }
    // The lent buffer's position is a disc offset, so the sector is looked up among the compressed
    // positions.
    const u32 uiSector = mCompression.GetCompSectorIndex(source.uiFilePos);
    // The destination is attached for this one call. It must have room for all that the sector
    // yields, since uiSize sets no limit for compressed data.
    mCompression.mpDecompBuffer = pDest;
    const bool bInflated = STStreamMgr::DecompressSector(
        uiSector, source.pBuffer, mCompression.GetCompSize(uiSector), mCompression);
    mCompression.mpDecompBuffer = nullptr;

    uiSize = bInflated ? mCompression.muiDecompSize : 0;
    if (bInflated)
        return STIOError_Success;
    BUFail("its compressed sector %u is damaged", uiSector);
    return STIOError_OperationFailed;
}
