/*
 * Keeps the clip tree in shape, a bounded amount of work per frame. Update first compares the
 * root's box with the extent of the static entries, then rehomes entries that left their nodes,
 * drains a replaced root into the new one, refreshes a few nodes and finally recomputes the
 * bounds. Nodes ask for attention through two static queues of raw pointers, so the order of these
 * steps also decides which pointers are still good.
 */
#include "Engine/Graphics/Clipping/GRClipTree.h"

#include "Engine/GEEngineMgr.h"

#include <algorithm>

namespace {

constexpr u32 kDrainBudget = 256;
constexpr u32 kQueuedUpdatesPerFrame = 3;

constexpr float kBaseBoxTolerance = 10.0f;
constexpr float kShrinkMargin = 1.0f;
constexpr u32 kShrinkPatience = 30; ///< Frames, since a world that shrank may be about to grow.

constexpr u32 kOutNodeArraySize = 64;
constexpr u32 kFullUpdateArraySize = 256;
constexpr u32 kOverrideBuckets = 23;

float SumOfComponents(const BUVector3& v)
{
    return v.x + v.y + v.z;
}

void AppendNode(BUArray<GRClipTreeNode*>& nodes, GRClipTreeNode* pNode)
{
    // The append may grow the queue, and the new storage must come from the main heap whatever
    // heap the caller has current.
    const BUScopedHeap heap(kMemoryHeap_Main);
    nodes.Append(pNode);
}

/// Empties a queue, and gives back what a burst made it grow by.
void ResetQueue(BUArray<GRClipTreeNode*>& nodes, u32 uiSize)
{
    if (nodes.GetCapacity() == uiSize)
        nodes.Clear();
    else
        nodes = BUArray<GRClipTreeNode*>(uiSize, uiSize / 2);
}

} // namespace

GRClipTreeBC::GRClipTreeBC()
{
    ResetQueue(sObjOutNodeArray, kOutNodeArraySize);
    ResetQueue(sFullUpdateNodeArray, kFullUpdateArraySize);
}

GRClipTreeBC::~GRClipTreeBC()
{
    // The nodes go before the queues, because the destructor of a queued node still writes to the
    // full update queue.
    delete mpRoot;
    delete mpOldRoot;
    sObjOutNodeArray.Destroy();
    sFullUpdateNodeArray.Destroy();
}

void GRClipTreeBC::Init()
{
    mpRoot = new GRClipTreeNode(nullptr, 0, BUBox{});
    ++muiNodeCount;
    GR3dObjCascadeShadowOverrideEntry::StaticInit();
}

void GRClipTreeBC::Update()
{
    UpdateBaseBBox();
    // Must precede every step that can delete nodes: a node's destructor withdraws it from the
    // full update queue, but not from this one.
    UpdateObjsOutOfNode();
    if (mpOldRoot)
        DrainOldRoot();
    // Follows the drain, which puts static entries into the new root flagged as newly added; they
    // reach their nodes in the same frame.
    mpRoot->MoveNewlyAddedStaticEntries();

    // Gives a turn to the node that has waited longest, even if nothing raised its priority. A
    // queued one is left to the queue, or it could be updated twice.
    GRClipTreeNode* pStalest = mpRoot->FindNodeWithMinFullUpdateFrameCount();
    if (pStalest && !pStalest->IsQueued())
        FullUpdateNode(pStalest);
    FullUpdateNode(mpRoot);
    FullUpdateNodes(kQueuedUpdatesPerFrame);

    mpRoot->ComputeBBox();
    if (mpOldRoot)
        mpOldRoot->ComputeBBox();
}

void GRClipTreeBC::UpdateBaseBBox()
{
    // These bounds date from the last ComputeBBox. The old root's count too, or a half-drained
    // world would look as if it had shrunk.
    BUAABB wanted = mpRoot->mStaticAABB;
    if (mpOldRoot)
        wanted.Include(mpOldRoot->mStaticAABB);
    // Without static entries the bounds are still inverted, and no use as a region.
    if (wanted.mMin.x > wanted.mMax.x)
        wanted = {};

    const BUAABB current = mpRoot->GetBaseBox().ToAABB();
    const BUVector3 vChange = Abs(current.mMin - wanted.mMin) + Abs(current.mMax - wanted.mMax);
    // The change is summed over all six faces: 1.5 on each gives 9 and keeps the box, 2 on each
    // gives 12 and does not.
    if (SumOfComponents(vChange) < kBaseBoxTolerance) {
        muiBaseBoxShrinkFrameCount = 0;
        return;
    }
    // There is room for one old root only; replacing the root again now would lose the nodes that
    // still drain.
    if (mpOldRoot)
        return;
    // Growth beyond the margin is acted on at once. Otherwise 29 frames pass here, and the
    // thirtieth goes on.
    const bool bShrunk = current.Contains(wanted.Grown(-kShrinkMargin));
    if (bShrunk && ++muiBaseBoxShrinkFrameCount < kShrinkPatience)
        return;

    muiBaseBoxShrinkFrameCount = 0;
    // A leaf has no children laid out by the old box, so it can take the new one in place.
    if (mpRoot->IsLeaf())
        return mpRoot->SetBaseBox(ToBox(wanted));
    mpOldRoot = std::exchange(mpRoot, new GRClipTreeNode(nullptr, 0, ToBox(wanted)));
    ++muiNodeCount;
}

