/*
 * Runs the physics modules that can be attached to a body and compares the motion with values
 * worked out by hand. The cart tests share a fixture with a floor and an object with bones, for
 * modules and ropes that work through bones. The rest mostly put plain balls and boxes into a
 * TestPhysics world, attach a module with AddModule, and either step the world or call the
 * module's PreUpdate directly with a chosen time. Modules that report contacts do so through the
 * owner's onMessage, where the handler writes its answer into the message's own data.
 */
#include "TableRig.h"

#include "API/APIMessages.h"
#include "API/APISoftBody.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWHierarchy.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOSpline.h"
#include "Engine/Physic/Modules/PSModule.h"

#include <algorithm>

namespace {

using testing::ElementsAre;

// The cast is not checked, so T has to be the class that belongs to the type, and an object of
// that type must already be loaded.
template <class T>
T& FindFirst(GameObjectTypes_e type)
{
    GetObjParams query;
    return static_cast<T&>(*gpGameObjMgrPtr->GetObj(kGameObjHandleGetFirst, &query, nullptr, type));
}

/// A 3D object above a floor, whose bones 1 to 4 are at its corners.
class CartTest : public testing::Test {
protected:
    // Static, because it is called to initialize the engine member while the fixture is still
    // being built. The chassis is bone 0, which makes a to d bones 1 to 4, and c, at (1, 0, -1),
    // bone 3.
    static DWDisc MakeDisc()
    {
        DWDisc disc;
        disc.Main().Add(DWHierarchy("bones", {.bones = {{"chassis"},
                                                        {"a", "chassis", {1, 0, 1}},
                                                        {"b", "chassis", {-1, 0, 1}},
                                                        {"c", "chassis", {1, 0, -1}},
                                                        {"d", "chassis", {-1, 0, -1}}}}));
        const DWBody body{.prims = {{DWShape::Box({1.0f, 0.1f, 1.0f}), 100.0f}}};
        disc.Main().Add(DWGameObj{
            .name = "Cart", .local = BUMatrix::Translation({0, 1, 0}), .chunks = {body.Chunk()}}
                            .Resource(DW3dObj{.hierarchy = "bones"}));
        return disc;
    }

