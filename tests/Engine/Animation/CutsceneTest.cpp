// Cutscenes: the clock, the chunks that stream around it, the actors it takes, and its way out.

#include "API/APICutscene.h"
#include "AnimRig.h"
#include "DiscWriter/DWCutScene.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/Cutscene/ANCutScene.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANUpdateNode.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZHAnim.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/OS/OSTime.h"
#include "Support/APIEntryNames.h"
#include "Support/HeapBaseline.h"
#include "Support/MessageLog.h"

namespace {

using testing::ElementsAre;
using testing::Pair;

constexpr float kfDuration = 10.0f;
constexpr float kfKeyTime = 0.5f;
constexpr float kfChunkLength = 2.0f;
constexpr u32 kChunks = 5;
constexpr float kfSkipX = 42.0f;

/// Every bone of the figure at x = the cutscene's time, so that a pose shows the time it shows.
std::vector<DWBytes> TimeKeys(float fScale = 1.0f)
{
    std::vector<std::vector<CMTransforms>> poses;
    for (u32 i = 0; i <= static_cast<u32>(kfDuration / kfKeyTime); ++i) {
        CMTransforms pose = CMTransforms::Identity();
        pose.trans = {static_cast<float>(i) * kfKeyTime, 0.0f, 0.0f};
        pose.scale = BUVector3(fScale);
        poses.push_back(std::vector<CMTransforms>(3, pose));
    }
    return DWKeyBuffers(DWSampledKeyFrames(poses, kfKeyTime),
                        static_cast<size_t>(kfChunkLength / kfKeyTime));
}

float AngleBetween(const BUVector3& a, const BUVector3& b)
{
    return std::acos(BUClamp(Dot(Normalized(a), Normalized(b)), -1.0f, 1.0f));
}

/// Who is told of a cutscene, and who may ask it to start at once.
class Notify final : private GOGameObj {
public:
    using GOGameObj::GetHandle;
    using Entry = std::pair<u32, float>;

    bool bPlayNow = false;
    std::vector<u32> messages;
    std::function<void(u32)> onMessage;
    /// May rewrite the record that comes with a message.
    std::function<void(u32, void*)> onRecord;

private:
    u32 SendMessage(u32 uiMessage, void* pData) const override
    {
        auto& self = const_cast<Notify&>(*this);
        self.messages.push_back(uiMessage);
        if (onMessage)
            onMessage(uiMessage);
        if (onRecord)
            onRecord(uiMessage, pData);
        if (uiMessage == kMessage_CutscenePrepared && bPlayNow)
            static_cast<CutscenePrepared_MsgData*>(pData)->bPlayNow = true;
        return 0;
    }
};

class Cutscene : public AnimRig {
protected:
    Cutscene()
    {
        AddAnim("idle", 0.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "idleCue"}}});
        level.Add(DWAnimation("act", {.hierarchy = "bones",
                                      .fDuration = kfDuration,
                                      .fFrameTime = kfKeyTime,
                                      .bones = {"hip", "knee", "foot"}}));
        const std::vector<DWBytes> keys = TimeKeys();
        std::vector<DWCutSceneChunk> chunks;
        for (u32 i = 0; i < kChunks; ++i)
            chunks.push_back({kfChunkLength * i, kfChunkLength * (i + 1), {keys[i]}});
        level.Add(DWCutScene("scene", {.fDuration = kfDuration,
                                       .objects = {{"fig", "act", {}, {}, 0.0f, kfDuration}},
                                       .chunks = chunks}));

        // The figure comes in late; a ghost's range is too short for the clock to land in.
        std::vector<DWCutSceneChunk> late;
        for (u32 i = 0; i < kChunks; ++i)
            late.push_back({kfChunkLength * i, kfChunkLength * (i + 1), {keys[i], keys[i]}});
        level.Add(DWCutScene("late", {.fDuration = 5.0f,
                                      .objects = {{"fig", "act", {}, {}, 2.95f, 5.0f},
                                                  {"ghost", "act", {}, {}, 3.12f, 3.18f}},
                                      .chunks = late}));

        // Its speech is due long after the clock can reach it while the scene winds down.
        const u8 samples[] = {1, 2, 3, 4};
        std::vector<DWCutSceneChunk> talk = chunks;
        talk.insert(talk.begin() + 1, {0.0f,
                                       kfChunkLength,
                                       {},
                                       {DWCutSceneStreamStart({.name = "speech", .uiTotalSize = 4}),
                                        DWCutSceneSamples(0, 8.0f, samples)}});
        level.Add(DWCutScene("talk", {.fDuration = kfDuration,
                                      .objects = {{"fig", "act", {}, {}, 0.0f, kfDuration}},
                                      .chunks = talk,
                                      .biggestSampleBlocks = {16},
                                      .cues = {{"speak", 8.0f, true, 0}}}));

        // Skipped, the figure goes to where the scene leaves it: every bone at x = 42.
        std::vector<std::vector<CMTransforms>> end(2, std::vector<CMTransforms>(3));
        for (auto& pose : end) {
            for (CMTransforms& bone : pose) {
                bone = CMTransforms::Identity();
                bone.trans.x = kfSkipX;
            }
        }
        level.Add(DWCutScene(
            "skippable",
            {.fDuration = kfDuration,
             .objects =
                 {{"fig", "act", {}, {}, 0.0f, kfDuration, DWSampledKeyframes(end, kfKeyTime)}},
             .chunks = chunks}));

        // Every bone twice its size.
        const std::vector<DWBytes> grownKeys = TimeKeys(2.0f);
        std::vector<DWCutSceneChunk> grown;
        for (u32 i = 0; i < kChunks; ++i)
            grown.push_back({kfChunkLength * i, kfChunkLength * (i + 1), {grownKeys[i]}});
        level.Add(DWCutScene("grown", {.fDuration = kfDuration,
                                       .objects = {{"fig", "act", {}, {}, 0.0f, kfDuration}},
                                       .chunks = grown}));

        // Its second chunk holds no keys that make sense.
        std::vector<DWCutSceneChunk> corrupt = chunks;
        corrupt[1].keys = {DWBytes().U32(0xFFFFFFFF).U32(0x7FFFFFFF).U32(0xFFFF).U32(7)};
        level.Add(DWCutScene("corrupt", {.fDuration = kfDuration,
                                         .objects = {{"fig", "act", {}, {}, 0.0f, kfDuration}},
                                         .chunks = corrupt}));
    }

    void StartScene()
    {
        StartFigure();
        hScene =
            gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_CutScene, DWNameCRC("scene"));
        notify.emplace();
    }

    static const APICutscene& Table() { return *gpAPICutscene; }
    static ANCutsceneMgr& Mgr() { return *gpCutsceneMgrPtr; }

    static ResourceHandle Scene(const std::string& name)
    {
        return gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_CutScene, DWNameCRC(name));
    }

    CutscenePlayParams Params(const std::string& name = "scene") const
    {
        CutscenePlayParams params;
        params.hResCutscene = Scene(name);
        params.hNotifyObj = notify->GetHandle();
        return params;
    }

    /// Prepared, then playing; the messages so far are taken.
    CutsceneHandle Begin(const std::string& name = "scene")
    {
        const CutsceneHandle hHandle = Table().Prepare(Params(name));
        EXPECT_NE(hHandle, kCutsceneHandleInvalid);
        EXPECT_TRUE(engine->RunUntil([&] { return Table().IsPrepared(hHandle); }));
        CutscenePlayPreparedParams play;
        play.hCutsceneHandle = hHandle;
        EXPECT_TRUE(Table().PlayPrepared(play));
        notify->messages.clear();
        return hHandle;
    }

    static u32 ChunksRequested(const std::string& name = "scene")
    {
        u32 uiCount = 0;
        const RZCutScene& scene = *RZResourceMgrBC::sHandles.GetObj(Scene(name))->As<RZCutScene>();
        for (const RZCutSceneChunk& chunk : scene.mpCutSceneChunks)
            uiCount += chunk.iRefCount > 0;
        return uiCount;
    }

    /// Runs until the cutscene is gone and the freed message has come.
    bool RunToTheEnd()
    {
        return engine->RunUntil(
            [&] {
                return !notify->messages.empty() &&
                       notify->messages.back() == kMessage_CutsceneFreed;
            },
            2000);
    }

    ResourceHandle hScene = kResourceHandleInvalid;
    std::optional<Notify> notify;
};

