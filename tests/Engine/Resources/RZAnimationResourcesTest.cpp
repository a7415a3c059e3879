/*
 * Checks animations, animation cues and blend trees, both read from a disc built in memory and
 * from records written word by word. Disc tests start a TestEngine, look resources up by name and
 * acquire or release them to follow their data and references. Handwritten records go through
 * TestResource, which also shows why a bad one is refused. Trees are made in three ways, from a
 * file, from API nodes and from a builder list, and ExpectSameNodes holds the results against each
 * other.
 */
#include "BaseUtils/Noise/BURand.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Engine/Resources/RZAnimationCue.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZHierarchy.h"
#include "ModelFixtures.h"
#include "Support/HeapBaseline.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// A geometry without meshes or materials, since the morph maps need just the names of its targets.
DWResource Face(const std::string& name, std::vector<std::string> morphTargets)
{
    return DWGeometry(name, {.lods = {}, .materials = {}, .morphTargets = std::move(morphTargets)});
}

TEST(Animation, MapsItsBonesAndMorphsOntoOthersWhileItIsLoaded)
{
    DWDisc disc;
    disc.Main().Add(
        DWAnimation("wave", {.hierarchy = "body",
                             .bones = {"hand", "tail", "hip"},
                             .morphTargets = {"blink", "smile", "sneer"},
                             .keys = DWBytes().U32(42).U32(0xFF).U32(12), // Just an end.
                             .events = {{0.5f, 3, 1, {.uiCRC = 7}}}}));
    disc.Main().Add(DWHierarchy("body", {.bones = {{"hip"}, {"hand", "hip"}}}));
    disc.Main().Add(Face("mouth", {"smile"})).Add(Face("head", {"frown", "smile", "blink"}));
    TestEngine engine(disc);
    ASSERT_TRUE(engine.RunUntilSettled()); // The start-up's own resources are gone.

    RZHAnim* pWave = FindResource<RZHAnim>("wave");
    const RZHierarchy* pBody = FindResource<RZHierarchy>("body");
    EXPECT_EQ(pWave->mAnimInfo.pHierarchyOfAnim, pBody);
    // This animation has no move bone, so the call must refuse before it writes through the null
    // pointers.
    EXPECT_FALSE(pWave->GetMoveBoneFinalPosition(nullptr, nullptr));

    GO3dObjSourceInfo info;
    // The middle entry is left without a geometry, and the search for morph targets has to step
    // over it.
    info.mpGeomList.Allocate(3);
    info.mpGeomList[0].pGeometry = FindResource<RZGeometry>("mouth");
    info.mpGeomList[2].pGeometry = FindResource<RZGeometry>("head");
    // Declared after info and so destroyed before it: the actor points at info until its end.
    const BUOwned<GO3dObj> pActor(new GO3dObj);
    pActor->mpInstanceInfo = &info;

    const auto play = [&] {
        ASSERT_TRUE(AcquireAndWait(engine, pWave));
        // The first key word, 42, is stored high byte first, so its value sits in the byte at 3.
        EXPECT_EQ(pWave->GetBufferFromIndex(0)->GetAnimData()[3], 42);
        EXPECT_EQ(pWave->mpAnimEvents[0].fTime, 0.5f);
        EXPECT_NE(pWave->mpAnimEvents[0].pParamBlock, nullptr);

        const RZAnimMap* pBones = pWave->GetBonesMap(pBody);
        // One entry for each bone of the animation, holding its index in the hierarchy: hand is 1,
        // hip is 0, and tail is not there, which 255 marks. An index past the end gives 255 as
        // well.
        EXPECT_THAT(pBones->mpuiMap.Span(), ElementsAre(1, 255, 0));
        EXPECT_EQ(pBones->GetIndex(3), 255);
        // The second request must return the map made by the first and not build another.
        EXPECT_EQ(pWave->GetBonesMap(pBody), pBones);
        // The first geometry with the name decides. Blink is target 2 of the head; smile is target
        // 0 of the mouth, though the head has it too at 1; sneer is nowhere.
        EXPECT_THAT(pWave->GetMorphsMap(pActor.Get())->mpuiMap.Span(), ElementsAre(2, 0, 255));
        ASSERT_TRUE(ReleaseAndWait(engine, pWave));
        EXPECT_EQ(pWave->GetBufferFromIndex(0), nullptr);
    };
    play();
    // Taken after one full round, so that memory kept from first use is not counted. The second
    // round must then give back all it took, maps included.
    const HeapBaseline baseline;
    play();
    EXPECT_TRUE(baseline.Holds());
}

