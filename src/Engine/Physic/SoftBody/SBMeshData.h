#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUVector3.h"

struct SBMeshSkin {
    u8 uiBoneIndices[4];
    u8 uiBoneWeights[4]; ///< In 255ths.
};

struct SBMeshVertexToParticleInfo {
    u16 uiStartIndex;    ///< In the particle map.
    u16 uiParticleCount; ///< 1, or 3 for a vertex within a surface.
    u32 uiSurfaceIndex;
};

struct SBMeshVertexToParticleMap {
    u16 uiParticleIndex;  ///< Counts the static particles first.
    u16 uiParticleWeight; ///< In 65535ths.
};

/// Only skinned, never simulated.
struct SBMeshStaticParticle {
    BUVector3 vPosition;
    BUVector3 vNormal;
    SBMeshSkin skin;
};

struct SBMeshDynamicParticle {
    BUVector3 vPosition;
    float fMass;
    u32 uiSurfaceCount;
    u16 pSurfacesIndex[6];
    SBMeshSkin skin;
};

/// Links and surfaces name dynamic particles, and once loaded count only those.
struct SBMeshLink {
    u32 uiParticles[2];
};

struct SBSpringParticleIndexedSurface {
    u32 uiParticleIdx[3];
};

/// How a primitive's vertices hang on particles, in the object's rest pose. A soft mesh owns it.
/// See docs/formats/soft-meshes.md.
struct SBMeshData {
    /// False if a count, an index or a number is unusable. The bytes may run on past its end.
    [[nodiscard]] bool Load(std::span<const u8> bytes, u32 uiVertexCount);

    BUHeapArray<SBMeshVertexToParticleInfo> vertices;
    BUHeapArray<SBMeshVertexToParticleMap> particleMap;
    BUHeapArray<SBMeshStaticParticle> staticParticles;
    BUHeapArray<SBMeshDynamicParticle> dynamicParticles;
    BUHeapArray<SBMeshLink> primaryLinks;
    BUHeapArray<SBMeshLink> secondaryLinks;
    BUHeapArray<SBSpringParticleIndexedSurface> surfaces;
};