    // The order of these members matters: the engine loads the disc, the cart is then looked up in
    // it, and the body is taken from the cart.
    TestMaps engine{{DWCollisionMap().AddTriangles(Floor(32)).Chunk()}, MakeDisc()};
    GO3dObjBC& cart = FindFirst<GO3dObjBC>(kGameObjectType_3dObj);
    PSRigidBodyGO& body = *cart.GetPhysic();
};

TEST_F(CartTest, SettlesAtTheLengthThatItsSpringsGive)
{
    // No bone has the number 99. The suspension has to leave that wheel out and still carry the
    // cart on the other four.
    const PSWheelData wheels[] = {
        {.uiBoneID = 1}, {.uiBoneID = 2}, {.uiBoneID = 3}, {.uiBoneID = 4}, {.uiBoneID = 99}};
    const PSVehicleSuspensionParams params{.uiNbWheels = 5, .pWheelData = wheels};
    AddModule(cart, kPSModuleType_VehicleSuspension, &params);
    // Keeps the body from falling asleep before the springs have settled. The sideways speed given
    // next has to be gone by the end, taken away by the grip of the wheels.
    API().SetActivationState(cart.GetHandle(), nullptr, kPSActivationState_AlwaysActive);
    API().SetLinearVelocity(cart.GetHandle(), nullptr, kvAxisX);
    TestPhysics::Step(400);

    // Each spring carries a quarter of the weight, and its ray starts 0.2 above its bone.
    const float fLength = 0.6f - 10.0f / (4 * 20.0f);
    // With numbers, the spring is 0.6 - 0.125 = 0.475 long, so the body rests at 0.5 + 0.475 - 0.2
    // = 0.775. The wheel bones are moved to the lower ends of the springs, 0.975 - 0.475 = 0.5
    // above the floor.
    EXPECT_NEAR(body.mTransform.Trans().y, 0.5f + fLength - 0.2f, 0.01f);
    EXPECT_NEAR(body.mLinearVelocity.x, 0.0f, 0.01f);
    for (u32 uiBone = 1; uiBone <= 4; ++uiBone)
        EXPECT_NEAR(cart.GetBoneFrames()[uiBone].ComputeWorldMat().Trans().y, 0.5f, 0.01f);
}

TEST_F(CartTest, ItsWheelsGripAMovingBodyAndShareTheirMomentumWithIt)
{
    // A floating raft under the cart, three times as heavy, that moves off at 1 unit a second.
    const DWBody slab{.prims = {{DWShape::Box({3.0f, 0.1f, 3.0f}), 300.0f}}};
    TestPhysicObj raft(slab, BUMatrix::Translation({0, 0.2f, 0}));
    // Without gravity the raft stays at its height, clear of the floor, so nothing but the wheels
    // can change its speed.
    SwitchGravityOff(raft);
    const BUVector3 vDeck(0, 0.1f, 0); // So that the grip does not tip it.
    API().SetCenterOfMassLocal(raft.GetHandle(), nullptr, &vDeck);
    API().SetActivationState(raft.GetHandle(), nullptr, kPSActivationState_AlwaysActive);
    API().SetLinearVelocity(raft.GetHandle(), nullptr, kvAxisX);

    const PSWheelData wheels[] = {
        {.uiBoneID = 1}, {.uiBoneID = 2}, {.uiBoneID = 3}, {.uiBoneID = 4}};
    const PSVehicleSuspensionParams params{.uiNbWheels = 4, .pWheelData = wheels};
    AddModule(cart, kPSModuleType_VehicleSuspension, &params);
    API().SetActivationState(cart.GetHandle(), nullptr, kPSActivationState_AlwaysActive);
    // The height expected below counts from the raft's top at 0.2 + 0.1 = 0.3, where it started,
    // and adds the 0.775 from the test above. Both bodies should end at the common speed of 0.75.
    TestPhysics::Step(600);

    // The wheels stand on the raft, and the sideways grip conserves momentum: 300 / (300 + 100).
    EXPECT_NEAR(body.mTransform.Trans().y, 0.3f + 0.5f + (0.6f - 10.0f / 80.0f) - 0.2f, 0.01f);
    EXPECT_NEAR(body.mLinearVelocity.x, 0.75f, 0.01f);
    EXPECT_NEAR(raft->mLinearVelocity.x, 0.75f, 0.01f);
    EXPECT_NEAR(body.mLinearVelocity.z, 0.0f, 0.01f);
}

TEST_F(CartTest, ARopeTiedToABoneHangsFromThatBone)
{
    const APISoftBody& softBodies = *gpAPISoftBody;
    // Both ways of creating a rope must give the same result. The cart drops to the floor during
    // the first round and already lies there in the second.
    for (const SBCreationFlags_e uiCreation : {kSBCreationFlag_None, kSBCreationFlag_Quick}) {
        SBRopeParams rope{{0, 1, 0}, {0, 1, -2}, kSBRopeFlag_None, 2};
        const SoftBodyHandle h =
            softBodies.SpringSysCreate(kSBSpringSystemType_Rope, &rope, uiCreation);
        // The local point (5, 5, 5) is far from the bone on purpose: if it were used, the rope's
        // end would clearly miss the expected place.
        softBodies.ParticleAddChild(h, {.uiObjUID = cart.GetHandle(),
                                        .uiFlags = kSBAnchorFlag_OneWay,
                                        .uiBoneAttachedID = 3,
                                        .vLocalPos = {5, 5, 5}});
        softBodies.SpringSysSetParams(h, {.fDamping = 0.05f});
        TestPhysics::Step(300);

        // Bone 3 is at (1, 0, -1) in the cart, which has come to rest on the floor with its middle
        // 0.1 above it; the anchor's own point is not used.
        BUVector3 vPositions[4];
        ASSERT_EQ(softBodies.GetParticlePositions(h, vPositions), 4u);
        EXPECT_LT(Distance(vPositions[0], {1, 0.1f, -1}), 0.02f) << uiCreation;
        // Removes this rope, so that the next one is tied to the cart alone.
        softBodies.SpringSysDestroy(h);
    }
}

TEST_F(CartTest, FollowsRootMotionAndThenGetsItsResidualOnce)
{
    // This handler lives on the stack and takes the place of the cart's own one. The pointer has
    // to be put back before the test returns, so the checks in between are EXPECT and not ASSERT,
    // which would return early.
    ANAnimationHandler animation(&cart);
    animation.mMoveByAnim = {{0.1f, 0.1f, 0}, BUQuaternion::FromAxisAngle(kvAxisY, 0.05f)};
    animation.muiTreeFlags = kTreeFlag_HasRootMotion;
    ANAnimationHandler* pOwn = std::exchange(cart.mpAnimationHandler, &animation);
    const PSMoveByAnimationParams params{.uiFlags = kMoveByAnimFlag_Enabled | kMoveByAnimFlag_KeepY,
                                         .vMulVelocity = BUVector3(2.0f),
                                         .vResidualLinearVel = kvAxisZ};
    AddModule(cart, kPSModuleType_MoveByAnimation, &params);
    SwitchGravityOff(cart);

    TestPhysics::Step();
    // A move of 0.1 per step is 6 a second at 60 steps, and the multiplier of 2 makes it 12. The
    // turn of 0.05 per step gives 3 a second and is not multiplied. The animation's y is left out,
    // because KeepY leaves that axis to the body.
    EXPECT_THAT(body.mLinearVelocity, IsNear({12, 0, 0}, 0.01f));
    EXPECT_THAT(body.mAngularVelocity, IsNear({0, 3, 0}, 0.01f));
    EXPECT_TRUE(animation.muiTreeFlags & kTreeFlag_RootMotionConsumed);

    // With the root motion flag gone, the module hands over the residual velocity. Added again on
    // each of the three steps it would reach 3 instead of 1.
    animation.muiTreeFlags = {};
    TestPhysics::Step(3);
    EXPECT_THAT(body.mLinearVelocity, IsNear(kvAxisZ, 0.01f));
    cart.mpAnimationHandler = pOwn;
}

TEST(Modules, AWaveGoesThereAndBackOrHoldsStill)
{
    struct Case {
        PSWaveParams params;
        // Seconds that the body takes from one end to the other.
        float fLegTime;
        // The z that the body reaches at the far end; 0 where it has no speed or no distance to
        // go.
        float fEnd;
    };
    const Case cases[] = {
        {{}, 2.0f, 1.0f},
        {{.fMaxSpeed = 4.0f}, 1.0f, 1.0f},
        {{.fAccelTime = 0.0f}, 1.0f, 1.0f},
        {{.fMaxSpeed = 0.0f}, 1.0f, 0.0f},
        {{.Pos1 = kvZero}, 1.0f, 0.0f},
    };
    TestPhysics world;
    for (const Case& c : cases) {
        auto& lift = world.AddBox(kvZero, BUVector3(0.5f), 0.0f);
        AddModule(lift, kPSModuleType_Wave, &c.params);
        for (const float fShare : {0.5f, 1.0f, 0.5f, 0.0f}) {
            // Half a leg at 60 steps a second, so the four checks fall at the middle, the far end,
            // the middle on the way back, and the start.
            world.Step(static_cast<u32>(30 * c.fLegTime));
            EXPECT_THAT(lift.Position(), IsNear({0, 0, fShare * c.fEnd}, 0.01f)) << &c - cases;
        }
        world.RemoveAll();
    }
}

TEST(Modules, OneLongStepOfAWaveTurnsOnceForEachLegItEnds)
{
    // Legs of 2 s between z = 0 and z = 1: the target after t seconds, and the velocity that
    // takes the body there from z = 0 within the step.
    TestPhysics world;
    // After 3 s one leg is done and half of the way back, so z = 0.5; after 4 s the body is at the
    // start again; after 6 s the third leg has just ended at 1. The velocity is that target
    // divided by the whole step, such as 0.5 / 3.
    for (const auto& [fStep, fTarget] : {std::pair{3.0f, 0.5f}, {4.0f, 0.0f}, {6.0f, 1.0f}}) {
        auto& lift = world.AddBox(kvZero, BUVector3(0.5f), 0.0f);
        const PSWaveParams params;
        PSModule::FromHandle(AddModule(lift, kPSModuleType_Wave, &params))->PreUpdate(fStep);
        EXPECT_THAT(lift->mLinearVelocity, IsNear({0, 0, fTarget / fStep}, 1e-5f)) << fStep;
        world.RemoveAll();
    }
}

TEST(Modules, AFollowerReachesItsPlaceAndDirection)
{
    TestPhysics world;
    auto& box = world.AddBox(kvZero);
    SwitchGravityOff(box);
    // The direction need not have unit length: (3, 0, 4) becomes (0.6, 0, 0.8). A single step has
    // to reach both the place and the direction.
    const PSFollowPositionParams target{.vTargetPosition = {1, 2, 3}, .vTargetAt = {3, 0, 4}};
    const u32 hModule = AddModule(box, kPSModuleType_FollowPosition, &target);
    world.Step();
    EXPECT_THAT(box.Position(), IsNear({1, 2, 3}, 0.001f));
    EXPECT_THAT(box->mTransform.At(), IsNear({0.6f, 0, 0.8f}, 0.01f));

    PSFollowPositionParamsOld old;
    // The same call also fills the older record, of which only the target position is compared.
    API().ModuleGetParams(hModule, &old);
    EXPECT_EQ(old.vTargetPosition, target.vTargetPosition);
}

TEST(Modules, APointOnASplineLoopsOrStops)
{
    DWDisc disc;
    const BUVector3 vEnd{10, 0, 0};
    disc.Main().Add(DWGameObj{.name = "Rail"}.Resource(
        DWSpline{.nodes = {{{kvZero, kvZero, kvZero}}, {{vEnd, vEnd, vEnd}}}}));
    TestMaps engine({}, std::move(disc));
    TestPhysicObj ball({.prims = {{DWShape::Box(BUVector3(1.0f))}}}, BUMatrix::Identity());

    for (const auto& [uiFlags, fExpected] : {std::pair{PSBSplineMoveParams::kFlag_None, 10.0f},
                                             {PSBSplineMoveParams::kFlag_Loop, 2.0f}}) {
        PSBSplineMoveParams params{.hSplineObj =
                                       FindFirst<GOGameObj>(kGameObjectType_Spline).GetHandle(),
                                   .fSpeed = 12.0f,
                                   .uiFlags = uiFlags};
        const u32 hModule = AddModule(ball, kPSModuleType_BSplineMove, &params);
        // One second at speed 12 overshoots the end by 2. Without the loop flag the point stops at
        // 10; with it, the point goes on from the start and reaches 2.
        TestPhysics::Step(60);
        API().ModuleGetParams(hModule, &params);
        EXPECT_THAT(params.vecPosition, IsNear({fExpected, 0, 0}, 0.01f));
    }

    // A loop that goes exactly two lengths on ends on the end; two back from the start, on it.
    GOSpline& rail = FindFirst<GOSpline>(kGameObjectType_Spline);
    // Refreshed first, because the speeds below are computed from the spline's length.
    rail.Refresh();
    for (const auto& [fLengths, fExpected] : {std::pair{2.0f, 10.0f}, {-2.0f, 0.0f}}) {
        // The speed is chosen so that one update of 0.5 s covers exactly two lengths. The end and
        // the start are then both possible answers, and the sign of the speed decides which one is
        // expected.
        PSBSplineMoveParams params{.hSplineObj = rail.GetHandle(),
                                   .fSpeed = fLengths * rail.mfSplineLen / 0.5f,
                                   .uiFlags = PSBSplineMoveParams::kFlag_Loop};
        const u32 hModule = AddModule(ball, kPSModuleType_BSplineMove, &params);
        PSModule::FromHandle(hModule)->PreUpdate(0.5f);
        API().ModuleGetParams(hModule, &params);
        EXPECT_EQ(params.fPositionRelative, fExpected / 10.0f) << fLengths;
        EXPECT_THAT(params.vecPosition, IsNear({fExpected, 0, 0}, 0.01f)) << fLengths;
    }
}

TEST(Modules, GripBendsTheVelocityAlongTheGroundByALimitedAmount)
{
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(8)).Chunk()});
    auto& ball = world.AddBall({0.3f, 0.49f, 0.1f});
    // Gravity and the ball's own friction are switched off, so that only the module's grip changes
    // the velocity.
    API().SetPhysicParams(ball.GetHandle(), nullptr, {.vGravity = kvZero, .fFriction = 0.0f});
    AddModule(ball, kPSModuleType_GroundGrip);
    // Within one step of 1/60 s the grip may take away 50 / 60, halved to 0.42 by the floor, so
    // 2.58 of the speed of 3 remains.
    ball->mLinearVelocity = {0, 3, 0};
    world.Step();

    // The floor's friction of a half halves the grip.
    EXPECT_NEAR(ball->mLinearVelocity.y, 3.0f - 0.5f * 50.0f / 60.0f, 0.01f);
}

