#pragma once

#include "API/APINavMeshTypes.h"
#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUList.h"
#include "Engine/Physic/Collision/PSOctree.h"

struct BaseArgs;
class BUStream;
class GLParamBlock;
class LDChunk;
template <class T>
struct BUDbvtNode;

struct NMNavMesh {
    BUBox box;
    std::span<NMNavMeshTriInfos> triangles;
};

/// Triangles that share values for the logic.
struct NMNavMeshGroup {
    u32 uiCRC = 0xFFFFFFFF; ///< The name of the values, not of the group.
    GLParamBlock* pParamBlock = nullptr;
};

/// Names a triangle of a map.
struct NMNavOctreeInfo {
    u32 uiNavMeshIndex = kNavIndexNone;
    u32 uiPrimIndex = kNavIndexNone;
};

/// The navigation meshes of an environment. See docs/formats/navigation-mesh.md.
/// Owned by its package, and loaded on the loading thread; afterwards it is only read.
///
/// The searches take a mesh, or kNavIndexNone for all. A segment runs from `vStart` to
/// `vStart + vLine`, and meets a triangle only from its front.
class NMNavMeshMap : public BUListNode<NMNavMeshMap> {
public:
    explicit NMNavMeshMap(EnvironmentHandle hEnv) : mhEnvHandle(hEnv) {}
    ~NMNavMeshMap();

    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);

    [[nodiscard]] EnvironmentHandle GetEnvHandle() const { return mhEnvHandle; }

    /// Null for a map without an octree, which is searched only around a previous triangle.
    [[nodiscard]] const PSOctreeNode* GetRoot() const { return mOctree.GetRoot(); }

    /// Its leaf in the manager's tree, if it has one.
    [[nodiscard]] BUDbvtNode<NMNavMeshMap>* GetNode() const { return mpNode; }
    void SetNode(BUDbvtNode<NMNavMeshMap>* pNode) { mpNode = pNode; }

    // These answer null, 0 or kNavIndexNone for what the map does not have.

    [[nodiscard]] u32 GetNavMeshCount() const { return mNavMeshes.GetCount(); }
    [[nodiscard]] const NMNavMesh* GetNavMesh(u32 uiMesh) const;
    [[nodiscard]] const NMNavMeshTriInfos* GetTriangles(u32 uiMesh) const;
    [[nodiscard]] u32 GetTriCount(u32 uiMesh) const;
    [[nodiscard]] u32 FindNavMeshIndexFromCRC(u32 uiCRC, bool = false) const;
    [[nodiscard]] u32 FindGroupIndexFromCRC(u32 uiCRC) const;
    [[nodiscard]] BaseArgs* GetGroupData(u32 uiGroup) const;

    /// A triangle that the segment crosses no farther than `fK`, which becomes its fraction. Unless
    /// the nearest is wanted, it looks first around the previous triangle and takes any.
    void FindTriIdxFromRay(u32 uiMesh, const BUVector3& vStart, const BUVector3& vLine,
                           u32 uiTriIndexPrev, bool bNearest, float& fK,
                           NMNavOctreeInfo& outInfo) const;

    /// Looks around the previous triangle, then for the nearest crossing in all registered maps.
    /// Leaves the outputs alone if this map has no such mesh.
    u32 FindNavMeshTriIdxFromRay(u32 uiMesh, const BUVector3& vStart, const BUVector3& vLine,
                                 u32 uiTriIndexPrev, bool bNearest, EnvironmentHandle& hOutEnv,
                                 u32& uiOutMesh) const;

    /// The triangle whose centre is nearest, and nearer than `fMaxDistance`, which it then lowers.
    void FindNearestTriIdxFromPoint(u32 uiMesh, const BUVector3& vPoint, float& fMaxDistance,
                                    NMNavOctreeInfo& outInfo) const;

private:
    bool LoadGroups(LDChunk& chunk, BUStream& stream);
    bool LoadNavMeshes(LDChunk& chunk, BUStream& stream);
    bool LoadNavMesh(BUByteReader& in);
    bool LoadOctree(const BUByteReader& blob);
    bool LoadFaceData(LDChunk& chunk, BUStream& stream, BUByteReader& table);
    void ForgetGroupsWithoutData();

    [[nodiscard]] const NMNavMeshTriInfos& GetTriangle(const NMNavOctreeInfo& item) const
    {
        return mNavMeshes[item.uiNavMeshIndex].triangles[item.uiPrimIndex];
    }

    u32 FindTriIdxNearPrevious(u32 uiMesh, const BUVector3& vStart, const BUVector3& vLine,
                               u32 uiTriIndexPrev, float& fK) const;

    BUHeapArray<NMNavMesh> mNavMeshes;
    BUArray<BUHeapArray<NMNavMeshTriInfos>> mTriangleBlocks{0, 8};
    BUHeapArray<NMNavMeshGroup> mGroups;
    BUCRCTable<> mNavMeshCRCTable;
    BUCRCTable<> mGroupCRCTable;
    PSOctree mOctree;
    BUHeapArray<std::span<const NMNavOctreeInfo>> mLeaves;
    BUHeapArray<NMNavOctreeInfo> mLeafItems;
    BUDbvtNode<NMNavMeshMap>* mpNode = nullptr;
    EnvironmentHandle mhEnvHandle;
};
