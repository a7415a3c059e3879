#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Graphics/Clipping/GRClipEntry.h"

/// The space that a node stands for. A volume fits if its centre is in the base box and all of it
/// is in the margin box, so that small things near a border need not stay with the parent.
struct GRClipRegion {
    explicit GRClipRegion(const BUBox& box);

    template <class Volume>
    [[nodiscard]] bool IsIncludingVolume(const Volume& volume) const
    {
        const BUVector3 vOffset = Abs(volume.mOrigin - baseBox.mOrigin);
        return AllLessEqual(vOffset, baseBox.mHalfDims) &&
               AllLessEqual(vOffset + GRGetExtent(volume), vHalfDimWithMargin);
    }

    BUBox baseBox;
    BUVector3 vHalfDimWithMargin;
};

/// One region of the clip tree, with the entries that fit it and none of its two halves. Owned by
/// its parent, a root by the tree; used under the clipping manager's lock.
class GRClipTreeNode {
public:
    BU_POOLED(GRClipTreeNode, 16, 256, 64, kMemoryHeap_Main);

    static constexpr int kFullUpdateThreshold = 128;

    GRClipTreeNode(GRClipTreeNode* pParent, u32 uiDepth, const BUBox& baseBox);
    ~GRClipTreeNode();

    /// For a root without children.
    void SetBaseBox(const BUBox& box);

    /// For a root. The tree's next update finds the entry its place.
    template <class Entry>
    void InsertEntry(Entry& entry);
    template <class Entry>
    void RemoveEntry(Entry& entry);
    template <class Entry>
    void OnVolumeChanged(Entry& entry);

    // The steps of the tree's update.
    void UpdateOutOfNodeObjs();
    void MoveNewlyAddedStaticEntries();
    [[nodiscard]] GRClipTreeNode* FindNodeWithMinFullUpdateFrameCount();
    void ComputeBBox();

    /// Empties whole nodes, the deepest first, until the budget of entries is spent. Returns the
    /// number of entries moved.
    u32 MoveObjsToNewRoot(GRClipTreeNode& newRoot, u32 uiBudget, u32& uiRemovedNodes);

    /// Splits, merges or pushes entries down, and makes the lists' boxes tight again. Returns the
    /// number of nodes created less those destroyed.
    int FullUpdate(u32 uiFrame);

    template <class Entry>
    [[nodiscard]] GRClipListHead::Range<Entry> GetEntries() const
    {
        return GRClipListHead::Range<Entry>(mListHeads[Entry::kList]);
    }

    [[nodiscard]] const BUBox& GetBaseBox() const { return mRegion.baseBox; }
    [[nodiscard]] bool IsLeaf() const { return !mpChildren[0] && !mpChildren[1]; }
    [[nodiscard]] bool HasBothChildren() const { return mpChildren[0] && mpChildren[1]; }
    [[nodiscard]] bool IsQueued() const { return miFlags & kFlag_Queued; }
    void RemoveFromFullUpdateList();

    BUBox mBBox{};                      ///< Around everything in the subtree.
    GRClipTreeNode* mpChildren[2] = {}; ///< The lower and the upper half; either may be absent.
    u32 muiObjCount = 0;                ///< Entries in its own lists.
    BUAABB mStaticAABB = kEmptyAABB;    ///< Around the subtree's static entries.
    int miFullUpdatePriority = 0;       ///< Changes since its last full update.

private:
    enum Flags_e : u32 {
        kFlag_BBoxDirty = 0x1,
        kFlag_StaticBoxesDirty = 0x2,
        kFlag_HasOutOfNodeObjs = 0x10,
        kFlag_Queued = 0x20000,
    };

    /// Entries on their way to a child.
    struct SplitListOutput {
        GRClipListHead entryList;
        u32 uiEntryCount = 0;
    };

    static constexpr BUAABB kEmptyAABB = {BUVector3(1e8f), BUVector3(-1e8f)};
    static constexpr float kListMargin = 0.01f;
    static constexpr u32 kNoSplitAxis = 0xFFFFFFFF;

    template <class Volume>
    [[nodiscard]] bool IsIncludingVolume(const Volume& volume) const
    {
        return !mpParent || mRegion.IsIncludingVolume(volume);
    }

    /// Which child's half a point belongs to.
    [[nodiscard]] u32 GetSide(const BUVector3& vPoint) const
    {
        return vPoint[muiSplitAxis] < mRegion.baseBox.mOrigin[muiSplitAxis] ? 0 : 1;
    }

    template <class Volume>
    GRClipTreeNode* FindChildIncludingBoundingVolume(const Volume& volume);
    template <class Volume>
    GRClipTreeNode* FindParentIncludingBoundingVolume(const Volume& volume);
    template <class Entry>
    Entry* GetFirstFlagged(GRClipEntry::Flags_e eFlag) const;
    template <class Entry>
    void Detach(Entry& entry);
    template <class Entry>
    void Adopt(Entry& entry);
    template <class Entry>
    void ComputeEntryAABB();

    template <class Entry>
    void GrowListBox(const Entry& entry, float fMargin)
    {
        if (mListAABB[Entry::kList].TestInclusionAndInclude(entry.boundingVolume, fMargin))
            SetBBoxDirty();
    }

    void ComputeDynamicAABBs();
    void SetBBoxDirty();
    void SetStaticBoxesDirty();
    void IncreaseFullUpdatePriority(u32 uiAmount);
    void UpdateChildLastFullUpdateFrameCount();

    // GRClipTreeNode_Split.cpp
    /// Takes out the entries that the region includes; with bBySide, only those whose centre
    /// lies on that side of the split.
    template <class Entry>
    void SplitObjsFromList(u32 uiSide, bool bBySide, const GRClipRegion& region,
                           SplitListOutput& out);
    [[nodiscard]] BUBox GetHalf(u32 uiSide) const;
    int TrySplit(u32 uiSplitDepth);
    int TrySplitChild(u32 uiSide, bool bBySide, u32 uiSplitDepth);
    int MergeSmallChildren();
    void MergeFrom(GRClipTreeNode& source);
    void MoveEntriesToChildren();
    template <class Entry>
    void MoveEntriesToChild(u32 uiSide);
    void TakeList(GRClipList_e eList, GRClipListHead& entries);

    u32 miFlags = 0;
    GRClipRegion mRegion;
    BUAABB mListAABB[kClipList_Count];          ///< These only grow between full updates.
    GRClipListHead mListHeads[kClipList_Count]; ///< Flagged entries lead their list.
    GRClipTreeNode* mpParent;
    u32 muiDepth;
    u32 muiLastFullUpdateFrameCount;
    u32 muiChildLastFullUpdateFrameCount; ///< The earliest in the subtree.
    u32 muiSplitAxis;
};