DWChunk AnimationRecord(float fFrameTime, u32 uiBones = 0)
{
    DWBytes out = DWBytes().U32(123).F32(1).F32(fFrameTime).Zeros(8).U32(0xFFFF).U32(4);
    out.F32(1).F32(2).F32(3).Zeros(12).F32(1).Zeros(12).U32(2).F32(0).U32(uiBones).U32(0);
    return Group({Fields(out)});
}

TEST(Animation, ReadsARecordAndBuffersWrittenByHand)
{
    TestEngine engine;

    // The second buffer has no header, and happens to look like an empty chunk here. Both buffers
    // hold an end record, whose morph count is 255.
    const DWChunk secondBuffer = Group({}).DataType(0x00FF);
    // The third chunk has 61 * 24 + 24 + 24 = 1512 bytes, which is 63 records of 24, with the 9 at
    // the start of record 61.
    const std::vector<DWChunk> data = {Words({1, 0xFF, 3, 4}), secondBuffer,
                                       Fields(DWBytes().Zeros(61 * 24).F32(9).Zeros(20 + 24))};
    // A frame time of 1/30 calls for 62 records and leaves the last unread. With a frame time of
    // zero no count can be worked out by division, and all 63 are taken.
    for (const auto& [fFrameTime, uiRecords] : {std::pair(1.0f / 30, 62u), std::pair(0.0f, 63u)}) {
        TestResource<RZHAnim> anim(AnimationRecord(fFrameTime));
        ASSERT_EQ(LoadSecondStage(*anim, data), "");
        // The record has all 16 bits set, and the three in 0x01C0 are dropped on reading.
        EXPECT_EQ(anim->mAnimInfo.uiFlags, 0xFE3F);
        EXPECT_EQ(anim->mAnimInfo.uiCRCHierarchyOfAnim, 123u);
        // 0x80 is the first byte of what looks like a chunk header. Finding it here proves that
        // the buffer was kept whole and no header was skipped.
        EXPECT_EQ(anim->GetBufferFromIndex(1)->GetAnimData()[0], 0x80);
        EXPECT_EQ(anim->GetBufferFromIndex(2), nullptr);
        ASSERT_EQ(anim->mpBoneKFInfo.GetCount(), uiRecords);
        EXPECT_EQ(anim->mpBoneKFInfo[61].position.x, 9.0f);

        BUVector3 vEnd;
        ASSERT_TRUE(anim->GetMoveBoneFinalPosition(&vEnd, nullptr));
        EXPECT_THAT(vEnd, IsNear({1, 2, 3}, 0.0f));
    }

    EXPECT_TRUE(TestResource<RZHAnim>(AnimationRecord(-1.0f)).FailedWith("frame time"));
    // One more than a byte can count.
    EXPECT_TRUE(TestResource<RZHAnim>(AnimationRecord(1.0f, 256)).FailedWith("256 bones"));
    TestResource<RZHAnim> named(AnimationRecord(1.0f, 2));
    EXPECT_NE(LoadSecondStage(*named, {{1212, DWBytes().Zeros(8)}}), "");
    EXPECT_NE(LoadSecondStage(*named, {Words({1})}), "") << "no second buffer";

    TestResource<RZHAnim> single(AnimationRecord(1.0f));
    single->mAnimInfo.uiBufferCount = 1;
    // A record of one bone, whose long header says that an f32 translation follows, cut short.
    const DWBytes cut = DWBytes().F32(0).U16(1).U8(0).U8(0).U32(28).U8(0).U8(0).U16(1).F32(1);
    // The record gives its length as 28: 12 bytes of head, 4 for the bone and 12 for three floats.
    // With one float it ends after 20 and must be refused.
    EXPECT_NE(LoadSecondStage(*single, {Fields(cut)}).find("is cut short"), std::string::npos);
    // 12 is the length of the head alone, 4 + 2 + 1 + 1 + 4, so nothing is missing. The resource
    // can be used again because LoadSecondStage unloads after a refusal.
    const DWBytes empty = DWBytes().F32(0).U16(0).U8(0).U8(0).U32(12);
    EXPECT_EQ(LoadSecondStage(*single, {Fields(empty)}), "") << "a whole record of no keys";
}