TEST_F(Cutscene, PlaysItsActorToTheEndThenLetsGoOfEverything)
{
    StartScene();
    const CutsceneHandle hHandle = Table().Prepare(Params());
    ASSERT_NE(hHandle, kCutsceneHandleInvalid);
    EXPECT_FALSE(Table().IsPrepared(hHandle)) << "its data is still on the disc";
    ASSERT_TRUE(engine->RunUntil([&] { return Table().IsPrepared(hHandle); }));
    EXPECT_THAT(notify->messages, ElementsAre(kMessage_CutscenePrepared));

    CutscenePlayPreparedParams play;
    play.hCutsceneHandle = hHandle;
    ASSERT_TRUE(Table().PlayPrepared(play));
    engine->RunFrames(60);
    const float fTime = Table().GetTime(hHandle);
    EXPECT_NEAR(fTime, 60 * FrameTime(), 1e-3f);
    EXPECT_TRUE(Fig().IsPlayingCutscene());
    EXPECT_EQ(Table().GetPlayingOnObj(hFig, nullptr), hScene);
    // The pose shows the cutscene's time of the frame that made it.
    EXPECT_NEAR(Pose().x, fTime, 0.02f);
    EXPECT_LE(ChunksRequested(), 3u) << "only a window of chunks is held";

    ASSERT_TRUE(RunToTheEnd());
    EXPECT_THAT(notify->messages,
                ElementsAre(kMessage_CutscenePrepared, kMessage_CutsceneObjectStart,
                            kMessage_CutsceneAllDataLoaded, kMessage_CutsceneObjectStop,
                            kMessage_CutsceneEnd, kMessage_CutsceneFreed));
    EXPECT_FALSE(Fig().IsPlayingCutscene());
    EXPECT_EQ(ChunksRequested(), 0u);
    EXPECT_EQ(Mgr().Find(hHandle), nullptr);
    EXPECT_EQ(Table().GetSpeed(hHandle), 1.0f) << "a stale handle names nothing";
}

TEST_F(Cutscene, AnInstanceOfAnActorIsLeftOutOfTheKeyTestWhileItsSourcePlays)
{
    // The instance takes its source's pose, so the scene moves its body's key primitive too.
    logic.AddObject(
        level,
        DWGameObj{.name = "twin", .chunks = {DWBody{.prims = {{DWShape::Box({1, 1, 1})}}}.Chunk()}}
            .Resource(DW3dObj{.instanceOf = "fig"}));
    StartScene();
    const auto& twin = *static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(logic.Find("twin")));
    ASSERT_TRUE(twin.IsInstance());
    PSRigidBodyGO& body = *twin.GetPhysic();
    body.muiKeyCollisionPrimitiveID = 0;
    body.Wake();
    const auto inCutscene = [&] { return (body.muiEntityFlags & kEntityFlag_InCutscene) != 0; };
    engine->RunFrames(2);
    EXPECT_FALSE(inCutscene());

    Begin();
    engine->RunFrames(30);
    ASSERT_TRUE(Fig().IsPlayingCutscene());
    EXPECT_TRUE(twin.IsPosedByCutscene());
    EXPECT_TRUE(inCutscene());
    ASSERT_TRUE(RunToTheEnd());
    engine->RunFrames(2);
    EXPECT_FALSE(inCutscene());
}

