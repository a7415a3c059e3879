/*
 * Implements a node of the clip tree: its lists of entries, their bounds and its place in the
 * update queues. An entry starts in a root and sinks to the deepest node whose region, margin
 * included, takes in its whole volume; when it outgrows that node it is flagged, and later climbs
 * and sinks again. Flagged entries stand at the front of their list and settled ones join at the
 * back, so a search for flagged ones can stop at the first without a flag. Changes only mark
 * bounds as dirty up to the root, and ComputeBBox later follows the marks down.
 */
#include "Engine/Graphics/Clipping/GRClipTreeNode.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/Clipping/GRClipTree.h"
#include "Platform/Assert.h"

#include <utility>

namespace {

constexpr float kMarginFactor = 0.1f;
constexpr float kMinMargin = 2.0f;
// Stands in for an unlimited region, so that climbing from any node ends at the root.
constexpr float kRootHalfExtent = 1e8f;
constexpr float kMinSplitHalfExtent = 12.0f;
// A node at this depth may still split, so the deepest children are at 18.
constexpr u32 kMaxSplitDepth = 17;

} // namespace

// The margin is taken per axis, a tenth of the half extent but at least 2: 50 becomes 55, and 10
// becomes 12. It lets an entry stray a little over the border without changing nodes.
GRClipRegion::GRClipRegion(const BUBox& box)
    : baseBox(box),
      vHalfDimWithMargin(box.mHalfDims + Max(box.mHalfDims * kMarginFactor, BUVector3(kMinMargin)))
{
}

GRClipTreeNode::GRClipTreeNode(GRClipTreeNode* pParent, u32 uiDepth, const BUBox& baseBox)
    : mRegion(baseBox), mpParent(pParent), muiDepth(uiDepth),
      muiLastFullUpdateFrameCount(gpEngineMgrPtr->GetFrameCount()),
      muiChildLastFullUpdateFrameCount(muiLastFullUpdateFrameCount)
{
    for (BUAABB& box : mListAABB)
        box = kEmptyAABB;
    SetBaseBox(baseBox);
}

// Does not touch the entries, whose links and parent pointers would be left dangling; a node must
// be emptied first unless its entries are finished with too. Leaving the queue here keeps
// FullUpdateNodes from meeting a deleted node.
GRClipTreeNode::~GRClipTreeNode()
{
    if (IsQueued())
        RemoveFromFullUpdateList();
    delete mpChildren[0];
    delete mpChildren[1];
}

void GRClipTreeNode::SetBaseBox(const BUBox& box)
{
    mRegion = GRClipRegion(box);
    if (!mpParent)
        mRegion.vHalfDimWithMargin = BUVector3(kRootHalfExtent);

    // The longest axis is split, and the earlier one wins a tie: half extents of 40, 10, 40 choose
    // x. If the longest is under 12, the node stays whole.
    u32 uiLongest = 0;
    for (const u32 uiAxis : {1, 2}) {
        if (box.mHalfDims[uiAxis] > box.mHalfDims[uiLongest])
            uiLongest = uiAxis;
    }
    const bool bSplittable =
        muiDepth <= kMaxSplitDepth && box.mHalfDims[uiLongest] >= kMinSplitHalfExtent;
    muiSplitAxis = bSplittable ? uiLongest : kNoSplitAxis;
}

// Puts the entry at the front, where MoveNewlyAddedStaticEntries looks for static ones. Clearing
// the flags of a dynamic one drops an out-of-node mark it may bring from a drained tree.
template <class Entry>
void GRClipTreeNode::InsertEntry(Entry& entry)
{
    mListHeads[Entry::kList].PushFront(entry);
    entry.pParentNode = this;
    if constexpr (Entry::kIsStatic)
        entry.uiFlags |= GRClipEntry::kFlag_NewlyAdded;
    else
        entry.uiFlags = 0;
    ++muiObjCount;

    if constexpr (Entry::kIsObject)
        entry.SetVolumeDirty();

    // A root that is replaced before its next full update would otherwise never cover the entry.
    if constexpr (!Entry::kIsStatic)
        GrowListBox(entry, kListMargin);
}