TEST(AnimationCue, PicksByShareAndHoldsItsAnimationsOnlyWhileItLives)
{
    DWDisc disc;
    disc.Main().Add(DWAnimation("yawn", {})).Add(DWAnimation("stretch", {}));
    disc.AddPackage({2, "Idling"})
        .Add(DWAnimationCue("idle", {{"yawn", 0.25f, true}, {"stretch", 0.75f}, {"missing"}}));
    TestEngine engine(disc);
    RZHAnim* pYawn = FindResource<RZHAnim>("yawn");
    const ResourceHandle hYawn = pYawn->GetHandle();
    const ResourceHandle hStretch = FindResource<RZHAnim>("stretch")->GetHandle();
    // Noted before the cue's package arrives, to show at the end that the cue gave back every
    // reference.
    const s32 iUsages = pYawn->miRefCount;

    ASSERT_TRUE(engine.LoadPackage(2));
    RZAnimationCue* pIdle = FindResource<RZAnimationCue>("idle");
    for (u32 uiSeed = 0; uiSeed < 500; ++uiSeed) {
        BUSeedSharedRand(uiSeed);
        const bool bLow = BUSharedRand() % 100 < 25;
        // Seeded again so that the cue draws the very number the test has just looked at. A
        // remainder of 24 picks yawn with its share of 0.25, and 25 picks stretch.
        BUSeedSharedRand(uiSeed);
        EXPECT_EQ(pIdle->AnimationGetRandom(2, kNone), bLow ? hYawn : hStretch);
        // The CRC names an animation to avoid, and the first argument decides whether that counts:
        // with kNone yawn is passed over for every seed, with 0 it is returned all the same.
        EXPECT_EQ(pIdle->AnimationGetRandom(kNone, "yawn"_crc), hStretch);
        EXPECT_EQ(pIdle->AnimationGetRandom(0, "yawn"_crc), hYawn);
    }
    ResourceHandle handles[4] = {};
    EXPECT_EQ(pIdle->AnimationGetHandles(4, handles), 3u);
    // The missing animation keeps its place with an invalid handle, so indices still match the
    // cue's list. The fourth element is not written.
    EXPECT_THAT(handles, ElementsAre(hYawn, hStretch, kResourceHandleInvalid, 0));
    EXPECT_EQ(pIdle->AnimationGetIndex(hStretch), 1);
    // The invalid handle must not be matched with the entry of the missing animation at index 2.
    EXPECT_EQ(pIdle->AnimationGetIndex(kResourceHandleInvalid), -1);

    ASSERT_TRUE(AcquireAndWait(engine, pIdle));
    EXPECT_TRUE(pYawn->IsResLoaded(false));
    Release(pIdle);
    ASSERT_TRUE(engine.UnloadPackage(2));
    engine.RunFrames(kSettleFrames);
    // The cue's hold on the animations' data has to end with it, although yawn itself stays in a
    // package that is still loaded.
    EXPECT_FALSE(pYawn->IsResLoaded(false));
    EXPECT_EQ(pYawn->miRefCount, iUsages);

    TestResource<RZAnimationCue> single(Words({1, "yawn"_crc, 1, 0, 1}));
    // No package holds this cue, so the test links it to its animation and unlinks it again by
    // hand.
    single->ResolveCRC(0);
    // With a single animation there is no other to turn to, so yawn is returned although it is the
    // one to avoid.
    EXPECT_EQ(single->AnimationGetRandom(5, "yawn"_crc), hYawn);
    single->UnresolveCRC();
    // An entry takes four words after the count, as in the cue above. This record promises two
    // entries and has the words of one.
    EXPECT_TRUE(TestResource<RZAnimationCue>(Words({2, 1, 1, 0, 0})).FailedWith("cut short"));
}

