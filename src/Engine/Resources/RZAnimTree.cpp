/*
 * Keeps a blend tree as three flat arrays: leaves, blenders, and the links from each blender to
 * its children, which lie side by side. The last blender is the root. Load fills them from a chunk
 * and accepts the tree only once CheckLinks has passed. InitializeFromBuilder and InitFromAPI both
 * go through Build, which counts the nodes, then copies them in. Leaves hold their cues from
 * ResolveCues until ReleaseCues, which has to run before the leaf array goes.
 */
#include "Engine/Resources/RZAnimTree.h"

#include "BaseUtils/BUCRC.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZCRCTableDecode.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <array>
#include <bit>

namespace {

using Blender = CMChunkBaseAnimationTreeNodeBlender;
using Child = CMChunkBaseAnimationTreeChildren;

constexpr size_t kStoredChildSize = 8;

/// Far more than any tree needs, and little enough for the stack, should the logic hand in a cycle.
constexpr u32 kMaxDepth = 256;

/// Counts the nodes. False if they are not a tree within the limits.
bool CountNodes(const AnimTreeCreateNode* pNode, u32 uiDepth,
                const CMChunkBaseAnimationTreeHeader& limits,
                CMChunkBaseAnimationTreeHeader& counts)
{
    // The root is at depth 0. A cycle ends here or at the blender limit, whichever is met first.
    if (!pNode || pNode->uiChildCount > kAnimBlenderMaxChildren || uiDepth > kMaxDepth)
        return false;
    if (pNode->uiChildCount == 0)
        return counts.uiLeavesCount++ < limits.uiLeavesCount;
    if (counts.uiBlenderCount++ >= limits.uiBlenderCount)
        return false;

    counts.uiChildrenCount += pNode->uiChildCount;
    for (const AnimTreeCreateNode* pChild : std::span(pNode->pChild, pNode->uiChildCount)) {
        if (!CountNodes(pChild, uiDepth + 1, limits, counts))
            return false;
    }
    return true;
}

/// The CRC of a record's big-endian image, so that a node has the same name on every machine.
u32 RecordCRC(const std::array<u32, 5>& words)
{
    u8 image[sizeof(words)];
    for (size_t i = 0; i < words.size(); ++i)
        StoreBigEndian(image + i * sizeof(u32), words[i]);
    return BUCRCGenerate(image, sizeof(image));
}

} // namespace

// From a file

bool RZAnimTree::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    // A braced list is evaluated left to right, so the reads take the counts as stored: leaves,
    // blenders, children.
    mHeader = {in.U32(), in.U32(), in.U32()};
    if (!RZReadCRCTable(in, mCuesCRCTable, mHeader.uiLeavesCount, mHeader.uiLeavesCount) ||
        !RZReadCRCTable(in, mBlendersCRCTable, mHeader.uiBlenderCount, mHeader.uiBlenderCount))
        return BUFail("the names of the tree's nodes are malformed");
    // CheckLinks takes the count minus one as the root, which would wrap round at zero.
    if (mHeader.uiBlenderCount == 0)
        return BUFail("the tree has no root");
    return LoadNodes(chunk, stream) && CheckLinks();
}

bool RZAnimTree::LoadNodes(LDChunk& chunk, BUStream& stream)
{
    LDPayload leaves = chunk.ReadSubPayload(stream);
    mpAnimsInfo.Allocate(mHeader.uiLeavesCount);
    for (RZBlendTreeAnim& leaf : mpAnimsInfo)
        leaf = {{leaves.U32(), leaves.U32(), leaves.U32(), leaves.U32()}, nullptr};

    LDPayload blenders = chunk.ReadSubPayload(stream);
    mpBlendersInfo.Allocate(mHeader.uiBlenderCount);
    for (Blender& blender : mpBlendersInfo)
        blender = {blenders.U32(), blenders.U32(), blenders.U32(), RZBlenderModes_e(blenders.U32()),
                   blenders.F32()};

    LDPayload children = chunk.ReadSubPayload(stream);
    // The children's count has no name table to be checked against, so it is held against the
    // payload before it sizes an allocation.
    if (!leaves.Ok() || !blenders.Ok() ||
        !children.Expect(mHeader.uiChildrenCount, kStoredChildSize))
        return BUFail("the tree's nodes are cut short");
    mpChildrenInfo.Allocate(mHeader.uiChildrenCount);
    for (Child& child : mpChildrenInfo)
        child = {children.U32(), children.U32()};
    return true;
}

