/*
 * Calls the entries of the physics API the way game logic does, by object handle, and checks the
 * bodies behind them. The first test pins the order of the table itself. The others cover forces,
 * joints, ragdoll limbs, module priorities, rays and triangle queries, and also what the entries
 * do with bad numbers, missing primitives and stale handles. Each test makes its own TestPhysics
 * world, in which changes made through the API are followed by steps or by a query that must see
 * them at once.
 */
#include "TableRig.h"

#include "API/APIMessages.h"
#include "BaseUtils/BUCRC.h"
#include "Engine/Physic/Joints/PSConstraintPointToPoint.h"
#include "Support/APIEntryNames.h"
#include "Support/TestRagdoll.h"

namespace {

// The frame without any turn, shared by the joints below that are not meant to be tilted.
const BXMatrix3 kUpright = ToBXMatrix(BUMatrix3::Identity());

// Modules that are already built rely on this order.
TEST(PhysicTable, KeepsItsOrder)
{
    // The pieces join into one string with the names parted by single spaces, so each piece but
    // the last ends in a space. A new entry belongs at the end: placed anywhere else it would move
    // all those behind it.
    EXPECT_STREQ(API_ENTRY_NAMES(APIPhysic),
                 "SetWorldLowestLimit ColMaterialAddFlags ColMaterialRemoveFlags "
                 "ColMaterialSetParams ColMaterialGetParams ColMaterialFindIndexFromCRC "
                 "ColMaterialAddCollisionType ColMaterialRemoveCollisionType "
                 "ColMaterialGetCollisionType ModuleCreate ModuleKill ModuleSetContext "
                 "ModuleSetParams ModuleGetParams ModuleDoAction ModuleDoActionOnAll "
                 "ModuleSetPriority ManifoldGetNbContactPoints ManifoldGetContactPointInfo "
                 "AddFlags RemoveFlags GetFlags CollidableFlagsAdd CollidableFlagsRemove "
                 "CollidableFlagsGet SetActivationState GetActivationState SetContext GetContext "
                 "ColPrimGetFlags ColPrimGetNb ColPrimGetDim ColPrimGetWorldPos ColPrimFlagsAdd "
                 "ColPrimFlagsRemove ColPrimCollisionTypeGet ColPrimCollisionWithTypeGet "
                 "ColPrimCollisionDisableGet ColPrimCollisionNoCRGet ColPrimCollisionTypeAdd "
                 "ColPrimCollisionWithTypeAdd ColPrimCollisionDisableAdd ColPrimCollisionNoCRAdd "
                 "ColPrimCollisionTypeRemove ColPrimCollisionWithTypeRemove "
                 "ColPrimCollisionDisableRemove ColPrimCollisionNoCRRemove "
                 "ColPrimFlagsAddToAllPrimitives ColPrimFlagsRemoveFromAllPrimitives "
                 "ColPrimGetParentBoneID ColPrimGetLocalPosWithParentBone "
                 "ColPrimAddExtraRadiusToCacheBSphere_Deprecated ColPrimGetShape GetKeyColPrimID "
                 "SetKeyColPrimID SetPhysicTimeScale GetPhysicTimeScale SetPhysicParams "
                 "GetPhysicParams SetMass GetMass SetCenterOfMassLocal GetCenterOfMassLocal "
                 "GetCenterOfMassWorld SetAngularFactor GetAngularFactor SetLinearVelocity "
                 "GetLinearVelocity SetAngularVelocity GetAngularVelocity ApplyForce ApplyTorque "
                 "ApplyImpulse GetPhysicFrameCount PausePhysic ColPrimFindIndexFromCRC "
                 "RagdollActivate RagdollSetActivationState RagdollGetActivationState "
                 "RagdollSetPhysicParams RagdollGetPhysicParams RagdollSetMass RagdollGetMass "
                 "RagdollSetCenterOfMass RagdollGetCenterOfMass RagdollGetCenterOfMassWorld "
                 "RagdollSetLinearVelocity RagdollGetLinearVelocity RagdollSetAngularVelocity "
                 "RagdollGetAngularVelocity RagdollApplyForce RagdollApplyTorque "
                 "RagdollApplyImpulse RagdollSetAngularFactor RagdollModuleCreate "
                 "RagdollSetContext RagdollGetContext RagdollGetNbPrims "
                 "RagdollGetRootColPrimIndex RagdollGetCorrespondingPrimIndex "
                 "ConstraintCreateHinge ConstraintCreatePointToPoint ConstraintCreateCone "
                 "ConstraintRemove ConstraintHingeSetLimit ConstraintConeSetLimit "
                 "ConstraintSetDrawInfo CalculateBoundingBox SetGlobalWindParams "
                 "GetGlobalWindParams PauseGlobalWind WindCreate WindRemove WindParamsSet "
                 "WindParamsGet WindPause RayIntersectRequest RayIntersectVsGameObject "
                 "SphereCast SetPSUpdateFrequency GetPSUpdateFrequency ColPrimGetTransform "
                 "GetPhysicTransform GetInertiaTensor RagdollSetConstraintActive "
                 "ResetPhysicGOTransform ColPrimSurfaceTypeGet "
                 "PersistentPrimitiveCacheRefreshPosition ColPrimCalculateTransform "
                 "PersistentPrimitiveCacheCreateHandle PersistentPrimitiveCacheDestroyHandle "
                 "PersistentPrimitiveCacheGetTriangles GetEnvPrimitiveFromView "
                 "GetEnvironmentPrimitiveCacheTriangleCount GetEnvironmentPrimitiveCache "
                 "RayIntersect TestArcCircleCollision ColPrimGetConvexHullDef ForcePrecalc "
                 "SetFixedTimeStep ColPrimCacheSetParams SetFixedTimeStepEnabled "
                 "GetFixedTimeStepEnabled SetPhysicOri ColPrimSetDim "
                 "ColPrimSetLocalPosWithParentBone");
}

TEST(PhysicTable, PushesBodiesAndPauses)
{
    TestPhysics world;
    // The last argument is the mass of 2 that the numbers below build on.
    auto& ball = world.AddBall(kvZero, 0.5f, 2.0f);
    const GameObjHandle hBall = ball.GetHandle();
    SwitchGravityOff(ball);

    // The impulse gives 4 / 2 = 2 a second along x. The force acts for one step only and gives 120
    // / 2 / 60 = 1 along z, so a second later the ball is at (2, 0, 1).
    API().ApplyImpulse(hBall, nullptr, {4, 0, 0}, kImpulseFlag_None, nullptr, kImpulseFlag_None);
    API().ApplyForce(hBall, nullptr, {0, 0, 120});
    world.Step(60);
    EXPECT_THAT(ball.Position(), IsNear({2, 0, 1}, 0.01f));

    API().PausePhysic(true);
    // A second of steps passes while paused, and the ball must stay where it is but keep its
    // velocity.
    world.Step(60);
    API().PausePhysic(false);
    API().SetMass(hBall, nullptr, 4.0f);
    // At the new mass of 4 this impulse is worth (-2, 0, -1) and stops the ball exactly. With the
    // old mass it would send the ball back, about 0.33 along x in ten steps.
    API().ApplyImpulse(hBall, nullptr, {-8, 0, -4}, kImpulseFlag_None, nullptr, kImpulseFlag_None);
    world.Step(10);
    EXPECT_THAT(ball.Position(), IsNear({2, 0, 1}, 0.05f));
}

TEST(PhysicTable, IgnoresNumbersThatAreNotFiniteAndPrimitivesThatDoNotExist)
{
    TestPhysics world;
    auto& box = world.AddBox(kvZero);
    const GameObjHandle hBox = box.GetHandle();
    SwitchGravityOff(box);

    // A single bad component is enough for the whole vector to be refused.
    const BUVector3 vBad{0, kfNaN, 0};
    for (const auto Entry :
         {API().SetLinearVelocity, API().SetAngularVelocity, API().ApplyForce, API().ApplyTorque})
        Entry(hBox, nullptr, vBad);
    API().ApplyImpulse(hBox, nullptr, vBad, kImpulseFlag_None, nullptr, kImpulseFlag_None);
    // The impulse itself is fine here, but the point that it acts on is not.
    API().ApplyImpulse(hBox, nullptr, kvAxisX, kImpulseFlag_None, &vBad, kImpulseFlag_None);
    API().SetCenterOfMassLocal(hBox, nullptr, &vBad);
    API().SetAngularFactor(hBox, nullptr, kfNaN);
    API().SetPhysicParams(hBox, nullptr, {.vGravity = kvZero, .fLinearDamping = kfNaN});
    // The gravity in this record is valid and would make the box fall. That it stays in place
    // shows that a record with one bad number is refused as a whole.
    API().SetPhysicParams(hBox, nullptr, {.vGravity = {0, -10, 0}, .fAngularDamping = kfNaN});
    API().ColPrimSetDim(hBox, nullptr, 0, vBad);
    // The box has only primitive 0, so index 1 is the first that does not exist.
    API().ColPrimSetLocalPosWithParentBone(hBox, nullptr, 1, kvAxisX);
    API().ColPrimFlagsRemove(hBox, nullptr, 1, kPrimFlag_Active);
    API().SetKeyColPrimID(hBox, nullptr, 1);
    world.Step(5);

    // Compared exactly, since a body that nothing has touched must not move by even a rounding
    // error.
    EXPECT_EQ(box->mTransform, BUMatrix::Identity());
    EXPECT_EQ(API().GetAngularFactor(hBox, nullptr), 1.0f);
    EXPECT_EQ(API().GetKeyColPrimID(hBox, nullptr), kPrimIdNone);
    EXPECT_EQ(API().ColPrimGetShape(hBox, nullptr, 1), kPSPrimitiveShape_Invalid);
    // Asked about an invalid object, the call answers with the disabled state.
    EXPECT_EQ(API().GetActivationState(kGameObjHandleInvalid, nullptr),
              kPSActivationState_Disabled);
}

TEST(PhysicTable, WritesNoFurtherThanAShortRecordOfParameters)
{
    TestPhysics world;
    const GameObjHandle hBox = world.AddBox(kvZero).GetHandle();
    API().SetPhysicParams(hBox, nullptr,
                          {.fFriction = 1, .fContactProcessingThreshold = 2, .fHardness = 3});

    // The threshold takes bytes 48 to 51 of the record and the hardness bytes 52 to 55. A caller
    // that states 48 gets neither, 52 gets the first, and 56 gets both.
    for (const u32 uiSize : {48, 52, 56}) {
        // The fields start at -1, so one that was not written can be told from one that was.
        PSPhysicParams read{.uiSizeof = uiSize, .fContactProcessingThreshold = -1, .fHardness = -1};
        API().GetPhysicParams(hBox, nullptr, read);
        EXPECT_EQ(read.fFriction, 1);
        EXPECT_EQ(read.fContactProcessingThreshold, uiSize > 48 ? 2 : -1);
        EXPECT_EQ(read.fHardness, uiSize > 52 ? 3 : -1);
    }
}

TEST(PhysicTable, ARestingBoxFallsOnceItNoLongerCollides)
{
    // Four ways to stop the ground from colliding. Each is applied to the ground and not to the
    // box, so the resting box has to notice that its support is gone.
    const std::function<void(GameObjHandle)> changes[] = {
        [](auto h) { API().ColPrimFlagsRemove(h, nullptr, 0, kPrimFlag_Active); },
        [](auto h) { API().ColPrimFlagsRemoveFromAllPrimitives(h, nullptr, kPrimFlag_Active); },
        [](auto h) { API().ColPrimCollisionDisableAdd(h, nullptr, 0, 1); },
        [](auto h) { API().ColPrimCollisionNoCRAdd(h, nullptr, 0, 1); },
    };
    TestPhysics world;
    for (const auto& Change : changes) {
        const GameObjHandle hGround = world.AddGround().GetHandle();
        auto& box = world.AddBox({0, 0.5f, 0});
        world.Step(20);
        // Stops here if the box never came to rest, because its fall would then prove nothing.
        ASSERT_NEAR(box.Position().y, 0.5f, 0.05f);
        Change(hGround);
        // Half a second of free fall covers about 1.25, which takes the box from 0.5 to roughly
        // -0.75.
        world.Step(30);
        EXPECT_LT(box.Position().y, -0.5f) << &Change - changes;
        world.RemoveAll();
    }
}

TEST(PhysicTable, RaysMeetABodyAsItWasTurnedAndResized)
{
    TestPhysics world;
    const GameObjHandle hBeam = world.AddBox(kvZero, {3, 1, 1}, 0.0f).GetHandle();
    world.Step();
    // The ray runs along z from 10 to 0, so the z where it hits is the beam's half size in that
    // direction.
    const auto Reach = [&] {
        PSRayIntersectionVsGOOut out;
        API().RayIntersectVsGameObject(
            hBeam, nullptr, {.start = {0, 0, 10}, .ray = {0, 0, -10}, .uiObjCollisionWithType = 1},
            out);
        return out.colPos.z;
    };
    EXPECT_NEAR(Reach(), 1.0f, 0.01f);

    // The beam's long side, 3 to each end, now points along z. No step is run between these
    // changes and the rays, so they must take effect at once.
    API().SetPhysicOri(hBeam, nullptr, ToBXMatrix(BUMatrix3(-kvAxisZ, kvAxisY, kvAxisX)));
    EXPECT_NEAR(Reach(), 3.0f, 0.01f);

    // Sizes of zero and below are not kept: they come back as 0.05.
    API().ColPrimSetDim(hBeam, nullptr, 0, {5, 0, -1});
    EXPECT_NEAR(Reach(), 5.0f, 0.01f);
    BUVector3 vDim;
    API().ColPrimGetDim(hBeam, nullptr, 0, vDim);
    EXPECT_THAT(vDim, IsNear({5, 0.05f, 0.05f}, 1e-4f));
}

TEST(PhysicTable, TurnsTheObjectOfABodyAtRestOrInMotion)
{
    const BUMatrix3 turned(-kvAxisZ, kvAxisY, kvAxisX);
    TestPhysics world;
    // A sleeping body does not move in a step, yet its object has to show the new direction too,
    // and the turn must not wake it.
    for (const PSActivationState_e state :
         {kPSActivationState_Sleeping, kPSActivationState_Active}) {
        auto& box = world.AddBox(kvZero);
        SwitchGravityOff(box);
        API().SetActivationState(box.GetHandle(), nullptr, state);
        API().SetPhysicOri(box.GetHandle(), nullptr, ToBXMatrix(turned));
        world.Step(2);
        // Reads the frame of the object, not the transform of the body, because that is what the
        // logic and the drawing go by.
        const BUMatrix shown = box.mFrame.ComputeWorldMat();
        EXPECT_THAT(shown.Right(), IsNear(turned.Right(), 1e-5f)) << state;
        EXPECT_THAT(shown.At(), IsNear(turned.At(), 1e-5f)) << state;
        EXPECT_EQ(box->mActivationState, state);
        world.RemoveAll();
    }
}

TEST(PhysicTable, JointsHoldUntilTheyAreRemovedAndAreHarmlessAfterwards)
{
    TestPhysics world;
    auto& bob = world.AddBall(kvZero);
    auto& lamp = world.AddBall({5, 0, 0});
    auto& door = world.AddBox({10, 0, 0});
    // An invalid handle as partner ties the body to the world. The ball's pivot is 1 above its
    // centre, so it hangs straight down and should not move.
    void* pPoint = API().ConstraintCreatePointToPoint(bob.GetHandle(), kvAxisY,
                                                      kGameObjHandleInvalid, nullptr, false);
    void* pCone = API().ConstraintCreateCone(lamp.GetHandle(), kUpright, kvAxisY,
                                             kGameObjHandleInvalid, kUpright, {5, 1, 0}, false);
    // The hinge is 1 to the right of the door's centre, at (11, 0, 0). The door swings down about
    // it until the limit of 0.5 radians stops it, with its centre sin(0.5) = 0.48 lower.
    void* pHinge = API().ConstraintCreateHinge(door.GetHandle(), kUpright, kvAxisX,
                                               kGameObjHandleInvalid, nullptr, nullptr, false);
    API().ConstraintHingeSetLimit(pHinge, -0.5f, 0.5f);
    // A hinge limit on a point joint and a cone limit on a hinge: both must be ignored, and the
    // positions below show that the joints still work as they were made.
    API().ConstraintHingeSetLimit(pPoint, 0, 0);
    API().ConstraintConeSetLimit(pHinge, 0, 0, 0);
    world.Step(90);
    EXPECT_THAT(bob.Position(), IsNear(kvZero, 0.02f));
    EXPECT_THAT(lamp.Position(), IsNear({5, 0, 0}, 0.02f));
    EXPECT_NEAR(door.Position().y, -std::sin(0.5f), 0.1f);

    API().ConstraintRemove(pPoint);
    // Takes the body away from under its joint, which leaves pCone as stale as the joint that was
    // removed by call.
    lamp.DestroyBody();
    // One joint removed by hand, one lost with its body, and a null pointer.
    for (void* pStale : {pPoint, pCone, static_cast<void*>(nullptr)}) {
        API().ConstraintConeSetLimit(pStale, 1, 1, 1);
        API().ConstraintSetDrawInfo(pStale, true, 1);
        API().ConstraintRemove(pStale);
    }
    // The ball has hung still for a while and may be asleep. Awake and without its joint it falls
    // about 1.25 in half a second.
    bob->Wake();
    world.Step(30);
    EXPECT_LT(bob.Position().y, -1.0f);
}

TEST(PhysicTable, AConeToTheWorldMeetsTheWorldFrameGivenForItsFarEnd)
{
    // The far end's frame is 2 m along x and turned a quarter about z; the body's frame sits at its
    // centre, so the joint carries it there and turns it until the first axes lie within the cone.
    TestPhysics world;
    auto& ball = world.AddBall(kvZero);
    SwitchGravityOff(ball);
    // The far frame's first axis is the world's y axis, so the ball has to turn by nearly a
    // quarter to bring its own x axis there.
    const BUMatrix3 turned(kvAxisY, -kvAxisX, kvAxisZ);
    void* pCone =
        API().ConstraintCreateCone(ball.GetHandle(), kUpright, kvZero, kGameObjHandleInvalid,
                                   ToBXMatrix(turned), {2, 0, 0}, false);
    API().ConstraintConeSetLimit(pCone, 0.1f, 0.1f, 0.1f);
    world.Step(120);
    EXPECT_THAT(ball.Position(), IsNear({2, 0, 0}, 0.01f));
    // The limit is 0.1 radians; the check allows 0.15 for what the solver leaves over.
    EXPECT_GT(Dot(ball->mTransform.Right(), kvAxisY), std::cos(0.15f));
}

TEST(PhysicTable, NumbersARagdollsLimbsAfterTheBodysOwnPrimitives)
{
    TestPhysics world;
    auto& owner = world.AddBall(kvZero);
    const GameObjHandle hOwner = owner.GetHandle();
    TestRagdoll ragdoll(owner, {{2, 0, 0}, {4, 0, 0}, {6, 0, 0}});
    // The owner's component points at a ragdoll on this test's stack, so it is removed at the end,
    // before the ragdoll is gone.
    owner.mComponentArray.SetComponentValue<PSPrimGroup*>(kGOComponent_PrimGroup, &ragdoll);
    // Joins the first two limbs at (3, 0, 0), halfway between them.
    const auto& joint = world.AddJoint<PSConstraintPointToPoint>(
        ragdoll.mppPrims[0], ragdoll.mppPrims[1], kvAxisX, -kvAxisX);

    // The ball itself is primitive 0, which makes the three limbs 1 to 3, held in mppPrims[0] to
    // mppPrims[2]. For the numbers on either side of that range, 0 and 4, the mass reads 0.
    EXPECT_EQ(API().RagdollGetRootColPrimIndex(hOwner, nullptr), 1u);
    EXPECT_EQ(API().RagdollGetMass(hOwner, nullptr, 0), 0.0f);
    EXPECT_EQ(API().RagdollGetMass(hOwner, nullptr, 3), 1.0f);
    EXPECT_EQ(API().RagdollGetMass(hOwner, nullptr, 4), 0.0f);

    API().RagdollApplyImpulse(hOwner, nullptr, 2, {3, 0, 0}, kImpulseFlag_None, nullptr,
                              kImpulseFlag_None);
    // Not a finite number, so the velocity of 3 from the impulse on a limb of mass 1 has to stand.
    API().RagdollSetLinearVelocity(hOwner, nullptr, 2, BUVector3(kfNaN));
    EXPECT_EQ(ragdoll.mppPrims[1]->mLinearVelocity, BUVector3(3, 0, 0));
    // The return value is the new set of types: 4 joins the 1 that was there, which gives 5. The
    // entry for plain primitives uses the same numbering for limbs.
    EXPECT_EQ(API().ColPrimCollisionTypeAdd(hOwner, nullptr, 3, 4), 5u);
    EXPECT_EQ(ragdoll.mppPrims[2]->mColModel.mpInfo[0].muiCollisionFlagType, 5u);

    // No joint connects 2 and 3. The one between 1 and 2 is found although its ends are named in
    // reverse order.
    EXPECT_FALSE(API().RagdollSetConstraintActive(hOwner, nullptr, 2, 3, false));
    EXPECT_TRUE(API().RagdollSetConstraintActive(hOwner, nullptr, 2, 1, false));
    EXPECT_FALSE(joint.muiFlags & kConstraintFlag_Active);
    EXPECT_FALSE(ragdoll.mppPrims[0]->IsDetached());
    EXPECT_TRUE(ragdoll.mppPrims[2]->IsDetached());
    owner.mComponentArray.RemoveComponent(kGOComponent_PrimGroup);
}

TEST(PhysicTable, PutsModulesOnTheLimbAskedForAndOrdersThemByPriority)
{
    TestPhysics world;
    auto& owner = world.AddBall(kvZero);
    const GameObjHandle hOwner = owner.GetHandle();
    TestRagdoll ragdoll(owner, {{2, 0, 0}, {4, 0, 0}});
    owner.mComponentArray.SetComponentValue<PSPrimGroup*>(kGOComponent_PrimGroup, &ragdoll);

    // Primitive 0 is the body's own; the limbs are numbered after it.
    const u32 hOnLimb = API().RagdollModuleCreate(hOwner, nullptr, 2, kPSModuleType_Redirector);
    ASSERT_NE(hOnLimb, 0u);
    EXPECT_EQ(PSModule::FromHandle(hOnLimb)->mpOwner, ragdoll.mppPrims[1]);
    // With two limbs only 1 and 2 are valid here: 0 is the body's own primitive, and 3 is just
    // past the end.
    for (const u32 uiPrim : {0u, 3u, 99u})
        EXPECT_EQ(API().RagdollModuleCreate(hOwner, nullptr, uiPrim, kPSModuleType_Redirector), 0u)
            << uiPrim;

    const u32 hFirst = API().ModuleCreate(hOwner, nullptr, kPSModuleType_Redirector);
    const u32 hSecond = API().ModuleCreate(hOwner, nullptr, kPSModuleType_Redirector);
    // Reads the owner's list afresh on each call, so it shows the order after the latest change.
    const auto Order = [&] {
        std::vector<u32> handles;
        for (const PSModule* pModule : owner->mModules)
            handles.push_back(pModule->muiHandle);
        return handles;
    };
    EXPECT_THAT(Order(), testing::ElementsAre(hFirst, hSecond));
    // Modules of equal priority stay in the order in which they were made. A higher number goes
    // further back, so the first module now follows the second.
    API().ModuleSetPriority(hFirst, 300);
    EXPECT_THAT(Order(), testing::ElementsAre(hSecond, hFirst));
    API().ModuleKill(hSecond);
    // The handle belongs to a module that was killed, so this must change nothing.
    API().ModuleSetPriority(hSecond, 0);
    EXPECT_THAT(Order(), testing::ElementsAre(hFirst));
    owner.mComponentArray.RemoveComponent(kGOComponent_PrimGroup);
}

TEST(PhysicTable, SwitchesAMaterialOffForRays)
{
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(4)).Chunk()});
    const EnvironmentHandle hEnv = TestMaps::Handle(0);
    const PSRayIntersectionIn ray{
        .start = {0.3f, 1, 0.1f}, .ray = {0, -4, 0}, .uiEnvCollisionWithType = 1};
    PSRayIntersectionOut out;
    ASSERT_EQ(API().RayIntersect(ray, out), kRayIntersectResult_CollisionWithEnv);
    // The ray starts at height 1 and goes down by 4, so it meets the floor after a quarter of its
    // way.
    EXPECT_FLOAT_EQ(out.fK, 0.25f);
    ASSERT_EQ(API().ColMaterialFindIndexFromCRC(hEnv, "Default"_crc), out.uiEnvColMatIndex);

    // Neither this call nor the next reaches the floor's material: one names an index that the
    // floor does not use, the other an invalid environment. The ray must still hit.
    API().ColMaterialAddFlags(hEnv, 1, kEnvColFlag_Disabled);
    API().ColMaterialAddFlags(kEnvironmentHandleInvalid, 0, kEnvColFlag_Disabled);
    EXPECT_EQ(API().RayIntersect(ray, out), kRayIntersectResult_CollisionWithEnv);
    API().ColMaterialAddFlags(hEnv, 0, kEnvColFlag_Disabled);
    EXPECT_EQ(API().RayIntersect(ray, out), kRayIntersectResult_NoCollision);
    // A miss leaves the result record as it was, so this is still the value from the last hit.
    EXPECT_FLOAT_EQ(out.fK, 0.25f);
}

