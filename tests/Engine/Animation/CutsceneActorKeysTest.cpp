// Which keys of a cutscene an actor reads: those of the record that took it, whoever it is.

#include "API/APICutscene.h"
#include "AnimRig.h"
#include "DiscWriter/DWCutScene.h"
#include "Engine/Resources/RZCutScene.h"

namespace {

constexpr float kfKeyTime = 0.5f;

/// Keys that put every bone of the figure at x = `fX`, all the time.
DWBytes Still(float fX)
{
    CMTransforms pose = CMTransforms::Identity();
    pose.trans.x = fX;
    return DWSampledKeyframes(
        {std::vector<CMTransforms>(3, pose), std::vector<CMTransforms>(3, pose)}, kfKeyTime);
}

/// The figure, and a stand-in of the same build that the logic may put in its place. The stand-in
/// is told of the scenes.
class Actor : public AnimRig {
protected:
    Actor()
    {
        AddAnim("idle", 0.0f, 1.0f);
        AddAnim("wave", 7.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "idleCue"}}});
        logic.AddObject(level, DWGameObj{.name = "stand", .logics = {{"Probe"}}}.Resource(
                                   DW3dObj{.geometry = "body", .hierarchy = "bones"}));
        level.Add(DWAnimation("act", {.hierarchy = "bones",
                                      .fDuration = 4.0f,
                                      .fFrameTime = kfKeyTime,
                                      .bones = {"hip", "knee", "foot"}}));
        // The figure's keys at 2; when skipped, it ends at 42.
        level.Add(
            DWCutScene("scene", {.fDuration = 4.0f,
                                 .objects = {{"fig", "act", {}, {}, 0.0f, 4.0f, Still(42.0f)}},
                                 .chunks = {{0.0f, 4.0f, {Still(2.0f)}}}}));
        // The figure twice: at 2 for two seconds, then at 5.
        level.Add(DWCutScene("twice", {.fDuration = 4.0f,
                                       .objects = {{"fig", "act", {}, {}, 0.0f, 2.0f},
                                                   {"fig", "act", {}, {}, 2.0f, 4.0f}},
                                       .chunks = {{0.0f, 4.0f, {Still(2.0f), Still(5.0f)}}}}));
        // The figure for its first second only.
        level.Add(
            DWCutScene("brief", {.fDuration = 4.0f,
                                 .objects = {{"fig", "act", {}, {}, 0.0f, 1.0f, Still(42.0f)}},
                                 .chunks = {{0.0f, 4.0f, {Still(2.0f)}}}}));
    }

    void StartScenes(bool bSubstitute)
    {
        StartFigure();
        hStand = logic.Find("stand");
        logic.onMessage = [this, bSubstitute](const std::string& name, u32 uiMessage, void* pData) {
            if (name != "stand")
                return 0u;
            uiFreed += uiMessage == kMessage_CutsceneFreed;
            if (uiMessage == kMessage_CutsceneObjectStart && bSubstitute)
                static_cast<CutSceneObjectStart_MsgData*>(pData)->hObjectHandle = hStand;
            if (uiMessage == kMessage_CutsceneObjectStart && fMoveIn > 0.0f) {
                auto& start = *static_cast<CutSceneObjectStart_MsgData*>(pData);
                start.uiObjectStartFlags = static_cast<CutsceneObjStartFlags_e>(
                    start.uiObjectStartFlags | kCutObjStart_MoveIntoFirstFrame);
                start.fPositionInterpolationDuration = fMoveIn;
            }
            if (uiMessage == kMessage_CutsceneObjectStop)
                static_cast<CutSceneObjectStop_MsgData*>(pData)->fAnimationInterpolationDuration =
                    fBlendOut;
            return 0u;
        };
    }

    [[nodiscard]] CutscenePlayParams Params(const std::string& name) const
    {
        CutscenePlayParams params;
        params.hResCutscene =
            gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_CutScene, DWNameCRC(name));
        params.hNotifyObj = hStand;
        return params;
    }

    /// Prepared, so that its keys are in memory.
    CutsceneHandle Prepare(const std::string& name)
    {
        const CutsceneHandle hHandle = gpAPICutscene->Prepare(Params(name));
        EXPECT_TRUE(engine->RunUntil([&] { return gpAPICutscene->IsPrepared(hHandle); }));
        return hHandle;
    }

    CutsceneHandle Begin(const std::string& name)
    {
        CutscenePlayPreparedParams play;
        play.hCutsceneHandle = Prepare(name);
        EXPECT_TRUE(gpAPICutscene->PlayPrepared(play));
        return play.hCutsceneHandle;
    }

    [[nodiscard]] static float HipX(GameObjHandle hObj)
    {
        auto& obj = *static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hObj));
        BUMatrix hip;
        obj.GetBoneWorldMat(0, hip);
        return hip.Trans().x;
    }

    /// Until one more scene is gone.
    bool RunToTheEnd()
    {
        const u32 uiBefore = uiFreed;
        return engine->RunUntil([&] { return uiFreed > uiBefore; }, 600);
    }

    GameObjHandle hStand = kGameObjHandleInvalid;
    u32 uiFreed = 0;
    float fBlendOut = 0.0f;
    float fMoveIn = 0.0f; ///< Seconds of moving into the first frame, none when 0.
};

