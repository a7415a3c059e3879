/*
 * Steps small worlds and checks what contacts do to bodies: bounce, friction, sleep and waking,
 * sweeps of fast balls, messages to owners and the manifolds behind them. A test sets speeds and
 * parameters directly on its bodies, steps, then compares with values worked out by hand; these
 * fit a step of 1/60 second and a gravity of 10. Handlers and modules run inside the step, so the
 * rest of that step has to cope with what they destroy. Loops that reuse one world remove their
 * bodies before the next round.
 */
#include "API/APIMessages.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"

namespace {

DWChunk FloorMap()
{
    return DWCollisionMap().AddTriangles(Floor(16)).Chunk();
}

/// Answers every manifold of its body in the same way, after running a function.
struct ContactModule final : PSModule {
    explicit ContactModule(const TestPhysicObj& body) : PSModule(kPSModuleType_GroundGrip, 0)
    {
        muiContext = body->muiContext = 1;
        body->AddModule(this);
    }

    // The callback comes first, so a response it sets still counts for this contact. Or-ing keeps
    // the bits already in uiOut, and returning true waives the contact.
    bool Update(PSManifold*, float, u32& uiOut) override
    {
        if (onContact)
            onContact();
        uiOut |= uiResponse;
        return bVeto;
    }
    void SetParams(const void*) override {}
    void GetParams(void*) override {}
    [[nodiscard]] u32 GetActiveFlags() const override { return 1 << kModulePhase_Update; }