TEST_F(Cutscene, EndSkipAndStopWhilePausedEachEndWithTheSameTwoMessagesAndNothingHeld)
{
    StartScene();
    const auto end = [&](CutsceneHandle) {};
    const auto skip = [&](CutsceneHandle h) {
        CutsceneSkipParams params;
        params.hCutsceneHandle = h;
        Table().Skip(params);
    };
    const auto stopPaused = [&](CutsceneHandle h) {
        Table().Pause(h, true, 1);
        engine->RunFrames(3);
        Table().Stop(h);
    };
    // A first run warms the pools and the caches that every later one reuses.
    (void)Begin();
    ASSERT_TRUE(RunToTheEnd());
    engine->RunFrames(4);

    for (const auto& [name, action] :
         {std::pair<const char*, std::function<void(CutsceneHandle)>>{"end", end},
          {"skip", skip},
          {"stop while paused", stopPaused}}) {
        const HeapBaseline heaps;
        const CutsceneHandle hHandle = Begin();
        engine->RunFrames(30);
        action(hHandle);
        ASSERT_TRUE(RunToTheEnd()) << name;
        const std::vector<u32>& got = notify->messages;
        ASSERT_GE(got.size(), 2u) << name;
        EXPECT_EQ(got[got.size() - 2], kMessage_CutsceneEnd) << name;
        EXPECT_EQ(std::count(got.begin(), got.end(), kMessage_CutsceneEnd), 1) << name;
        EXPECT_EQ(ChunksRequested(), 0u) << name;
        engine->RunFrames(4);
        EXPECT_TRUE(heaps.Holds()) << name;
    }
}

TEST_F(Cutscene, AStarvedDiscHoldsTheClockAtTheLoadedDataAndRepaysTheTimeOwed)
{
    StartScene();
    const CutsceneHandle hHandle = Begin();
    // Every later chunk takes six seconds to come, far longer than it is asked for ahead.
    DVDSetLatency(OSMillisecondsToTicks(6000));
    float fHeld = -1.0f;
    float fBeforeHold = 0.0f;
    for (u32 uiFrame = 0; uiFrame < 600 && fHeld < 0.0f; ++uiFrame) {
        const float fBefore = Table().GetTime(hHandle);
        engine->RunFrames();
        const float fNow = Table().GetTime(hHandle);
        if (std::ranges::count(notify->messages, kMessage_CutsceneWaitsForData) == 1) {
            fHeld = fNow;
            fBeforeHold = fBefore;
        }
    }
    ASSERT_GT(fHeld, 0.0f) << "the clock never waited";
    EXPECT_FLOAT_EQ(std::fmod(fHeld, kfChunkLength), 0.0f) << "held at a chunk's limit";
    engine->RunFrames(30);
    EXPECT_EQ(Table().GetTime(hHandle), fHeld);
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneWaitsForData), 1);

    DVDSetLatency(0);
    ASSERT_TRUE(engine->RunUntil(
        [&] { return std::ranges::count(notify->messages, kMessage_CutsceneDataArrived) > 0; }));
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneWaitsForData), 1);
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneDataArrived), 1);
    // The part of the frame that the wait cut off is repaid: the clock goes on as if the wait
    // had lasted no time at all.
    EXPECT_NEAR(Table().GetTime(hHandle), fBeforeHold + FrameTime(), 1e-4f);
    engine->RunFrames();
    EXPECT_NEAR(Table().GetTime(hHandle), fBeforeHold + 2 * FrameTime(), 1e-4f);
    EXPECT_TRUE(Fig().IsPlayingCutscene()) << "the actor plays on";
}

TEST_F(Cutscene, PauseMasksAreIndependentAndTheThirtyThirdIsRefused)
{
    StartScene();
    const CutsceneHandle hHandle = Begin();
    engine->RunFrames(2);
    const auto paused = [&] {
        const float fBefore = Table().GetTime(hHandle);
        engine->RunFrames(2);
        return Table().GetTime(hHandle) == fBefore;
    };
    Table().Pause(hHandle, true, 1);
    Table().Pause(hHandle, true, 2);
    EXPECT_TRUE(paused());
    Table().Pause(hHandle, false, 1);
    EXPECT_TRUE(paused()) << "mask 2 still holds it";
    Table().Pause(hHandle, false, 2);
    EXPECT_FALSE(paused());

    std::vector<CutsceneHandle> handles = {hHandle};
    for (u32 i = 1; i < ANCutsceneMgr::kMaxCutscenes; ++i)
        handles.push_back(Table().Prepare(Params()));
    EXPECT_THAT(handles, testing::Each(testing::Ne(kCutsceneHandleInvalid)));
    EXPECT_EQ(Table().Prepare(Params()), kCutsceneHandleInvalid);
    Table().StopAll();
    ASSERT_TRUE(engine->RunUntil([&] { return Mgr().GetCount() == 0; }));
    const CutsceneHandle hAgain = Table().Prepare(Params());
    EXPECT_NE(hAgain, kCutsceneHandleInvalid) << "the slots are free again";
    EXPECT_EQ(Mgr().Find(handles[0]), nullptr);
}

TEST_F(Cutscene, PlayKeepsPlayingWhenTheReceiverAsksToPlayAtOnce)
{
    StartScene();
    const CutsceneHandle hFirst = Begin();
    notify->bPlayNow = true;
    // The data is in memory for the first one, so a second plays within the call.
    CutscenePlayParams params = Params();
    const CutsceneHandle hSecond = Table().Play(params);
    ASSERT_NE(hSecond, kCutsceneHandleInvalid);
    EXPECT_EQ(Mgr().Find(hSecond)->GetStatus(), kCutsceneStatus_Playing);
    EXPECT_NE(Mgr().Find(hFirst), nullptr);
}