TEST_F(Actor, AStandInThatTheLogicPutsInTheActorsPlaceReadsTheActorsKeys)
{
    StartScenes(true);
    const CutsceneHandle hHandle = Begin("scene");
    engine->RunFrames(30);
    ASSERT_GT(gpAPICutscene->GetTime(hHandle), 0.0f);
    EXPECT_TRUE(static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hStand))->IsPlayingCutscene());
    EXPECT_FALSE(Fig().IsPlayingCutscene());
    EXPECT_NEAR(HipX(hStand), 2.0f, 1e-4f);
}

TEST_F(Actor, AStandInMovesIntoTheFirstFrameOfTheActorsKeys)
{
    StartScenes(true);
    fMoveIn = 0.25f;
    // The actor's first frame puts its hip at x = 2, where the stand-in, from x = -4, goes.
    auto& stand = *static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hStand));
    stand.SetLocalTransform({BUQuaternion::Identity(), {-4, 0, 0}}, true, true, false, true);
    (void)Begin("scene");
    ASSERT_TRUE(engine->RunUntil([&] { return stand.IsPlayingCutscene(); }));
    engine->RunFrames(30);
    EXPECT_NEAR(stand.GetWorldMat().Trans().x, 2.0f, 1e-4f);
}

TEST_F(Actor, AnObjectThatTwoRecordsTakeInTurnPlaysTheKeysOfEach)
{
    StartScenes(false);
    const CutsceneHandle hHandle = Begin("twice");
    ASSERT_TRUE(engine->RunUntil([&] { return gpAPICutscene->GetTime(hHandle) > 1.0f; }));
    EXPECT_NEAR(HipX(hFig), 2.0f, 1e-4f);
    ASSERT_TRUE(engine->RunUntil([&] { return gpAPICutscene->GetTime(hHandle) > 3.0f; }));
    EXPECT_NEAR(HipX(hFig), 5.0f, 1e-4f);
}

TEST_F(Actor, AStandInOfASceneThatIsSkippedGoesWhereTheSceneLeavesTheActor)
{
    StartScenes(true);
    const CutsceneHandle hPrepared = Prepare("scene");
    ASSERT_TRUE(gpAPICutscene->ExecuteSkipData(Params("scene")));
    EXPECT_NEAR(HipX(hStand), 42.0f, 1e-4f);
    gpAPICutscene->Stop(hPrepared);
    ASSERT_TRUE(RunToTheEnd());

    // And skipped midway.
    const CutsceneHandle hHandle = Begin("scene");
    engine->RunFrames(10);
    ASSERT_NEAR(HipX(hStand), 2.0f, 1e-4f);
    CutsceneSkipParams skip;
    skip.hCutsceneHandle = hHandle;
    gpAPICutscene->Skip(skip);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_NEAR(HipX(hStand), 42.0f, 1e-4f);
}

// The reader of the keys goes with the actor's animation; a skip that comes while the actor is
// still blending out must not reach it.
TEST_F(Actor, ASkipWhileAnActorBlendsOutLeavesTheAnimationItWentOnWith)
{
    StartScenes(false);
    fBlendOut = 2.0f;
    const CutsceneHandle hHandle = Begin("brief");
    ASSERT_TRUE(engine->RunUntil([&] { return gpAPICutscene->GetTime(hHandle) > 1.2f; }));
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    Play("main", "wave", loop);
    engine->RunFrames(3);
    CutsceneSkipParams skip;
    skip.hCutsceneHandle = hHandle;
    gpAPICutscene->Skip(skip);
    ASSERT_TRUE(RunToTheEnd());
    for (int i = 0; i < 10; ++i) {
        engine->RunFrames();
        // The clip puts its own time in y.
        EXPECT_NEAR(Pose().y, API().AnimCueGetTime(hFig, nullptr, Cue("main")), 0.11f) << i;
    }
}

} // namespace