TEST(Modules, ADamperSoftensACollisionOrMakesOneSideImmovable)
{
    struct Case {
        float fFactor;
        bool bInverse;
        float fOwnerSpeed;
        float fOtherSpeed;
    };
    TestPhysics world;
    // At 0.5 each ball keeps half of its speed. At 1 the other ball acts as immovable and the
    // owner takes on its -4; with the factor inverted the roles change, and the other takes on the
    // owner's 2.
    for (const Case& c : {Case{0.5f, false, 1, -2}, {1, false, -4, -4}, {1, true, 2, 2}}) {
        auto& owner = world.AddBall(kvZero);
        // The balls overlap by 0.001, which makes them touch in the very first step.
        auto& other = world.AddBall({0.999f, 0, 0});
        owner->mLinearVelocity = {2, 0, 0};
        other->mLinearVelocity = {-4, 0, 0};
        AddModule(owner, kPSModuleType_CollisionDamper);
        owner.onMessage = [&](u32 uiMessage, void* pData) {
            if (uiMessage != kMessage_CollisionDamper)
                return;
            auto& answer = *static_cast<PSDamper_Update_MsgData*>(pData);
            answer.bExecuteDamper = true;
            answer.fDampingFactor = c.fFactor;
            answer.bInverseFactor = c.bInverse;
        };
        world.Step();
        EXPECT_NEAR(owner->mLinearVelocity.x, c.fOwnerSpeed, 0.1f) << c.fFactor << c.bInverse;
        EXPECT_NEAR(other->mLinearVelocity.x, c.fOtherSpeed, 0.1f) << c.fFactor << c.bInverse;
        world.RemoveAll();
    }
}