TEST_F(Cutscene, SpeedScalesTheClockAndCallsMadeDuringTheUpdateWait)
{
    StartScene();
    const CutsceneHandle hHandle = Begin();
    engine->RunFrames();
    const float fStart = Table().GetTime(hHandle);
    Table().SetSpeed(hHandle, 2.0f);
    EXPECT_EQ(Table().GetSpeed(hHandle), 2.0f);
    engine->RunFrames(10);
    EXPECT_NEAR(Table().GetTime(hHandle) - fStart, 20 * FrameTime(), 1e-4f);

    // Calls from a handler during the animation update act once it is over, in order, all 40.
    bool bAsked = false;
    notify->onMessage = [&](u32 uiMessage) {
        if (uiMessage != kMessage_CutsceneObjectStop)
            return;
        bAsked = true;
        for (int i = 1; i <= 40; ++i)
            Table().SetSpeed(hHandle, static_cast<float>(i));
        EXPECT_EQ(Mgr().Find(hHandle)->mfSpeed, 2.0f);
    };
    CutsceneSkipParams skip;
    skip.hCutsceneHandle = hHandle;
    Table().Skip(skip);
    EXPECT_EQ(Mgr().Find(hHandle)->GetStatus(), kCutsceneStatus_Skipped) << "outside: at once";
    engine->RunFrames();
    EXPECT_TRUE(bAsked);
    ANCutScene* pCutscene = Mgr().Find(hHandle);
    ASSERT_NE(pCutscene, nullptr);
    EXPECT_EQ(pCutscene->mfSpeed, 40.0f);
    notify->onMessage = nullptr;
}

TEST_F(Cutscene, AnActorTakenLateStartsThatFarInAndOneSteppedOverDoesNotHoldTheEnd)
{
    StartScene();
    const CutsceneHandle hHandle = Begin("late");
    // Steps of a tenth of a second: 2.9 is before the figure's range, 3.0 in it.
    Table().SetSpeed(hHandle, 0.1f / FrameTime());
    ASSERT_TRUE(engine->RunUntil([&] { return Table().GetTime(hHandle) > 2.85f; }));
    EXPECT_FALSE(Fig().IsPlayingCutscene());
    engine->RunFrames();
    ASSERT_NEAR(Table().GetTime(hHandle), 3.0f, 1e-3f);
    EXPECT_TRUE(Fig().IsPlayingCutscene());
    ANOperationFastAccess cue;
    ASSERT_TRUE(Fig().GetAnimHandler()->CutSceneGetMainAnimCue(cue));
    const ANAnimSlot* pSlot = static_cast<ANAnimCue*>(cue.uiNode)->GetCurrentAnim();
    ASSERT_NE(pSlot, nullptr);
    EXPECT_NEAR(pSlot->GetTime(), 0.05f, 1e-3f) << "its first step is the time it was late";

    // The ghost's range lies between two frames: it is never taken, and the end comes anyway.
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneObjectStart), 1);
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneEnd), 1);
}

TEST_F(Cutscene, AnAnimatedRootCarriesTheWholeObjectFromWhereTheLogicPutsIt)
{
    StartScene();
    const BUVector3 vStart = {0.0f, 0.0f, 5.0f};
    notify->onRecord = [&](u32 uiMessage, void* pData) {
        if (uiMessage != kMessage_CutsceneObjectStart)
            return;
        auto& start = *static_cast<CutSceneObjectStart_MsgData*>(pData);
        start.uiObjectStartFlags = static_cast<CutsceneObjStartFlags_e>(
            start.uiObjectStartFlags | kCutObjStart_AnimDrivesRoot);
        start.vStartPos = vStart;
    };
    Fig().mui3dObjFlags |= k3dObjFlag_AccurateBSphere; // Bounded by its bones' spheres.
    const CutsceneHandle hHandle = Begin();
    engine->RunFrames(60);
    const float fTime = Table().GetTime(hHandle);
    // The root's keys put it at x = time: the object goes there, the hip stays at rest in it.
    const BUVector3 vObj = Fig().GetWorldMat().Trans();
    EXPECT_NEAR(vObj.x, fTime, 0.02f);
    EXPECT_NEAR(vObj.z, vStart.z, 1e-4f);
    BUMatrix hip;
    Fig().GetBoneLocalMat(0, hip);
    EXPECT_NEAR(hip.Trans().Length(), 0.0f, 1e-5f);
    Fig().GetBoneWorldMat(0, hip);
    EXPECT_NEAR(hip.Trans().x, vObj.x, 1e-4f);
    // The knee hangs below the hip as the keys say: one more time-step of x beyond it.
    BUMatrix knee;
    Fig().GetBoneWorldMat(1, knee);
    EXPECT_NEAR(knee.Trans().x - hip.Trans().x, Pose(1).x, 1e-4f);
    const ANCutSceneObject& actor = *Fig().GetAnimHandler()->CutSceneGetObject();
    EXPECT_NEAR(actor.mMatInterpolationEnd.Trans().x, vObj.x, 1e-4f) << "its placement is kept";
    // Its bounds go with it: they start around the hip, where it now stands.
    BUSphere bounds;
    Fig().GetAnimHandler()->BSphereComputeWorld(Fig(), bounds);
    EXPECT_LE(Distance(bounds.mOrigin, hip.Trans()), bounds.mfRadius + 1e-4f);

    // Let go at the end, it stays where the animation left it, and its root is free again.
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_NEAR(Fig().GetWorldMat().Trans().x, kfDuration, 0.02f);
    EXPECT_NEAR(Fig().GetWorldMat().Trans().z, vStart.z, 1e-4f);
    EXPECT_FALSE(Fig().mui3dObjFlags & k3dObjFlag_CutsceneRoot);
    notify->onRecord = nullptr;
}

