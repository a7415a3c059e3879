/*
 * Opens a sector-compressed file, maps uncompressed positions to its sectors and inflates them one
 * at a time. InitV2 must succeed first: it checks the header, loads both tables, checks them
 * against each other and starts zlib. The mapping methods then index the tables without checks of
 * their own. To inflate, the caller sets the output buffer and passes one sector's bytes; a single
 * zlib stream is reused for them all.
 */
#include "BaseUtils/Compression/BUDecompress.h"

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/BUFailure.h"
#include "Platform/OS/OSHostCall.h"

#include <algorithm>
#define ZLIB_CONST
#include <zlib.h>

namespace {

/// The engine's heaps serve these, except inside inflate, which runs beside the engine.
void* zallocator(void*, uInt uiItems, uInt uiSize)
{
    // Widening first keeps the product from wrapping at 32 bits. A null result reaches zlib as an
    // error code instead of an exception passing through C code.
    return new (std::nothrow) u8[size_t{uiItems} * uiSize];
}

void zdeallocator(void*, void* pData)
{
    delete[] static_cast<u8*>(pData);
}

bool Decode(BUByteReader in, BUCompressHeader& out)
{
    out.uiMagicNumber = in.U32();
    out.uiSectorSize = in.U32();
    out.uiTotalHeaderSize = in.U32();
    out.uiBigChunkSize = in.U32();
    out.uiCompDataSize = in.U64();
    out.uiUncompFileSize = in.U64();
    out.uiNbSectorsCompData = in.U32();
    out.uiPadding = in.U32();
    return in.Ok();
}

// The lookup follows the stored header and is padded to eight bytes: three entries take 12 bytes,
// rounded up to 16, so the sector table starts at 40 + 16 = 56.
u64 GetSectorTableOffset(const BUCompressHeader& header)
{
    return BUCompressHeader::kStoredSize +
           BUAlignUp(header.GetUncompFileNbSectors() * sizeof(u32), sizeof(u64));
}

/// Also bounds the tables by the file's size, before any memory is taken for them.
bool CheckHeader(const BUCompressHeader& header, u64 uiFileSize)
{
    // A size of zero must be refused here, since the steps below divide by it.
    if (header.uiSectorSize == 0 || header.uiSectorSize > BUCompressHeader::kMaxSectorSize)
        return BUFail("its compressed sectors have a size of %u", header.uiSectorSize);
    if (header.uiBigChunkSize > BUCompressHeader::kMaxBigChunkSize)
        return BUFail("one of its sectors yields %u bytes", header.uiBigChunkSize);
    // Comparing the header size first keeps the subtraction from wrapping.
    if (header.uiTotalHeaderSize > uiFileSize ||
        header.uiCompDataSize > uiFileSize - header.uiTotalHeaderSize)
        return BUFail("its compressed data is cut short");

    const u64 uiNbSectors = header.uiNbSectorsCompData;
    // Rounds up, as the last sector may be short: 70000 bytes in sectors of 32768 make 3.
    if (uiNbSectors != (header.uiCompDataSize + header.uiSectorSize - 1) / header.uiSectorSize)
        return BUFail("its number of sectors does not match its compressed size");
    if (header.GetUncompFileNbSectors() > header.uiTotalHeaderSize ||
        GetSectorTableOffset(header) + uiNbSectors * sizeof(u64) > header.uiTotalHeaderSize)
        return BUFail("its sector tables do not fit its header");
    return true;
}

/// Reads the tables through the caller's one buffer.
class TableReader {
public:
    TableReader(std::span<u8> buffer, void* pUser, BUDecompressStruct::RefillCallback pfnRefill)
        : mBuffer(buffer), mpUser(pUser), mpfnRefill(pfnRefill)
    {
    }

