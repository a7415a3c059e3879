#pragma once

#include "API/APICollisionQueries.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Physic/Collision/PSEnvColPrim.h"
#include "Engine/Physic/Collision/PSOctree.h"
#include "Engine/Physic/Collision/PSRayTriangleBlock.h"
#include "Engine/Physic/Collision/PSShapeDef.h"

class BUStream;
class LDChunk;
template <class T>
struct BUDbvtNode;

/// Asks for the elements that touch a sphere, and gives room for them.
struct PSGetPrimInVolume {
    BUSphere sphere{};
    u64 uiType = 0; ///< The collision types of interest. Disabled materials are taken too.
    PSEnvMapColTri** ppPrims = nullptr;
    u32 uiMaxNb = 0;
    PSEnvColPrimInstances** ppInstances = nullptr;
    u32 uiMaxNbInstances = 0;
    PSEnvColPrim** ppEnvColPrims = nullptr;
    u32 uiMaxNbEnvColPrims = 0;
};

/// Asks for the elements within a camera's planes, and gives room for them.
struct PSGetPrimitivesFromViewRequest {
    const BUPlane* mpClippingPlanes = nullptr;
    u32 muiNbPlanes = 0;
    BUVector3 mvCamLookAt{0.0f};
    u32 muiColPrimMax = 0;
    u32 muiColPrimUniqueMax = 0;
    u32 muiColPrimInstanceMax = 0;
    u64 muiCollisionFlags = 0;
    bool mbVisibleOnly = false; ///< Leaves out one-sided triangles that face away.
    u32 muiColPrimCount = 0;
    u32 muiUniquePrimCount = 0;
    u32 muiInstancePrimCount = 0;
    PSEnvMapColTri* mpColPrimData = nullptr;
    PSEnvColPrim** mppUniqueColPrimData = nullptr;
    PSEnvColPrimInstances** mppInstanceColPrimData = nullptr;
    GLEnvViewClipFlags_e* mpuiColPrimClipFlags = nullptr; ///< If given: one for each triangle.
    u32 muiUniqueSearchIdentifier = 0;                    ///< Set by the query.
};

/// The solid surfaces of an environment: triangles, shapes and placed props in an octree, and their
/// materials. See docs/formats/collision-map.md.
///
/// Owned by its package and loaded on the loading thread; from its registration with the physics
/// manager on, it is the main thread's. Rays may run logic, and any query may be made from there.
class PSCollisionMapBC : public BUListNode<PSCollisionMap> {
public:
    PSCollisionMapBC(EnvironmentHandle hEnv, u32 uiCRC) : mhEnvHandle(hEnv), muiCRC(uiCRC) {}

    /// A chunk without geometry gives a map that no query meets.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);

    [[nodiscard]] BUAABB GetBounds() const { return mOctree.GetBounds(); }

    // Materials. The setters ignore a bad index, and tell the physics manager of a change.

    [[nodiscard]] u32 FindColMatIndexFromCRC(u32 uiCRC, bool = false) const
    {
        return mColMatCRCTable.FindID(uiCRC);
    }
    [[nodiscard]] u32 GetIndex(const PSEnvColMaterial* pMaterial) const
    {
        return static_cast<u32>(pMaterial - mAttribs.data());
    }

    /// Takes the flags only if they switch the material on or off.
    void ColMaterialSetFlags(u32 uiIndex, PSEnvColFlags_e uiFlags);
    void ColMaterialSetCollisionType(u32 uiIndex, u64 uiType);

    // Rays. On a hit no farther than `fMaxK` they lower that and fill `out`.

    bool CheckRayIntersectionNoRadius(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                      float& fMaxK);
    bool CheckRayIntersectionWithRadius(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                        float& fMaxK);

    /// Finds the nearest point in the sector that is no farther than `out.fOutDistance`.
    bool TestArcCircleCollision(const TestArcCircleCollisionIn& in,
                                TestArcCircleCollisionOutputData& out);

    /// Writes from the start positions on, each element once, and gives the numbers written.
    void GetPrimitivesInVolume(const PSGetPrimInVolume& in, u32 uiStartTri, u32 uiStartPrim,
                               u32 uiStartInst, u32& uiNbTri, u32& uiNbPrims, u32& uiNbInst);

    /// Triangles are clipped one by one, primitives and instances only by their leaf.
    void GetPrimitivesFromView(PSGetPrimitivesFromViewRequest& request);

    BUHeapArray<PSEnvColMaterial> mAttribs;
    BUHeapArray<PSEnvMapColTri> mTriangles;
    BUHeapArray<PSEnvColPrim> mEnvColPrims; ///< Those of the props too.
    BUHeapArray<PSEnvColPrimInstances> mEnvColPrimInstances;
    EnvironmentHandle mhEnvHandle;
    u32 muiCRC;                                   ///< The environment's name.
    BUDbvtNode<PSCollisionMap>* mpNode = nullptr; ///< In the physics manager's tree, if registered.
    u32 muiPrimSearchCount = 2000;                ///< The mark of the latest search.