void GRClipTreeBC::UpdateObjsOutOfNode()
{
    for (GRClipTreeNode* pNode : sObjOutNodeArray)
        pNode->UpdateOutOfNodeObjs();
    ResetQueue(sObjOutNodeArray, kOutNodeArraySize);
}

void GRClipTreeBC::DrainOldRoot()
{
    u32 uiRemoved = 0;
    mpOldRoot->MoveObjsToNewRoot(*mpRoot, kDrainBudget, uiRemoved);
    // The budget may run out before the old root itself is emptied; it then stays for the next
    // frame.
    if (mpOldRoot->IsLeaf() && mpOldRoot->muiObjCount == 0) {
        delete std::exchange(mpOldRoot, nullptr);
        ++uiRemoved;
    }
    muiNodeCount -= uiRemoved;
}

void GRClipTreeBC::FullUpdateNode(GRClipTreeNode* pNode)
{
    muiNodeCount += pNode->FullUpdate(gpEngineMgrPtr->GetFrameCount());
}

void GRClipTreeBC::FullUpdateNodes(u32 uiMaxNodes)
{
    // By index, as an update may queue more nodes or destroy queued ones.
    BUArray<GRClipTreeNode*>& queue = sFullUpdateNodeArray;
    for (u32 i = 0, uiUpdated = 0; i < queue.GetCount() && uiUpdated < uiMaxNodes; ++i) {
        GRClipTreeNode* pNode = queue[i];
        if (!pNode)
            continue;
        // Leaves the queue before the update, so that the node can be queued afresh. A node whose
        // priority has dropped meanwhile is let go without using up the frame's allowance.
        pNode->RemoveFromFullUpdateList();
        if (pNode->miFullUpdatePriority >= GRClipTreeNode::kFullUpdateThreshold) {
            FullUpdateNode(pNode);
            ++uiUpdated;
        }
    }

    // Closes the gaps but keeps the order, so the nodes left over come first in the next frame.
    queue.SetCount(std::remove(queue.begin(), queue.end(), nullptr) - queue.begin());
    if (queue.IsEmpty())
        ResetQueue(queue, kFullUpdateArraySize);
}

void GRClipTreeBC::AddNodeToProcessObjOutOfNode(GRClipTreeNode* pNode)
{
    AppendNode(sObjOutNodeArray, pNode);
}

void GRClipTreeBC::AddNodeForFullUpdate(GRClipTreeNode* pNode)
{
    AppendNode(sFullUpdateNodeArray, pNode);
}

void GRClipTreeBC::RemoveNodeFromFullUpdateList(GRClipTreeNode* pNode)
{
    // Nulls the slot instead of erasing it, as FullUpdateNodes may be walking the queue by index.
    std::replace(sFullUpdateNodeArray.begin(), sFullUpdateNodeArray.end(), pNode,
                 static_cast<GRClipTreeNode*>(nullptr));
}

void GRClipTreeBC::AddObjShadowCascadeOverride(GameObjHandle hObj)
{
    if (!mpShadowCascadeObjOverride) {
        mpShadowCascadeObjOverride =
            BUMakeOwned<BUHash<GR3dObjCascadeShadowOverrideEntry>>(kOverrideBuckets);
    }
    auto* pEntry = new GR3dObjCascadeShadowOverrideEntry;
    pEntry->uiObjHandle = hObj;
    mpShadowCascadeObjOverride->Insert(pEntry);
}

void GRClipTreeBC::RemoveObjShadowCascadeOverride(GameObjHandle hObj)
{
    if (!mpShadowCascadeObjOverride)
        return;
    // The table exists only while it has entries: the first one makes it, and the last takes it
    // along.
    delete mpShadowCascadeObjOverride->Remove(hObj);
    if (mpShadowCascadeObjOverride->IsEmpty())
        mpShadowCascadeObjOverride = {};
}
