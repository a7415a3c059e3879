#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUMatrix.h"

class BUStream;
class LDChunk;

/// The light at a place is a colour for each of +x, -x, +y, -y, +z and -z.
inline constexpr u32 kGRCubeFaceCount = 6;

/// How a grid stores a colour.
enum CMLightGridCompression_e : u32 {
    kCMLightGridCompression_Float,
    kCMLightGridCompression_RGB8,
    kCMLightGridCompression_RGB565,
    kCMLightGridCompression_Luminance, ///< A byte, which scales the grid's one colour.
    kCMLightGridCompression_Count,
};

enum CMLightGridFlags_e : u32 {
    kCMLightGridFlag_Enabled = 0x1,
    kCMLightGridFlag_Fallback = 0x2, ///< It counts only where no other kind of grid does.
};

struct CMChunkLightGrid {
    static constexpr u32 kStoredSize = 116;

    u32 uiCompression;
    u32 uiFlags;
    BUVector3 vChrominance;
    BUMatrix invWorldMat; ///< Into the space in which the grid runs from the origin to `vSize`.
    BUVector3 vSize;
    BUVector3 vNumSubCubes;
    float fMaxIntensity;
    u32 uiDataSize;
};

/// Baked light over a box in an environment. Owned by its package; loaded on the loading thread and
/// sampled on the main one.
class GRLightGrid final : public BUDoubleListNode<GRLightGrid> {
public:
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);

    [[nodiscard]] bool IsFallback() const { return mChunk.uiFlags & kCMLightGridFlag_Fallback; }
    [[nodiscard]] bool IsActive() const { return mChunk.uiFlags & kCMLightGridFlag_Enabled; }
    void SetActive(bool bActive);

    /// Writes six colours, blended between the centres of the nearest cells. False outside.
    bool GetCubeLighting(const BUVector3& vWorldPos, BUVector3* pFaces) const;

    u32 muiLightGridIndex = 0xFFFFFFFF;
    u32 muiLightGridCRC = 0xFFFFFFFF;
    EnvironmentHandle mhEnvHandle = kEnvironmentHandleInvalid;

private:
    [[nodiscard]] bool LoadCells(const LDChunk& chunk, BUStream& stream);
    [[nodiscard]] const u8* FindCell(u32 uiX, u32 uiY, u32 uiZ) const;
    [[nodiscard]] BUVector3 ExtractColor(const u8* pCell, u32 uiFace) const;

    CMChunkLightGrid mChunk{};
    u32 muiCellCounts[3] = {};
    BUVector3 mvSubCubeSize{};

    /// Blocks of whole horizontal slices, so that no grid needs one large allocation.
    BUHeapArray<BUHeapArray<u8>> mppGridStart;
    u32 muiNumSlicePerAlloc = 0;
};
