/*
 * Reads a sound sample's header, loads its media on demand and hands it to the sound kit.
 * LoadDiscardableData reads the media into a block and passes it to LoadMedia, which has
 * ParseHeader check the WAVE header before anything is registered. Samples with the same CRC share
 * one block, counted by the bank manager, and UnloadDiscardableData gives this sample's reference
 * back.
 */
#include "Engine/Resources/RZAudioSample.h"

#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioKit.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"

#include <utility>

namespace {

constexpr size_t kMediaAlignment = 32;
constexpr u32 kNoCodec = 0xFFFFFFFF;

/// The codec that the kit knows a WAVE format tag by; kNoCodec for one that it does not know.
u32 CodecOfFormatTag(u16 uiTag)
{
    switch (uiTag) {
    case 0x0001:
    case 0xFFFE: return 1;
    case 0x0002: return 5;
    case 0xFFFF: return 4;
    case 0x0166: return 3;
    default: return kNoCodec;
    }
}

u32 ReadU32(const u8* p, bool bBigEndian)
{
    // The bytes 00 00 01 00 give 256 in big-endian order and 65536 in little-endian order. Each
    // byte is widened to u32 first, so that a shift by 24 cannot run into the sign bit of an int.
    return bBigEndian ? u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]
                      : u32{p[3]} << 24 | u32{p[2]} << 16 | u32{p[1]} << 8 | p[0];
}

u16 ReadU16(const u8* p, bool bBigEndian)
{
    return static_cast<u16>(bBigEndian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

/// A chunk identifier, in either byte order.
bool IsId(const u8* p, const char (&id)[5])
{
    // For "data" this accepts "atad" as well. The fifth element of the array is the terminator and
    // is not compared.
    return (p[0] == id[0] && p[1] == id[1] && p[2] == id[2] && p[3] == id[3]) ||
           (p[0] == id[3] && p[1] == id[2] && p[2] == id[1] && p[3] == id[0]);
}

} // namespace

RZAudioSample::RZAudioSample(u32 uiCRC, bool bRegister)
    : RZResourceDiscardable(kType, uiCRC, bRegister)
{
    muiPostLoadDataCRC = kRZNoCRC;
}

bool RZAudioSample::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream, 12);
    mData.header = {in.U32(), CMWwiseMediaFlags_e(in.U32()), in.U32()};
    if (!in.Ok())
        return BUFail("a sound sample's header is cut short");
    if (mData.header.uiFileSize == 0 || IsPrefetched())
        LoadStreamingSample();
    return true;
}

bool RZAudioSample::LoadExtraHeader(LDChunk& sub, BUStream& stream)
{
    mData.uiExtraHeaderSize = static_cast<u32>(sub.mChunk.uiSize);
    if (mData.uiExtraHeaderSize == 0)
        return true;
    CMExtraHeader header{};
    if (!ReadExtraHeader(sub, stream, header))
        return BUFail("a sound sample's extra header is cut short");
    if (!gpAudioBankMgrPtr->LoadExtraHeaderInfos(header, stream, 0xFFFF))
        return false;
    // Noted only once the manager has accepted the header, so that unloading does not take back
    // one that was refused.
    mData.uiExtraHeaderCRC = header.uiFileCRC;
    return !stream.Fail();
}

bool RZAudioSample::LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 /*uiDataOffset*/)
{
    LDChunk sub;
    // The extra header is optional but must come first. Without it, the sub-chunk read here is
    // already the candidate for the media.
    bool bMore = chunk.ReadSub(sub, stream);
    if (bMore && sub.mChunk.uiType == kCMChunkType_WwiseStreamsExtraHeader) {
        if (!LoadExtraHeader(sub, stream))
            return false;
        if (NeedsData())
            bMore = chunk.ReadSub(sub, stream);
    }
    // A missing media chunk is no failure: the sample then loads without media.
    if (!NeedsData() || !bMore || sub.mChunk.uiType != kCMChunkType_WwiseMediaData)
        return !stream.Fail();

    const u32 uiSize = mData.header.uiFileSize;
    if (sub.Remaining(stream) < uiSize)
        return BUFail("a sound sample holds fewer than its %u bytes of media", uiSize);
    auto* pBlock = static_cast<u8*>(BUAlloc(uiSize, kMediaAlignment, mHeap));
    // The block belongs to this method until the read succeeds; from then on LoadMedia answers for
    // it.
    if (!sub.ReadBytes(stream, pBlock, uiSize)) {
        BUFree(pBlock);
        return false;
    }
    LoadMedia(pBlock);
    return true;
}