TEST_F(Cutscene, AnAnimatedRootScalesTheObjectOnceAndLeavesBoneZeroAtRest)
{
    StartScene();
    notify->onRecord = [&](u32 uiMessage, void* pData) {
        if (uiMessage != kMessage_CutsceneObjectStart)
            return;
        auto& start = *static_cast<CutSceneObjectStart_MsgData*>(pData);
        start.uiObjectStartFlags = static_cast<CutsceneObjStartFlags_e>(
            start.uiObjectStartFlags | kCutObjStart_AnimDrivesRoot);
    };
    Begin("grown");
    engine->RunFrames(30);
    // The root's key says twice the size: the object takes it, bone 0 adds nothing to it.
    EXPECT_NEAR(Fig().GetWorldMat().GetScale().x, 2.0f, 1e-4f);
    BUMatrix hip;
    Fig().GetBoneLocalMat(0, hip);
    EXPECT_NEAR(hip.GetScale().x, 1.0f, 1e-4f);
    Fig().GetBoneWorldMat(0, hip);
    EXPECT_NEAR(hip.GetScale().x, 2.0f, 1e-4f);
    notify->onRecord = nullptr;
}

TEST_F(Cutscene, AnActorMovesIntoTheFirstFrameAlongTheShorterArc)
{
    StartScene();
    // The figure stands 3 up, turned a quarter about Y; the scene's first frame is at the origin.
    constexpr float kfMove = 0.5f;
    constexpr float kfHeight = 3.0f;
    Fig().SetLocalTransform({BUQuaternion::FromAxisAngle(kvAxisY, kfPi / 2), {0, kfHeight, 0}},
                            true, true, false, true);
    notify->onRecord = [&](u32 uiMessage, void* pData) {
        if (uiMessage != kMessage_CutsceneObjectStart)
            return;
        auto& start = *static_cast<CutSceneObjectStart_MsgData*>(pData);
        start.uiObjectStartFlags = static_cast<CutsceneObjStartFlags_e>(
            start.uiObjectStartFlags | kCutObjStart_MoveIntoFirstFrame);
        start.fPositionInterpolationDuration = kfMove;
    };
    (void)Begin();
    ASSERT_TRUE(engine->RunUntil([&] { return Fig().IsPlayingCutscene(); }));
    for (u32 n = 1; n * FrameTime() < kfMove + 2 * FrameTime(); ++n) {
        const float fT = BUMin(n * FrameTime() / kfMove, 1.0f);
        const BUMatrix& world = Fig().GetWorldMat();
        EXPECT_NEAR(world.Trans().y, kfHeight * (1.0f - fT), 1e-4f) << n;
        // A slerp turns it at an even rate: the angle left is the part of the time left.
        EXPECT_NEAR(AngleBetween(world.At(), kvAxisZ), (1.0f - fT) * kfPi / 2, 1e-3f) << n;
        engine->RunFrames();
    }
    notify->onRecord = nullptr;
}

TEST_F(Cutscene, TheStopRecordSaysHowTheActorIsHandedBack)
{
    StartScene();
    const auto runToRelease = [&](const std::function<void(CutSceneObjectStop_MsgData&)>& edit) {
        float fKnee = 0.0f;
        notify->onRecord = [&](u32 uiMessage, void* pData) {
            if (uiMessage != kMessage_CutsceneObjectStop)
                return;
            fKnee = Pose(1).x;
            edit(*static_cast<CutSceneObjectStop_MsgData*>(pData));
        };
        (void)Begin();
        EXPECT_TRUE(engine->RunUntil(
            [&] { return std::ranges::count(notify->messages, kMessage_CutsceneObjectStop) > 0; },
            2000));
        notify->onRecord = nullptr;
        return fKnee;
    };
    const auto kneeX = [&] {
        BUMatrix knee;
        Fig().GetBoneLocalMat(1, knee);
        return knee.Trans().x;
    };

    // A move to the end with no blend-out to carry it: the actor is put there at once.
    (void)runToRelease([](CutSceneObjectStop_MsgData& stop) {
        stop.uiObjectStopFlags = kCutObjStop_MoveToEnd;
        stop.fPositionInterpolationDuration = 0.5f;
        stop.vEndPos = {0.0f, 0.0f, 7.0f};
        stop.matEndOri = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    });
    EXPECT_NEAR((Fig().GetWorldMat().Trans() - BUVector3{0.0f, 0.0f, 7.0f}).Length(), 0.0f, 1e-5f);
    EXPECT_FALSE(Fig().IsPlayingCutscene());
    ASSERT_TRUE(RunToTheEnd());

    // A blend-out of 0.25 s: the cutscene's last pose weighs 1 − u²(3 − 2u) over the figure's
    // own, whose knee stands at x = 0; half at 0.125 s.
    AnimCuePlayParams idle;
    idle.uiAnimCueFlags = kAnimCueFlag_Loop;
    Play("main", "idle", idle);
    constexpr float kfBlendOut = 0.25f;
    const float fLast = runToRelease([&](CutSceneObjectStop_MsgData& stop) {
        stop.fAnimationInterpolationDuration = kfBlendOut;
    });
    ASSERT_GT(fLast, 9.0f);
    EXPECT_TRUE(Fig().IsPlayingCutscene()) << "still blending out";
    for (u32 n = 1; n * FrameTime() < kfBlendOut + 2 * FrameTime(); ++n) {
        engine->RunFrames();
        const float fU = BUMin(n * FrameTime() / kfBlendOut, 1.0f);
        EXPECT_NEAR(kneeX(), fLast * (1.0f - fU * fU * (3.0f - 2.0f * fU)), 1e-3f) << n;
    }
    EXPECT_FALSE(Fig().IsPlayingCutscene());
    ASSERT_TRUE(RunToTheEnd());
}

