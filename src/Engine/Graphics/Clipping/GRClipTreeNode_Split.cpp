// The full update of a node: splitting it, taking small children back, and pushing entries down.

#include "Engine/Graphics/Clipping/GRClipTreeNode.h"

#include <initializer_list>
#include <utility>

namespace {

// The gap between the two keeps a node from splitting and merging by turns.
constexpr u32 kSplitThreshold = 20;
constexpr u32 kMergeThreshold = 15;

/// Children made this deep in one update wait in the queue for their own split.
constexpr u32 kMaxSplitRecursion = 3;

} // namespace

int GRClipTreeNode::FullUpdate(u32 uiFrame)
{
    int iAdded = muiObjCount >= kSplitThreshold ? TrySplit(0) : 0;
    if (iAdded == 0)
        iAdded = -MergeSmallChildren();
    if (iAdded == 0)
        MoveEntriesToChildren();

    muiLastFullUpdateFrameCount = uiFrame;
    UpdateChildLastFullUpdateFrameCount();
    miFullUpdatePriority = 0;
    ComputeDynamicAABBs();
    return iAdded;
}

int GRClipTreeNode::TrySplit(u32 uiSplitDepth)
{
    // Both halves are shared out by the entries' centres; a lone missing one takes all it fits.
    const bool bBothHalves = IsLeaf();
    int iAdded = 0;
    for (const u32 uiSide : {0, 1}) {
        if (muiSplitAxis != kNoSplitAxis && !mpChildren[uiSide])
            iAdded += TrySplitChild(uiSide, bBothHalves, uiSplitDepth);
    }
    return iAdded;
}

int GRClipTreeNode::TrySplitChild(u32 uiSide, bool bBySide, u32 uiSplitDepth)
{
    const GRClipRegion region(GetHalf(uiSide));
    SplitListOutput lists[kClipList_Count];
    u32 uiCount = 0;
    GRForAllClipClasses([&]<class Entry> {
        SplitObjsFromList<Entry>(uiSide, bBySide, region, lists[Entry::kList]);
        uiCount += lists[Entry::kList].uiEntryCount;
    });

    if (uiCount < kSplitThreshold) {
        for (u32 i = 0; i < kClipList_Count; ++i)
            mListHeads[i].MergeList(lists[i].entryList);
        return 0;
    }

    auto* pChild = mpChildren[uiSide] = new GRClipTreeNode(this, muiDepth + 1, region.baseBox);
    for (u32 i = 0; i < kClipList_Count; ++i)
        pChild->TakeList(GRClipList_e{i}, lists[i].entryList);
    pChild->muiObjCount = uiCount;
    muiObjCount -= uiCount;
    pChild->ComputeDynamicAABBs();
    pChild->SetStaticBoxesDirty();
    SetStaticBoxesDirty();

    if (uiSplitDepth < kMaxSplitRecursion)
        return 1 + pChild->TrySplit(uiSplitDepth + 1);
    pChild->IncreaseFullUpdatePriority(uiCount + kFullUpdateThreshold);
    return 1;
}

BUBox GRClipTreeNode::GetHalf(u32 uiSide) const
{
    BUBox half = mRegion.baseBox;
    half.mHalfDims[muiSplitAxis] *= 0.5f;
    half.mOrigin[muiSplitAxis] += (uiSide == 0 ? -1.0f : 1.0f) * half.mHalfDims[muiSplitAxis];
    return half;
}

template <class Entry>
void GRClipTreeNode::SplitObjsFromList(u32 uiSide, bool bBySide, const GRClipRegion& region,
                                       SplitListOutput& out)
{
    for (Entry& entry : GetEntries<Entry>()) {
        const auto& volume = entry.boundingVolume;
        if ((!bBySide || GetSide(volume.mOrigin) == uiSide) && region.IsIncludingVolume(volume)) {
            entry.Unlink();
            out.entryList.PushBack(entry);
            ++out.uiEntryCount;
        }
    }
}

void GRClipTreeNode::TakeList(GRClipList_e eList, GRClipListHead& entries)
{
    for (GRClipEntry& entry : GRClipListHead::Range<GRClipEntry>(entries))
        entry.pParentNode = this;
    mListHeads[eList].MergeList(entries);
}

int GRClipTreeNode::MergeSmallChildren()
{
    int iMerged = 0;
    for (GRClipTreeNode*& pChild : mpChildren) {
        if (pChild && pChild->muiObjCount < kMergeThreshold && pChild->IsLeaf()) {
            MergeFrom(*pChild);
            delete std::exchange(pChild, nullptr);
            ++iMerged;
        }
    }
    return iMerged;
}

void GRClipTreeNode::MergeFrom(GRClipTreeNode& source)
{
    for (u32 i = 0; i < kClipList_Count; ++i)
        TakeList(GRClipList_e{i}, source.mListHeads[i]);
    muiObjCount += source.muiObjCount;
    SetStaticBoxesDirty();
}

void GRClipTreeNode::MoveEntriesToChildren()
{
    // Class by class, the lower half before the upper, which is the order in which children that
    // reach the threshold join the queue.
    GRForDynamicClipClasses([this]<class Entry> {
        for (const u32 uiSide : {0, 1}) {
            if (mpChildren[uiSide])
                MoveEntriesToChild<Entry>(uiSide);
        }
    });
}

template <class Entry>
void GRClipTreeNode::MoveEntriesToChild(u32 uiSide)
{
    GRClipTreeNode& child = *mpChildren[uiSide];
    SplitListOutput moved;
    SplitObjsFromList<Entry>(uiSide, HasBothChildren(), child.mRegion, moved);
    for (const Entry& entry : GRClipListHead::Range<Entry>(moved.entryList))
        child.GrowListBox(entry, 0.0f);

    child.TakeList(Entry::kList, moved.entryList);
    child.muiObjCount += moved.uiEntryCount;
    muiObjCount -= moved.uiEntryCount;
    child.IncreaseFullUpdatePriority(moved.uiEntryCount);
}
