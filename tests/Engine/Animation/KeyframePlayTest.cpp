// Real keyframe animations played through the tree on an object of the engine: what reaches the
// bones, a seek back, the partial hierarchy update and the matrix utilities.

#include "API/APIAnimation.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANPoseWriteBack.h"
#include "Engine/Animation/AnimType/ANAnimationKFAdd.h"
#include "Engine/Animation/Jobs/ANKFSeekIndex.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/Utils/ANUtils.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "PoseFixture.h"
#include "Support/LogicRig.h"
#include "Support/MathMatchers.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kfFrame = 0.1f;
constexpr float kfClip = 2.0f;

/// The knee turns about z at 90° a second; the hip rises 1 unit a second.
CMTransforms Knee(float fTime)
{
    return {{0, 1, 0}, BUQuaternion::FromAxisAngle(kvAxisZ, 0.5f * kfPi * fTime), BUVector3(1.0f)};
}

CMTransforms Hip(float fTime)
{
    return {{0, fTime, 0}, BUQuaternion::Identity(), BUVector3(1.0f)};
}

/// Keys of a clip once a frame.
std::vector<DWKeyFrame> KeyFrames()
{
    std::vector<DWKeyFrame> frames;
    const int iFrames = static_cast<int>(std::lround(kfClip / kfFrame));
    for (int i = 0; i < iFrames; ++i) {
        const float fT = static_cast<float>(i) * kfFrame;
        DWKeyFrame& frame = frames.emplace_back(DWKeyFrame{.fTime = fT});
        frame.bones.push_back({.uiBone = 0,
                               .translation = DWChannelKey<BUVector3>{
                                   .start = Hip(fT).trans, .end = Hip(fT + kfFrame).trans}});
        frame.bones.push_back({.uiBone = 1,
                               .translation = DWChannelKey<BUVector3>{.start = Knee(fT).trans},
                               .rotation = DWChannelKey<BUQuaternion>{
                                   .start = Knee(fT).rot, .end = Knee(fT + kfFrame).rot}});
    }
    return frames;
}

/// The clip's keys in buffers of 7 frames: its 2 s take three.
std::vector<DWBytes> KeyBuffers()
{
    return DWKeyBuffers(KeyFrames(), 7);
}

/// The knee, right under the hip, walks 2 units along x in a loop of a second, and so the object.
/// It starts at the hip: the first step of each loop is the whole offset from there.
DWAnimationDesc Stride()
{
    std::vector<std::vector<CMTransforms>> poses;
    for (int i = 0; i <= 10; ++i) {
        const float fT = 0.1f * static_cast<float>(i);
        poses.push_back(
            {Hip(0.0f), {{2.0f * fT, 0, 0}, BUQuaternion::Identity(), BUVector3(1.0f)}});
    }
    return {.hierarchy = "bones",
            .fDuration = 1.0f,
            .fFrameTime = kfFrame,
            .uiFlags = kDWAnim_RootMotion,
            .uiMoveBone = 1,
            .bones = {"hip", "knee"},
            .keys = DWSampledKeyframes(poses, kfFrame)};
}

/// A chain hip, knee, foot, and a tail that hangs on nothing; one leaf plays the clip.
class Keyframes : public LogicRig {
protected:
    Keyframes()
    {
        level.Add(DWHierarchy("bones", {.bones = {{"hip"},
                                                  {"knee", "hip", {0, 1, 0}},
                                                  {.name = "foot",
                                                   .parent = "knee",
                                                   .vPosition = {0, 1, 0},
                                                   .sphere = {kvZero, 0.5f}},
                                                  {"tail", "", {0, 0, -1}}}}));
        level.Add(DWGeometry("body", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                             {"paint", DWMaterial::Plain("paint", 0xFFFFFFFF).Chunk()}));
        const std::vector<DWBytes> buffers = KeyBuffers();
        EXPECT_EQ(buffers.size(), 3u);
        DWAnimationDesc clip = {.hierarchy = "bones",
                                .fDuration = kfClip,
                                .fFrameTime = kfFrame,
                                .bones = {"hip", "knee"},
                                .keys = buffers[0],
                                .moreKeys = {buffers.begin() + 1, buffers.end()}};
        level.Add(DWAnimation("clip", clip));
        level.Add(DWAnimationCue("clipCue", {{"clip"}}));
        clip.keys = DWKeyframes(KeyFrames());
        clip.moreKeys.clear();
        level.Add(DWAnimation("whole", clip));
        level.Add(DWAnimationCue("wholeCue", {{"whole"}}));
        level.Add(DWAnimation("stride", Stride()));
        level.Add(DWAnimationCue("strideCue", {{"stride"}}));
        level.Add(DWAnimTree(
            "tree", {"root", "", 0x1, 1.0f, {{"main", "clipCue"}, {"walk", "strideCue"}}}));
        const auto figure = [](DWGameObj object) {
            object.logics = {{"Probe"}};
            object.references = {{kCMResourceType_AnimTree, "tree"},
                                 {kCMResourceType_AnimCue, "wholeCue"}};
            return object.Resource(DW3dObj{.geometry = "body", .hierarchy = "bones"});
        };
        logic.AddObject(level, figure({.name = "fig"}));
        // Seated 3 along z on the figure's foot.
        logic.AddObject(level, figure({.name = "rider",
                                       .local = BUMatrix::Translation({0, 0, 3}),
                                       .parent = "fig",
                                       .parentBone = "foot"}));
    }