TEST_F(Cutscene, AnActorHoldingItsLastFrameKeepsTheSceneUntilTheLogicAnimatesIt)
{
    StartScene();
    float fLast = 0.0f;
    notify->onRecord = [&](u32 uiMessage, void* pData) {
        if (uiMessage != kMessage_CutsceneObjectStop || fLast != 0.0f)
            return;
        fLast = Pose(1).x;
        static_cast<CutSceneObjectStop_MsgData*>(pData)->uiObjectStopFlags =
            kCutObjStop_HoldLastFrame;
    };
    const CutsceneHandle hHandle = Begin();
    ASSERT_TRUE(engine->RunUntil([&] { return fLast != 0.0f; }, 2000));
    engine->RunFrames(30);
    EXPECT_GE(Table().GetTime(hHandle), kfDuration);
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneEnd), 0) << "it holds on";
    EXPECT_TRUE(Fig().IsPlayingCutscene());
    EXPECT_NEAR(Pose(1).x, fLast, 1e-4f) << "on its last frame";

    // The logic's next animation lets it go, blending out of the held pose.
    AnimCuePlayParams idle;
    idle.fTransitionDuration = 1.0f;
    Play("main", "idle", idle);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_FALSE(Fig().IsPlayingCutscene());
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneEnd), 1);
    notify->onRecord = nullptr;
}

TEST_F(Cutscene, SkippingPutsTheActorsWhereTheSceneLeavesThem)
{
    StartScene();
    const auto hipX = [&] {
        BUMatrix hip;
        Fig().GetBoneWorldMat(0, hip);
        return hip.Trans().x;
    };
    // Without playing, once its data is in memory: the objects go straight to their end, told
    // as if the scene had played.
    const CutsceneHandle hPrepared = Table().Prepare(Params("skippable"));
    ASSERT_TRUE(engine->RunUntil([&] { return Table().IsPrepared(hPrepared); }));
    notify->messages.clear();
    ASSERT_TRUE(Table().ExecuteSkipData(Params("skippable")));
    EXPECT_NEAR(hipX(), kfSkipX, 1e-4f);
    EXPECT_THAT(notify->messages, ElementsAre(kMessage_CutsceneObjectStart,
                                              kMessage_CutsceneObjectStop, kMessage_CutsceneEnd));
    EXPECT_FALSE(Fig().IsPlayingCutscene());
    Table().Stop(hPrepared);
    ASSERT_TRUE(RunToTheEnd());

    // Midway through playing.
    Fig().SetLocalTransform(BUMatrix::Identity(), true, true, false, true);
    const CutsceneHandle hHandle = Begin("skippable");
    engine->RunFrames(30);
    EXPECT_LT(hipX(), kfDuration / 2);
    CutsceneSkipParams skip;
    skip.hCutsceneHandle = hHandle;
    Table().Skip(skip);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_NEAR(hipX(), kfSkipX, 1e-4f);
    EXPECT_EQ(ChunksRequested("skippable"), 0u);
}

TEST_F(Cutscene, EventsThatMayBePassedOverAreWhileTheSceneIsSkipped)
{
    StartScene();
    RZHAnim anim(DWNameCRC("events"), false);
    anim.mpAnimEvents = BUHeapArray<RZAnimEvent>(1);
    anim.mpAnimEvents[0] = {.fTime = 0.05f, .uiType = 1, .uiFlags = 0x1, .pParamBlock = nullptr};
    ANUpdateNode node{};
    node.muiUpdateFlags = kANUpdate_EndAllowed;
    node.mfDeltaT = node.mfCurrentTime = 0.1f;
    const auto skipped = [&] {
        ANJobReadKF_SendMsg job;
        EXPECT_TRUE(ANJobsMgrBC::FillJobSendMsg(*Fig().GetAnimHandler(), node, &anim, job));
        return job.bSkipped;
    };

    EXPECT_FALSE(skipped()) << "outside a cutscene";
    const CutsceneHandle hHandle = Begin("skippable");
    engine->RunFrames(10);
    ASSERT_NE(Fig().GetAnimHandler()->CutSceneGetObject(), nullptr);
    EXPECT_FALSE(skipped()) << "while the scene plays";
    CutsceneSkipParams skip;
    skip.hCutsceneHandle = hHandle;
    Table().Skip(skip);
    ASSERT_EQ(Mgr().Find(hHandle)->GetStatus(), kCutsceneStatus_Skipped);
    ASSERT_NE(Fig().GetAnimHandler()->CutSceneGetObject(), nullptr);
    EXPECT_TRUE(skipped()) << "while it is skipped";
    ASSERT_TRUE(RunToTheEnd());
}

TEST_F(Cutscene, KeysThatMakeNoSensePlayThroughAndEndCleanly)
{
    StartScene();
    (void)Begin("corrupt");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneEnd), 1);
    EXPECT_EQ(ChunksRequested("corrupt"), 0u);
}

TEST_F(Cutscene, TheTableKeepsItsOrderAndAnswersForWhatItDoesNotName)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APICutscene),
                 "Prepare IsPrepared PlayPrepared Play Stop Skip GetTime GetDuration SetSpeed "
                 "GetSpeed GetPlayingOnObj GetObjCount GetObjByIndex GetBoneFirstFramePosition "
                 "StopAll StopNew Pause PauseAll ExecuteSkipData GetFirstFrameFOV");
    StartScene();
    EXPECT_EQ(Table().GetDuration(kResourceHandleInvalid), 0.0f);
    EXPECT_EQ(Table().GetObjCount(kResourceHandleInvalid), 0u);
    EXPECT_EQ(Table().GetObjByIndex(kResourceHandleInvalid, 0), kGameObjHandleInvalid);
    EXPECT_EQ(Table().GetDuration(Res("idle")), 0.0f) << "an animation is no cutscene";
    EXPECT_EQ(Table().GetDuration(hScene), kfDuration);
    EXPECT_EQ(Table().GetObjCount(Scene("late")), 2u);
    EXPECT_EQ(Table().GetObjByIndex(hScene, 0), hFig);
    EXPECT_EQ(Table().GetObjByIndex(hScene, 1), kGameObjHandleInvalid);
    EXPECT_EQ(Table().GetPlayingOnObj(hFig, nullptr), kResourceHandleInvalid);
    BUVector3 vTrans{9.0f};
    EXPECT_FALSE(Table().GetBoneFirstFramePosition(hFig, nullptr, kBones, hScene, nullptr, nullptr,
                                                   nullptr, &vTrans));
    EXPECT_EQ(vTrans.x, 9.0f) << "a bad bone writes nothing";
    CutscenePlayParams params = Params();
    params.hResCutscene = kResourceHandleInvalid;
    EXPECT_EQ(Table().Play(params), kCutsceneHandleInvalid);
    EXPECT_FALSE(Table().ExecuteSkipData(params));
}

