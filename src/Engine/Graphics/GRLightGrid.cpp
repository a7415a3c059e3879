/*
 * Loads a baked light grid and blends six directional colours out of it for a world position. Load
 * checks the header and derives the cell counts and cell size, then LoadCells reads the cells into
 * blocks of whole y slices. GetCubeLighting moves the position into grid space, picks two cells
 * per axis and sums the eight corners through FindCell and ExtractColor. Sampling repeats none of
 * the header checks, so it relies on a Load that returned true.
 */
#include "Engine/Graphics/GRLightGrid.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Loading/LDChunk.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr u32 kOldestVersion = 5;
constexpr u32 kNewestVersion = 6;
// Bytes for one face's colour, in the order of the compression enum: three floats, three bytes,
// one u16, one byte.
constexpr u32 kFaceSizes[kCMLightGridCompression_Count] = {12, 3, 2, 1};
constexpr u32 kMaxBlockSize = 256 * 1024;
constexpr u32 kBlockAlignment = 16;
constexpr float kfMaxCellsPerAxis = 65535.0f;

bool Decode(BUByteReader& in, CMChunkLightGrid& out)
{
    out.uiCompression = in.U32();
    out.uiFlags = in.U32();
    out.vChrominance = ReadVector3(in);
    out.invWorldMat = ReadMatrix(in);
    out.vSize = ReadVector3(in);
    out.vNumSubCubes = ReadVector3(in);
    out.fMaxIntensity = in.F32();
    out.uiDataSize = in.U32();

    in.Require(out.uiCompression < kCMLightGridCompression_Count);
    in.Require(IsFinite(out.invWorldMat) && IsFinite(out.vSize) &&
               IsFinite(BUVector4(out.vChrominance, out.fMaxIntensity)));
    for (u32 i = 0; i < 3; ++i) {
        const float fCount = out.vNumSubCubes[i];
        // NaN fails these comparisons, so the counts need no IsFinite. The quotient is the cell
        // size that GetCubeLighting divides by, so one that is negative, zero or underflows to
        // zero is refused.
        in.Require(fCount >= 1.0f && fCount <= kfMaxCellsPerAxis && fCount == std::floor(fCount) &&
                   out.vSize[i] / fCount > 0.0f);
    }
    return in.Ok();
}

/// The two cells along one axis between whose centres a place lies, and the share of each.
struct AxisSample {
    AxisSample(float fInCells, u32 uiCount)
    {
        const u32 uiOwn = BUMin(BUFloatToInt<u32>(fInCells), uiCount - 1);
        // With 4 cells, 2.25 lies in cell 2, 0.25 before its centre, so cell 1 gets 0.25 and cell
        // 2 gets 0.75. Beyond the outermost centres the neighbour clamps to the same cell, which
        // then gets the whole weight.
        const float fFromCentre = fInCells - float(uiOwn) - 0.5f;
        uiCells[0] = uiOwn;
        uiCells[1] = fFromCentre < 0.0f ? BUMax(uiOwn, 1u) - 1 : BUMin(uiOwn + 1, uiCount - 1);
        fWeights[1] = BUAbs(fFromCentre);
        fWeights[0] = 1.0f - fWeights[1];
    }

    u32 uiCells[2];
    float fWeights[2];
};

} // namespace

bool GRLightGrid::Load(LDChunk& chunk, BUStream& stream)
{
    if (chunk.mChunk.uiVers < kOldestVersion || chunk.mChunk.uiVers > kNewestVersion)
        return BUFail("a light grid has the unknown version %u", chunk.mChunk.uiVers);
    if (LDPayload in = chunk.ReadPayload(stream, CMChunkLightGrid::kStoredSize);
        !Decode(in, mChunk))
        return BUFail("a light grid's header is malformed");

    for (u32 i = 0; i < 3; ++i) {
        muiCellCounts[i] = BUFloatToInt<u32>(mChunk.vNumSubCubes[i]);
        mvSubCubeSize[i] = mChunk.vSize[i] / mChunk.vNumSubCubes[i];
    }
    return LoadCells(chunk, stream);
}