// The boxes are not shrunk here. Static ones are recomputed by the next ComputeBBox, while a
// dynamic one stays too large, but still covers what is left, until it is recomputed.
template <class Entry>
void GRClipTreeNode::RemoveEntry(Entry& entry)
{
    Detach(entry);
    if constexpr (Entry::kIsStatic)
        SetStaticBoxesDirty();
    else
        IncreaseFullUpdatePriority(1);
}

// Tries the cheap answers first: still inside the list's box, then still inside the region, where
// the box just grows. Only an entry that has left the region is flagged and moved to the front,
// and it stays in this node's list and count until UpdateOutOfNodeObjs.
template <class Entry>
void GRClipTreeNode::OnVolumeChanged(Entry& entry)
{
    if constexpr (Entry::kIsStatic) {
        // If this is the root, UpdateBaseBBox reads these bounds before ComputeBBox renews them,
        // so the new volume must count already.
        mStaticAABB.Include(entry.boundingVolume);
        SetStaticBoxesDirty();
        return;
    }

    IncreaseFullUpdatePriority(1);
    if (entry.boundingVolume.IsCompletelyIncluded(mListAABB[Entry::kList]))
        return;
    if (IsIncludingVolume(entry.boundingVolume))
        return GrowListBox(entry, 0.0f);
    if (entry.uiFlags & GRClipEntry::kFlag_OutOfNode)
        return;

    entry.uiFlags |= GRClipEntry::kFlag_OutOfNode;
    entry.Unlink();
    mListHeads[Entry::kList].PushFront(entry);
    // The flag keeps the node from being queued twice, however many entries leave it.
    if (!(miFlags & kFlag_HasOutOfNodeObjs))
        GRClipTreeBC::AddNodeToProcessObjOutOfNode(this);
    miFlags |= kFlag_HasOutOfNodeObjs;
}

template <class Entry>
void GRClipTreeNode::Detach(Entry& entry)
{
    BUAssert(entry.pParentNode == this && muiObjCount > 0);
    entry.Unlink();
    entry.pParentNode = nullptr;
    --muiObjCount;
}

// Joins at the back, behind any flagged entries. Leaves the entry's flags alone, so callers clear
// them first.
template <class Entry>
void GRClipTreeNode::Adopt(Entry& entry)
{
    mListHeads[Entry::kList].PushBack(entry);
    entry.pParentNode = this;
    ++muiObjCount;
    GrowListBox(entry, kListMargin);
}

template <class Entry>
Entry* GRClipTreeNode::GetFirstFlagged(GRClipEntry::Flags_e eFlag) const
{
    const GRClipListHead& head = mListHeads[Entry::kList];
    if (head.IsEmpty())
        return nullptr;
    Entry* pFirst = static_cast<Entry*>(head.pNext);
    return pFirst->uiFlags & eFlag ? pFirst : nullptr;
}

// Assumes that this node takes the volume in, and goes down while a child does too. With two
// children only the side of the volume's centre is tried; with one, the index is that of the child
// there is: 1 if the first is null. A volume that reaches too far over the split stays with the
// parent.
template <class Volume>
GRClipTreeNode* GRClipTreeNode::FindChildIncludingBoundingVolume(const Volume& volume)
{
    GRClipTreeNode* pNode = this;
    while (!pNode->IsLeaf()) {
        const u32 uiSide =
            pNode->HasBothChildren() ? pNode->GetSide(volume.mOrigin) : !pNode->mpChildren[0];
        if (!pNode->mpChildren[uiSide]->IsIncludingVolume(volume))
            break;
        pNode = pNode->mpChildren[uiSide];
    }
    return pNode;
}

template <class Volume>
GRClipTreeNode* GRClipTreeNode::FindParentIncludingBoundingVolume(const Volume& volume)
{
    GRClipTreeNode* pNode = this;
    while (!pNode->IsIncludingVolume(volume))
        pNode = pNode->mpParent;
    return pNode;
}

