#include "DiscWriter/DWCompress.h"

#include "Platform/Assert.h"

#include <algorithm>
#include <stdexcept>
#define ZLIB_CONST
#include <zlib.h>

namespace {

constexpr u32 kMinSectorSize = 64;
constexpr size_t kDiscAlignment = 32;

/// An empty stored block. zlib reads on when its output is full, so padding must be valid data.
constexpr u8 kPadding[] = {0x00, 0x00, 0x00, 0xFF, 0xFF};

class SectorDeflater {
public:
    explicit SectorDeflater(u32 uiSectorSize) : mSector(uiSectorSize)
    {
        if (deflateInit(&mZlib, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw std::runtime_error("zlib could not be started");
    }
    ~SectorDeflater() { deflateEnd(&mZlib); }
    SectorDeflater(const SectorDeflater&) = delete;
    SectorDeflater& operator=(const SectorDeflater&) = delete;

    /// Appends one sector of as much of the data as fits, and returns how much that was.
    ///
    /// zlib cannot be asked how much will fit, so it is fed in ever smaller steps, each of which
    /// would fit the room left even if it did not compress at all.
    size_t AppendSector(std::span<const u8> data, DWBytes& out)
    {
        const size_t uiLimit = std::min<size_t>(data.size(), BUCompressHeader::kMaxBigChunkSize);
        deflateReset(&mZlib);
        mZlib.next_in = data.data();
        mZlib.next_out = mSector.data();
        mZlib.avail_out = static_cast<uInt>(mSector.size());
        while (mZlib.total_in < uiLimit && GetSafeStep() > 0) {
            mZlib.avail_in = static_cast<uInt>(std::min(GetSafeStep(), uiLimit - mZlib.total_in));
            if (deflate(&mZlib, Z_SYNC_FLUSH) != Z_OK || mZlib.avail_out == 0)
                throw std::runtime_error("zlib overran a sector");
        }

        out.Bytes(std::span(mSector).first(mZlib.total_out));
        if (mZlib.total_in < data.size()) {
            for (size_t i = 0; i < mZlib.avail_out; ++i)
                out.U8(kPadding[i % std::size(kPadding)]);
        }
        // Each sector takes some data, or the caller's loop would not end: the smallest sector
        // that DWCompress allows leaves room for a step.
        BUAssert(mZlib.total_in > 0);
        return mZlib.total_in;
    }

private:
    /// The room left, less what zlib adds at worst: its header, block headers and the flush.
    [[nodiscard]] size_t GetSafeStep() const
    {
        const size_t uiOverhead = 16 + mZlib.avail_out / 2048;
        return mZlib.avail_out - std::min<size_t>(uiOverhead, mZlib.avail_out);
    }

    z_stream mZlib{};
    std::vector<u8> mSector;
};

/// Nothing if some span of the data touches more than two sectors.
std::optional<std::vector<u32>> BuildLookup(std::span<const u64> ends, u64 uiSize, u32 uiSectorSize)
{
    const auto sectorOf = [&](u64 uiPos) {
        return static_cast<u32>(std::ranges::upper_bound(ends, uiPos) - ends.begin());
    };
    std::vector<u32> lookup;
    for (u64 uiStart = 0; uiStart < uiSize; uiStart += uiSectorSize) {
        lookup.push_back(sectorOf(std::min(uiStart + uiSectorSize, uiSize) - 1));
        if (lookup.back() > sectorOf(uiStart) + 1)
            return std::nullopt;
    }
    return lookup;
}

} // namespace

std::optional<DWBytes> DWCompress(std::span<const u8> data, u32 uiSectorSize)
{
    if (uiSectorSize < kMinSectorSize || uiSectorSize > BUCompressHeader::kMaxSectorSize)
        throw std::invalid_argument("sector size out of range");

    SectorDeflater deflater(uiSectorSize);
    DWBytes sectors;
    std::vector<u64> ends;
    size_t uiBiggest = 0;
    for (size_t uiDone = 0; uiDone < data.size();) {
        const size_t uiTaken = deflater.AppendSector(data.subspan(uiDone), sectors);
        uiBiggest = std::max(uiBiggest, uiTaken);
        uiDone += uiTaken;
        ends.push_back(uiDone);
    }

    // Every sector but the last fills its whole size: the reader finds sector i at i sizes in.
    BUAssert(ends.empty() || (sectors.Size() > (ends.size() - 1) * uiSectorSize &&
                              sectors.Size() <= ends.size() * uiSectorSize));
    const auto lookup = BuildLookup(ends, data.size(), uiSectorSize);
    if (!lookup)
        return std::nullopt;

    DWBytes file;
    file.U32(BUCompressHeader::kMagicNumber).U32(uiSectorSize);
    const size_t uiHeaderSizeField = file.Size();
    file.U32(0).U32(static_cast<u32>(uiBiggest)).U64(sectors.Size()).U64(data.size());
    file.U32(static_cast<u32>(ends.size())).U32(0);
    BUAssert(file.Size() == BUCompressHeader::kStoredSize);
    file.Array(*lookup).Align(sizeof(u64)).Array(ends).Align(kDiscAlignment);
    file.Patch(uiHeaderSizeField, static_cast<u32>(file.Size()));
    file.Bytes(sectors);
    return file;
}