TEST(PhysicTable, ACacheGivesTrianglesOnlyWhileItIsCurrent)
{
    TestPhysics world({DWCollisionMap()
                           .AddTriangles(Floor(2))
                           .AddShape({DWShape::Box(BUVector3(1.0f))})
                           .Chunk()});
    const u32 hCache = API().PersistentPrimitiveCacheCreateHandle();
    // Asks for at most uiRoom triangles of the map and uiRoom faces of its shapes. The counts
    // start at 99, which tells a call that wrote nothing from one that found nothing.
    const auto Count = [&](u32 uiRoom) {
        std::vector<GLEnvColTriangle> triangles(uiRoom), faces(uiRoom);
        std::pair<u32, u32> counts{99, 99};
        API().PersistentPrimitiveCacheGetTriangles(
            hCache, counts.first, counts.second, triangles.data(), &uiRoom, faces.data(), &uiRoom);
        return counts;
    };

    // The cache has no position yet and is therefore empty.
    EXPECT_THAT(Count(20), testing::Pair(0, 0));
    API().PersistentPrimitiveCacheRefreshPosition(hCache, kvZero, 5.0f);
    // The floor of two by two cells has 8 triangles, and the box has six sides of two triangles
    // each, which makes 12.
    EXPECT_THAT(Count(20), testing::Pair(8, 12));
    // Each count is cut down to the room of its own array, not to the two together.
    EXPECT_THAT(Count(4), testing::Pair(4, 4));
    // With its map switched off the cache is out of date and gives nothing, although it still
    // holds a position. Once the handle is destroyed, the counts are not even written.
    TestMaps::Activate(0, false);
    EXPECT_THAT(Count(20), testing::Pair(0, 0));
    API().PersistentPrimitiveCacheDestroyHandle(hCache);
    EXPECT_THAT(Count(20), testing::Pair(99, 99));
}