    /// Makes thin rays test a leaf's triangles one by one from their own records, without the
    /// blocks, so that a test can compare the two ways.
    static inline bool sbRayTrianglesOneByOne = false;

private:
    class Loader;

    struct Leaf {
        std::span<PSEnvMapColTri* const> triangles;
        std::span<PSEnvColPrimInstances* const> instances;
        std::span<PSEnvColPrim* const> prims;
    };

    /// What a thin ray reads of a leaf, by the leaf's position among the octree's nodes, so that
    /// a ray fetches those of a node's children as it enters the node, before it needs them.
    struct RayLeaf {
        static constexpr u32 kMaxTriangles = (1u << 31) - 1;

        u32 uiFirstBlock; ///< In mRayBlocks; the leaf's triangles fill its lanes in their order.
        u32 uiNbTriangles : 31;
        u32 bHasShapes : 1; ///< Whether the leaf also lists primitives or instances.
    };
    static_assert(sizeof(RayLeaf) == 8);

    /// What a thin ray needs of a triangle only once it crosses it.
    struct RayTriangleHit {
        PSEnvMapColTri* pTriangle;
        PSEnvColMaterial* pMaterial;
    };

    /// A mark that no element carries. An element may lie in many leaves, and is taken only once.
    u32 BeginSearch();

    /// `pSegment` is null where the leaves' bounds cannot serve the ray.
    bool CheckThinRayIntersectionLeaf(const PSOctreeNode& node, const PSRayIntersectIn& in,
                                      const PSThinRaySegment* pSegment, PSRayIntersectOut& out,
                                      float& fMaxK, PSEnvRayContact& contact) const;
    /// The leaf's primitives and instances, if it has any.
    bool TestShapes(const RayLeaf& leaf, const PSOctreeNode& node, const PSRayIntersectIn& in,
                    PSRayIntersectOut& out, float& fMaxK, PSEnvRayContact& contact) const;
    /// `uiReportSearch` is the mark of a ray that reports every triangle it crosses, taken once for
    /// the whole ray: a triangle lies in every leaf that it passes through, and is told of once.
    bool CheckRayIntersectionLeaf(const Leaf& leaf, const PSRayIntersectIn& in,
                                  PSRayIntersectOut& out, float& fMaxK, PSEnvRayContact& contact,
                                  bool bWithRadius, u32 uiReportSearch) const;

    /// A mark for a ray that reports every triangle it crosses; 0 for any other ray.
    u32 BeginReportSearch(const PSRayIntersectIn& in)
    {
        return in.uiIntersectFlag & kIntersectFlag_ReportAllTriangles ? BeginSearch() : 0;
    }

    BUCRCTable<> mColMatCRCTable;
    PSOctree mOctree;
    BUHeapArray<Leaf> mLeaves;
    BUHeapArray<PSEnvMapColTri*> mTriangleRefs;
    BUHeapArray<RayLeaf> mRayLeaves; ///< Node for node beside the octree's; zeros but for leaves.
    /// The planes of each leaf's triangles, copied at load so that a leaf's lie side by side, in
    /// blocks of their own. A thin ray reads nothing else of a triangle that it misses.
    BUHeapArray<PSRayTriangleBlock> mRayBlocks;
    BUHeapArray<RayTriangleHit> mRayHits; ///< Lane for lane beside mRayBlocks.
    /// Node for node beside the octree's, the bounds of all the lanes of each leaf's blocks, so
    /// that a ray whose segment misses them neither fetches nor tests the blocks.
    BUHeapArray<PSRayBlockBounds> mRayLeafBounds;
    float mfRayMaxPlaneDist = 0.0f; ///< The largest |d| of the blocks' planes.
    float mfRayMaxNormal = 0.0f;    ///< The largest component of their normals.
    BUHeapArray<PSEnvColPrimInstances*> mInstanceRefs;
    BUHeapArray<PSEnvColPrim*> mPrimRefs;
    BUHeapArray<PSShapeDef> mShapeDefs;
    BUHeapArray<u8> mShapeData;
    BUHeapArray<PSEnvColPrimList> mEnvColPrimLists;
    BUHeapArray<PSEnvColPrim*> mListedPrims;
};

using PSCollisionMapImp = PSCollisionMapBC;

class PSCollisionMap final : public PSCollisionMapImp {
public:
    BU_POOLED(PSCollisionMap, 16, 16, 8, kMemoryHeap_Custom);

    using PSCollisionMapImp::PSCollisionMapImp;
};
