// Cutscenes: the clock, the chunks that stream around it, the actors it takes, and its way out.

#include "API/APICutscene.h"
#include "AnimRig.h"
#include "DiscWriter/DWCutScene.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/Cutscene/ANCutScene.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Resources/RZCutScene.h"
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

/// Every bone of the figure at x = the cutscene's time, so that a pose shows the time it shows.
std::vector<DWBytes> TimeKeys()
{
    std::vector<std::vector<CMTransforms>> poses;
    for (u32 i = 0; i <= static_cast<u32>(kfDuration / kfKeyTime); ++i) {
        CMTransforms pose = CMTransforms::Identity();
        pose.trans = {static_cast<float>(i) * kfKeyTime, 0.0f, 0.0f};
        poses.push_back(std::vector<CMTransforms>(3, pose));
    }
    return DWKeyBuffers(DWSampledKeyFrames(poses, kfKeyTime),
                        static_cast<size_t>(kfChunkLength / kfKeyTime));
}

/// Who is told of a cutscene, and who may ask it to start at once.
class Notify final : private GOGameObj {
public:
    using GOGameObj::GetHandle;
    using Entry = std::pair<u32, float>;

    bool bPlayNow = false;
    std::vector<u32> messages;
    std::function<void(u32)> onMessage;

private:
    u32 SendMessage(u32 uiMessage, void* pData) const override
    {
        auto& self = const_cast<Notify&>(*this);
        self.messages.push_back(uiMessage);
        if (onMessage)
            onMessage(uiMessage);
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

TEST(CutsceneObject, BlendsOutAlongASmoothstep)
{
    struct Case {
        float fTime, fWeight;
    } const cases[] = {{0.0f, 1.0f}, {0.125f, 0.5f}, {0.25f, 0.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ANCutSceneObject::BlendOutWeight(c.fTime, 0.25f), c.fWeight) << c.fTime;
}

} // namespace