    // Positions must not go backwards between calls, because the buffer offset is an unsigned
    // difference. An entry that would cross the buffer's end causes a refill that starts at that
    // entry: with 100 bytes buffered from 0, an eight-byte entry at 96 would end at 104, so it is
    // read from the front of the new contents.
    template <class T>
    bool Read(u32 uiFilePos, BUHeapArray<T>& table)
    {
        for (T& entry : table) {
            if (uiFilePos - muiBufferPos + sizeof(T) > mBuffer.size() && !Refill(uiFilePos))
                return false;
            entry = LoadBigEndian<T>(&mBuffer[uiFilePos - muiBufferPos]);
            uiFilePos += sizeof(T);
        }
        return true;
    }

private:
    bool Refill(u32 uiFilePos)
    {
        muiBufferPos = uiFilePos;
        return mpfnRefill(mpUser, mBuffer.data(), static_cast<u32>(mBuffer.size()), uiFilePos);
    }

    std::span<u8> mBuffer;
    void* mpUser;
    BUDecompressStruct::RefillCallback mpfnRefill;
    u32 muiBufferPos = 0;
};

} // namespace

u32 BUDecompressStruct::InitV2(u8* pData, u32 uiSize, u64 uiFileSize, void* pUser,
                               RefillCallback pfnRefill)
{
    Terminate();
    const bool bWhole =
        Decode(BUByteReader({pData, std::min<u64>(uiSize, uiFileSize)}), mCompHeader);
    // Compared before bWhole is looked at, so a short file without the number counts as not
    // compressed rather than damaged.
    if (mCompHeader.uiMagicNumber != BUCompressHeader::kMagicNumber)
        return kNotCompressed;
    if (!(bWhole || BUFail("its header is cut short")) || !CheckHeader(mCompHeader, uiFileSize))
        return kDamaged;

    mpuiLookup.AllocateUninitialised(static_cast<u32>(mCompHeader.GetUncompFileNbSectors()));
    mpuiSectorTable.AllocateUninitialised(mCompHeader.uiNbSectorsCompData);
    const u32 uiSectorTableOffset = static_cast<u32>(GetSectorTableOffset(mCompHeader));
    TableReader tables({pData, uiSize}, pUser, pfnRefill);
    // The order matters: the lookup lies before the sector table in the file, and CheckLookup
    // relies on sector ends that CheckSectorTable has passed.
    if (tables.Read(BUCompressHeader::kStoredSize, mpuiLookup) &&
        tables.Read(uiSectorTableOffset, mpuiSectorTable) && CheckSectorTable() && CheckLookup() &&
        StartInflating())
        return uiSectorTableOffset + static_cast<u32>(mpuiSectorTable.Span().size_bytes());

    Terminate();
    return kDamaged;
}

// Requires the ends to rise strictly, so no sector is empty and each size fits the 32 bits that
// GetUncompSize returns. Ends of 150 and 320 mean sectors of 150 and 170 bytes.
bool BUDecompressStruct::CheckSectorTable() const
{
    u64 uiStart = 0;
    for (u32 i = 0; i < mpuiSectorTable.GetCount(); ++i) {
        const u64 uiEnd = mpuiSectorTable[i];
        if (uiEnd <= uiStart || uiEnd - uiStart > mCompHeader.uiBigChunkSize)
            return BUFail("its sector %u has an impossible size", i);
        uiStart = uiEnd;
    }
    return uiStart == mCompHeader.uiUncompFileSize ||
           BUFail("its sectors do not add up to its uncompressed size");
}

/// Each span must lie within the sector that its entry names and the one before that.
bool BUDecompressStruct::CheckLookup() const
{
    for (u32 i = 0; i < mpuiLookup.GetCount(); ++i) {
        const u32 uiSector = mpuiLookup[i];
        const u64 uiStart = u64{i} * mCompHeader.uiSectorSize;
        const u64 uiEnd =
            std::min(uiStart + mCompHeader.uiSectorSize, mCompHeader.uiUncompFileSize);
        // The index is tested first, as the other two conditions read the table with it. Together
        // they let GetSectorFromUncompPos step back by one sector at most.
        if (uiSector >= mpuiSectorTable.GetCount() || uiEnd > mpuiSectorTable[uiSector] ||
            (uiSector > 0 && uiStart < GetUncompStart(uiSector - 1)))
            return BUFail("its lookup entry %u names the wrong sector", i);
    }
    return true;
}