void RZAudioSample::LoadMedia(u8* pBlock)
{
    const u32 uiSize = mData.header.uiFileSize;
    u32 uiCodec = kNoCodec;
    u32 uiNbChannels = 0;
    u32 uiRate = 0;
    // Media that the kit cannot play is not kept; the sample still counts as loaded, and its
    // events play nothing of it.
    if (!ParseHeader(pBlock, uiSize, uiCodec, uiNbChannels, uiRate, muiCRC, "")) {
        BUFree(pBlock);
        return;
    }
    // Takes a reference under this CRC and gives the block registered for it, which is this one if
    // no other sample came first.
    u8* pShared = gpAudioBankMgrPtr->GetAudioSampleMemoryRef(muiCRC, pBlock);
    if (pShared != pBlock) {
        // Another sample of this name registered the media first.
        BUFree(pBlock);
        mData.pData = pShared;
        return;
    }
    const bool bLowFrequency = uiNbChannels == 6;
    if (ADKit::LoadSingleMedia(uiCodec, mData.header.uiBankCRC, muiCRC, pBlock, uiSize,
                               IsPrefetched(), bLowFrequency) == 1) {
        mData.pData = pBlock;
        return;
    }
    // The kit refused the media, so the reference taken above goes back. The block is freed only
    // when the manager says so, as another sample may have come to share it.
    if (gpAudioBankMgrPtr->ReleaseAudioSampleMemoryRef(muiCRC))
        BUFree(pBlock);
}

// Samples that share a block each give back one reference, and the kit is told to release the
// media only when the manager reports that it may go. Media that was refused at load left pData
// null, so there is nothing to give back for it.
bool RZAudioSample::UnloadDiscardableData()
{
    if (mData.uiExtraHeaderCRC != 0xFFFFFFFF) {
        gpAudioBankMgrPtr->UnloadExtraHeaderInfos(mData.uiExtraHeaderCRC);
        mData.uiExtraHeaderCRC = 0xFFFFFFFF;
    }
    // The kit hands the block back through its free hook once no voice reads it.
    if (NeedsData() && std::exchange(mData.pData, nullptr) &&
        gpAudioBankMgrPtr->ReleaseAudioSampleMemoryRef(muiCRC))
        ADKit::ReleaseSingleMedia(muiCRC);
    return true;
}

// Use the outputs only when this returns true, as an unknown format tag fills them and still
// fails. The seek table and packet size parameters are left untouched.
bool RZAudioSample::ParseHeader(const u8* pWavData, u32 uiSize, u32& uiCodec, u32& uiNbChannels,
                                u32& uiSamplePerSec, u32 /*uiCRC*/, const char* /*pszName*/,
                                u8** /*ppSeekTableData*/, u32* /*puiSeekTableSize*/,
                                u32* /*puiMaxPaquetSize*/)
{
    constexpr u32 kRiffHeaderSize = 12;
    constexpr u32 kChunkHeaderSize = 8;
    constexpr u32 kMinFormatSize = 20;
    if (uiSize <= kRiffHeaderSize || pWavData[0] != 'R' || pWavData[1] != 'I' ||
        pWavData[2] != 'F' || pWavData[8] != 'W' || pWavData[9] != 'A' || pWavData[10] != 'V' ||
        pWavData[11] != 'E')
        return false;
    // A file that starts with RIFX stores its numbers in big-endian order; any other fourth letter
    // is read as little-endian.
    const bool bBigEndian = pWavData[3] == 'X';

    // Kept in 64 bits, so that adding a chunk size close to 4 GB cannot wrap round and pass the
    // bounds test.
    u64 uiPos = kRiffHeaderSize;
    while (uiPos + kChunkHeaderSize < uiSize) {
        const u8* pChunk = pWavData + uiPos;
        const u32 uiChunkSize = ReadU32(pChunk + 4, bBigEndian);
        const u64 uiPayload = uiPos + kChunkHeaderSize;
        const bool bData = IsId(pChunk, "data");
        if (!bData && uiPayload + uiChunkSize > uiSize)
            return false;
        // A format chunk shorter than the minimum is stepped over like an unknown one.
        if (IsId(pChunk, "fmt ") && uiChunkSize >= kMinFormatSize) {
            const u8* pFormat = pWavData + uiPayload;
            uiCodec = CodecOfFormatTag(ReadU16(pFormat, bBigEndian));
            uiNbChannels = ReadU16(pFormat + 2, bBigEndian);
            uiSamplePerSec = ReadU32(pFormat + 4, bBigEndian);
            return uiCodec != kNoCodec;
        }
        // The format has to come before the data and the seek table, so meeting either first ends
        // the search.
        if (bData || IsId(pChunk, "seek"))
            return false;
        // Chunks start at even offsets. A payload at 20 of 5 bytes ends at 25, and the next chunk
        // is at 26; one of 4 bytes ends at 24, and the next is at 24.
        uiPos = (uiPayload + uiChunkSize + 1) & ~u64{1};
    }
    return false;
}
