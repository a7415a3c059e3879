/*
 * Drives single nodes of the clipping tree by hand and checks where entries end up, which flags
 * they carry and when a node asks for a full update. Six cases share a fixture with a fixed root
 * and halves, so an entry's x alone tells which node it belongs to; they call the placing and
 * updating methods directly instead of running frames. Of the last two, one lends its own root to
 * the engine's tree for a broad phase and the other checks the sizes that a result buffer takes.
 */
#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/Clipping/GRClipCam.h"
#include "Engine/Graphics/Clipping/GRClipCamWorkData.h"
#include "Engine/Graphics/Clipping/GRClipTree.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Engine/Graphics/Clipping/GRPrecalcClipCam.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

namespace {

/// A root 40 long on x, split at x = 0 into halves that are too short to split again.
class ClipNodeTest : public testing::Test {
protected:
    static constexpr BUBox kRootBox{kvZero, {20, 5, 5}};
    // The index is the side: 0 covers x from -20 to 0 and 1 covers 0 to 20, which meet at the
    // root's split plane.
    static constexpr BUBox kHalves[] = {{{-10, 0, 0}, {10, 5, 5}}, {{10, 0, 0}, {10, 5, 5}}};

    GRClipTreeNode& AddChild(u32 uiSide)
    {
        return *(root.mpChildren[uiSide] = new GRClipTreeNode(&root, 1, kHalves[uiSide]));
    }

    GRClipEntrySphereObj& AddSphere(GRClipTreeNode& node, const BUSphere& sphere)
    {
        GRClipEntrySphereObj& entry = spheres.emplace_back();
        entry.boundingVolume = sphere;
        node.InsertEntry(entry);
        return entry;
    }

    static std::vector<const GRClipEntrySphereObj*> SpheresOf(const GRClipTreeNode& node)
    {
        // The order of the node's own list is kept, because a test compares it as well as the
        // contents.
        std::vector<const GRClipEntrySphereObj*> found;
        for (const GRClipEntrySphereObj& entry : node.GetEntries<GRClipEntrySphereObj>())
            found.push_back(&entry);
        return found;
    }