// Leaves the CRC tables out, because they differ by design: a tree from a file is searched by its
// nodes' names, a built one by CRCs of their contents.
void ExpectSameNodes(const RZAnimTree& tree, const RZAnimTree& twin)
{
    EXPECT_EQ(tree.mHeader.uiChildrenCount, twin.mHeader.uiChildrenCount);
    EXPECT_THAT(tree.mpBlendersInfo.Span(), ElementsAreArray(twin.mpBlendersInfo));
    EXPECT_THAT(tree.mpChildrenInfo.Span(), ElementsAreArray(twin.mpChildrenInfo));
    EXPECT_THAT(tree.mpAnimsInfo.Span(), ElementsAreArray(twin.mpAnimsInfo));
}

TEST(AnimTree, ANestedTreeFromTheLogicMatchesItsTwinFromAFile)
{
    const DWAnimTreeNode legs = {"legs", "", 0x2, 0.25f, {{"left", "walk"}, {"right", "gone"}}};
    const DWAnimTreeNode arms = {"arms", "", 0x4, 0.5f, {{"both", "walk"}}};
    DWDisc disc;
    disc.Main().Add(DWAnimationCue("walk", {}));
    disc.Main().Add(DWAnimTree("body", {"all", "", 0x1, 1.0f, {legs, {"head"}, arms}}));
    TestEngine engine(disc);
    const RZAnimTree& file = *FindResource<RZAnimTree>("body");
    // Blenders are stored children first: legs, arms, then the root at 2. Leaves count from left
    // to right, with the empty head as 2 and both as 3.
    EXPECT_EQ(file.FindBlenderIndexFromCRC("all"_crc), 2u);
    EXPECT_EQ(file.FindCueIndexFromCRC("both"_crc), 3u);

    // The walk node is used under two parents. That is allowed, and it becomes two leaves, 0 and
    // 3.
    AnimTreeCreateNode walk = {0, {"walk"_crc}}, gone = {0, {"gone"_crc}}, none;
    // The API's flags lie 21 bits above those in the file: 0x400000 here is 0x2 there.
    AnimTreeCreateNode legsNode = {2, {0x400000}, 0.25f, {&walk, &gone}};
    AnimTreeCreateNode armsNode = {1, {0x800000}, 0.5f, {&walk}};
    AnimTreeCreateNode root = {3, {0x200000}, 1.0f, {&legsNode, &none, &armsNode}};
    RZAnimTree built(kRZNoCRC, false);
    ASSERT_TRUE(built.InitFromAPI(&root, 3, 4));
    ExpectSameNodes(built, file);
    EXPECT_EQ(built.mpAnimsInfo[3].pAnimCue, FindResource<RZAnimationCue>("walk"));
    // No cue called gone is on the disc. The leaf stays, with a null cue.
    EXPECT_EQ(built.mpAnimsInfo[1].pAnimCue, nullptr);

    // Nodes built from the API have no names, so each is known by the CRC of its five words.
    const auto crcOf = [](const DWBytes& image) { return BUCRCGenerate(image.Span().data(), 20); };
    EXPECT_EQ(built.FindCueIndexFromCRC(crcOf(DWBytes().U32(0).U32(1).U32("gone"_crc).Zeros(8))),
              1u);
    // The root has 3 children, which start at entry 3, behind the two of legs and the one of arms.
    // Its flag is 1 and its weight 1.0.
    EXPECT_EQ(built.FindBlenderIndexFromCRC(crcOf(DWBytes().U32(2).U32(3).U32(3).U32(1).F32(1))),
              2u);
    // Each CRC must lead back to its own index, so leaves 0 and 3 need different ones although
    // both play walk.
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(built.FindCueIndexFromCRC(built.mCuesCRCTable.FindCRC(i)), i);

    // The tree has four leaves, one more than this limit allows.
    EXPECT_FALSE(built.InitFromAPI(&root, 3, 3));
    armsNode.pChild[0] = &root;
    // The limits are as high as they go, so the cycle itself has to be noticed. Neither failure
    // may disturb the tree built before, as the comparison after it shows.
    EXPECT_FALSE(built.InitFromAPI(&root, kNone, kNone)) << "a cycle";
    ExpectSameNodes(built, file);
    built.Unload();
}

