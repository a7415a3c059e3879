/*
 * Loads bone hierarchies, from the writer or from chunks made by hand, and checks rest poses, the
 * lookup by name and the optional parts. The bones are one chunk; joints, blend weights, collision
 * primitives, scales and flags are typed chunks beside it. TwoBones writes a small valid set whose
 * parent and named bone a test can point out of range, and Typed makes further parts from plain
 * words.
 */
#include "Engine/Resources/RZHierarchy.h"

#include "DiscWriter/DWHierarchy.h"
#include "ModelFixtures.h"

namespace {

TEST(Hierarchy, AChainOf255UnitStepsEndsAt255)
{
    DWHierarchyDesc chain = {};
    // Each bone sits one unit along x from the one before, so bone 254 ends up 255 steps out.
    for (u32 i = 0; i < 255; ++i)
        chain.bones.push_back({std::to_string(i), i ? std::to_string(i - 1) : "", {1, 0, 0}});
    DWDisc disc;
    disc.Main().Add(DWHierarchy("chain", chain));
    TestEngine engine(disc);

    RZHierarchy* pChain = FindResource<RZHierarchy>("chain");
    const BUFrame* pFrames = pChain->GetStaticFrames();
    EXPECT_EQ(pChain->GetStaticFrames(), pFrames);
    EXPECT_THAT(pFrames[254].GetWorldMat().Trans(), IsNear({255, 0, 0}, 0.0f));
    // One more frame follows those of the bones: 255 is the parent of bone 0 and the root of the
    // chain.
    EXPECT_EQ(pFrames[0].mpParent, &pFrames[255]);
    EXPECT_EQ(pFrames[254].mpRoot, &pFrames[255]);
    for (u32 i = 0; i < 255; ++i) {
        const u32 uiCRC = DWNameCRC(std::to_string(i));
        EXPECT_EQ(pChain->FindBoneIndexFromCRC(uiCRC), i);
        EXPECT_EQ(pChain->GetBoneIdFromCRCInfo().Get(i)->uiCRC, uiCRC);
    }
    // 255 also stands for not found, so the indices 0 to 254 are all that a byte can tell apart
    // from it.
    EXPECT_EQ(pChain->FindBoneIndexFromCRC("tail"_crc), 255u);
}

TEST(Hierarchy, ABoneTurnsItsChildrenAndTheRestPoseMovesNoVertex)
{
    TestEngine engine;
    const BUQuaternion qQuarter = BUQuaternion::FromAxisAngle(kvAxisZ, kfPi / 2);
    TestResource<RZHierarchy> arm(DWHierarchy(
        "arm",
        {.bones = {{"shoulder", "", {0, 5, 0}, qQuarter},
                   {.name = "hand", .parent = "shoulder", .vPosition = {2, 0, 0}, .uiFlags = 1}},
         .fAnimScale = 2.0f,
         .blendWeights = {{"hand"}},
         .collisionPrims = {{"fist", DWBytes().U32(1)}},
         .constraintGroups = {{"limp", {{"hand", 0x4, qQuarter, {1, 2, 3}}}}}}));
    ASSERT_TRUE(arm.Ok());
    const BUMatrix& hand = arm->GetStaticFrames()[1].GetWorldMat();
    // The shoulder's quarter turn about z takes the hand's (2, 0, 0) to (0, 2, 0), and its own (0,
    // 5, 0) makes that (0, 7, 0).
    EXPECT_THAT(hand.Trans(), IsNear({0, 7, 0}, 1e-5f));
    // Object to bone, then bone to world: in the rest pose the two cancel out.
    EXPECT_THAT((arm->mpNodes[1].obj2Bone * hand).TransformPoint({1, 2, 3}),
                IsNear({1, 2, 3}, 1e-5f));
    EXPECT_EQ(arm->muiFlags, 0x2);
    EXPECT_EQ(arm->mpConstraintData[0].type.cone.fTwistSpan, 3.0f);
}

DWChunk TwoBones(u16 uiParent = 0, u32 uiNamedBone = 0)
{
    // After the counts come two names, 10 for bone 1 and 20 for uiNamedBone. Each bone closes with
    // its sphere, whose last float is the radius.
    DWBytes out = DWBytes().U8(2).U8(1).U16(0).F32(0.5f).U32(10).U32(1).U32(20).U32(uiNamedBone);
    (out << BUMatrix::Identity() << BUMatrix::Identity()).U16(0xFFFF).U16(0).Zeros(16);
    (out << BUMatrix::Translation({0, 3, 0}) << BUMatrix::Identity()).U16(uiParent).U16(0x2);
    return {901, out.Zeros(12).F32(0.25f)};
}

DWChunk Typed(u32 uiType, std::initializer_list<u32> words)
{
    return {uiType, DWBytes().Array(words)};
}

TEST(Hierarchy, ReadsEachPartWrittenByHand)
{
    TestEngine engine;
    TestResource<RZHierarchy> bare(Group({TwoBones()}));
    ASSERT_TRUE(bare.Ok());
    EXPECT_EQ(bare->FindBoneIndexFromCRC(10), 1u);
    EXPECT_EQ(bare->mpNodes[1].BSphere.mfRadius, 0.25f);
    EXPECT_EQ(bare->mfBSphereRadiusCorrection, 0.5f);
    EXPECT_EQ(bare->muiFlags, 0x2);

    TestResource<RZHierarchy> byteRoot(Group({TwoBones(255)}));
    ASSERT_TRUE(byteRoot.Ok()) << "255 names no parent, as 0xFFFF does";
    EXPECT_EQ(byteRoot->mpNodes[1].uiParentIndex, CMHierarchyNode::kNoParent);
    EXPECT_FALSE(TestResource<RZHierarchy>(Group({TwoBones(1)})).Ok()) << "its own parent";

    // Group 77 has two joints and group 88 one. A joint's length depends on its kind: the first is
    // two words, the hinge adds 16 bytes and two limits, the cone 16 bytes and three. A wrong
    // length would shift all that follows.
    DWBytes joints = DWBytes().U32(0).U32(2).U32(77).U32(2).U32(0).U32(0x1);
    joints.U32(1).U32(0x6).Zeros(16).F32(-1).F32(1);
    joints.U32(88).U32(1).U32(1).U32(0x4).Zeros(12).F32(1).F32(4).F32(5).F32(6);
    // The rest pose takes 40 bytes a bone, so the 7 after 76 zeros is the last float of bone 1,
    // its z scale.
    TestResource<RZHierarchy> full(Group({TwoBones(),
                                          Typed(907, {1}),
                                          Typed(903, {1, 1, 5, 1, 6, 0, 0xABCD}).Version(3),
                                          {905, DWBytes().Zeros(76).F32(7)},
                                          {906, DWBytes().U32(1).U32(1).F32(2).F32(3)},
                                          {911, joints},
                                          {912, DWBytes().U32(0x10001).F32(1.5f)}}));
    ASSERT_TRUE(full.Ok());
    EXPECT_EQ(full->muiFlags, 0x1) << "the record replaces what the bones set";
    EXPECT_EQ(full->mfAnimScale, 1.5f);
    EXPECT_EQ(full->muiColVersion, 3u);
    EXPECT_EQ(full->mColPrimsCRCTable.FindID(5), 1u);
    EXPECT_THAT(full->mpColPrimsData.Span(), testing::ElementsAre(0, 0, 0xAB, 0xCD));
    EXPECT_EQ(full->mpBoneTRS[1].scale.z, 7.0f);
    EXPECT_EQ(full->mpBonesBlendWeights[0].fSpeed, 3.0f);
    EXPECT_EQ(full->muiRagdollConstraintGroupCRC, 77u);
    EXPECT_EQ(full->mpConstraintGroups[0].pConstraints[1].type.hinge.fHigherLimit, 1.0f);
    EXPECT_EQ(full->mpConstraintGroups[1].pConstraints[0].type.cone.fTwistSpan, 6.0f);
}

TEST(Hierarchy, RefusesCountsAndIndicesOutOfRange)
{
    TestEngine engine;
    // The blend weights stand before the bones in one case and bone 2 is still refused, so the
    // check cannot rely on the order of the parts. Forty bytes of rest pose serve one bone, not
    // two.
    const std::pair<DWChunk, const char*> cases[] = {
        {Group({TwoBones(2)}), "parent"},
        {Group({TwoBones(1)}), "parent"},
        {Group({TwoBones(0, 2)}), "names"},
        {Group({Typed(901, {0x01000000, 0, 1, 0})}), "cut short"},
        {Group({TwoBones(), Typed(903, {kNone, 1})}), ""},
        {Group({TwoBones(), {905, DWBytes().Zeros(40)}}), "rest pose"},
        {Group({Typed(906, {1, 2, 0, 0}), TwoBones()}), "bone 2"},
        {Group({TwoBones(), Typed(911, {0, 1, 5, 1, 2, 0})}), "bone 2"},
        {Group({TwoBones(), Typed(911, {0, 1, 5, kNone})}), "cut short"},
    };
    for (const auto& [chunk, pszReason] : cases)
        EXPECT_TRUE(TestResource<RZHierarchy>(chunk).FailedWith(pszReason)) << pszReason;
}

} // namespace