bool RZAnimTree::CheckLinks() const
{
    // If no blender is reached twice, and the root from no other, a walk from the root ends.
    const u32 uiRoot = GetBlendersCount() - 1;
    BUHeapArray<bool> reached(GetBlendersCount());
    reached[uiRoot] = true;

    for (u32 i = 0; i <= uiRoot; ++i) {
        const Blender& blender = mpBlendersInfo[i];
        // Summed in 64 bits: an offset of 4294967295 with two children would wrap to 1 in 32 bits
        // and pass. GetChildren below relies on this range.
        if ((i != uiRoot && blender.uiParentBlenderIndex > uiRoot) ||
            blender.uiChildrenCount > kAnimBlenderMaxChildren ||
            u64{blender.uiChildrenOffset} + blender.uiChildrenCount > mHeader.uiChildrenCount)
            return BUFail("blender %u has a parent or children that the tree lacks", i);

        for (const auto [uiIndex, uiType] : GetChildren(i)) {
            if (uiType == Child::kType_Leaf && uiIndex >= GetAnimationsCount())
                return BUFail("blender %u has leaf %u of %u", i, uiIndex, GetAnimationsCount());
            // The exchange returns the old mark, so the first link to a blender passes and a
            // second fails. The range test comes first to guard the index.
            if (uiType == Child::kType_Blender &&
                (uiIndex > uiRoot || std::exchange(reached[uiIndex], true)))
                return BUFail("blender %u cannot be a child of blender %u", uiIndex, i);
        }
    }

    for (const RZBlendTreeAnim& leaf : mpAnimsInfo) {
        if (leaf.uiParentBlenderIndex > uiRoot ||
            leaf.uiChildNumber >= mpBlendersInfo[leaf.uiParentBlenderIndex].uiChildrenCount)
            return BUFail("a leaf has a place that the tree lacks");
    }
    return true;
}

void RZAnimTree::Unload()
{
    ReleaseCues();
    mHeader = {};
    mCuesCRCTable.Clear();
    mBlendersCRCTable.Clear();
    mpAnimsInfo.Destroy();
    mpBlendersInfo.Destroy();
    mpChildrenInfo.Destroy();
}

// Cues

void RZAnimTree::ResolveCRC(u32 uiPackageId)
{
    RZResource::ResolveCRC(uiPackageId);
    ResolveCues();
}

void RZAnimTree::UnresolveCRC()
{
    RZResource::UnresolveCRC();
    ReleaseCues();
}

void RZAnimTree::ResolveCues()
{
    for (RZBlendTreeAnim& leaf : mpAnimsInfo) {
        // Leaves that already hold a cue are passed over, so calling again retries only those
        // still without one.
        if (leaf.uiLeafCRC != kRZNoCRC && !leaf.pAnimCue)
            leaf.pAnimCue = gpResourceMgrPtr->GetResourceByCRC<RZAnimationCue>(leaf.uiLeafCRC);
    }
}

void RZAnimTree::ReleaseCues()
{
    for (RZBlendTreeAnim& leaf : mpAnimsInfo)
        RZSafeRelease(leaf.pAnimCue);
}

// Built at run time

bool RZAnimTree::InitializeFromBuilder(const TreeBuilder& builder)
{
    AnimTreeCreateNode nodes[TreeBuilder::kMaxNodes];
    // The builder's nodes are laid out as a binary heap: node 5 hangs from (5 - 1) / 2 = 2, and 2
    // from 0. Going upwards puts the left child first. A blender that gains no child counts as a
    // leaf in Build.
    for (u32 i = 1; i < TreeBuilder::kMaxNodes; ++i) {
        const u32 uiParent = (i - 1) / 2;
        if (builder.nodes[i] == kTreeBuilderNode_Undefined ||
            builder.nodes[uiParent] != kTreeBuilderNode_Blender)
            continue;
        AnimTreeCreateNode& parent = nodes[uiParent];
        parent.pChild[parent.uiChildCount++] = &nodes[i];
        parent.uiBlendFlags = kAnimBlender_ModeLayer;
        parent.fBlendFactor = 1.0f;
    }
    if (!Build(nodes, TreeBuilder::kMaxNodes, TreeBuilder::kMaxNodes))
        return false;

    // Build has cleared both tables, so they are filled after it. Each entry is a placeholder that
    // names no node.
    for (BUCRCTableEntry& entry : mCuesCRCTable.Allocate(GetAnimationsCount()))
        entry = {kRZNoCRC, kRZNoCRC};
    for (BUCRCTableEntry& entry : mBlendersCRCTable.Allocate(GetBlendersCount()))
        entry = {kRZNoCRC, kRZNoCRC};
    return true;
}

