#pragma once

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "Engine/Graphics/Clipping/GRClipTreeNode.h"

#include <span>
#include <utility>

class GRClipCam;
struct GRClipCamWorkData;
struct GRPrecalcClipCam;

struct GR3dObjCascadeShadowOverrideEntry : BUListNode<GR3dObjCascadeShadowOverrideEntry> {
    BU_POOLED(GR3dObjCascadeShadowOverrideEntry, 16, 64, 64, kMemoryHeap_Main);

    [[nodiscard]] u32 GetKey() const { return uiObjHandle; }

    GameObjHandle uiObjHandle;
};

/// Holds every clip entry in a tree of regions, so that a camera accepts or rejects whole regions
/// at once. It is rebalanced a little in each frame, and when the static world changes its extent
/// it starts over under a new root while the old one drains.
///
/// Owned by the clipping manager, and used under its lock.
class GRClipTreeBC {
public:
    GRClipTreeBC();
    ~GRClipTreeBC();

    void Init();

    /// Once a frame, before any camera is clipped.
    void Update();

    template <class Entry>
    void InsertEntry(Entry& entry)
    {
        mpRoot->InsertEntry(entry);
    }

    // For the nodes.
    static void AddNodeToProcessObjOutOfNode(GRClipTreeNode* pNode);
    static void AddNodeForFullUpdate(GRClipTreeNode* pNode);
    static void RemoveNodeFromFullUpdateList(GRClipTreeNode* pNode);
    /// The nodes waiting for a full update, in the order they will have it; null where one left.
    [[nodiscard]] static std::span<GRClipTreeNode* const> GetFullUpdateQueue()
    {
        return std::as_const(sFullUpdateNodeArray).Span();
    }

    /// Notes the 3D objects that choose their own shadow cascades. This console has no cascades.
    void AddObjShadowCascadeOverride(GameObjHandle hObj);
    void RemoveObjShadowCascadeOverride(GameObjHandle hObj);

    u32 muiNodeCount = 0; ///< Under both roots.
    GRClipTreeNode* mpRoot = nullptr;
    GRClipTreeNode* mpOldRoot = nullptr;

private:
    void UpdateBaseBBox();
    void UpdateObjsOutOfNode();
    void DrainOldRoot();
    void FullUpdateNode(GRClipTreeNode* pNode);
    void FullUpdateNodes(u32 uiMaxNodes);

    static inline BUArray<GRClipTreeNode*> sObjOutNodeArray;
    static inline BUArray<GRClipTreeNode*> sFullUpdateNodeArray; ///< Null where one was withdrawn.

    BUOwned<BUHash<GR3dObjCascadeShadowOverrideEntry>> mpShadowCascadeObjOverride;
    u32 muiBaseBoxShrinkFrameCount = 0;
};

class GRClipTreeImp : public GRClipTreeBC {
public:
    /// Decides, entry by entry, what the camera sees in the nodes that its broad phase sorted.
    static void ProcessObjMain(const GRClipCam& camera, GRClipCamWorkData& work);
};

class GRClipTree : public GRClipTreeImp {
public:
    /// Sorts the nodes into those wholly seen, partly seen, out of view and hidden.
    void BroadPhase(GRPrecalcClipCam& camera, GRClipCamWorkData& work) const;
};