    void StartFigure()
    {
        Start();
        LoadLevel();
        hFig = logic.Find("fig");
        for (const GameObjHandle hObj : {hFig, logic.Find("rider")})
            gpAPIAnimation->TreeInitializeFromResourceID(hObj, nullptr,
                                                         Res(kCMResourceType_AnimTree, "tree"));
    }

    static ResourceHandle Res(u32 uiType, const std::string& name)
    {
        return gpResourceMgrPtr->GetResourceHandleByCRC(uiType, DWNameCRC(name));
    }

    void Play(const char* pszCue = "clipCue", AnimCueFlags_e uiFlags = kAnimCueFlag_None,
              const char* pszLeaf = "main")
    {
        AnimCuePlayParams params;
        params.hAnimCueHandle = Res(kCMResourceType_AnimCue, pszCue);
        params.uiAnimCueFlags = uiFlags;
        gpAPIAnimation->AnimCuePlay(hFig, nullptr, {0, DWNameCRC(pszLeaf)}, &params);
    }

    [[nodiscard]] GO3dObjBC& Fig() const
    {
        return *static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hFig));
    }

    [[nodiscard]] float ClipTime() const
    {
        return gpAPIAnimation->AnimCueGetTime(hFig, nullptr, {0, DWNameCRC("main")});
    }

    [[nodiscard]] const BUMatrix& BoneWorld(u32 uiBone) const
    {
        return Fig().GetSourceInfo().pFrames[uiBone].mWorldMat;
    }

    GameObjHandle hFig = kGameObjHandleInvalid;
};

TEST_F(Keyframes, TheBonesShowTheClipAtItsTime)
{
    StartFigure();
    Play();
    engine->RunFrames(40);
    const float fTime = ClipTime();
    ASSERT_GT(fTime, 0.7f) << "in the second buffer";
    // The foot hangs 1 above the knee, which the clip turns and lifts with the hip.
    const BUMatrix knee =
        BUMatrix(Knee(fTime).rot, Knee(fTime).trans) * BUMatrix::Translation(Hip(fTime).trans);
    EXPECT_THAT(BoneWorld(1).Trans(), IsNear(knee.Trans(), 1e-3f));
    EXPECT_THAT(BoneWorld(2).Trans(),
                IsNear((BUMatrix::Translation({0, 1, 0}) * knee).Trans(), 1e-3f));
    // The tail is not in the clip, and stays where it rests.
    EXPECT_THAT(BoneWorld(3).Trans(), IsNear({0, 0, -1}));
}

TEST_F(Keyframes, ASeekBackShowsWhatAFreshPlayShowsThere)
{
    StartFigure();
    Play();
    engine->RunFrames(45);
    ASSERT_GT(ClipTime(), 1.4f) << "in the third buffer";
    const float fBack = 0.55f;
    gpAPIAnimation->AnimCueSetTime(hFig, nullptr, {0, DWNameCRC("main")}, fBack);
    engine->RunFrames();
    const float fSeekTime = ClipTime();
    const BUMatrix afterSeek = BoneWorld(2);

    // Played afresh from the start to the same time, paused there.
    Play();
    gpAPIAnimation->AnimCueSetTime(hFig, nullptr, {0, DWNameCRC("main")}, 0.0f);
    while (ClipTime() + FrameTime() < fSeekTime)
        engine->RunFrames();
    gpAPIAnimation->AnimCueSetTime(hFig, nullptr, {0, DWNameCRC("main")}, fSeekTime - FrameTime());
    engine->RunFrames();
    ASSERT_NEAR(ClipTime(), fSeekTime, 1e-5f);
    EXPECT_THAT(BoneWorld(2), IsNear(afterSeek, 1e-5f));
}