TEST(PhysicTable, QueriesAnswerInTheLogicsRecords)
{
    constexpr bool kTwoSided = true;
    TestPhysics world({DWCollisionMap().AddTriangles(Floor(2, 1.0f), 0, kTwoSided).Chunk()});
    auto& crate = world.AddBox({3, 2, 0}, BUVector3(0.5f), 0.0f);
    auto& asker = world.AddBall({-3, 2, 0}, 0.5f, 0.0f);
    // The records are copied out of the messages, so that they can be checked after the handler
    // has returned.
    std::vector<PSRaycastResult_MsgData> answers;
    asker.onMessage = [&](u32 uiMessage, void* pData) {
        if (uiMessage == kMessage_RaycastResult)
            answers.push_back(*static_cast<PSRaycastResult_MsgData*>(pData));
    };
    world.Step();

    // The eight triangles of the floor, copied with their plane and their two-sidedness.
    GLEnvColTriangle triangles[8];
    u32 uiCount = 0;
    // Moving by 5 and shrinking to a tenth keeps the whole floor inside the view, so all eight
    // triangles fit exactly into the room of 8.
    EXPECT_TRUE(API().GetEnvPrimitiveFromView(ToBXMatrix(BUMatrix::Translation({0, 0, 5})),
                                              ToBXMatrix(BUMatrix::Scaling(BUVector3(0.1f))), 1, 8,
                                              triangles, nullptr, uiCount));
    ASSERT_EQ(uiCount, 8u);
    for (const GLEnvColTriangle& triangle : triangles) {
        EXPECT_EQ(triangle.mPrim.Vertex[2].y, 1.0f);
        EXPECT_THAT(triangle.mPrim.Plane.mNormal, IsNear(kvAxisY));
        EXPECT_NE(triangle.pColMaterial, nullptr);
    }
    // Without an array, the room that it claims is not written to.
    EXPECT_FALSE(API().GetEnvPrimitiveFromView(ToBXMatrix(BUMatrix::Translation({0, 0, 5})),
                                               ToBXMatrix(BUMatrix::Scaling(BUVector3(0.1f))), 1, 8,
                                               nullptr, nullptr, uiCount));
    EXPECT_EQ(uiCount, 0u);

    // A sphere counts the bodies that it touches, and with no types it looks for none.
    PSSphereCastIn sphere{.origin = {3, 2, 0}, .fRadius = 1.0f, .uiObjCollisionWithType = ~0ull};
    // The sphere is around the crate's centre and the asker is 6 away, so one body is counted even
    // with all types allowed.
    EXPECT_EQ(API().SphereCast(sphere), 1u);
    sphere.uiObjCollisionWithType = 0;
    EXPECT_EQ(API().SphereCast(sphere), 0u);

    // A queued ray needs someone to answer, and comes back with the caller's marks.
    const PSRayIntersectionIn ray{.start = {3, 4, 0},
                                  .ray = {0, -4, 0},
                                  .uiObjCollisionWithType = ~0ull,
                                  .uiEnvCollisionWithType = ~0ull,
                                  .hPhysicOwner = asker.GetHandle(),
                                  .uiTag = 7,
                                  .uiCustomValue = 99};
    // The same ray with nobody to answer. It is refused with 0, so only the second request can
    // lead to a message.
    PSRayIntersectionIn orphan = ray;
    orphan.hPhysicOwner = kGameObjHandleInvalid;
    EXPECT_EQ(API().RayIntersectRequest(orphan), 0u);
    const u32 hRay = API().RayIntersectRequest(ray);
    EXPECT_NE(hRay, 0u);
    // The answer arrives as a message to the asker while the frames run, not from the request
    // itself.
    world.RunFrames(2);
    // Exactly one answer, checked with ASSERT because the lines below read the first element.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result.hRayIntersectHandle, hRay);
    EXPECT_EQ(answers[0].result.uiTag, 7u);
    EXPECT_EQ(answers[0].result.uiCustomValue, 99u);
    EXPECT_EQ(answers[0].result.hGameObj, crate.GetHandle());
    // The crate's top is at 2 + 0.5 = 2.5, which the ray meets before it could reach the floor's
    // height of 1.
    EXPECT_THAT(answers[0].result.colPos, IsNear({3, 2.5f, 0}, 1e-4f));
}

} // namespace