TEST_F(Cutscene, TheLogicGivesAtMostFourSoundtracks)
{
    StartScene();
    CutscenePlayParams params = Params();
    params.uiSoundtracksCount = 9; // The record has room for four.
    const CutsceneHandle hHandle = Table().Prepare(params);
    ASSERT_NE(hHandle, kCutsceneHandleInvalid);
    const RZCutScene& scene = *Mgr().Find(hHandle)->GetResource();
    EXPECT_EQ(scene.muiInterleavedSoundtracksCount, 0u);
    EXPECT_EQ(scene.muiSoundtrackCount, 4u);
    Table().StopAll();
    ASSERT_TRUE(engine->RunUntil([&] { return Mgr().GetCount() == 0; }));
}

TEST_F(Cutscene, ANormalStopEndsThoughItsTrackWaitsForTimeThatNeverComes)
{
    StartScene();
    const CutsceneHandle hHandle = Begin("talk");
    engine->RunFrames(10);
    const ANCutSceneSoundtrack2& track =
        *Mgr().Find(hHandle)->GetResource()->mSoundtrackInfos.pSoundtrackList2.data();
    ASSERT_TRUE(track.IsStreamActive()) << "its speech is queued";
    Table().Stop(hHandle);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(ChunksRequested("talk"), 0u);
}

TEST_F(Cutscene, TheSkipDataOfAPlayingSceneLeavesItsSoundAlone)
{
    StartScene();
    const CutsceneHandle hHandle = Begin("talk");
    engine->RunFrames(10);
    const RZCutScene& scene = *Mgr().Find(hHandle)->GetResource();
    ASSERT_EQ(scene.muiSoundtrackCount, 1u);
    ASSERT_TRUE(Table().ExecuteSkipData(Params("talk")));
    // The scene that plays still has its track, with its speech queued on it.
    ASSERT_EQ(scene.muiSoundtrackCount, 1u);
    EXPECT_TRUE(scene.mSoundtrackInfos.pSoundtrackList2.data()->IsStreamActive());
    Table().Stop(hHandle);
    ASSERT_TRUE(engine->RunUntil([&] { return Mgr().GetCount() == 0; }));
    EXPECT_EQ(scene.muiSoundtrackCount, 0u) << "its own stop frees the sound";
    EXPECT_EQ(ChunksRequested("talk"), 0u);
}

TEST_F(Cutscene, ASoundtrackPostsAFrameEarlyAndAStarvedReaderWidensThePreload)
{
    StartScene();
    ANCutScene owner;
    ANCutSceneSoundtrack2 track;
    track.Init(16);
    track.SetCutsceneOwner(&owner);
    ANAudioEventInfos event;
    event.fPlayTime = 10.0f;
    event.uiEventCRC = 5;
    event.hGameObj = notify->GetHandle();
    track.QueueNextAudioEvent(event);

    // An event without streamed sound starts nothing: its object hears at once that it is over.
    EXPECT_EQ(track.Update(9.98f, kCutsceneStatus_Playing), -1.0f);
    EXPECT_TRUE(notify->messages.empty());
    EXPECT_EQ(track.Update(9.9834f, kCutsceneStatus_Playing), -1.0f);
    EXPECT_THAT(notify->messages, ElementsAre(kMessage_SoundEnded));

    EXPECT_EQ(owner.mfStrmPreloadChunkDeltaT, 2.5f);
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(
            ANCutSceneSoundtrack2::IndirectStreamIsDataReadyCallback(&track, nullptr, 7, 0, 8));
    EXPECT_NEAR(owner.mfStrmPreloadChunkDeltaT, 5.0f, 1e-4f);
}

TEST_F(Cutscene, ASpokenCueWhoseEventIsNotLoadedLeavesItsSpeakerFreeToGo)
{
    // The speech is meant for the figure, but no bank holds its event: nothing can sound.
    const u8 samples[] = {1, 2, 3, 4};
    const std::vector<DWBytes> keys = TimeKeys();
    std::vector<DWCutSceneChunk> chunks;
    for (u32 i = 0; i < kChunks; ++i)
        chunks.push_back({kfChunkLength * i, kfChunkLength * (i + 1), {keys[i]}});
    chunks.insert(chunks.begin() + 1, {0.0f,
                                       kfChunkLength,
                                       {},
                                       {DWCutSceneStreamStart({.name = "speech", .uiTotalSize = 4}),
                                        DWCutSceneSamples(0, 1.0f, samples)}});
    level.Add(DWCutScene("unheard", {.fDuration = kfDuration,
                                     .objects = {{"fig", "act", {}, {}, 0.0f, kfDuration}},
                                     .chunks = chunks,
                                     .biggestSampleBlocks = {16},
                                     .cues = {{"speak", 1.0f, true, 0, "fig"}}}));
    StartScene();
    u32 uiEnded = 0;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void*) -> u32 {
        uiEnded += name == "fig" && uiMessage == kMessage_SoundEnded;
        return 0;
    };
    (void)Begin("unheard");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(uiEnded, 1u) << "told at once that its speech is over";
    // No sound is still to come on any of its emitters, so each may go once it has been idle.
    for (const ADAudioObjectByBone* pEntry = Fig().GetFirstAudioObject(); pEntry;
         pEntry = pEntry->pNext)
        EXPECT_TRUE(pEntry->pAudioObj->IsIdle());
    logic.onMessage = nullptr;
}

