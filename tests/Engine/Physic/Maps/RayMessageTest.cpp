/*
 * Checks how the ray manager hands its answers to the object that asked for a ray. The tests
 * either queue rays and run frames until the answers come back as messages, or cast at once and
 * have the triangles reported during the query. Both kinds of message end in a callback that the
 * test sets, and the callback may act on the manager while it is still delivering: it queues more
 * rays, edits the ray to cast it again, starts an inner query or switches a map off. The expected
 * numbers follow from a few flat floors and rays of known length.
 */
#include "API/APIMessages.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Support/MathMatchers.h"
#include "Support/TestLogic.h"
#include "Support/TestMaps.h"

#include <optional>

namespace {

using testing::ElementsAre;

/// An object whose handler the test supplies.
struct RayOwner final : GOGameObj {
    // The message number decides what pData points to, so the casts must match what the manager
    // sends. The raycast data is passed on as a mutable reference, which lets a callback change
    // the input for the next cast of a chain. An unset callback would throw
    // std::bad_function_call, so a test must set the one that its rays lead to.
    u32 SendMessage(u32 uiMessage, void* pData) const override
    {
        if (uiMessage == kMessage_RaycastResult)
            OnResult(*static_cast<PSRaycastResult_MsgData*>(pData));
        else if (uiMessage == kMessage_RayHitTriangle)
            OnTriangle(*static_cast<PSRayIntersectionOut*>(pData));
        return 0;
    }

    std::function<void(PSRaycastResult_MsgData&)> OnResult;
    std::function<void(const PSRayIntersectionOut&)> OnTriangle;
};

/// Three floors, at heights 0, 1 and 2, each in an environment of its own.
class RayMessages : public testing::Test {
protected:
    static DWChunk FloorAt(float fHeight)
    {
        return DWCollisionMap().AddTriangles(Floor(2, fHeight)).Chunk();
    }

    // The ray runs from y = 3 down to y = -1, so at the default x it meets the floor at height 2
    // first, at fraction 0.25. An x of 9 passes beside all the floors. The return value is the
    // handle of the queued ray, or 0 if it was refused.
    u32 Queue(u32 uiTag, float x = 0.7f)
    {
        return gpRaycastMgrPtr->QueueDelayedRaycast({.start = {x, 3, 0.2f},
                                                     .ray = {0, -4, 0},
                                                     .uiEnvCollisionWithType = 1,
                                                     .hPhysicOwner = mhOwner,
                                                     .uiTag = uiTag});
    }

