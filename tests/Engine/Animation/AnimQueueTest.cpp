// Calls made while the objects are updated wait for the end of the update, and keep their order.

#include "AnimRig.h"
#include "Engine/Animation/ANAnimationMgr.h"

namespace {

// Two one-second clips write 10 and 20 into x, so the pose tells which one plays. The tree names
// only walkCue, but the figure holds both cues, so run can be played as well.
class Queue : public AnimRig {
protected:
    Queue()
    {
        AddAnim("walk", 10.0f, 1.0f);
        AddAnim("run", 20.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "walkCue"}}});
    }
};

TEST_F(Queue, ThreeHundredCallsFromAMessageHandlerReplayInOrder)
{
    bool bAsked = false;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) {
        // The body acts on the first end of the looping walk only; the same flag tells RunUntil
        // when to stop.
        if (name != "fig" || uiMessage != kAnimMsg_CueEnd || bAsked)
            return 0u;
        bAsked = true;
        // Inside the update: none of these may act yet, and the last must win.
        EXPECT_TRUE(gpAnimationMgrPtr->IsQueueing());
        // The speeds run 0.01, 0.02 and so on up to 3.00, so the 3.0 read after the update can
        // come only from the last call.
        for (int i = 1; i <= 300; ++i)
            API().AnimCueSetSpeed(hFig, nullptr, Cue("main"), static_cast<float>(i) / 100.0f);
        // A getter answers at once even while the setters wait, so it still sees the speed the
        // walk started with.
        EXPECT_FLOAT_EQ(API().AnimCueGetSpeed(hFig, nullptr, Cue("main")), 1.0f);
        static_cast<AnimCueEnd_MsgData*>(pData)->hNextAnimCueHandle = kResourceHandleInvalid;
        return 0u;
    };
    StartFigure();
    AnimCuePlayParams params;
    params.uiAnimCueFlags = kAnimCueFlag_Loop | kAnimCueFlag_NotifyEnd;
    Play("main", "walk", params);
    ASSERT_TRUE(engine->RunUntil([&] { return bAsked; }, 200));
    EXPECT_FLOAT_EQ(API().AnimCueGetSpeed(hFig, nullptr, Cue("main")), 3.0f);
}

TEST_F(Queue, APlayOfSeveralRecordsIsCopiedAndActsAfterTheUpdate)
{
    bool bAsked = false;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) {
        if (name != "fig" || uiMessage != kAnimMsg_CueEnd || bAsked)
            return 0u;
        bAsked = true;
        AnimCuePlayParams plays[2];
        for (AnimCuePlayParams& play : plays) {
            play.uiAnimCueFlags = kAnimCueFlag_Loop;
            play.hAnimCueHandle = Res("runCue");
        }
        EXPECT_EQ(API().AnimCuePlayProc(hFig, nullptr, Cue("main"), plays, 2),
                  kAnimTreeHandleInvalid);
        // The caller's records are gone by the time the play acts.
        for (AnimCuePlayParams& play : plays)
            play = AnimCuePlayParams{};
        static_cast<AnimCueEnd_MsgData*>(pData)->hNextAnimCueHandle = kResourceHandleInvalid;
        return 0u;
    };
    StartFigure();
    AnimCuePlayParams once;
    // Without the loop flag the walk ends after its one second, and that end sets off the handler.
    once.uiAnimCueFlags = kAnimCueFlag_NotifyEnd;
    Play("main", "walk", once);
    ASSERT_TRUE(engine->RunUntil([&] { return bAsked; }, 200));
    // Had the queue kept only a pointer to the records, the play would have found them blanked,
    // with no run cue to start.
    EXPECT_EQ(API().AnimCueGetPlayingAnim(hFig, nullptr, Cue("main")), Res("run"));
    engine->RunFrames();
    EXPECT_NEAR(Pose().x, 20.0f, 1e-3f);
}

TEST_F(Queue, ACallOutsideTheUpdateActsAtOnce)
{
    StartFigure();
    EXPECT_FALSE(gpAnimationMgrPtr->IsQueueing());
    Play("main", "walk");
    // No frame runs between this call and the read below, so nothing but an immediate change can
    // give 0.5.
    API().AnimCueSetSpeed(hFig, nullptr, Cue("main"), 0.5f);
    EXPECT_FLOAT_EQ(API().AnimCueGetSpeed(hFig, nullptr, Cue("main")), 0.5f);
}

} // namespace