TEST_F(Cutscene, AnActorThatGoesAwayIsHandedBackAsItGoes)
{
    StartScene();
    const CutsceneHandle hHandle = Begin();
    engine->RunFrames(30);
    ASSERT_TRUE(Fig().IsPlayingCutscene());
    const ANCutSceneObject& actor = *Mgr().Find(hHandle)->GetFirstObject();
    notify->messages.clear();
    Fig().Kill();
    engine->RunFrames(3);
    ASSERT_EQ(gpGameObjMgrPtr->FindObj(hFig), nullptr);
    EXPECT_THAT(notify->messages, ElementsAre(kMessage_CutsceneObjectStop));
    EXPECT_EQ(actor.GetState(), kANCutObjState_Stopped);
    EXPECT_EQ(actor.GetObj(), nullptr);
    // The scene plays on to its end without the object.
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneObjectStop), 1);
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneEnd), 1);
}

TEST_F(Cutscene, AnActorTakenByASecondSceneIsNoLongerTheFirstScenesToHandBack)
{
    StartScene();
    const CutsceneHandle hFirst = Begin();
    engine->RunFrames(10);
    const CutsceneHandle hSecond = Begin("skippable");
    engine->RunFrames(10);
    ASSERT_EQ(Fig().GetAnimHandler()->CutSceneGetObject(), Mgr().Find(hSecond)->GetFirstObject());
    const ANCutSceneObject& first = *Mgr().Find(hFirst)->GetFirstObject();
    EXPECT_EQ(first.GetState(), kANCutObjState_Stopped);
    EXPECT_EQ(first.GetObj(), nullptr);

    Table().Stop(hFirst);
    engine->RunFrames(10);
    EXPECT_EQ(std::ranges::count(notify->messages, kMessage_CutsceneObjectStop), 0);
    EXPECT_TRUE(Fig().IsPlayingCutscene()) << "the second scene still drives it";
    EXPECT_NEAR(Pose().x, Table().GetTime(hSecond), 0.02f);
}

TEST_F(Cutscene, ACutsceneParentWithoutABoneTakesTheActorAsItsOwnChild)
{
    logic.AddObject(level, DWGameObj{.name = "post"}.Resource(
                               DW3dObj{.geometry = "body", .hierarchy = "bones"}));
    StartScene();
    GOGameObj* pPost = gpGameObjMgrPtr->FindObj(logic.Find("post"));
    ASSERT_NE(pPost, nullptr);
    notify->onRecord = [&](u32 uiMessage, void* pData) {
        if (uiMessage != kMessage_CutsceneObjectStart)
            return;
        auto& start = *static_cast<CutSceneObjectStart_MsgData*>(pData);
        start.uiObjectStartFlags = static_cast<CutsceneObjStartFlags_e>(
            start.uiObjectStartFlags | kCutObjStart_AttachToCutsceneParent);
        start.hCutsceneParent = pPost->GetHandle();
        start.uiCutsceneParentBoneIndex = kBoneIDNone;
    };
    (void)Begin();
    ASSERT_TRUE(engine->RunUntil([&] { return Fig().IsPlayingCutscene(); }));
    EXPECT_EQ(Fig().GetParent(), pPost);
    EXPECT_EQ(Fig().GetParentBone(), kBoneIDNone);
    // Handed back, it leaves the parent that it had only for the scene.
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(Fig().GetParent(), nullptr);
    notify->onRecord = nullptr;
}

TEST_F(Cutscene, ASceneThatFollowsItsSoundRunsInRealTimeWhileNoSoundPlays)
{
    StartScene();
    const CutsceneHandle hPlain = Begin();
    CutscenePlayParams params = Params("skippable");
    params.uiCutsceneFlags = kCutsceneFlag_FollowSoundtracks;
    const CutsceneHandle hFollower = Table().Prepare(params);
    ASSERT_TRUE(engine->RunUntil([&] { return Table().IsPrepared(hFollower); }));
    CutscenePlayPreparedParams play;
    play.hCutsceneHandle = hFollower;
    ASSERT_TRUE(Table().PlayPrepared(play));
    engine->RunFrames(2);

    // The game runs at half speed; a scene that follows its sound keeps to the clock on the wall.
    gpEngineMgrPtr->mfNextTimeScale = 0.5f;
    engine->RunFrames(2);
    const float fPlain = Table().GetTime(hPlain), fFollower = Table().GetTime(hFollower);
    constexpr u32 kFrames = 30;
    engine->RunFrames(kFrames);
    EXPECT_NEAR(Table().GetTime(hPlain) - fPlain, kFrames * FrameTime() * 0.5f, 1e-3f);
    EXPECT_NEAR(Table().GetTime(hFollower) - fFollower, kFrames * FrameTime(), 1e-3f);
    gpEngineMgrPtr->mfNextTimeScale = 1.0f;
}

TEST_F(Cutscene, AResourceWithStreamedSoundServesOneSceneAtATime)
{
    StartScene();
    const CutsceneHandle hTalk = Table().Prepare(Params("talk"));
    ASSERT_NE(hTalk, kCutsceneHandleInvalid);
    EXPECT_EQ(Table().Prepare(Params("talk")), kCutsceneHandleInvalid);
    // One without streamed sound may be prepared twice.
    EXPECT_NE(Table().Prepare(Params()), kCutsceneHandleInvalid);
    EXPECT_NE(Table().Prepare(Params()), kCutsceneHandleInvalid);
    Table().StopAll();
    ASSERT_TRUE(engine->RunUntil([&] { return Mgr().GetCount() == 0; }, 2000));
    EXPECT_NE(Table().Prepare(Params("talk")), kCutsceneHandleInvalid) << "free once it is gone";
}

TEST(CutsceneObject, BlendsOutAlongASmoothstep)
{
    struct Case {
        float fTime, fWeight;
    } const cases[] = {{0.0f, 1.0f}, {0.125f, 0.5f}, {0.25f, 0.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ANCutSceneObject::BlendOutWeight(c.fTime, 0.25f), c.fWeight) << c.fTime;
}

} // namespace