/// A root over an inner blender and a leaf, the inner one over two leaves. The words may be spoilt.
DWChunk TreeByHand(u32 uiInnerChild = 0, u32 uiRootOffset = 2, u32 uiLeafPlace = 1, u32 uiLeaf = 2)
{
    // The bits of 1.0f, since the chunks are written as whole words.
    constexpr u32 kOne = 0x3F800000;
    // The last chunk holds pairs of index and kind, 1 for a leaf and 2 for a blender. The inner
    // blender's two pairs come first, then from entry 2 the root's: blender 0 and leaf 2.
    return Group({Words({3, 2, 4, 1, 0, 2, 1, 3, 2, 4, 0, 5, 1}),
                  Words({0, 0, kNone, 0, 0, 1, kNone, 0, 1, uiLeafPlace, kNone, 0}),
                  Words({1, 2, 0, 1, kOne, 1, 2, uiRootOffset, 1, kOne}),
                  Words({0, 1, 1, 1, uiInnerChild, 2, uiLeaf, 1})});
}

TEST(AnimTree, TheBuilderMatchesATreeWrittenByHand)
{
    TestEngine engine;
    constexpr auto kBlender = kTreeBuilderNode_Blender, kAnim = kTreeBuilderNode_Animation;
    TestResource<RZAnimTree> file(TreeByHand());
    ASSERT_TRUE(file.Ok());

    RZAnimTree built(kRZNoCRC, false);
    // The first node is the root, and it has to be a blender.
    EXPECT_FALSE(built.InitializeFromBuilder({{kAnim, kAnim}}));
    ASSERT_TRUE(built.InitializeFromBuilder({{kBlender, kBlender, kAnim, kAnim, kAnim}}));
    ExpectSameNodes(built, *file);
    // Builds over the earlier tree, which must be replaced entirely: the root is now blender 0,
    // with one child.
    ASSERT_TRUE(built.InitializeFromBuilder({{kBlender, kAnim}}));
    EXPECT_EQ(built.GetChildren(0).size(), 1u);

    // The first four spoil one link each: the root as its own child, a blender 2 of two, children
    // from entry 3 that would end past the fourth, and a wrong leaf place. Then come a leaf 3 of
    // three, a tree with no nodes and a leaf count of 0xFFFFFFFF.
    for (const DWChunk& bad :
         {TreeByHand(1), TreeByHand(2), TreeByHand(0, 3), TreeByHand(0, 2, 2),
          TreeByHand(0, 2, 1, 3), Group({Words({0, 0, 0})}), Group({Words({kNone, 1, 0})})})
        EXPECT_TRUE(TestResource<RZAnimTree>(bad).FailedWith(""));
}

} // namespace
