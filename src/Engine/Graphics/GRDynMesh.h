#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Graphics/GRDelayedDeletion.h"

/// The attributes that a dynamic mesh rewrites.
enum GRDynMeshFlags_e : u32 {
    kGRDynMeshFlag_Positions = 0x1,
    kGRDynMeshFlag_Normals = 0x2,
};

/// Describes vertices that are written anew for every frame, such as a soft body's. Owned by a 3D
/// object; main thread only.
class GRDynMeshBC : public GRDelayedDeletion {
public:
    u32 muiVtxCount = 0;
    u32 muiDataStride = 0;
    u32 muiVertexDataSize = 0; ///< In whole cache lines.
    u32 muiFlags = 0;
    u8* mpuiVertexData = nullptr; ///< Big-endian, and the frame's own memory.
    u16* mpuiIndexData = nullptr;
};

class GRDynMeshImp : public GRDynMeshBC {
public:
    /// For a primitive of that format and size; only attributes that it has can be overridden.
    GRDynMeshImp(s32 iVertexFormat, u32 uiVertexCount, u32 uiOverrideFlags);

    s32 miVBFlags = 0;  ///< The vertex format of what is rewritten.
    u32 muiPadSize = 0; ///< Bytes behind the last vertex.
};

class GRDynMesh final : public GRDynMeshImp {
public:
    BU_POOLED(GRDynMesh, 16, 256, 64, kMemoryHeap_Main);
    using GRDynMeshImp::GRDynMeshImp;
};

class GRDynMeshIndexed final : public GRDynMeshImp {
public:
    BU_POOLED(GRDynMeshIndexed, 16, 768, 64, kMemoryHeap_Main);
    using GRDynMeshImp::GRDynMeshImp;
};
