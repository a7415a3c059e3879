/*
 * Checks when posted messages arrive, by frame point, frame count or elapsed time, and what a
 * direct send answers. Post and PostDelayed address the current object, so they are called from
 * hooks or through logic.Run and logic.RunAs, where there is one. Handlers note the message
 * number, and often the frame, for comparison with the expected delivery.
 */
#include "API/APIEngine.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Support/LogicRig.h"

#include <numeric>

namespace {

using Messages = LogicRig;

void Post(u32 uiMessage, EngineStates_e eWhen)
{
    gpAPILogic->PostMessage(kGameObjHandleCurrent, nullptr, uiMessage, nullptr, 0, eWhen);
}

void PostDelayed(u32 uiMessage, u32 uiFrames, MsgTimeDelayTypes_e eType = kMsgTimeDelayType_None,
                 float fDelay = 0.0f, u32 uiPauseMask = 0)
{
    gpAPILogic->PostDelayedMessage(kGameObjHandleCurrent, nullptr, uiMessage, nullptr, 0, uiFrames,
                                   eType, fDelay, uiPauseMask);
}

TEST_F(Messages, ArriveAtTheirFramePointsFirstInFirstOut)
{
    Start();
    // Posted mostly in reverse, so the trace proves that the frame point decides the order.
    // Messages 1 and 2 fall due at the same point and keep their posting order.
    logic.onUpdate = [&](auto&, float) {
        Post(6, kEngineState_AfterThisFrame);
        Post(5, kEngineState_AfterPhysic);
        Post(3, kEngineState_AfterGameObjUpdate);
        Post(1, kEngineState_AfterLogic);
        Post(2, kEngineState_AfterThisState);
    };
    logic.onMessage = [](auto&, u32 uiMessage, void*) {
        if (uiMessage == 1) {
            // The point after logic is already being served, so 7 waits for the next frame.
            // Message 4 still arrives in this one, behind 3, which was queued earlier.
            Post(7, kEngineState_AfterLogic);
            Post(4, kEngineState_AfterThisState);
        }
        return 0;
    };
    EXPECT_EQ(TraceFrame("Tester"), "1 2 3 4 5");
    // Without new posts, the second frame delivers only what the first left over.
    logic.onUpdate = nullptr;
    EXPECT_EQ(TraceFrame("Tester"), "6 7");
}

TEST_F(Messages, PayloadsAreCopiedWhateverTheirSizeAndTheGoneHearNothing)
{
    logic.AddObject(level, "a");
    Start();
    LoadLevel();

    std::vector<std::vector<u8>> sent, received;
    for (const u32 uiSize : {1, 128, 129, 5000}) {
        std::vector<u8> bytes(uiSize);
        // The bytes wrap at 256, so the block of 129 runs from 129 to 255 and ends with 0 and 1.
        std::iota(bytes.begin(), bytes.end(), uiSize);
        sent.push_back(bytes);
        // The size doubles as the message number, because the handler is given no length. Wiping
        // the buffer afterwards shows that the payload was copied when posted.
        gpAPILogic->PostMessage(logic.Find("a"), nullptr, uiSize, bytes.data(), uiSize,
                                kEngineState_AfterLogic);
        std::ranges::fill(bytes, 0);
    }
    logic.onMessage = [&](auto&, u32 uiSize, void* pData) {
        received.emplace_back(static_cast<u8*>(pData), static_cast<u8*>(pData) + uiSize);
        return 0;
    };
    engine->RunFrames();
    // Any other message would have its number taken for a payload length.
    logic.onMessage = nullptr;
    EXPECT_EQ(received, sent);

    // Due after 30 frames, but its receiver is unloaded first. The 40 frames pass the due time,
    // and the trace must still end with Destroy.
    logic.RunAs(logic.Find("a"), [] { PostDelayed(999, 30); });
    ASSERT_TRUE(engine->UnloadPackage(kLevel));
    engine->RunFrames(40);
    EXPECT_THAT(logic.TakeTrace("a"), testing::EndsWith("Destroy"));
}

TEST_F(Messages, DelaysCountFramesAndTheirOwnKindOfSeconds)
{
    Start();
    gpAPIEngine->SetTimeScale(0.5f);
    gpAPIPackage->GlobalPause(0x2);
    engine->RunFrames(2);

    std::map<u32, u32> frames;
    const u32 uiStart = gpAPIEngine->GetFrameCount();
    logic.onMessage = [&](auto&, u32 uiMessage, void*) {
        frames[uiMessage] = gpAPIEngine->GetFrameCount() - uiStart;
        return 0;
    };
    logic.Run([] {
        const float fDelay = 30 * FrameTime();
        const float fRealDelay = 30 * gpEngineMgrPtr->mEngineTimer.mfUnclampedUnscaledDelta;
        PostDelayed(1, 4);
        // At half speed, 30 frames' worth of scaled time takes about 60 frames.
        PostDelayed(2, 0, kMsgTimeDelayType_Scaled, fDelay);
        // The pause mask 0x1 shares no bit with the global pause 0x2, so this delay keeps running.
        PostDelayed(3, 0, kMsgTimeDelayType_Unscaled, fDelay, 0x1);
        // Both limits must pass: the time is up after about 30 frames, but the count holds the
        // message until frame 45.
        PostDelayed(4, 45, kMsgTimeDelayType_RealTime, fRealDelay);
        // Mask 0x2 matches the pause, so the clock stands still for the first 70 frames and needs
        // 30 more, about 100 in all.
        PostDelayed(5, 0, kMsgTimeDelayType_RealTime, fRealDelay, 0x2);
    });
    engine->RunFrames(70);
    gpAPIPackage->GlobalPause(0);
    engine->RunFrames(40);

    EXPECT_EQ(frames[1], 4u);
    EXPECT_NEAR(frames[2], 59.5, 1);
    EXPECT_NEAR(frames[3], 29.5, 1);
    EXPECT_EQ(frames[4], 45u);
    EXPECT_NEAR(frames[5], 99.5, 1);
}

TEST_F(Messages, ADelayPostedDuringALoadCountsFromItsEnd)
{
    logic.AddObject(level, "a");
    Start();

    u32 uiPosted = 0;
    std::map<u32, u32> frames;
    logic.onStep = [&](auto&, std::string_view step) {
        if (step == "Init") {
            uiPosted = gpAPIEngine->GetFrameCount();
            PostDelayed(500, 3);
            Post(501, kEngineState_AfterLogic);
            OSSleepMilliseconds(400);
        }
    };
    logic.onMessage = [&](auto&, u32 uiMessage, void*) {
        frames[uiMessage] = gpAPIEngine->GetFrameCount();
        return 0;
    };
    LoadLevel();
    engine->RunFrames(5);

    // Shows that frames went on during the sleep in Init. Otherwise a delay counted from the
    // posting could pass the next check as well.
    EXPECT_GT(frames[8], uiPosted + 5);
    EXPECT_EQ(frames[500], frames[8] + 3);
    EXPECT_EQ(frames[501], frames[8]);
}

TEST_F(Messages, ASendGivesTheLastAnswerAndEndlessRepliesEnd)
{
    logic.AddObject(disc.Main(), "three", {{"Probe"}, {"Probe"}, {"Probe"}});
    Start();

    u32 uiCalls = 0;
    // The three instances answer 1, 2 and 0, and the send returns 2: a zero does not replace an
    // earlier answer.
    logic.onMessage = [&](auto&, u32, void*) { return ++uiCalls % 3; };
    EXPECT_EQ(gpAPILogic->SendMessage(logic.Find("three"), nullptr, 1, nullptr), 2u);
    // No object is current out here, so nobody answers.
    EXPECT_EQ(gpAPILogic->SendMessage(kGameObjHandleCurrent, nullptr, 1, nullptr), 0u);

    logic.onMessage = [](auto&, u32, void*) {
        return gpAPILogic->SendMessage(kGameObjHandleCurrent, nullptr, 1, nullptr) + 1;
    };
    // Each handler adds one to the answer of the send nested in it. A result of 32 means that the
    // chain is cut after 32 calls, with 0 from the innermost send.
    EXPECT_EQ(gpAPILogic->SendMessage(logic.Find("Tester"), nullptr, 1, nullptr), 32u);
}

} // namespace
