#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUShapes.h"

/// A vertex of the wide level: where it is, where the shadow texture has it, and the sides of
/// the volume that it lies beyond.
struct GRProjShadowCacheL2Vtx {
    static constexpr u16 kNotEmitted = 0xFFFF;

    u32 uiClipFlags;
    u16 uiL2Index;
    u16 uiL1Index;
    BUVector3 coord;
    float u, v;
};
static_assert(sizeof(GRProjShadowCacheL2Vtx) == 28);

/// A vertex of the drawn level: its position only.
struct GRProjShadowCacheL1Vtx {
    BUVector3 coord;
};
static_assert(sizeof(GRProjShadowCacheL1Vtx) == 12);

/// The environment triangles near one shadow, in two levels. L2 holds those of a volume wider and
/// deeper than the shadow's, gathered from the environments; L1 holds those of the present
/// volume, cut from L2 and ready to draw. Each level holds while the caster's sphere stays inside
/// the sphere for which it was built. Owned by its caster; built on the main thread.
class GRProjShadowCacheBC {
public:
    enum CacheState_e : u16 {
        kCacheState_L1Valid = 0x1,
        kCacheState_L2Valid = 0x2,
    };

    static constexpr u16 kMaxL1Age = 1000;

    [[nodiscard]] bool IsL1Valid() const { return muiCacheState & kCacheState_L1Valid; }
    [[nodiscard]] bool IsL2Valid() const { return muiCacheState & kCacheState_L2Valid; }

    u16 muiCacheState = 0;
    u16 mui16LastUsedFrame = 0;
    BUSphere mL1Sphere{};
    BUSphere mL2Sphere{};
    u16 mui16L1Age = 0;
    u16 muiOctreeCount = 0;             ///< Environments that gave L2 triangles.
    u16 muiOctreeUnregisterCount = 0;   ///< The graphics manager's, when they were last looked up.
    BUHeapArray<u32> mpOctreeHandles{}; ///< Room for muiOctreeCount rounded up to 4.
};

class GRProjShadowCacheImp : public GRProjShadowCacheBC {
public:
    /// One block: the vertices, then three indices for each triangle.
    BUHeapArray<u8> mL2Block{};
    GRProjShadowCacheL2Vtx* mpL2VData = nullptr;
    u16* mpL2IData = nullptr;
    u32 muiL2NbTris = 0;
    u32 muiL2NbV = 0;

    /// Kept and only ever grown, so that a rebuild seldom allocates.
    BUHeapArray<u8> mL1Block{};
    GRProjShadowCacheL1Vtx* mpL1VData = nullptr;
    u16* mpL1IData = nullptr;
    u32 muiL1NbTris = 0;
    u32 muiL1NbV = 0;
    u32 muiCurL1Size = 0; ///< In bytes.

    void FreeL2()
    {
        mL2Block.Destroy();
        mpL2VData = nullptr;
        mpL2IData = nullptr;
        muiL2NbTris = muiL2NbV = 0;
    }
};

class GRProjShadowCache final : public GRProjShadowCacheImp {};