bool GRLightGrid::LoadCells(const LDChunk& chunk, BUStream& stream)
{
    const auto [uiWidth, uiSlices, uiDepth] = muiCellCounts;
    const u64 uiSliceSize =
        u64(uiWidth) * uiDepth * kGRCubeFaceCount * kFaceSizes[mChunk.uiCompression];
    // The product is 64-bit because the header's counts could overflow 32 bits. Passing this check
    // also proves that one slice fits in a u32, on which the casts below depend.
    if (uiSliceSize * uiSlices > mChunk.uiDataSize || mChunk.uiDataSize > chunk.Remaining(stream))
        return BUFail("a light grid's cells are cut short");

    // A slice above the limit still gets a block of its own. Slices of 100000 bytes go 2 to a
    // block, so 5 of them take 3 blocks of 2, 2 and 1.
    muiNumSlicePerAlloc = BUMax(1u, kMaxBlockSize / u32(uiSliceSize));
    mppGridStart.Allocate((uiSlices - 1) / muiNumSlicePerAlloc + 1);
    u32 uiSlicesLeft = uiSlices;
    for (BUHeapArray<u8>& block : mppGridStart) {
        const u32 uiInBlock = BUMin(uiSlicesLeft, muiNumSlicePerAlloc);
        block.AllocateUninitialised(uiInBlock * u32(uiSliceSize), kMemoryHeap_Custom,
                                    kBlockAlignment);
        if (!chunk.ReadBytes(stream, block.data(), block.GetCount()))
            return false;
        uiSlicesLeft -= uiInBlock;
    }
    return true;
}

void GRLightGrid::SetActive(bool bActive)
{
    mChunk.uiFlags &= ~kCMLightGridFlag_Enabled;
    if (bActive)
        mChunk.uiFlags |= kCMLightGridFlag_Enabled;
}

const u8* GRLightGrid::FindCell(u32 uiX, u32 uiY, u32 uiZ) const
{
    // x runs fastest, then z, then y within the block. With 4 by 3 cells in a slice and 2 slices
    // in a block, cell (1, 3, 2) is in block 1 at 1 + 4 * (2 + 3 * 1) = 21.
    const u32 uiCell =
        uiX + muiCellCounts[0] * (uiZ + muiCellCounts[2] * (uiY % muiNumSlicePerAlloc));
    return &mppGridStart[uiY / muiNumSlicePerAlloc]
                        [uiCell * kGRCubeFaceCount * kFaceSizes[mChunk.uiCompression]];
}

BUVector3 GRLightGrid::ExtractColor(const u8* pCell, u32 uiFace) const
{
    const u32 uiSize = kFaceSizes[mChunk.uiCompression];
    BUByteReader in({pCell + uiFace * uiSize, uiSize});
    switch (mChunk.uiCompression) {
    case kCMLightGridCompression_Float: return ReadVector3(in);
    case kCMLightGridCompression_RGB8:
        // Braces evaluate left to right, so the bytes are read in stored order; parentheses would
        // not promise that.
        return BUVector3{float(in.U8()), float(in.U8()), float(in.U8())} / 255.0f;
    case kCMLightGridCompression_RGB565: {
        const u16 uiBits = in.U16();
        return {float(uiBits >> 11) / 31.0f, float(uiBits >> 5 & 63) / 63.0f,
                float(uiBits & 31) / 31.0f};
    }
    default: return mChunk.vChrominance * (float(in.U8()) / 255.0f);
    }
}

bool GRLightGrid::GetCubeLighting(const BUVector3& vWorldPos, BUVector3* pFaces) const
{
    const BUVector3 vLocal = mChunk.invWorldMat.TransformPoint(vWorldPos);
    for (u32 i = 0; i < 3; ++i) {
        // Negated so that NaN also counts as outside. pFaces is left untouched on this path.
        if (!(vLocal[i] >= 0.0f && vLocal[i] <= mChunk.vSize[i]))
            return false;
    }

    const AxisSample x(vLocal.x / mvSubCubeSize.x, muiCellCounts[0]);
    const AxisSample y(vLocal.y / mvSubCubeSize.y, muiCellCounts[1]);
    const AxisSample z(vLocal.z / mvSubCubeSize.z, muiCellCounts[2]);

    std::fill_n(pFaces, kGRCubeFaceCount, kvZero);
    for (u32 uiCorner = 0; uiCorner < 8; ++uiCorner) {
        const u32 i = uiCorner & 1, j = uiCorner >> 1 & 1, k = uiCorner >> 2;
        const u8* pCell = FindCell(x.uiCells[i], y.uiCells[j], z.uiCells[k]);
        const float fWeight = mChunk.fMaxIntensity * x.fWeights[i] * y.fWeights[j] * z.fWeights[k];
        for (u32 uiFace = 0; uiFace < kGRCubeFaceCount; ++uiFace)
            pFaces[uiFace] += ExtractColor(pCell, uiFace) * fWeight;
    }
    return true;
}
