/*
 * Makes parameter blocks from chunks or from arguments in memory, and shares those with the same
 * owner-data CRC. Both ways lead to Share, which returns a known block or makes a new one. One
 * lock covers the table of shared blocks and the final release.
 */
#include "Engine/GameLogic/GLParamBlockMgr.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Platform/Assert.h"

// On success the caller owns one reference. On false, pBlock is left as it was.
bool GLParamBlockMgr::Load(LDChunk& chunk, BUStream& stream, bool, GLParamBlock*& pBlock)
{
    if (chunk.mChunk.uiType != kCMChunkType_GenSub_ParamBlock)
        return false;

    // Read before locking: the main thread releases blocks, and must not wait for the disc.
    LDPayload in = chunk.ReadPayload(stream);
    // An empty payload is allowed and gives a block without data. One to three bytes are refused,
    // because Share reads a four-byte key.
    if (!in.Ok() || (in.Size() > 0 && in.Size() < sizeof(u32))) {
        stream.mbFailed = true;
        return BUFail("a parameter block is cut short");
    }
    pBlock = Share(in.Bytes(in.Size()));
    return true;
}

bool GLParamBlockMgr::Load(LDChunk& chunk, BUStream& stream, bool bFlag, GLParamBlockArray*& pArray)
{
    if (chunk.mChunk.uiType != kCMChunkType_ParamBlock_Data)
        return false;

    // A second load replaces the array, and other holders of the old one keep it.
    if (pArray)
        pArray->Release();
    pArray = new GLParamBlockArray;
    // Sub-chunks of other types are skipped. After a failure the array keeps the blocks read so
    // far.
    for (LDChunk sub; !stream.Fail() && chunk.ReadSub(sub, stream);)
        if (GLParamBlock* pBlock = nullptr; Load(sub, stream, bFlag, pBlock))
            pArray->mBlocks.Append(pBlock);
    return !stream.Fail();
}

// Writes the arguments in the big-endian stored form, so that they can go through Share like
// loaded ones. If their key is already known, the existing block is returned and these values are
// not used.
GLParamBlock* GLParamBlockMgr::Copy(const BaseArgs& args)
{
    BUByteReader body = ReadParams(&args, args.uiCRC);
    BUHeapArray<u8> stored(static_cast<u32>(sizeof(BaseArgs) + body.Size()));
    StoreBigEndian(&stored[offsetof(BaseArgs, uiOwnerDataCRC)], args.uiOwnerDataCRC);
    StoreBigEndian(&stored[offsetof(BaseArgs, uiCRC)], args.uiCRC);
    StoreBigEndian(&stored[offsetof(BaseArgs, uiFlags)], u32{args.uiFlags});
    body.Array(stored.Span().subspan(sizeof(BaseArgs)));
    return Share(stored);
}

void GLParamBlockMgr::LoadNameTable(LDChunk& chunk, BUStream& stream)
{
    chunk.Close(stream);
}

GLParamBlock* GLParamBlockMgr::Share(std::span<const u8> stored)
{
    const BUScopedLock lock(mLock);
    // The key is the stored block's first field. Equal keys are taken as equal contents; the bytes
    // are not compared.
    if (GLParamBlock* pKnown =
            stored.empty() ? nullptr : mSharedBlocks.Get(LoadBigEndian<u32>(stored.data()))) {
        pKnown->AddRef();
        return pKnown;
    }

    auto* pBlock = new GLParamBlock(stored);
    // Blocks with the unshared key stay out of the table, so each load of one gets its own.
    if (pBlock->GetKey() != GLParamBlock::kUnsharedCRC)
        mSharedBlocks.Insert(pBlock);
    return pBlock;
}

void GLParamBlockMgr::Release(const GLParamBlock& block)
{
    // Held from the decrement to the removal, or Share could find a block whose count is already
    // zero and hand it out just before it is deleted.
    const BUScopedLock lock(mLock);
    // Each release matches a reference that Share or AddRef gave: one more would delete it twice.
    const int iLeft = AtomicDecrement(&block.miRefCount);
    BUAssert(iLeft >= 0);
    if (iLeft > 0)
        return;
    // A shared block is the only one under its key: Share hands out the known one.
    [[maybe_unused]] const GLParamBlock* pRemoved = mSharedBlocks.Remove(block.GetKey());
    BUAssert(pRemoved == (block.GetKey() != GLParamBlock::kUnsharedCRC ? &block : nullptr));
    delete &block;
}