    // The maps are listed by height, so the index of an environment equals the height of its
    // floor. Two tests below rely on that.
    TestMaps mEngine{{FloorAt(0), FloorAt(1), FloorAt(2)}};
    // Optional, so that a test can destroy the owner while one of its rays is still waiting.
    std::optional<RayOwner> mOwner{std::in_place};
    // A copy of the handle, which Queue can still pass on after the owner is gone. It must be
    // declared after mOwner, because its initializer reads it.
    GameObjHandle mhOwner = mOwner->GetHandle();
};

TEST_F(RayMessages, AFullQueueAnswersEachRayOnceAndRefusesMore)
{
    u32 uiNbAnswers = 0;
    // The counter doubles as the expected tag, so the answers must arrive in the order of
    // queueing. Even tags hit the top floor at y = 2. Odd ones miss, carry no triangle and give
    // the end of the ray, 3 - 4 = -1.
    mOwner->OnResult = [&](PSRaycastResult_MsgData& answer) {
        const u32 uiTag = uiNbAnswers++;
        const bool bHit = uiTag % 2 == 0;
        EXPECT_EQ(answer.result.uiTag, uiTag);
        EXPECT_EQ(answer.result.hRayIntersectHandle, uiTag + 1);
        EXPECT_EQ(answer.result.iResult == kRayIntersectResult_CollisionWithEnv, bHit);
        EXPECT_EQ(answer.result.uiFlags == kResultFlag_HasTriangle, bHit);
        EXPECT_NEAR(answer.result.colPos.y, bHit ? 2.0f : -1.0f, 1e-5f);
    };
    for (u32 i = 0; i < 256; ++i)
        ASSERT_EQ(Queue(i, i % 2 ? 9.0f : 0.7f), i + 1);
    // The queue holds 256 rays, so the next one gets 0 instead of a handle.
    EXPECT_EQ(Queue(256), 0u);

    mEngine.RunFrames(2);
    EXPECT_EQ(uiNbAnswers, 256u);
    // Handles go on counting after the queue has been emptied, and the refused ray used none up:
    // 256 is followed by 257.
    EXPECT_EQ(Queue(256), 257u);

    // The ray with handle 257 is still waiting here. Its owner dies first, so it must be dropped
    // without a call.
    mOwner.reset();
    mEngine.RunFrames();
    EXPECT_EQ(uiNbAnswers, 256u) << "its owner is gone";
    mhOwner = kGameObjHandleInvalid;
    EXPECT_EQ(Queue(0), 0u);
}

TEST_F(RayMessages, ARayQueuedByAnAnswerIsAnsweredInTheNextFrame)
{
    std::vector<u32> tags;
    mOwner->OnResult = [&](PSRaycastResult_MsgData& answer) {
        tags.push_back(answer.input.uiTag);
        Queue(answer.input.uiTag + 1);
    };
    Queue(10);
    Queue(20);
    // The first frame answers 10 and 20, whose callbacks queue 11 and 21 for the second. Those
    // queue 12 and 22, which no frame reaches.
    mEngine.RunFrames(2);
    EXPECT_THAT(tags, ElementsAre(10, 20, 11, 21));
}

TEST_F(RayMessages, AChainGoesOnAtOnceButNotForEver)
{
    std::vector<u32> floors;
    mOwner->OnResult = [&](PSRaycastResult_MsgData& answer) {
        if (answer.result.iResult == kRayIntersectResult_NoCollision)
            return;
        floors.push_back(EnvironmentHandleGetIdx(answer.result.hEnvHandle));
        // Starts the next cast just below the floor that was hit, so that it does not meet the
        // same one again: 3 becomes 1.9, then 0.9, then -0.1, from where the ray misses and the
        // callback leaves the input alone.
        answer.input.start.y = answer.result.colPos.y - 0.1f;
        answer.input.uiFlags |= kIntersectFlag_Chained;
    };
    Queue(0);
    mEngine.RunFrames();
    EXPECT_THAT(floors, ElementsAre(2, 1, 0));

    u32 uiNbAnswers = 0;
    // Asks for another cast every time, so the manager's own limit has to end the chain, at 256
    // answers.
    mOwner->OnResult = [&](PSRaycastResult_MsgData& answer) {
        ++uiNbAnswers;
        answer.input.uiFlags |= kIntersectFlag_Chained;
    };
    Queue(0);
    mEngine.RunFrames(2);
    EXPECT_EQ(uiNbAnswers, 256u);
}

TEST_F(RayMessages, EveryTriangleIsReportedWhileTheOwnerQueriesAndSwitchesMapsOff)
{
    PSRayIntersectIn in = EnvRay({0.7f, 3, 0.2f}, {0, -4, 0});
    in.uiIntersectFlag = kIntersectFlag_ReportAllTriangles;
    in.hRaycastOwner = mhOwner;

    std::vector<float> fractions;
    mOwner->OnTriangle = [&](const PSRayIntersectionOut& hit) {
        const u32 uiFloor = EnvironmentHandleGetIdx(hit.hEnvHandle);
        fractions.push_back(hit.fK);
        EXPECT_EQ(hit.triangleHit.mPrim.Vertex[0].y, static_cast<float>(uiFloor));

        // The inner query runs while the outer one is still reporting. It must find the same floor
        // from just above it, and has to come before that map is switched off.
        PSRayIntersectOut inner;
        gpRaycastMgrPtr->TestRayIntersection(EnvRay(hit.colPos + 0.2f, -kvAxisY, 0.1f), inner);
        EXPECT_EQ(inner.hEnvHandle, hit.hEnvHandle);
        TestMaps::Activate(uiFloor, false);
    };
    PSRayIntersectOut out;
    EXPECT_EQ(gpRaycastMgrPtr->TestRayIntersection(in, out), kRayIntersectResult_CollisionWithEnv);
    // The floors lie 1, 2 and 3 below the start of a ray of length 4. All three must be reported
    // although each report switches its map off. Their order is left open.
    EXPECT_THAT(fractions, testing::UnorderedElementsAre(0.25f, 0.5f, 0.75f));
}

TEST(DelayedRay, AnswersTheObjectWhoseLogicAskedForIt)
{
    DWDisc disc;
    TestLogic logic(disc);
    TestMaps engine({DWCollisionMap().AddTriangles(Floor(2)).Chunk()}, disc);

    std::vector<float> fractions;
    logic.onMessage = [&](const std::string&, u32 uiMessage, void* pData) {
        if (uiMessage == kMessage_RaycastResult)
            fractions.push_back(static_cast<PSRaycastResult_MsgData*>(pData)->result.fK);
        return 0u;
    };
    // Names no owner, so the answer goes to the object whose logic is running when the ray is
    // queued. Outside a logic the ray is refused.
    const PSRayIntersectionIn ray{.start = kvAxisY, .ray = {0, -4, 0}, .uiEnvCollisionWithType = 1};
    EXPECT_EQ(gpRaycastMgrPtr->QueueDelayedRaycast(ray), 0u) << "no logic is running";
    logic.Run([&] { gpRaycastMgrPtr->QueueDelayedRaycast(ray); });
    engine.RunFrames();
    EXPECT_THAT(fractions, ElementsAre(0.25f));
}

TEST(RayReports, ATriangleAcrossManyLeavesIsReportedOnceForEachRay)
{
    // One large floor over hills that split the octree finely: the floor lies in many leaves, and
    // a slanting ray passes through several of them before and after it crosses the floor.
    DWCollisionMap map;
    const DWTriangle floor{BUVector3{-20, 0, -20}, BUVector3{-20, 0, 40}, BUVector3{40, 0, -20}};
    map.AddTriangles({&floor, 1});
    std::vector<DWTriangle> hills = Hills(24);
    // Moves the hills below the ray, which ends at y = -0.2, so that the floor is the one triangle
    // it can report.
    for (DWTriangle& tri : hills) {
        for (BUVector3& vCorner : tri)
            vCorner.y -= 10.0f;
    }
    map.AddTriangles(hills);
    TestMaps engine({map.Chunk()});

    RayOwner owner;
    std::vector<float> fractions;
    owner.OnTriangle = [&](const PSRayIntersectionOut& hit) { fractions.push_back(hit.fK); };
    for (const float fRadius : {0.0f, 0.2f}) {
        SCOPED_TRACE(fRadius);
        fractions.clear();
        PSRayIntersectIn in = EnvRay({-9, 5, -9.5f}, {18, -5.2f, 18.3f}, fRadius);
        in.uiIntersectFlag = kIntersectFlag_ReportAllTriangles;
        in.hRaycastOwner = owner.GetHandle();
        PSRayIntersectOut out;
        EXPECT_EQ(gpRaycastMgrPtr->TestRayIntersection(in, out),
                  kRayIntersectResult_CollisionWithEnv);
        // The floor is met where the ray, or its sphere, comes down to it.
        ASSERT_EQ(fractions.size(), 1u);
        // The ray drops 5.2 from a height of 5. A thin ray meets the floor at 5 / 5.2, about
        // 0.962, and a sphere of radius 0.2 earlier, at 4.8 / 5.2, about 0.923.
        EXPECT_NEAR(fractions[0], (5.0f - fRadius) / 5.2f, 1e-5f);
    }
}

} // namespace