TEST(Modules, ADamperPushesTheOtherBodyOutByItsShareOfTheOverlap)
{
    TestPhysics world;
    // The other ball moves by half of the overlap: 0.1 for the first gap, from 0.8 to 0.9, and
    // 0.005 for the second, from 0.99 to 0.995. The owner must not move at all.
    for (const float fGap : {0.2f, 0.01f}) {
        auto& owner = world.AddBall(kvZero);
        auto& other = world.AddBall({1.0f - fGap, 0, 0});
        for (const TestPhysicObj* pBall : {&owner, &other})
            SwitchGravityOff(*pBall);
        AddModule(owner, kPSModuleType_CollisionDamper);
        owner.onMessage = [&](u32 uiMessage, void* pData) {
            if (uiMessage != kMessage_CollisionDamper)
                return;
            auto& answer = *static_cast<PSDamper_Update_MsgData*>(pData);
            answer.bExecuteDamper = true;
            answer.fDampingFactor = 0.5f;
        };
        world.Step();

        // A long push is tried with a ray first, which must not stop on the body's own shape; the
        // solver leaves the contact alone.
        EXPECT_NEAR(other.Position().x, 1.0f - 0.5f * fGap, 1e-4f) << fGap;
        EXPECT_THAT(owner.Position(), IsNear(kvZero, 1e-5f)) << fGap;
        world.RemoveAll();
    }
}