bool RZAnimTree::InitFromAPI(const AnimTreeCreateNode* pRoot, u32 uiBlenderCount,
                             u32 uiAnimationCount)
{
    if (!Build(pRoot, uiBlenderCount, uiAnimationCount))
        return false;
    NameNodesByTheirRecords();
    ResolveCues();
    AddResFlags(kRZFlag_Resolved);
    return true;
}

bool RZAnimTree::Build(const AnimTreeCreateNode* pRoot, u32 uiMaxBlenders, u32 uiMaxLeaves)
{
    CMChunkBaseAnimationTreeHeader counts = {};
    // The checks come before Unload, so a refused tree leaves the old one as it was. A lone leaf
    // is refused too, having no blender for a root.
    if (!CountNodes(pRoot, 0, {uiMaxLeaves, uiMaxBlenders, 0}, counts) ||
        counts.uiBlenderCount == 0)
        return false;

    Unload();
    mpAnimsInfo.Allocate(counts.uiLeavesCount);
    mpBlendersInfo.Allocate(counts.uiBlenderCount);
    mpChildrenInfo.Allocate(counts.uiChildrenCount);
    FillFromTree(*pRoot);
    return true;
}

/// Appends a node to what the header counts so far. A blender comes after all that lies below it,
/// which makes the root the last and keeps the children of each together.
Child RZAnimTree::FillFromTree(const AnimTreeCreateNode& node)
{
    if (node.uiChildCount == 0) {
        mpAnimsInfo[mHeader.uiLeavesCount].uiLeafCRC = node.uiAnimCRC;
        return {mHeader.uiLeavesCount++, Child::kType_Leaf};
    }

    // Links wait here until the recursion is over, since blenders below append their own. For a
    // root with leaf A and a blender over C and D, the links end up as C, D, A, blender 0; the
    // root is blender 1 with offset 2.
    Child children[kAnimBlenderMaxChildren];
    for (u32 i = 0; i < node.uiChildCount; ++i)
        children[i] = FillFromTree(*node.pChild[i]);

    const u32 uiIndex = mHeader.uiBlenderCount++;
    const auto eMode =
        RZBlenderModes_e(node.uiBlendFlags >> kAnimBlendModeShift) & kRZBlenderMode_Mask;
    // The first field, the parent, starts as the blender's own index. The parent's turn overwrites
    // it, and the root keeps its own.
    mpBlendersInfo[uiIndex] = {uiIndex, node.uiChildCount, mHeader.uiChildrenCount, eMode,
                               node.fBlendFactor};
    for (u32 i = 0; i < node.uiChildCount; ++i) {
        const Child& child = mpChildrenInfo[mHeader.uiChildrenCount++] = children[i];
        if (child.uiChildType == Child::kType_Blender) {
            mpBlendersInfo[child.uiChildIndex].uiParentBlenderIndex = uiIndex;
        } else {
            mpAnimsInfo[child.uiChildIndex].uiParentBlenderIndex = uiIndex;
            mpAnimsInfo[child.uiChildIndex].uiChildNumber = i;
        }
    }
    return {uiIndex, Child::kType_Blender};
}

void RZAnimTree::NameNodesByTheirRecords()
{
    mCuesCRCTable.Allocate(GetAnimationsCount());
    for (u32 i = 0; i < GetAnimationsCount(); ++i) {
        const RZBlendTreeAnim& leaf = mpAnimsInfo[i];
        // The place in the tree is part of the name, so two leaves with one animation differ. The
        // cue pointer is not, so names do not depend on which cues were found.
        mCuesCRCTable[i] = {RecordCRC({leaf.uiParentBlenderIndex, leaf.uiChildNumber,
                                       leaf.uiLeafCRC, leaf.uiLeafFlags, 0}),
                            i};
    }
    // Sorting moves the entries, but the index stored in each still leads to its node.
    mCuesCRCTable.Sort();

    mBlendersCRCTable.Allocate(GetBlendersCount());
    // The bit_cast compiles only if the record is exactly five words; the blend factor enters by
    // its bits.
    for (u32 i = 0; i < GetBlendersCount(); ++i)
        mBlendersCRCTable[i] = {RecordCRC(std::bit_cast<std::array<u32, 5>>(mpBlendersInfo[i])), i};
    mBlendersCRCTable.Sort();
}
