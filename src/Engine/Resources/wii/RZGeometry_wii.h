#pragma once

#include "Engine/Resources/RZGeomLOD.h"
#include "Engine/Resources/RZGeometryBC.h"

#include <new>

/// The record with which a geometry begins. The totals size the block of its description.
struct CMChunkGeomInfo {
    /// As `uiMaxBoneCount`: the size of the bone table is not announced.
    static constexpr u8 kBoneCountUnknown = 255;

    BUSphere bSphere;
    u32 uiFlags;
    u32 uiNbLODs;
    u32 uiNbMaterials;
    u32 uiNbMorphTargets;
    float fLODDistance[RZGeometryBC::kMaxLODs];
    u32 uiNbSBMeshData;
    u32 uiNbPrimsTotal;
    u32 uiNbText3DPrimsTotal;
    u32 uiNbMaterialIdxListSize;
    u32 uiNbBonePalettesTotal;
    u32 uiVPDataPacketCount;
    u8 uiMaxBoneCount;
};

/// Hands out the block of a geometry's description, piece by piece.
class RZGeomCursor {
public:
    explicit RZGeomCursor(std::span<u8> block) : mBlock(block) {}

    /// The room that Take needs at most.
    template <class T>
    static constexpr u64 SizeFor(u64 uiCount)
    {
        return uiCount * sizeof(T) + alignof(T);
    }

    /// Value-initialised items; null if the block has no room for them.
    template <class T>
    [[nodiscard]] T* Take(u64 uiCount)
    {
        const u64 uiStart = (muiUsed + alignof(T) - 1) / alignof(T) * alignof(T);
        if (uiStart + uiCount * sizeof(T) > mBlock.size())
            return nullptr;
        muiUsed = uiStart + uiCount * sizeof(T);
        T* pItems = reinterpret_cast<T*>(mBlock.data() + uiStart);
        for (u64 i = 0; i < uiCount; ++i)
            ::new (pItems + i) T();
        return pItems;
    }

private:
    std::span<u8> mBlock;
    u64 muiUsed = 0;
};

/// The console's part of a mesh: its levels of detail, and the data that the GPU reads.
class RZGeometryImp : public RZGeometryBC {
public:
    using RZGeometryBC::RZGeometryBC;

    /// Null if there is no such primitive, or it has no soft-body data in memory.
    [[nodiscard]] const u8* GetSBMeshData(u32 uiLOD, u32 uiPrim) const;

    /// Frees the second-stage data of all LODs. Their primitives stay, ready for the next load.
    virtual void UnloadGeom();

    RZGeomLOD mpLODs[kMaxLODs];

protected:
    [[nodiscard]] static u64 GetTotalLODsAllocSize(const CMChunkGeomInfo& info);

    // All of these give a reason with their false.
    [[nodiscard]] bool LoadLOD(LDChunk& chunk, BUStream& stream, RZGeomCursor& cursor);
    [[nodiscard]] bool LoadDiscardableLOD(LDChunk& chunk, BUStream& stream);

private:
    [[nodiscard]] RZGeomPrim* LoadPrim(LDChunk& lodChunk, BUStream& stream, RZGeomCursor& cursor);
    [[nodiscard]] bool LinkPrim(const RZGeomPrim& prim);
    [[nodiscard]] bool LoadMorphData(RZGeomLOD& lod, LDChunk& chunk, BUStream& stream) const;
    [[nodiscard]] static bool LoadSBMeshData(RZGeomLOD& lod, LDChunk& chunk, BUStream& stream);
    [[nodiscard]] static bool LoadLODSkinningRLE(RZGeomLOD& lod, LDChunk& chunk, BUStream& stream);
};