TEST(Modules, ARedirectorShowsItsContactsAndCanCancelThem)
{
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(8)).Chunk()});
    auto& ball = world.AddBall({0.3f, 0.49f, 0.1f});
    AddModule(ball, kPSModuleType_Redirector);
    std::vector<u32> messages;
    // Zeroed, so that slots without a contact have depth 0 and cannot win the search for the
    // smallest depth, since a real overlap is negative.
    PSContactPoint_Info points[4] = {};
    ball.onMessage = [&](u32 uiMessage, void* pData) {
        messages.push_back(uiMessage);
        if (uiMessage == kMessage_RedirectorUpdate) {
            auto& contact = *static_cast<PSRedirector_Update_MsgData*>(pData);
            API().ManifoldGetContactPointInfo(contact.pManifold, points);
            // Cancels the response to this contact, so the floor no longer holds the ball.
            contact.bNoContactResponse = true;
        }
    };

    world.Step();
    // Checked before the longer run, in which more messages would follow.
    EXPECT_THAT(messages, ElementsAre(100, 101, 102, 109));
    const auto& deepest =
        *std::ranges::min_element(points, {}, &PSContactPoint_Info::fPenetrationDepth);
    EXPECT_EQ(deepest.hEnvHandle, TestMaps::Handle(0));
    EXPECT_THAT(deepest.vNormal, IsNear(kvAxisY, 0.001f));
    EXPECT_NEAR(deepest.fPenetrationDepth, -0.01f, 0.001f);
    // About a second of free fall covers 5 units, from 0.49 to roughly -4.5, far below the floor.
    world.Step(60);
    EXPECT_LT(ball.Position().y, -4.0f);
}