void GRClipTreeNode::UpdateOutOfNodeObjs()
{
    GRForDynamicClipClasses([this]<class Entry> {
        for (Entry& entry : GetEntries<Entry>()) {
            if (!(entry.uiFlags & GRClipEntry::kFlag_OutOfNode))
                break;
            entry.uiFlags &= ~GRClipEntry::kFlag_OutOfNode;

            // It may have come back since it was flagged; then it keeps its place.
            if (IsIncludingVolume(entry.boundingVolume)) {
                GrowListBox(entry, kListMargin);
                continue;
            }
            // Climbs to the first ancestor that takes the volume in, then sinks from there,
            // perhaps into another branch. This node cannot be the result, as it has just failed
            // the test.
            GRClipTreeNode* pHome =
                mpParent->FindParentIncludingBoundingVolume(entry.boundingVolume)
                    ->FindChildIncludingBoundingVolume(entry.boundingVolume);
            Detach(entry);
            pHome->Adopt(entry);
        }
    });
    miFlags &= ~kFlag_HasOutOfNodeObjs;
}

void GRClipTreeNode::MoveNewlyAddedStaticEntries()
{
    GRForStaticClipClasses([this]<class Entry> {
        // An entry that fits no child returns to this same list, but at the back and without its
        // flag, so the loop still ends.
        while (Entry* pEntry = GetFirstFlagged<Entry>(GRClipEntry::kFlag_NewlyAdded)) {
            pEntry->uiFlags &= ~GRClipEntry::kFlag_NewlyAdded;
            Detach(*pEntry);
            FindChildIncludingBoundingVolume(pEntry->boundingVolume)->Adopt(*pEntry);
        }
    });
}

// Empties the children before the node itself, so that each can be deleted. The budget is checked
// between nodes, and a node's own entries move together: with 256, a first child that moves 200
// leaves 56, and a second may still move 90. The total of 290 then stops the walk, and the second
// child, though empty, is deleted on the next call.
u32 GRClipTreeNode::MoveObjsToNewRoot(GRClipTreeNode& newRoot, u32 uiBudget, u32& uiRemovedNodes)
{
    u32 uiMoved = 0;
    for (GRClipTreeNode*& pChild : mpChildren) {
        if (!pChild)
            continue;
        uiMoved += pChild->MoveObjsToNewRoot(newRoot, uiBudget - uiMoved, uiRemovedNodes);
        if (uiMoved >= uiBudget)
            return uiMoved;

        // With budget to spare, the child has been emptied and has lost its own children.
        delete std::exchange(pChild, nullptr);
        ++uiRemovedNodes;
    }

    // Counted before the loop, as Detach lowers the count.
    uiMoved += muiObjCount;
    GRForAllClipClasses([&]<class Entry> {
        for (Entry& entry : GetEntries<Entry>()) {
            Detach(entry);
            newRoot.InsertEntry(entry);
        }
    });
    return uiMoved;
}

template <class Entry>
void GRClipTreeNode::ComputeEntryAABB()
{
    BUAABB box = kEmptyAABB;
    for (const Entry& entry : GetEntries<Entry>())
        box.Include(entry.boundingVolume);

    // The margin lets entries move a little before OnVolumeChanged has to grow the box, but the
    // box may not reach beyond the node's own region.
    const BUBox limit{mRegion.baseBox.mOrigin, mRegion.vHalfDimWithMargin};
    mListAABB[Entry::kList] = {Max(box.mMin - kListMargin, limit.GetMin()),
                               Min(box.mMax + kListMargin, limit.GetMax())};
}

void GRClipTreeNode::ComputeDynamicAABBs()
{
    GRForDynamicClipClasses([this]<class Entry> { ComputeEntryAABB<Entry>(); });
    SetBBoxDirty();
}

// Renews the static boxes if they are marked, takes the dynamic ones as they stand, and adds the
// children's bounds. A child without the dirty mark is not entered; its stored bounds are used.
void GRClipTreeNode::ComputeBBox()
{
    if (miFlags & kFlag_StaticBoxesDirty)
        GRForStaticClipClasses([this]<class Entry> { ComputeEntryAABB<Entry>(); });

    BUAABB all = kEmptyAABB;
    for (const BUAABB& box : mListAABB)
        all.Include(box);
    mStaticAABB = mListAABB[kClipList_BoxEnv];
    mStaticAABB.Include(mListAABB[kClipList_BoxCity]);

    for (GRClipTreeNode* pChild : mpChildren) {
        if (!pChild)
            continue;
        if (pChild->miFlags & kFlag_BBoxDirty)
            pChild->ComputeBBox();
        mStaticAABB.Include(pChild->mStaticAABB);
        all.Include(pChild->mBBox);
    }

    mBBox.FromAABB(all);
    miFlags &= ~(kFlag_BBoxDirty | kFlag_StaticBoxesDirty);
}