TEST_F(Keyframes, AClipInOneBufferJumpsThroughItsSeekIndexToWhatReadingOnShows)
{
    StartFigure();
    // The same keys split into three buffers, which have no index, are read from the start.
    const auto Visit = [&](const char* pszCue) {
        Play(pszCue);
        engine->RunFrames(45);
        std::vector<std::pair<float, BUMatrix>> seen;
        for (const float fTo : {0.55f, 1.85f, 0.15f, 1.35f, 0.95f}) {
            gpAPIAnimation->AnimCueSetTime(hFig, nullptr, {0, DWNameCRC("main")}, fTo);
            engine->RunFrames();
            seen.emplace_back(ClipTime(), BoneWorld(2));
        }
        return seen;
    };
    const auto whole = Visit("wholeCue");
    const auto split = Visit("clipCue");

    const auto* pWhole = static_cast<const RZHAnim*>(
        RZResourceMgrBC::sHandles.GetObj(Res(kCMResourceType_HAnim, "whole")));
    ASSERT_NE(pWhole, nullptr);
    ASSERT_NE(pWhole->FindSeekIndex(), nullptr) << "built at the first step back";
    EXPECT_EQ(pWhole->FindSeekIndex()->PointCount(), 5u) << "20 records, a point every 4";
    ASSERT_EQ(whole.size(), split.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        // The two plays' clocks may differ in the last bit, and so their poses.
        const float fTime = whole[i].first;
        ASSERT_NEAR(fTime, split[i].first, 1e-5f);
        EXPECT_THAT(whole[i].second, IsNear(split[i].second, 1e-4f)) << "at " << fTime;
        const BUMatrix knee =
            BUMatrix(Knee(fTime).rot, Knee(fTime).trans) * BUMatrix::Translation(Hip(fTime).trans);
        EXPECT_THAT(whole[i].second.Trans(),
                    IsNear((BUMatrix::Translation({0, 1, 0}) * knee).Trans(), 1e-3f))
            << "at " << fTime;
    }
}

TEST_F(Keyframes, AnUpdateFromAMiddleBoneMovesItsDescendantsAndTheUnparentedOnly)
{
    StartFigure();
    engine->RunFrames();
    GO3dObjBC& fig = Fig();
    BUHeapArray<BUFrame>& frames = fig.GetSourceInfo().pFrames;
    // Every local matrix moves; world matrices are left stale until the update.
    const BUMatrix shift = BUMatrix::Translation({5, 0, 0});
    std::vector<BUMatrix> before;
    for (BUFrame& bone : frames) {
        bone.mLocalMat = bone.mLocalMat * shift;
        before.push_back(bone.mWorldMat);
    }
    fig.GetAnimHandler()->HierarchyUpdate(fig, 1, false);
    EXPECT_THAT(frames[0].mWorldMat, IsNear(before[0])) << "before the start bone";
    for (u32 uiBone : {1u, 2u, 3u})
        EXPECT_THAT(frames[uiBone].mWorldMat, testing::Not(IsNear(before[uiBone]))) << uiBone;
    EXPECT_THAT(frames[1].mWorldMat, IsNear(frames[1].mLocalMat * frames[0].mWorldMat));
    EXPECT_THAT(frames[3].mWorldMat, IsNear(frames[3].mLocalMat));
}

TEST_F(Keyframes, ABonePlacedByTheLogicTakesTheHandlersSphereAlong)
{
    StartFigure();
    engine->RunFrames();
    GO3dObjBC& fig = Fig();
    fig.BSphereActivate(true);
    // The foot, the one bone with a sphere, moves 4 along x from the knee at (0, 1, 0).
    const BUVector3 vUp = {0, 1, 0}, vAt = {0, 0, 1}, vTrans = {4, 0, 0};
    fig.BoneSetLocalPos(2, &vUp, &vAt, &vTrans, nullptr);
    const BUSphere& sphere = fig.GetAnimHandler()->mAnimBSphere;
    EXPECT_THAT(sphere.mOrigin, IsNear({4, 1, 0}));
    EXPECT_FLOAT_EQ(sphere.mfRadius, 0.5f);
    EXPECT_THAT(fig.GetSourceInfo().poseSphere.mOrigin, IsNear({4, 1, 0})) << "the object's";
}