    TestEngine engine;
    // A deque, because emplace_back leaves the earlier elements where they are: nodes and tests
    // hold on to their addresses. Declared before the root, the entries also outlive it.
    std::deque<GRClipEntrySphereObj> spheres;
    GRClipTreeNode root{nullptr, 0, kRootBox};
};

TEST_F(ClipNodeTest, RemovalsQueueANodeOnceAsTheyPassTheThreshold)
{
    GRClipTreeNode& child = AddChild(0);
    GRClipEntrySphereObj* pEntries[] = {&AddSphere(child, {{-10, 0, 0}, 1}),
                                        &AddSphere(child, {{-5, 0, 0}, 1})};
    // One below the threshold: the first removal makes it 128 and queues the node, and the second
    // still counts up to 129 on a node that is already queued.
    child.miFullUpdatePriority = 127;
    child.RemoveEntry(*pEntries[0]);
    EXPECT_EQ(child.miFullUpdatePriority, 128);
    EXPECT_TRUE(child.IsQueued());
    child.RemoveEntry(*pEntries[1]);
    EXPECT_EQ(child.miFullUpdatePriority, 129);
}

TEST_F(ClipNodeTest, AStaticEntryKeepsItsOtherFlagsWhileItIsPlaced)
{
    GRClipEntryBoxEnv piece;
    piece.boundingVolume = {{-10, 0, 0}, BUVector3(1)};
    // A bit besides kFlag_NewlyAdded, so that an assignment to the flags, in place of setting and
    // clearing one bit, would show.
    piece.uiFlags = 0x80;
    AddChild(0);
    root.InsertEntry(piece);
    EXPECT_EQ(piece.uiFlags, 0x80 | GRClipEntry::kFlag_NewlyAdded);
    root.MoveNewlyAddedStaticEntries();
    EXPECT_EQ(piece.pParentNode, root.mpChildren[0]);
    EXPECT_EQ(piece.uiFlags, 0x80);
}

TEST_F(ClipNodeTest, AnEntryThatCameBackToItsNodeKeepsItsPlace)
{
    GRClipTreeNode& child = AddChild(0);
    GRClipEntrySphereObj& gone = AddSphere(child, {{-15, 0, 0}, 1});
    GRClipEntrySphereObj& back = AddSphere(child, {{-10, 0, 0}, 1});
    GRClipEntrySphereObj& staying = AddSphere(child, {{-5, 0, 0}, 1});

    // Both leave the child's range of -20 to 0, but they are only flagged here; the move itself
    // waits for UpdateOutOfNodeObjs.
    for (GRClipEntrySphereObj* pEntry : {&gone, &back}) {
        pEntry->boundingVolume.mOrigin.x = 15;
        child.OnVolumeChanged(*pEntry);
        EXPECT_TRUE(pEntry->uiFlags & GRClipEntry::kFlag_OutOfNode);
    }
    // This one is back in range before the update, so it must lose its flag and stay ahead of the
    // sphere that never moved.
    back.boundingVolume.mOrigin.x = -8;
    child.OnVolumeChanged(back);
    child.UpdateOutOfNodeObjs();

    EXPECT_EQ(SpheresOf(child), (std::vector<const GRClipEntrySphereObj*>{&back, &staying}));
    // It lands in the parent, although x = 15 lies in the upper half: that child does not exist
    // here.
    EXPECT_EQ(SpheresOf(root), std::vector<const GRClipEntrySphereObj*>{&gone});
    EXPECT_EQ(back.uiFlags, 0);
    EXPECT_EQ(child.muiObjCount, 2u);
}

TEST_F(ClipNodeTest, AnEntryOnTheSplitPlaneFillsALoneMissingLowerHalf)
{
    AddChild(1);
    // The spheres are centred on the plane and reach 1 to each side. With only the upper half
    // there, these twenty are enough to have the lower one made, and the result of 1 stands for
    // that added node.
    for (int i = 0; i < 20; ++i)
        AddSphere(root, {{0, 0, 0}, 1});
    EXPECT_EQ(root.FullUpdate(gpEngineMgrPtr->GetFrameCount()), 1);
    ASSERT_NE(root.mpChildren[0], nullptr);
    EXPECT_EQ(root.mpChildren[0]->muiObjCount, 20u);
    EXPECT_EQ(root.muiObjCount, 0u);
}

TEST_F(ClipNodeTest, AnEntryOnTheSplitPlaneGoesDownIntoALoneLowerHalf)
{
    GRClipTreeNode& lower = AddChild(0);
    // Fifteen entries keep the half from being merged back into the root, so the update changes no
    // node and returns 0.
    for (int i = 0; i < 15; ++i)
        AddSphere(lower, {{-10, 0, 0}, 1});
    const GRClipEntrySphereObj& onPlane = AddSphere(root, {{0, 0, 0}, 1});
    EXPECT_EQ(root.FullUpdate(gpEngineMgrPtr->GetFrameCount()), 0);
    EXPECT_EQ(onPlane.pParentNode, &lower);
    EXPECT_EQ(root.muiObjCount, 0u);

    // With both halves there, it goes to the upper one.
    GRClipTreeNode& upper = AddChild(1);
    for (int i = 0; i < 15; ++i)
        AddSphere(upper, {{10, 0, 0}, 1});
    const GRClipEntrySphereObj& shared = AddSphere(root, {{0, 0, 0}, 1});
    EXPECT_EQ(root.FullUpdate(gpEngineMgrPtr->GetFrameCount()), 0);
    EXPECT_EQ(shared.pParentNode, &upper);
}

TEST_F(ClipNodeTest, PushedDownEntriesQueueTheHalvesClassByClass)
{
    // Each half is too full to merge and one change short of a full update. The first class of
    // entries to go down, the spheres, reaches only the upper half; the sphere objects the lower.
    GRClipTreeNode* pHalves[] = {&AddChild(0), &AddChild(1)};
    for (GRClipTreeNode* pHalf : pHalves) {
        for (int i = 0; i < 15; ++i)
            AddSphere(*pHalf, {pHalf->GetBaseBox().mOrigin, 1});
        // Set after the half is filled, so that whatever the fifteen insertions did to the
        // priority does not count.
        pHalf->miFullUpdatePriority = GRClipTreeNode::kFullUpdateThreshold - 1;
    }
    GRClipEntrySphere sphere;
    sphere.boundingVolume = {{10, 0, 0}, 1};
    root.InsertEntry(sphere);
    AddSphere(root, {{-10, 0, 0}, 1});

    EXPECT_EQ(root.FullUpdate(gpEngineMgrPtr->GetFrameCount()), 0);
    EXPECT_EQ(sphere.pParentNode, pHalves[1]);
    const auto queue = GRClipTreeBC::GetFullUpdateQueue();
    EXPECT_EQ(std::vector(queue.begin(), queue.end()),
              (std::vector<GRClipTreeNode*>{pHalves[1], pHalves[0]}));
}

TEST(ClipTreeBroadPhase, OnlyARenderCameraListsItsHiddenNodes)
{
    TestEngine engine;
    GRClipTreeNode root(nullptr, 0, {kvZero, BUVector3(10)});
    GRClipEntrySphereObj entries[3];
    for (GRClipEntrySphereObj& entry : entries)
        root.InsertEntry(entry);
    root.ComputeBBox();

    // One plane whose inner side holds everything.
    GRPrecalcOccluder everything;
    // The plane faces along +z at z = 1000, far beyond the root's 10, so the root and its three
    // entries are hidden as a whole. Both cameras must count the three, but only the main one
    // lists the node.
    everything.planes.Append(BUPlane::Through({0, 0, 1000}, kvAxisZ));
    GRClipTree& tree = gpClippingMgrPtr->mClipTree;
    // The tree borrows a root that lives on this stack, so its own must be put back before the
    // test returns.
    GRClipTreeNode* const pOwnRoot = std::exchange(tree.mpRoot, &root);
    for (const auto& [uiFlags, uiListed] : {std::pair{u32{kClipCamFlag_Main}, 1u}, {0u, 0u}}) {
        GRPrecalcClipCam camera;
        camera.uiFlags = uiFlags;
        camera.occluders.Append(everything);
        GRClipCamWorkData work(4);
        tree.BroadPhase(camera, work);

        EXPECT_EQ(work.mOccludedNodes.GetCount(), uiListed) << uiFlags;
        EXPECT_EQ(camera.iOccluderStats[0], 3u) << uiFlags;
    }
    tree.mpRoot = pOwnRoot;
}

TEST(ClipResults, BuffersGrowWithTheNeedAndShrinkBelowEightNinths)
{
    // The expected size is 9/8 of the need, rounded down, and at least 256: 1000 gives 1125, and
    // 1001 gives 1126. A buffer of 1126 shrinks for 1000, as 8/9 of it is just over 1000, while
    // 1125 is kept.
    const struct {
        u32 uiSize, uiNeeded, uiExpected;
    } kCases[] = {
        {1200, 1000, 1125}, {4096, 1000, 1125}, {1126, 1000, 1125}, {1125, 1000, 1125},
        {1000, 1001, 1126}, {300, 0, 256},      {256, 0, 256},      {0, 10, 256},
    };
    TestEngine engine;
    GRClipEntry entry;
    entry.uiType = GRClipObjType_3dObj;
    for (const auto& test : kCases) {
        GRClipCamResult result;
        // Size 0 stands for a buffer that was never allocated.
        if (test.uiSize != 0)
            result.mObjBuffer.Allocate(test.uiSize, kMemoryHeap_Main);
        GRClipCamWorkData work(0, test.uiNeeded);
        for (u32 i = 0; i < test.uiNeeded; ++i)
            work.mWorkEntryObjResults.Append({&entry, 0.0f});
        work.WriteResults(result);
        EXPECT_EQ(result.mObjBuffer.GetCount(), test.uiExpected)
            << test.uiSize << " for " << test.uiNeeded;
    }
}

} // namespace