    std::function<void()> onContact;
    u32 uiResponse = 0;
    bool bVeto = false;
};

TEST(Contacts, ABallBouncesToTheHeightItsReboundAllows)
{
    TestPhysics world;
    world.AddGround()->mPhysicParams.fHardness = 1.0f;
    for (const float fRebound : {0.25f, 0.5f, 0.75f}) {
        // The centre falls 5 before the radius of 0.5 meets the ground. A rebound e returns the
        // speed times e, and so the height times e²: 0.5 gives 1.25 and 0.75 gives about 2.81.
        TestPhysicObj& ball = world.AddBall({0, 5.5f, 0});
        ball->mPhysicParams.fRebound = fRebound;
        // The fall takes about 60 steps, and the cap of 100 ends the wait if the ball never turns
        // upward. The second loop then stops at the top, once the speed is no longer positive.
        for (u32 i = 0; i < 100 && ball->mLinearVelocity.y <= 0.0f; ++i)
            world.Step();
        while (ball->mLinearVelocity.y > 0.0f)
            world.Step();
        EXPECT_NEAR(ball.Position().y - 0.5f, 5.0f * BUSqr(fRebound), 0.15f) << fRebound;
        ball.DestroyBody();
    }
}

TEST(Contacts, FrictionStopsASlidingBoxWhereItsEnergyIsSpent)
{
    TestPhysics world;
    world.AddGround()->mPhysicParams.fFriction = 0.5f;
    const TestPhysicObj& box = world.AddBox({0, 0.25f, 0}, {1, 0.25f, 1});
    // The two frictions multiply, 0.5 × 0.6 = 0.3, which is the mu below. The speed of 6 is lost
    // at 3 per second, so the box stops after 2 seconds, well within the 180 steps.
    box->mPhysicParams.fFriction = 0.6f;
    box->mLinearVelocity = {3.6f, 0, 4.8f};
    world.Step(180);

    // v^2 / (2 mu g) = 36 / 6
    EXPECT_THAT(box.Position(), IsNear({3.6f, 0.25f, 4.8f}, 0.1f));
}

TEST(Contacts, ACollisionKeepsMomentumAndWakesWhatIsHit)
{
    TestPhysics world;
    const TestPhysicObj& heavy = world.AddBall({-2, 0, 0}, 0.5f, 3.0f);
    const TestPhysicObj& light = world.AddBall(kvZero, 0.5f, 1.0f);
    for (const TestPhysicObj* pBall : {&heavy, &light}) {
        (*pBall)->mPhysicParams.vGravity = kvZero;
        (*pBall)->mPhysicParams.fRebound = 1.0f;
    }
    // With masses 3 and 1 and full rebound, the momentum 3 × 4 = 12 becomes 3 × 2 + 1 × 6, and the
    // relative speed stays 4. The gap of 1 between the surfaces closes in about 15 steps.
    heavy->mLinearVelocity = {4, 0, 0};
    light->OverrideActivationState(kPSActivationState_Sleeping);
    world.Step(30);
    EXPECT_THAT(heavy->mLinearVelocity, IsNear({2, 0, 0}, 0.01f));
    EXPECT_THAT(light->mLinearVelocity, IsNear({6, 0, 0}, 0.01f));
}

TEST(Islands, AStackFarFromTheOriginSleepsAndWakesAsOne)
{
    const BUVector3 vFoot{2000, 500, -3000};
    TestPhysics world;
    world.AddGround(vFoot);
    const std::vector<TestPhysicObj*> stack = world.AddStack(vFoot, 3);
    const TestPhysicObj& apart = world.AddBox(vFoot + BUVector3(3, 0.5f, 0));
    (*stack[1])->mfDeactivationTime = 3.0f;
    const auto countAsleep = [&] {
        return std::ranges::count_if(stack,
                                     [](const TestPhysicObj* p) { return (*p)->IsSleeping(); });
    };

    // These 2.8 seconds are enough for the lone box to fall asleep, but the middle box of the
    // stack needs 3 and must keep both its neighbours awake until then.
    world.Step(170);
    EXPECT_TRUE(apart->IsSleeping());
    for (u32 i = 0; i < 30; ++i) {
        // None or all three asleep both pass; one or two would mean that the stack falls asleep in
        // parts. The loop runs to 3.3 seconds, past the middle box's time.
        EXPECT_EQ(countAsleep() % 3, 0);
        world.Step();
    }
    EXPECT_EQ(countAsleep(), 3);
    EXPECT_THAT(stack[2]->Position() - vFoot, IsNear({0, 2.5f, 0}, 0.05f));

    (*stack[2])->Wake();
    world.Step();
    EXPECT_EQ(countAsleep(), 0);
    // Both rest on the same ground, but a static body does not join them into one island, so
    // waking the stack leaves this box asleep.
    EXPECT_TRUE(apart->IsSleeping());
}

TEST(Islands, AStaticBodyThatIsAwakeWakesWhatLiesOnIt)
{
    TestPhysics world;
    const TestPhysicObj& ground = world.AddGround();
    const TestPhysicObj& box = world.AddBox({0, 0.49f, 0});
    world.Step(150);
    ASSERT_TRUE(box->IsSleeping());
    // Only the ground is woken, so the contact has to carry the waking to the box within one step.
    ground->Wake();
    world.Step();
    EXPECT_TRUE(box->IsAwake());
}

TEST(Islands, AStaticBodyWokenByAnotherWakesItBack)
{
    TestPhysics world;
    const TestPhysicObj& moving = world.AddBox({0, 5, 0}, BUVector3(0.5f), 0.0f);
    const TestPhysicObj& resting = world.AddBox({0.5f, 5, 0}, BUVector3(0.5f), 0.0f);
    world.Step();
    ASSERT_TRUE(moving->IsSleeping() && resting->IsSleeping());
    moving->Wake();
    // Half a second already counted makes the restart visible: without it the step would leave
    // about 0.517, with it only one step's 0.0167.
    moving->mfInactiveTime = 0.5f;
    world.Step();
    // Woken, the resting one touches an awake static body in turn, which restarts its rest.
    EXPECT_TRUE(resting->IsAwake());
    EXPECT_FLOAT_EQ(moving->mfInactiveTime, TestPhysics::kfStep);
}

TEST(KeyPhysics, AThinWallStopsAFastBallUnlessItsOwnerObjects)
{
    DWCollisionMap map;
    map.AddQuad({{{12, -9, -9}, {12, -9, 9}, {12, 9, 9}, {12, 9, -9}}}, 0, true);
    TestPhysics world({map.Chunk()});
    for (const bool bIgnore : {false, true}) {
        TestPhysicObj& ball = world.AddBall(kvZero, 0.25f);
        ball->muiKeyCollisionPrimitiveID = 0;
        // At 300 the ball covers 5 per step and would jump from 10 to 15, over the wall at 12,
        // without overlapping it at either end. Stopped, it stays at 10, where the third step
        // began, and not at the wall; ignored, it reaches 6 × 5 = 30.
        ball->mLinearVelocity = {300, 0, 0};
        u32 uiNbAsked = 0;
        ball.onMessage = [&](u32 uiMessage, void* pData) {
            ASSERT_EQ(uiMessage, kMessage_RestrainedInsideEnv);
            auto& message = *static_cast<PhysicRestrainedInsideEnv_MsgData*>(pData);
            EXPECT_THAT(message.pRayOut->normal, IsNear({-1, 0, 0}, 1e-3f));
            message.bIgnore = bIgnore;
            ++uiNbAsked;
        };
        world.Step(6);
        EXPECT_EQ(uiNbAsked, 1u);
        EXPECT_NEAR(ball.Position().x, bIgnore ? 30.0f : 10.0f, 0.01f);
        EXPECT_NEAR(ball->mLinearVelocity.x, bIgnore ? 300.0f : 0.0f, 0.01f);
        ball.DestroyBody();
    }
}

TEST(ContactMessages, BothSidesHearOfATouchOnceAndFromTheirOwnPointOfView)
{
    TestPhysics world;
    TestPhysicObj& ground = world.AddGround();
    // The small sphere takes number 0, which makes the flagged box primitive 1, so a message that
    // mixed up the two sides' primitives would be noticed.
    TestPhysicObj& box = world.Add(
        {.prims = {{DWShape::Sphere(0.1f), 0.0f},
                   {.shape = DWShape::Box(BUVector3(0.5f)),
                    .uiFlags = kPrimFlag_Active | kPrimFlag_NotifyOwner | kPrimFlag_NotifyOther}}},
        BUMatrix::Translation({0, 0.6f, 0}));
    std::vector<PhysicPrimCollision_MsgData> heard[2];
    for (const u32 i : {0, 1}) {
        (i ? box : ground).onMessage = [&, i](u32, void* pData) {
            heard[i].push_back(*static_cast<PhysicPrimCollision_MsgData*>(pData));
        };
    }
    world.Step(60);

    // Index 0 is the ground and 1 the box. The normal points towards the hearer: up for the box,
    // down for the ground. Only the box's primitive carries notify flags, so bSentByMyPrim is true
    // on its side alone.
    for (const u32 i : {0, 1}) {
        ASSERT_EQ(heard[i].size(), 1u);
        const PhysicPrimCollision_MsgData& message = heard[i][0];
        EXPECT_THAT(message.normal, IsNear(i ? kvAxisY : -kvAxisY, 1e-3f));
        EXPECT_EQ(message.hCollidableHandle, (i ? ground : box).GetHandle());
        EXPECT_EQ(message.uiMyPrim, i);
        EXPECT_EQ(message.uiObjPrim, 1 - i);
        EXPECT_EQ(message.bSentByMyPrim, i == 1);
        EXPECT_NEAR(message.vContactPosition.y, 0.0f, 0.1f);
    }
}

TEST(ContactMessages, BoxesWithoutResponseReportOnceInAStepAndDoNotPush)
{
    TestPhysics world;
    world.AddGround();
    TestPhysicObj& ghost =
        world.Add({.prims = {{.shape = DWShape::Box(BUVector3(0.5f)),
                              .uiFlags = kPrimFlag_Active | kPrimFlag_NotifyOwner,
                              .uiNoResponse = 1}}},
                  BUMatrix::Translation({0, 0.4f, 0}));
    u32 uiNbMessages = 0;
    ghost.onMessage = [&](u32, void*) { ++uiNbMessages; };
    world.Step(6);
    // A contact without response is reported anew in each step, but once however many points the
    // boxes share. The speed is that of free fall, 10 × 0.1, although the box starts 0.1 deep in
    // the ground.
    EXPECT_EQ(uiNbMessages, 6u);
    EXPECT_NEAR(ghost->mLinearVelocity.y, -1.0f, 1e-5f);
}

TEST(ContactMessages, HandlersMayDestroyWhatIsBeingWalked)
{
    constexpr PSPrimFlags_e kNotify =
        kPrimFlag_Active | kPrimFlag_NotifyOwner | kPrimFlag_NotifyEnv;
    const DWBody noisyBox{.prims = {{.shape = DWShape::Box(BUVector3(0.5f)), .uiFlags = kNotify}}};
    TestPhysics world({FloorMap()});
    for (const bool bFromModule : {false, true}) {
        TestPhysicObj& lower = world.Add(noisyBox, BUMatrix::Translation({0, 0.49f, 0}));
        TestPhysicObj& upper = world.Add(noisyBox, BUMatrix::Translation({0, 1.48f, 0}));
        const TestPhysicObj& hanging = world.AddBall({3, 3, 0});
        auto& joint = world.AddJoint<PSConstraintPointToPoint>(hanging.GetPhysic(), kvZero);
        world.AddJoint<PSConstraintPointToPoint>(upper.GetPhysic(), kvZero);
        auto* pModule = new ContactModule(lower);
        // Runs in the middle of the step and takes away a touching body, a joint and a module,
        // then makes the lower body static. The guard lets it act once, as later contacts may call
        // it again. One joint is destroyed twice, so a repeated request has to be harmless.
        const auto wreck = [&, pModule] {
            if (!upper.GetPhysic())
                return;
            upper.DestroyBody();
            gpPhysicMgrPtr->Destroy(&joint);
            gpPhysicMgrPtr->Destroy(&joint);
            gpPhysicMgrPtr->Destroy(pModule);
            lower->SetMass(0.0f);
        };
        if (bFromModule)
            pModule->onContact = wreck;
        else
            lower.onMessage = [&](u32, void*) { wreck(); };

        gpPhysicMgrPtr->Update(0.1f);
        EXPECT_EQ(upper.GetPhysic(), nullptr);
        EXPECT_TRUE(lower->mModules.IsEmpty());
        EXPECT_LT(hanging->mLinearVelocity.y, -0.5f);
        // The upper body's joint is never destroyed by name, so it must have gone with its body.
        EXPECT_TRUE(gpPhysicMgrPtr->mCollisionWorld.mConstraints.IsEmpty());
        world.RemoveAll();
        EXPECT_EQ(gpPhysicMgrPtr->mpManifoldMgr->GetNbManifolds(), 0u);
    }
}

TEST(ContactMessages, AWallOrAFloorMayBeToldOfBodiesThatThenDestroyThemselves)
{
    DWCollisionMap map;
    map.AddQuad({{{12, -9, -9}, {12, -9, 9}, {12, 9, 9}, {12, 9, -9}}}, 0, true);
    map.AddTriangles(Floor(16));
    TestPhysics world({map.Chunk()});
    const DWBody noisyBox{.prims = {{.shape = DWShape::Box(BUVector3(0.5f)),
                                     .uiFlags = kPrimFlag_Active | kPrimFlag_NotifyEnv}}};

    // Each case gives two bodies whose first message comes in the same step.
    const std::function<std::pair<TestPhysicObj*, TestPhysicObj*>()> kCases[] = {
        [&] {
            return std::pair{&world.Add(noisyBox, BUMatrix::Translation({-3, 0.49f, 0})),
                             &world.Add(noisyBox, BUMatrix::Translation({3, 0.49f, 0}))};
        },
        [&] {
            std::pair bullets{&world.AddBall({0, 2, 0}, 0.25f), &world.AddBall({0, 4, 0}, 0.25f)};
            for (TestPhysicObj* pBullet : {bullets.first, bullets.second}) {
                (*pBullet)->muiKeyCollisionPrimitiveID = 0;
                (*pBullet)->mLinearVelocity = {300, 0, 0};
            }
            return bullets;
        },
    };
    for (const auto& makeCase : kCases) {
        auto [pFirst, pSecond] = makeCase();
        // Whichever body hears first destroys both, so the other is gone while its own message
        // from that step may still be due.
        const auto destroyBoth = [&, pFirst, pSecond](u32, void*) {
            pFirst->DestroyBody();
            pSecond->DestroyBody();
        };
        pFirst->onMessage = destroyBoth;
        pSecond->onMessage = destroyBoth;
        world.Step(6);
        EXPECT_EQ(pFirst->GetPhysic(), nullptr);
        EXPECT_EQ(pSecond->GetPhysic(), nullptr);
        world.RemoveAll();
        EXPECT_EQ(gpPhysicMgrPtr->mpManifoldMgr->GetNbManifolds(), 0u);
    }
}

TEST(Contacts, AModuleCanWaiveAContactOrMakeItsBodyUnyielding)
{
    TestPhysics world;
    const TestPhysicObj& rammer = world.AddBall({-1.2f, 0, 0});
    const TestPhysicObj& pushed = world.AddBall(kvZero);
    const TestPhysicObj& ghost = world.AddBall({-1.2f, 0, 5});
    const TestPhysicObj& passed = world.AddBall({0, 0, 5});
    // The gap of 0.2 closes in 6 steps. After 20 the ghost has moved 0.67 and its centre is 0.53
    // from the other's, well inside two radii of 0.5, so a speed of exactly zero there shows that
    // the waived contact pushed nothing.
    rammer->mLinearVelocity = ghost->mLinearVelocity = {2, 0, 0};
    (new ContactModule(rammer))->uiResponse = kContactResponse_Body0Immovable;
    (new ContactModule(ghost))->bVeto = true;
    world.Step(20);
    EXPECT_NEAR(rammer->mLinearVelocity.x, 2.0f, 1e-3f);
    EXPECT_NEAR(pushed->mLinearVelocity.x, 2.0f, 0.01f);
    EXPECT_EQ(passed->mLinearVelocity.x, 0.0f);
}

TEST(Contacts, ABoxFallsOnceWhatCarriedItNoLongerDoes)
{
    TestPhysics world({FloorMap()});
    // Lets a box settle, takes its support away and checks the fall. Six steps of free fall give
    // −1; a support that lasted one step too long would leave −0.83, outside the tolerance.
    const auto expectFall = [&](const char* pszWhat, float fHeight, auto takeSupport) {
        TestPhysicObj& box = world.AddBox({0, fHeight + 0.5f, 0});
        box->AddEntityFlags(kEntityFlag_FollowMapChanges);
        world.Step(30);
        EXPECT_NEAR(box.Position().y, fHeight + 0.5f, 0.05f) << pszWhat;
        takeSupport(box);
        world.Step(6);
        EXPECT_NEAR(box->mLinearVelocity.y, -1.0f, 0.05f) << pszWhat;
        box.DestroyBody();
    };

    world.AddGround({0, 20, 0});
    expectFall("mask", 20.0f, [](const TestPhysicObj& box) {
        PSObjPrimitiveInfo& info = box->mColModel.mpInfo[0];
        info.muiCollisionFlagDisable = 1;
        gpPhysicMgrPtr->mCollisionWorld.QueueManifoldRefresh(box->GetBroadPhaseHandle(), 0, &info);
    });
    expectFall("material", 0.0f, [&](const TestPhysicObj&) {
        // These steps give the box time to fall asleep, so the change of material has to wake it
        // too.
        world.Step(150);
        world.CollisionMap().ColMaterialSetFlags(0, kEnvColFlag_Disabled);
    });
    // The material outlives the box; left disabled, it would let the next one drop before its
    // support is taken.
    world.CollisionMap().ColMaterialSetFlags(0, kEnvColFlag_None);
    expectFall("map", 0.0f, [&](const TestPhysicObj&) { world.Activate(0, false); });
}

TEST(Contacts, ABodyKnowsWhichOfItsEnvironmentManifoldsHoldPoints)
{
    // The steps skip the manifolds whose bit is clear, so a bit that lags behind its manifold's
    // points would lose contacts or keep stale ones.
    TestPhysics world({FloorMap()});
    TestPhysicObj& box = world.AddBox({0, 0.5f, 0});
    box->AddEntityFlags(kEntityFlag_FollowMapChanges);
    const auto expectBitsMatch = [&](const char* pszWhen) {
        u32 uiHolding = 0;
        // Bit i must agree with manifold i both ways: set with points, clear without. The returned
        // count lets the caller tell a real match from one where everything is empty.
        for (u32 i = 0; i < PSRigidBody::kNbEnvManifolds; ++i) {
            const bool bHolds = !box->mppEnvManifolds[i]->GetPoints().empty();
            uiHolding += bHolds;
            EXPECT_EQ((box->muiEnvManifoldsInUse >> i) & 1, bHolds ? 1 : 0) << pszWhen << i;
        }
        return uiHolding;
    };

    world.Step(30);
    EXPECT_GE(expectBitsMatch("resting "), 1u);
    box.Place(BUMatrix::Translation({0, 10, 0}));
    world.Step(2);
    EXPECT_EQ(expectBitsMatch("lifted "), 0u);
    world.Step(150);
    EXPECT_NEAR(box.Position().y, 0.5f, 0.05f);
    EXPECT_GE(expectBitsMatch("fallen back "), 1u);
    world.CollisionMap().ColMaterialSetFlags(0, kEnvColFlag_Disabled);
    world.Step(2);
    EXPECT_EQ(expectBitsMatch("material off "), 0u);
}

} // namespace