// Stops at the first node already marked, since its ancestors are marked too. That holds because
// ComputeBBox is started at a root and clears whole branches.
void GRClipTreeNode::SetBBoxDirty()
{
    for (GRClipTreeNode* pNode = this; pNode && !(pNode->miFlags & kFlag_BBoxDirty);
         pNode = pNode->mpParent)
        pNode->miFlags |= kFlag_BBoxDirty;
}

void GRClipTreeNode::SetStaticBoxesDirty()
{
    miFlags |= kFlag_StaticBoxesDirty;
    // Without this mark on the way up, ComputeBBox would not come down to this node.
    SetBBoxDirty();
}

void GRClipTreeNode::IncreaseFullUpdatePriority(u32 uiAmount)
{
    // Queues the node only on the step that crosses the threshold: T - 1 to T does, T to T + 1
    // does not, so it is not queued twice.
    const int iBefore =
        std::exchange(miFullUpdatePriority, miFullUpdatePriority + static_cast<int>(uiAmount));
    // A root is updated in every frame anyway.
    if (mpParent && iBefore < kFullUpdateThreshold &&
        miFullUpdatePriority >= kFullUpdateThreshold) {
        miFlags |= kFlag_Queued;
        GRClipTreeBC::AddNodeForFullUpdate(this);
    }
}

void GRClipTreeNode::RemoveFromFullUpdateList()
{
    miFlags &= ~kFlag_Queued;
    GRClipTreeBC::RemoveNodeFromFullUpdateList(this);
}

void GRClipTreeNode::UpdateChildLastFullUpdateFrameCount()
{
    // The minimum covers the node itself as well: 120 here with 95 and 110 below gives 95. The
    // parent is told only if the value changed, as its own minimum cannot change otherwise.
    u32 uiEarliest = muiLastFullUpdateFrameCount;
    for (const GRClipTreeNode* pChild : mpChildren) {
        if (pChild)
            uiEarliest = BUMin(uiEarliest, pChild->muiChildLastFullUpdateFrameCount);
    }
    if (std::exchange(muiChildLastFullUpdateFrameCount, uiEarliest) != uiEarliest && mpParent)
        mpParent->UpdateChildLastFullUpdateFrameCount();
}

// Follows the stored minimum down to the node it came from: at 120 with a minimum of 95, into the
// child that also holds 95. Null if no child matches, which the caller must expect.
GRClipTreeNode* GRClipTreeNode::FindNodeWithMinFullUpdateFrameCount()
{
    if (muiLastFullUpdateFrameCount == muiChildLastFullUpdateFrameCount)
        return this;
    for (GRClipTreeNode* pChild : mpChildren) {
        if (pChild && pChild->muiChildLastFullUpdateFrameCount == muiChildLastFullUpdateFrameCount)
            return pChild->FindNodeWithMinFullUpdateFrameCount();
    }
    return nullptr;
}

// The templates are defined in this source file, so other units can link only to the classes
// instantiated here. A new class of entries needs its own line below.
#define GR_INSTANTIATE_FOR(Entry)                                                                  \
    template void GRClipTreeNode::InsertEntry(Entry&);                                             \
    template void GRClipTreeNode::RemoveEntry(Entry&);                                             \
    template void GRClipTreeNode::OnVolumeChanged(Entry&)

GR_INSTANTIATE_FOR(GRClipEntrySphere);
GR_INSTANTIATE_FOR(GRClipEntrySphereObj);
GR_INSTANTIATE_FOR(GRClipEntryBox);
GR_INSTANTIATE_FOR(GRClipEntryBoxObj);
GR_INSTANTIATE_FOR(GRClipEntrySimpleSphere);
GR_INSTANTIATE_FOR(GRClipEntryBoxEnv);