bool BUDecompressStruct::StartInflating()
{
    mpzStrm = new z_stream{.zalloc = zallocator, .zfree = zdeallocator};
    return inflateInit(mpzStrm) == Z_OK || BUFail("zlib could not be started");
}

void BUDecompressStruct::Terminate()
{
    // This also runs after a failed inflateInit; the stream's state is then null and inflateEnd
    // merely returns an error.
    if (mpzStrm)
        inflateEnd(mpzStrm);
    delete std::exchange(mpzStrm, nullptr);
    mpuiLookup.Destroy();
    mpuiSectorTable.Destroy();
}

u32 BUDecompressStruct::GetSectorFromUncompPos(u64 uiUncompPos) const
{
    const u32 uiSector =
        mpuiLookup[std::min<u64>(uiUncompPos / mCompHeader.uiSectorSize, mpuiLookup.size() - 1)];
    // An entry names the sector where its span ends, so an earlier position may belong to the
    // sector before. With spans of 100 and sector ends of 150 and 320, position 120 looks up
    // sector 1, which starts at 150, and so lies in sector 0.
    return uiUncompPos < GetUncompStart(uiSector) ? uiSector - 1 : uiSector;
}

u64 BUDecompressStruct::GetCompPosFromUncompPos(u64 uiUncompPos) const
{
    // Compressed sectors are stored at a fixed stride, so no table is needed: with a header of
    // 4096 and sectors of 32768, sector 2 starts at 69632.
    return mCompHeader.uiTotalHeaderSize +
           u64{GetSectorFromUncompPos(uiUncompPos)} * mCompHeader.uiSectorSize;
}

u32 BUDecompressStruct::GetCompSectorIndex(u64 uiFileOffset) const
{
    // The offset must not lie before sector 0, or the unsigned subtraction wraps.
    return static_cast<u32>((uiFileOffset - mCompHeader.uiTotalHeaderSize) /
                            mCompHeader.uiSectorSize);
}

u64 BUDecompressStruct::GetUncompStart(u32 uiSector) const
{
    return uiSector == 0 ? 0 : mpuiSectorTable[uiSector - 1];
}

u32 BUDecompressStruct::GetUncompSize(u32 uiSector) const
{
    return static_cast<u32>(mpuiSectorTable[uiSector] - GetUncompStart(uiSector));
}

u32 BUDecompressStruct::GetCompSize(u32 uiSector) const
{
    // Only the last sector can be short: of 70000 bytes in sectors of 32768, sector 2 has 4464.
    // The sector must exist, or the subtraction wraps.
    const u64 uiLeft = mCompHeader.uiCompDataSize - u64{uiSector} * mCompHeader.uiSectorSize;
    return static_cast<u32>(std::min<u64>(uiLeft, mCompHeader.uiSectorSize));
}

bool BUDecompress::DecompressSectorBuffer(u32 uiSector, const u8* pSource, u32 uiSourceSize,
                                          BUDecompressStruct& state)
{
    // This size also limits what inflate may write, so the caller's buffer must hold at least that
    // much.
    state.muiDecompSize = state.GetUncompSize(uiSector);
    z_stream& zlib = *state.mpzStrm;
    zlib.next_in = pSource;
    zlib.avail_in = uiSourceSize;
    zlib.next_out = state.mpDecompBuffer;
    zlib.avail_out = state.muiDecompSize;

    const OSHostWork hostWork;
    const bool bInflated = inflate(&zlib, Z_SYNC_FLUSH) == Z_OK && zlib.avail_out == 0;
    // Runs after a failure too, so the next sector starts as a new stream whatever became of this
    // one.
    inflateReset(&zlib);
    return bInflated;
}