TEST_F(Keyframes, AResetTwiceDoesItsWorkOnceUntilAPoseIsWritten)
{
    StartFigure();
    Play();
    engine->RunFrames(10);
    GO3dObjBC& fig = Fig();
    ANAnimationHandler& handler = *fig.GetAnimHandler();
    handler.HierarchyReset(fig, true);
    EXPECT_THAT(BoneWorld(2).Trans(), IsNear({0, 2, 0})) << "at rest";
    // A bone moved by hand is not put back by a second reset: the rest pose is known to hold.
    fig.GetSourceInfo().pFrames[2].mWorldMat = BUMatrix::Translation({7, 7, 7});
    handler.HierarchyReset(fig, true);
    EXPECT_THAT(BoneWorld(2).Trans(), IsNear({7, 7, 7}));
    // The cues were stopped, so nothing plays on.
    EXPECT_EQ(gpAPIAnimation->AnimCueGetPlayingAnim(hFig, nullptr, {0, DWNameCRC("main")}),
              kResourceHandleInvalid);
}

TEST_F(Keyframes, AnObjectOnABoneSeesThatBoneAsAnimatedAndItsOwnPlace)
{
    StartFigure();
    Play();
    auto& rider = *static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(logic.Find("rider")));
    engine->RunFrames(12);
    ASSERT_EQ(rider.mFrame.mpParent, &Fig().GetSourceInfo().pFrames[2]);

    BUMatrix model;
    ANUtils::ComputeModelWorldMatrix(*rider.GetAnimHandler(), 2, true, &model);
    // The rider's foot at rest, on its own seat, on the figure's foot as the clip has it now.
    const BUMatrix expected = BUMatrix::Translation({0, 2, 0}) * rider.mFrame.mLocalMat *
                              Fig().GetSourceInfo().pFrames[2].mWorldMat * Fig().GetWorldMat();
    EXPECT_THAT(model.Trans(), IsNear(expected.Trans(), 1e-3f));
}

TEST(PoseWriteBack, AnUnsetMorphWeightReachesTheMeshAsZero)
{
    TestPose pose(1, 3);
    pose->pfMorphs[0] = 0.25f;
    pose->pfMorphs[1] = -1000.0f;
    pose->pfMorphs[2] = 1.5f;
    std::vector<float> weights(2, 9.0f); // This mesh has two targets only.
    ANPoseWriteBack::CopyMorphs(pose, weights);
    EXPECT_EQ(weights, (std::vector<float>{0.25f, 0.0f}));
}

/// The fade runs on the factor that the slot keeps, whatever factor the pose arrives with.
TEST_F(Keyframes, AnAdditiveFadeEasesFromTheSlotsOwnFactorAndAZeroLengthOneTakesAtOnce)
{
    StartFigure();
    ANAnimationHandler& handler = *Fig().GetAnimHandler();
    ANAnimationKFAdd slot;
    ANAnimCue cue;
    AnimFade fade;
    fade.fFadeTarget = 0.0f;
    fade.fFadeDuration = 1.0f;
    slot.SetAddFade(fade, cue);

    // Each frame's pose buffer starts at 1. s = u²(3 − 2u): 0.15625 at u = 0.25, 0.5 at 0.5.
    TestPose pose(1);
    const float fExpected[] = {1.0f - 0.15625f, (1.0f - 0.15625f) * 0.5f};
    for (const float fFactor : fExpected) {
        pose->fAdditiveFactor = 1.0f;
        EXPECT_FALSE(slot.UdateFade(handler, pose, 0.25f));
        EXPECT_NEAR(slot.mfAddFactor, fFactor, 1e-6f);
    }

    fade.fFadeTarget = 0.75f;
    fade.fFadeDuration = 0.0f;
    slot.SetAddFade(fade, cue);
    EXPECT_FLOAT_EQ(slot.mfAddFactor, 0.75f);
    EXPECT_FALSE(slot.mFadeInfo.fFadeDuration > 0.0f) << "the running fade is over";
}

