#pragma once

#include "BaseUtils/BUByteReader.h"
#include "Engine/Graphics/Environment/GROctree.h"

/// Fills an environment from its render chunk (docs/formats/environment.md), on the package's
/// loading thread. The records refer to each other, so they are decoded once all have been read.
/// Every step returns false, with a reason, for bad data.
class GROctreeLoader {
public:
    GROctreeLoader(GROctree& octree, BUStream& stream) : mOctree(octree), mStream(stream) {}

    [[nodiscard]] bool Load(LDChunk& chunk);

private:
    using Block = BUHeapArray<u8>;

    /// Where a stored mesh finds its data. The buffers themselves are named in another chunk.
    struct MeshReferences {
        u32 uiMaterial;
        u32 uiVertexOffset;
        u32 uiListOffset;
        u32 uiListSize;
        u32 uiNumEdgesLS;
        u32 uiFirstEdgesLS;
    };

    // GROctreeLoader.cpp

    bool LoadInfo(LDChunk& chunk);
    bool LoadInfoRecord(const LDChunk& chunk);
    bool LoadCubeMaps(BUByteReader in);
    bool LoadChunk(LDChunk& chunk);
    bool LoadMaterials(LDChunk& chunk);
    bool LoadReflectionPlanes(BUByteReader in);
    bool LoadBlock(const LDChunk& chunk, Block& out, MemoryHeaps_e heap = kMemoryHeap_All);
    bool LoadGPUBlock(const LDChunk& chunk, Block& out);
    bool LoadBuffer(const LDChunk& chunk, BUHeapArray<Block>& buffers);
    bool LoadBufferArray(LDChunk& chunk, BUHeapArray<Block>& buffers);

    // GROctreeLoader_Pieces.cpp

    bool InitEdgesLinesStrips();
    bool InitPrims();
    bool InitObjs();
    bool InitObj(BUByteReader& in, BUByteReader& bufferIndices, GROctreeObj& obj);
    bool InitMesh(GROctreeObjMesh& mesh, const MeshReferences& references,
                  BUByteReader& bufferIndices);
    bool InitInstances();
    bool InitInstance(BUByteReader& in, GROctreeObjInstance& instance);
    bool InitLightmap(u32 uiOffset, const GROctreeObjLOD& lod, GROctreeObjLODLightmap& lightmap);

    GROctree& mOctree;
    BUStream& mStream;

    u32 muiPrimCount = 0;
    u32 muiMaterialCount = 0;
    u32 muiObjCount = 0;
    u32 muiInstanceCount = 0;

    Block mPrims, mPrimBufferIndices;
    Block mObjs, mObjBufferIndices;
    Block mInstances, mInstanceSpecificData;
    Block mEdgesLinesStrips;
    BUHeapArray<u32> mObjOffsets; ///< Where each object begins in mObjs.
};
