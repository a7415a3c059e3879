#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector3.h"
#include "Platform/BigEndian.h"

/// What a morph target adds to one vertex at weight 1.
struct RZMorphDelta {
    u32 uiVertex; ///< Below the primitive's vertex count.
    BUVector3 vPosition;
    BUVector3 vNormal;
};

/// A view of one morph target of one primitive, which lasts as long as the second-stage data.
class RZMorphTarget {
public:
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kDeltaSize = 28;

    RZMorphTarget() = default;
    explicit RZMorphTarget(const u8* pStored)
        : mpDeltas(pStored + kHeaderSize), muiCount(LoadBigEndian<u32>(pStored))
    {
    }

    /// The number of vertices that it moves.
    [[nodiscard]] u32 GetCount() const { return muiCount; }

    RZMorphDelta operator[](u32 uiIndex) const
    {
        const u8* pDelta = mpDeltas + uiIndex * kDeltaSize;
        const auto word = [pDelta](u32 i) { return LoadBigEndian<float>(pDelta + 4 * i); };
        return {
            LoadBigEndian<u32>(pDelta), {word(1), word(2), word(3)}, {word(4), word(5), word(6)}};
    }

private:
    const u8* mpDeltas = nullptr;
    u32 muiCount = 0;
};

/// One draw call of a geometry. The offsets are the file's, into the blocks of its LOD; the
/// pointers beside them are null while those blocks are not in memory.
struct RZGeomPrim {
    static constexpr u32 kNoOffset = 0xFFFFFFFF;

    enum Flags_e : u32 {
        kFlag_MorphsResolved = 0x20,
        kFlag_SBMeshResolved = 0x40,
    };

    [[nodiscard]] std::span<const u8> GetMaterialIndices() const
    {
        return {pui8MaterialIdxList, uiMaterialCount};
    }

    /// Both only while its LOD has data.
    [[nodiscard]] std::span<const u8> GetVertices() const
    {
        return {pVertexBuffer, size_t{uiVertexStride} * uiVertexCount};
    }
    [[nodiscard]] std::span<const u8> GetDisplayList() const
    {
        return {pDisplayList, uiDisplayListSize};
    }

    /// The bones that move it. Its vertices name them by their place here.
    [[nodiscard]] std::span<const u32> GetBonePalette() const
    {
        return {puiBonePalette, uiBonePaletteSize};
    }

    u32 uiMaterialCount = 0;
    u8* pui8MaterialIdxList = nullptr;
    u8* pVertexBuffer = nullptr; ///< Big-endian, as the GPU reads it.
    u32 uiVertexStride = 0;
    s32 iVertexFormat = 0;
    u32 uiVertexCount = 0;
    u8* pDisplayList = nullptr;
    u32 uiDisplayListSize = 0;
    u32 uiFlags = 0;
    u32 uiBonePaletteSize = 0;
    const u8* pSBMeshData = nullptr; ///< Unchecked beyond its start; it may run to its block's end.
    const u8* pSBMeshDisplayList = nullptr;
    u32 uiConstantDiffuse = 0;
    u32* puiBonePalette = nullptr;

    u32 uiVertexBufferOffset = 0;
    u32 uiDisplayListOffset = 0;
    u32 uiMorphTableOffset = kNoOffset;
    u32 uiSBMeshDataOffset = kNoOffset;
    u32 uiSBMeshDisplayListOffset = kNoOffset;
};

/// Vertices grouped into runs that share their bones, kept as stored.
struct RZGeomLODSkinningRLE {
    BU_POOLED(RZGeomLODSkinningRLE, 32, 64, 16, kMemoryHeap_Main);

    u32 uiVtxBufStride = 0;
    BUHeapArray<u8> pRLEData;
    BUHeapArray<u8> pVtxData;
};

/// One level of detail. Its primitives belong to the geometry's description, its blocks to the
/// second-stage data.
struct RZGeomLOD {
    enum Flags_e : u32 {
        kFlag_WideSkinningVertices = 0x8,
    };

    /// The only layout of morph data whose targets can be reached.
    static constexpr u8 kMorphVersion_Tables = 1;

    [[nodiscard]] u32 GetPrimCount() const
    {
        return uiNbOpaquePrims + uiNbExtrudePrims + uiNbTransPrims;
    }

    /// The opaque primitives come first, then the extruded, then the transparent ones.
    [[nodiscard]] std::span<RZGeomPrim* const> GetPrims() const
    {
        return {ppPrims, GetPrimCount()};
    }
    [[nodiscard]] std::span<RZGeomPrim* const> GetOpaquePrims() const
    {
        return GetPrims().first(uiNbOpaquePrims);
    }
    [[nodiscard]] std::span<RZGeomPrim* const> GetExtrudePrims() const
    {
        return GetPrims().subspan(uiNbOpaquePrims, uiNbExtrudePrims);
    }
    [[nodiscard]] std::span<RZGeomPrim* const> GetTransPrims() const
    {
        return GetPrims().last(uiNbTransPrims);
    }

    /// False also after a second stage that could not be read.
    [[nodiscard]] bool HasData() const
    {
        return !pDisplayLists.IsEmpty() || !pVertexBuffers.IsEmpty() || !pMorphData.IsEmpty() ||
               pRLESkinning;
    }

    /// Empty if the target leaves the primitive alone. The index is below the geometry's count.
    [[nodiscard]] RZMorphTarget GetMorphTarget(const RZGeomPrim& prim, u32 uiTarget) const
    {
        if (!(prim.uiFlags & RZGeomPrim::kFlag_MorphsResolved))
            return {};
        const u8* pTable = pMorphData.data() + prim.uiMorphTableOffset;
        const u32 uiOffset = LoadBigEndian<u32>(pTable + uiTarget * sizeof(u32));
        return uiOffset == RZGeomPrim::kNoOffset ? RZMorphTarget()
                                                 : RZMorphTarget(pMorphData.data() + uiOffset);
    }

    u32 uiNbOpaquePrims = 0;
    u32 uiNbExtrudePrims = 0;
    u32 uiNbTransPrims = 0;
    u32 uiFlags = 0;
    RZGeomPrim** ppPrims = nullptr;

    BUHeapArray<u8> pDisplayLists;
    BUHeapArray<u8> pVertexBuffers;
    BUHeapArray<u8> pMorphData;
    u8 uiMorphVersion = 0;
    BUHeapArray<u8> pSBMeshData;
    BUOwned<RZGeomLODSkinningRLE> pRLESkinning;
};