TEST(Modules, AContactHandlerMayKillItsModuleAJointAndItsPartner)
{
    TestPhysics world;
    auto& owner = world.AddBall(kvZero);
    auto& partner = world.AddBall({0.9f, 0, 0});
    // Two modules sit on the same owner, so that the handler called for the first can kill the
    // second before its turn comes.
    const u32 hModules[] = {AddModule(owner, kPSModuleType_Redirector),
                            AddModule(owner, kPSModuleType_Redirector)};
    void* pJoint = API().ConstraintCreatePointToPoint(owner.GetHandle(), kvAxisY,
                                                      partner.GetHandle(), &kvAxisY, false);
    u32 uiContacts = 0;
    owner.onMessage = [&](u32 uiMessage, void*) {
        if (uiMessage != kMessage_RedirectorUpdate)
            return;
        ++uiContacts;
        // The first handle is killed twice, and the second kill must do nothing. All this happens
        // while the contact is still being handled, so later steps must not use the modules, the
        // joint or the partner's body again.
        for (const u32 hModule : {hModules[0], hModules[1], hModules[0]})
            API().ModuleKill(hModule);
        API().ConstraintRemove(pJoint);
        API().ColPrimFlagsRemoveFromAllPrimitives(partner.GetHandle(), nullptr, kPrimFlag_Active);
        partner.DestroyBody();
    };

    world.Step(5);
    // Exactly one message: the second module was killed before it could report, and neither
    // reports in the later steps.
    EXPECT_EQ(uiContacts, 1u);
    EXPECT_TRUE(IsFinite(owner.Position()));
    // A type that cannot be created gives handle 0, which the other tests also take as a failure.
    EXPECT_EQ(API().ModuleCreate(owner.GetHandle(), nullptr, PSModuleTypes_e{11}), 0u);
}

} // namespace