/// Keys that come with a cutscene's chunk are read once the chunk is in, however late.
TEST_F(Keyframes, ACutscenesKeysThatComeLateAreReadWhenTheyCome)
{
    StartFigure();
    ANAnimationHandler& handler = *Fig().GetAnimHandler();
    RZCutScene cutscene(kRZNoCRC, false);
    cutscene.mpCutSceneObj.Allocate(1);
    cutscene.mpCutSceneObj[0].uiObjHandle = hFig;
    cutscene.mpuiAnimChunkOffsets.Allocate(1);
    cutscene.mpuiAnimChunkOffsets[0] = 0;
    cutscene.mpCutSceneChunks.Allocate(1);
    RZCutSceneChunk& chunk = cutscene.mpCutSceneChunks[0];
    chunk.pCutSceneData.Allocate(1);
    const DWBytes keys = KeyBuffers().back();
    chunk.pCutSceneData[0].Allocate(static_cast<u32>(keys.Size()));
    std::ranges::copy(keys.Span(), chunk.pCutSceneData[0].data());

    ANAnimKFData cursor;
    EXPECT_FALSE(cursor.Init(handler, nullptr, true, &cutscene)) << "the chunk is still out";
    cursor.RefreshCutsceneBuffer(handler);
    EXPECT_EQ(cursor.muiCurBufferAnimDataSize, 0u);
    chunk.uiCurrentState = RZCutSceneChunk::kState_Loaded;
    cursor.RefreshCutsceneBuffer(handler);
    EXPECT_EQ(cursor.muiCurBufferAnimDataSize, keys.Size());
    EXPECT_EQ(cursor.GetStartData(handler, nullptr).size(), keys.Size());
}

TEST_F(Keyframes, TheUtilitiesFindChildrenAxesAndAClipsPoseAtATime)
{
    StartFigure();
    ANAnimationHandler& handler = *Fig().GetAnimHandler();
    constexpr u32 kAfterIt = 0xFFFFFFFF;
    struct Case {
        BoneID uiBone;
        u32 uiStart;
        BoneID uiChild;
    } const cases[] = {
        {0, kAfterIt, 1}, {1, kAfterIt, 2}, {2, kAfterIt, 255}, {0, 2, 255}, {0, 9, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(ANUtils::FindChild(handler, c.uiBone, c.uiStart), c.uiChild) << +c.uiBone;
    EXPECT_EQ(ANUtils::FindAxisInChildDirection(handler, 0, 1), 1u) << "the knee is above";
    EXPECT_EQ(ANUtils::FindAxisInChildDirection(handler, 0, 3), 0u) << "the tail is behind";

    TestPose pose(4);
    float fFOV = -1.0f;
    ASSERT_TRUE(ANUtils::FillBufferWithAnim(handler, pose, Res(kCMResourceType_HAnim, "clip"),
                                            1.25f, fFOV, nullptr));
    EXPECT_THAT(pose->pTRS[1].rot, IsSameRotation(Knee(1.25f).rot, 1e-3f));
    EXPECT_THAT(pose->pTRS[0].trans, IsNear(Hip(1.25f).trans, 1e-4f));
    EXPECT_FLOAT_EQ(fFOV, 0.0f) << "the clip keys no camera";
    fFOV = -1.0f;
    EXPECT_FALSE(
        ANUtils::FillBufferWithAnim(handler, pose, kResourceHandleInvalid, 1.0f, fFOV, nullptr));
    EXPECT_FLOAT_EQ(fFOV, 0.0f);
}

TEST_F(Keyframes, AClipThatMovesTwoUnitsALoopMovesSixInThreeLoops)
{
    StartFigure();
    Play("strideCue", kAnimCueFlag_Loop, "walk");
    ANAnimationHandler& handler = *Fig().GetAnimHandler();
    const int iFrames = static_cast<int>(std::lround(3.0f / FrameTime()));
    BUVector3 vMoved = kvZero;
    for (int i = 0; i < iFrames; ++i) {
        engine->RunFrames();
        vMoved += handler.mMoveByAnim.vLinearDisplacement; // No body takes it: it is per frame.
    }
    EXPECT_THAT(vMoved, IsNear({6, 0, 0}, 0.01f)) << "over " << iFrames << " frames";
}

} // namespace
