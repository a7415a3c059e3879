/*
 * Drives ropes, cloths and generic particle systems through the API table in a small physics
 * world, and compares particles with positions worked out by hand. Most tests create a system, set
 * its parameters or anchors, step the world and read the particles back. Others look at lifetimes:
 * what becomes of a system, its anchors and its handle when an owner dies, when the limit is
 * reached, or when it is destroyed in the middle of a step. Handles are the link throughout, and a
 * handle whose system is gone must be harmless to the API.
 */
#include "API/APIPhysic.h"
#include "API/APISoftBody.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"
#include "Support/APIEntryNames.h"
#include "Support/TestPhysics.h"
#include "Support/TestRagdoll.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SoftBody : public testing::Test {
protected:
    // The number after the flags counts the particles between the two ends: 3 gives five
    // particles, numbered 0 to 4, and four links.
    SoftBodyHandle Rope(SBRopeParams params, SBCreationFlags_e uiFlags = kSBCreationFlag_None)
    {
        return api.SpringSysCreate(kSBSpringSystemType_Rope, &params, uiFlags);
    }

    /// A level square of side 2 about the y axis.
    SoftBodyHandle Cloth(float fY, SBClothFlags_e uiFlags, u32 uiSubdivisions, u32 uiBending = 0)
    {
        // The corners run along z first and then along x. A side with n subdivisions has n + 2
        // particles, so 0 gives 4 in all, 1 gives 9 and 7 gives 81.
        SBClothParams params{{-1, fY, -1}, {-1, fY, 1},    {1, fY, -1},    {1, fY, 1},
                             uiFlags,      uiSubdivisions, uiSubdivisions, uiBending};
        return api.SpringSysCreate(kSBSpringSystemType_Cloth, &params, kSBCreationFlag_None);
    }

    SBSpringParticleInfo Particle(SoftBodyHandle h, u32 uiIndex)
    {
        SBSpringParticleInfo info{};
        api.SpringSysGetParticleInfo(h, uiIndex, &info);
        return info;
    }

    // Reaches behind the API for state that it does not expose. The handle must be a live one,
    // since the result is dereferenced without a check.
    static PSSoftBody& Body(SoftBodyHandle h) { return *SBSoftBodyMgr::sHandles.GetObj(h); }

    TestPhysics world;
    const APISoftBody& api = *gpAPISoftBody;
};

TEST_F(SoftBody, APinnedRopeComesToHangAtItsLengthAndSleeps)
{
    const SoftBodyHandle h = Rope({{0, 5, 0}, {2, 5, 0}, kSBRopeFlag_PinStart, 3});
    api.SpringSysSetParams(h, {.fDamping = 0.05f});
    world.Step(600);
    EXPECT_EQ(Particle(h, 0).vPosition, BUVector3(0, 5, 0));
    // The rope was made level, with a length of 2, so its free end comes to hang at 5 - 2 = 3.
    EXPECT_LT(Distance(Particle(h, 4).vPosition, {0, 3, 0}), 0.05f);
    EXPECT_EQ(api.GetActivationState(h), kPSActivationState_Sleeping);
}

TEST_F(SoftBody, ARopeHangsAtTheLinkLengthsItIsGivenUntilItsSettingsChange)
{
    const SoftBodyHandle h = Rope({{0, 5, 0}, {2, 5, 0}, kSBRopeFlag_PinStart, 3});
    api.SpringSysSetParams(h, {.fDamping = 0.05f});
    world.Step();

    // Four links of 0.5; the first becomes 1.5 long, and -1 keeps the others.
    const float fLengths[] = {1.5f, -1.0f, -1.0f, -1.0f};
    Body(h).SetLinkDistance(fLengths);
    world.Step(600);
    // The first link ends at 5 - 1.5 = 3.5, and three links of 0.5 lead from there down to 2.
    EXPECT_LT(Distance(Particle(h, 1).vPosition, {0, 3.5f, 0}), 0.05f);
    EXPECT_LT(Distance(Particle(h, 4).vPosition, {0, 2.0f, 0}), 0.05f);

    // New settings take the lengths that the links have now, not those that the rope was made with.
    api.SpringSysSetParams(h, {.fDamping = 0.05f, .fLinearStiffness = 1.0f});
    world.Step(600);
    // Had the new settings brought back the original length of 2, the end would hang at 3 instead.
    EXPECT_LT(Distance(Particle(h, 4).vPosition, {0, 2.0f, 0}), 0.05f);
}

TEST_F(SoftBody, FallsFreelyUnlessDampedOrPaused)
{
    const SoftBodyHandle hFree = Rope({kvZero, kvZero}, kSBCreationFlag_NoFallDamping);
    // Its speed approaches 199 / 6, where v = 0.995 (v + 1/6) holds. After 60 steps it has reached
    // about 8.61, where a free fall would give 10.
    const SoftBodyHandle hDamped = Rope({kvZero, kvAxisX}, kSBCreationFlag_Quick);
    // An impulse that is not a number must be dropped. Once in the velocity it could spread
    // through the link to the other components and particles.
    api.ParticleApplyImpulse(hDamped, 0, {0, 0, NAN});
    // An update in which no time passes must leave the systems usable.
    gpPhysicMgrPtr->Update(0.0f);
    world.Step(60);
    api.PauseAllSoftBodies(true);
    // These steps must change nothing: ten more would take the free rope from -5.08 to about -6.9.
    world.Step(10);
    // Velocity is updated before position, so after n steps the fall is 10 / 3600 * n (n + 1) / 2.
    // For 60 steps that is 1830 / 360 = 5.0833.
    EXPECT_NEAR(Particle(hFree, 1).vPosition.y, -5.0833f, 0.01f);

    // Each step adds a sixth, and keeps 0.995 of the sum.
    EXPECT_NEAR(Particle(hDamped, 0).vVelocity.y, -199.0f / 6.0f * (1.0f - std::pow(0.995f, 60.0f)),
                0.05f);
}

TEST_F(SoftBody, ClothRestsOnEachShapeAtItsMargin)
{
    // Seven subdivisions make a grid of 9 by 9, whose middle particle is 4 * 9 + 4 = 40.
    constexpr u32 kMiddle = 40;
    const struct {
        DWShape shape;
        BUMatrix pose;
        float fTop; ///< Under the middle of the cloth.
        // Whether the shape also lies under the corners of the cloth. If not, the corners must sag
        // past it.
        bool bEndless;
    } kCases[] = {
        {DWShape::Sphere(0.7f), BUMatrix::Identity(), 0.7f, false},
        {DWShape::Capsule(0.5f, 0.2f), BUMatrix::Identity(), 0.7f, false},
        {DWShape::Box(BUVector3(0.7f)), BUMatrix::Identity(), 0.7f, false},
        {DWShape::Plane(), BUMatrix::Identity(), 0.0f, true},
    };
    for (const auto& [shape, pose, fTop, bEndless] : kCases) {
        world.Add({.prims = {{shape, 0.0f}}}, pose);
        const SoftBodyHandle h = Cloth(0.9f, kSBClothFlag_Shear, 7);
        const SoftBodyHandle hGhost = Cloth(0.9f, kSBClothFlag_None, 7);
        // Both cloths select the same collision type. For the ghost the disabling flag is set as
        // well and must win, so it falls through the shape.
        api.SpringSysAddCollisionObjFlags(h, 1);
        api.SpringSysAddCollisionObjFlags(hGhost, 1);
        api.SpringSysAddDisableCollisionFlags(hGhost, 1);
        world.Step(60);
        // The cloth stops one margin of 0.05 above the shape, so over the sphere its middle rests
        // at about 0.75.
        EXPECT_NEAR(Particle(h, kMiddle).vPosition.y, fTop + 0.05f, 0.04f) << shape.kind;
        if (bEndless)
            EXPECT_NEAR(Particle(h, 0).vPosition.y, fTop + 0.05f, 0.04f) << shape.kind;
        else
            EXPECT_LT(Particle(h, 0).vPosition.y, 0.6f) << shape.kind;
        EXPECT_LT(Particle(hGhost, kMiddle).vPosition.y, -3.0f);
        api.SpringSysDestroy(h);
        api.SpringSysDestroy(hGhost);
        // Clears the shape away, so that the next case has the cloth to itself.
        world.RemoveAll();
    }
}

TEST_F(SoftBody, ClothMeetsEveryPrimitiveOfAModelHoweverMany)
{
    // Thirty-two small spheres around the cloth, out of its reach, and a thirty-third beneath it,
    // in a body placed away from the origin, so that its shape must follow the body.
    DWBody body;
    for (int i = 0; i < 32; ++i) {
        // Sixteen spheres in a row above the cloth and sixteen far below it, with x from -1.5 to
        // 1.5 in both rows.
        const BUVector3 vPlace = {0.2f * float(i % 16) - 1.5f, i < 16 ? 5.0f : -20.0f, 0};
        body.prims.push_back({DWShape::Sphere(0.1f), 0.0f, BUMatrix::Translation(vPlace)});
    }
    body.prims.push_back({DWShape::Sphere(0.7f), 0.0f});
    world.Add(body, BUMatrix::Translation({0, -1, 0}));
    const SoftBodyHandle h = Cloth(0.9f, kSBClothFlag_Shear, 7);
    api.SpringSysAddCollisionObjFlags(h, 1);
    world.Step(60);
    // The body is placed at y = -1, so the top of the big sphere is at -0.3 and the cloth rests at
    // -0.25. Ignoring the pose of the body would give 0.75.
    EXPECT_NEAR(Particle(h, 40).vPosition.y, -1 + 0.7f + 0.05f, 0.04f);
}

TEST_F(SoftBody, ClothIsWovenAndPinnedAsAsked)
{
    // Writes each link as two digits in stored order, so the text pins down the order as well as
    // the pairs. It is readable for up to ten particles, and the largest cloth here has nine.
    const auto Links = [](SoftBodyHandle h) {
        std::string text;
        for (const SBLink& link : Body(h).mLinkArray)
            text += std::to_string(link.mParticles[0]) + std::to_string(link.mParticles[1]) + " ";
        return text;
    };
    // A bending value of 2 joins particles that are two links apart along the grid, which in a
    // single square are the diagonals 30 and 21.
    EXPECT_EQ(Links(Cloth(0, kSBClothFlag_None, 0, 2)), "01 02 13 23 30 21 ");
    // Shear has already woven the diagonal 12, so bending must add 30 alone and not the same link
    // twice.
    EXPECT_EQ(Links(Cloth(0, kSBClothFlag_Shear, 0, 2)), "01 02 12 13 23 30 ");
    // In a grid of 3 by 3, opposite corners are four links apart, so a bending value of 4 joins 8
    // to 0 and 6 to 2.
    EXPECT_TRUE(Links(Cloth(0, kSBClothFlag_None, 1, 4)).ends_with("78 80 62 "));

    const SoftBodyHandle h = Cloth(0, kSBClothFlag_Pin01, 1);
    EXPECT_EQ(Particle(h, 6).vPosition, BUVector3(-1, 0, 1));
    // The pinned corner is the second one given, at (-1, 0, 1), which is particle 6. A pinned
    // particle is marked by a mass of 0.
    for (u32 i = 0; i < 9; ++i)
        EXPECT_EQ(api.ParticleGetMass(h, i), i == 6 ? 0.0f : 0.46875f);
}

TEST_F(SoftBody, LeansInItsOwnWindAndIgnoresTheGlobalOne)
{
    // As strong as a particle is heavy, so the rope stands at 45 degrees.
    const PSWindParams steady{2, 2, 0, kvAxisZ, 0, 0, 0};
    PSWindMgr& winds = gpPhysicMgrPtr->mWindMgr;
    // Blows on neither rope, as these use a wind only when they are given one. If it did, the calm
    // rope would leave the y axis.
    winds.GetGlobalWind().SetParams(steady);
    const SoftBodyHandle hCalm = Rope({kvZero, -kvAxisY, kSBRopeFlag_PinStart});
    const SoftBodyHandle hBlown =
        Rope({kvZero, -kvAxisY, kSBRopeFlag_PinStart}, kSBCreationFlag_Quick);
    const u32 uiRemoved = winds.CreateWind(steady);
    api.SpringSysUseWind(hCalm, uiRemoved);
    api.SpringSysUseWind(hBlown, winds.CreateWind(steady));
    // The second wind was made while the first still existed, so it has a number of its own and
    // outlives this removal. The calm rope is left with a wind that is gone.
    winds.RemoveWind(uiRemoved);
    api.SpringSysSetParams(hBlown, {.fDamping = 0.1f});
    world.Step(300);
    // Wind and weight are equal and at right angles, so the unit rope points halfway between them,
    // with both components at the square root of a half.
    EXPECT_LT(Distance(Particle(hBlown, 1).vPosition, {0, -0.7071f, 0.7071f}), 0.01f);
    EXPECT_EQ(Particle(hCalm, 1).vPosition.z, 0.0f);
}

TEST_F(SoftBody, OnlyATwoWayAnchorDragsItsBody)
{
    for (const SBAnchorFlags_e uiFlags : {kSBAnchorFlag_None, kSBAnchorFlag_OneWay}) {
        TestPhysicObj& ball = world.AddBall(kvZero);
        // Without gravity of its own, the ball can be moved by the rope alone.
        ball->mPhysicParams.vGravity = kvZero;
        const SoftBodyHandle h = Rope({kvZero, -kvAxisY, kSBRopeFlag_None, 3});
        api.SpringSysSetParams(h, {.fDamping = 0.0f});
        api.ParticleAddChild(h, {.uiObjUID = ball.GetHandle(), .uiFlags = uiFlags});
        world.Step(60);

        // The rope weighs as much as the weightless ball, so together they fall at half the rate.
        EXPECT_NEAR(ball->mLinearVelocity.y, uiFlags ? 0.0f : -5.0f, 0.2f);
        EXPECT_LT(Distance(Particle(h, 0).vPosition, ball.Position()), 0.1f);

        world.RemoveAll();
        // The anchor goes with the ball while the rope lives on. The step that follows would run
        // into the lost body if the anchor had stayed.
        EXPECT_TRUE(Body(h).mAnchors.IsEmpty());
        world.Step();
    }
}

TEST_F(SoftBody, AQuickOneSitsOnItsAnchorsAndDiesWithItsOwner)
{
    TestPhysicObj& post = world.AddBox({5, 0, 0}, BUVector3(0.5f), 0.0f);
    TestRagdoll ragdoll(post, {{0, 2, 0}, {0, 3, 0}});
    post.mComponentArray.SetComponentValue<PSPrimGroup*>(kGOComponent_PrimGroup, &ragdoll);
    const SoftBodyHandle h =
        api.SpringSysCreate(kSBSpringSystemType_Generic, nullptr, kSBCreationFlag_Quick);
    Body(h).SetOwner(&post);
    api.SpringSysSetNbParticles(h, 3);
    api.SpringSysAddCollisionObjFlags(h, 1);
    // The ragdoll has two limbs, so there is no bone 7. The anchor then follows the post itself,
    // at (5, 0, 0) plus the local offset along z.
    api.ParticleAddChild(
        h, {.uiObjUID = post.GetHandle(), .uiBoneAttachedID = 7, .vLocalPos = kvAxisZ});
    api.ParticleAddChild(h,
                         {.uiObjUID = post.GetHandle(), .uiParticleIdx = 1, .uiBoneAttachedID = 1});
    // Three particles have the indices 0 to 2, so this anchor is refused and must not add to the
    // post's count.
    api.ParticleAddChild(h, {.uiObjUID = post.GetHandle(), .uiParticleIdx = 3});
    const SBSpringParticleInfo inside{{5.4f, 0, 0}, kvZero, kvZero};
    api.SpringSysSetParticleInfo(h, 2, &inside);
    api.ParticleSetMass(h, 2, 1.0f);
    world.Step();
    EXPECT_EQ(Particle(h, 0).vPosition, BUVector3(5, 0, 1));
    EXPECT_LT(Distance(Particle(h, 1).vPosition, {5, 3.05f, 0}), 1e-4f);
    // The particle began at x = 5.4, inside the box, whose face is at 5.5. It is pushed out
    // through that face to the margin of 0.05.
    EXPECT_NEAR(Particle(h, 2).vPosition.x, 5.55f, 1e-4f);

    for (u32 uiLeft = 2; uiLeft > 0; --uiLeft) {
        EXPECT_EQ(post.GetSoftBodyCount(), uiLeft);
        // Each call takes away one anchor to the post, whichever particle it holds: the second
        // call removes that of particle 1 without naming it.
        api.ParticleRemoveChild(h, {.uiObjUID = post.GetHandle()});
    }
    // The component points to a ragdoll on the stack, so it is taken out before the post is
    // destroyed.
    post.mComponentArray.RemoveComponent(kGOComponent_PrimGroup);
    ragdoll.DeletePrims();
    world.RemoveAll();
    // The anchors were already gone, so it is ownership that destroyed the system here. A dead
    // handle gives a margin of -1.
    EXPECT_EQ(api.SpringSysGetCollisionMargin(h), -1.0f);
}

TEST_F(SoftBody, AnOwnerThatDiesLeavesTheOtherSystemsInTheirTurn)
{
    TestPhysicObj& owner = world.AddBall({0, 5, 0});
    std::vector<SoftBodyHandle> ropes;
    for (int i = 0; i < 4; ++i)
        ropes.push_back(Rope({kvZero, kvAxisX}));
    Body(ropes[0]).SetOwner(&owner);
    Body(ropes[1]).SetOwner(&owner);
    api.ParticleAddChild(ropes[2], {.uiObjUID = owner.GetHandle()});
    world.RemoveAll();

    // From the front: the last takes the first's place, then the third takes the second's.
    const auto handles = gpSoftBodyMgrPtr->GetHandles();
    // With the ropes numbered 0 to 3, the list goes from 0 1 2 3 to 3 1 2 and then to 3 2. Rope 2
    // was merely anchored to the owner, so it survives and loses its anchor.
    EXPECT_EQ(std::vector(handles.begin(), handles.end()),
              (std::vector<SoftBodyHandle>{ropes[3], ropes[2]}));
    EXPECT_EQ(Body(ropes[2]).mAnchors.GetCount(), 0u);
}

TEST_F(SoftBody, SurvivesChangesOfMassAndCount)
{
    const SoftBodyHandle h = Rope({kvZero, {0, -2, 0}, kSBRopeFlag_PinStart, 1});
    world.Step();
    api.ParticleSetMass(h, 2, 0.01f);
    // Growing the system must not disturb the rope that is already there, even with its very light
    // last particle.
    api.SpringSysSetNbParticles(h, 500);
    world.Step(30);
    EXPECT_NEAR(Particle(h, 2).vPosition.y, -2.0f, 0.02f);

    // Cuts the last particle off together with its link. The huge count and the mass for index 2,
    // which is now out of range, must both be ignored.
    api.SpringSysSetNbParticles(h, 2);
    api.SpringSysSetNbParticles(h, 0xFFFFFFFF);
    api.ParticleSetMass(h, 2, 1.0f);
    world.Step(30);
    EXPECT_EQ(Body(h).mLinkArray.GetCount(), 1u);
    EXPECT_NEAR(Particle(h, 1).vPosition.y, -1.0f, 0.02f);
}

TEST_F(SoftBody, RefusesWhatItCannotBuildAndLeavesNothingBehind)
{
    EXPECT_EQ(Rope({kvZero, {NAN, 0, 0}}), kSoftBodyHandleInvalid);
    // Adding 2 for the ends of a side wraps this count round to 0 in 32 bits, so it has to be
    // refused before any sizes are worked out from it.
    EXPECT_EQ(Cloth(0, kSBClothFlag_None, 0xFFFFFFFE), kSoftBodyHandleInvalid);
    EXPECT_EQ(api.SpringSysCreate(kSBSpringSystemType_Rope, nullptr, kSBCreationFlag_None),
              kSoftBodyHandleInvalid);

    std::vector<SoftBodyHandle> ropes;
    for (u32 i = 0; i < 128; ++i) {
        ropes.push_back(Rope({kvZero, kvAxisX}));
        // Steps halfway, so that half of the ropes have been through a step when they are
        // destroyed and the others have not.
        if (i == 63)
            world.Step();
    }
    EXPECT_NE(ropes.back(), kSoftBodyHandleInvalid);
    // The limit of 128 is the reason for this refusal: the same parameters are accepted below,
    // once the others are gone.
    EXPECT_EQ(Rope({}), kSoftBodyHandleInvalid);
    for (const SoftBodyHandle h : ropes)
        api.SpringSysDestroy(h);
    world.Step();
    EXPECT_EQ(gpPhysicMgrPtr->mpBroadPhaseMgr->muiNbHandles, 0u);
    Rope({});
    // The old handle must not reach the rope that was just made, even if that rope has taken over
    // its place.
    EXPECT_EQ(api.SpringSysGetNbParticles(ropes.back()), 0u);
}

TEST_F(SoftBody, CanBeDestroyedFromAContactMessage)
{
    for (const SBCreationFlags_e uiFlags : {kSBCreationFlag_None, kSBCreationFlag_Quick}) {
        world.AddGround();
        // The ball starts 0.1 above the ground, so that its first contact, and with it the
        // message, comes during the steps and not before them.
        TestPhysicObj& ball =
            world.Add({.prims = {{.shape = DWShape::Sphere(0.5f),
                                  .fMass = 1.0f,
                                  .uiFlags = kPrimFlag_Active | kPrimFlag_NotifyOwner}}},
                      BUMatrix::Translation({0, 0.6f, 0}));
        SBClothParams params{
            {-1, 1.1f, -1}, {-1, 1.1f, 1}, {1, 1.1f, -1}, {1, 1.1f, 1}, kSBClothFlag_None, 3, 3};
        const SoftBodyHandle h = api.SpringSysCreate(kSBSpringSystemType_Cloth, &params, uiFlags);
        api.SpringSysAddCollisionObjFlags(h, 1);
        // A grid of 5 by 5 has its middle at particle 12, which starts exactly at the top of the
        // ball, 0.6 + 0.5 = 1.1.
        api.ParticleAddChild(h, {.uiObjUID = ball.GetHandle(),
                                 .uiFlags = kSBAnchorFlag_OneWay,
                                 .uiParticleIdx = 12,
                                 .vLocalPos = {0, 0.5f, 0}});
        // The redirector asks the logic in the middle of the step.
        ball.onMessage = [&](u32, void*) { api.SpringSysDestroy(h); };
        const u32 hModule =
            gpAPIPhysic->ModuleCreate(ball.GetHandle(), nullptr, kPSModuleType_Redirector);
        // The module and the ball are given the same context, 1.
        gpAPIPhysic->ModuleSetContext(hModule, 1);
        gpAPIPhysic->SetContext(ball.GetHandle(), nullptr, 1);
        // A fall of 0.1 takes about eight steps, so thirty leave room for the contact. The
        // callback destroys the cloth at every message, so later calls meet a dead handle and must
        // do nothing.
        world.Step(30);
        EXPECT_EQ(api.SpringSysGetNbParticles(h), 0u) << uiFlags;
        EXPECT_EQ(ball.GetSoftBodyCount(), 0u) << uiFlags;
        world.RemoveAll();
    }
}

TEST(SoftBodyTable, KeepsItsOrder)
{
    // Compares the names in order of declaration, so an entry that is inserted, moved or renamed
    // fails here. Code that was built against the table finds its entries by position.
    EXPECT_STREQ(API_ENTRY_NAMES(APISoftBody),
                 "SpringSysCreate SpringSysDestroy SpringSysSetParams SpringSysGetParams "
                 "SpringSysSetNbParticles SpringSysGetNbParticles SpringSysSetParticlesInfo "
                 "ParticleApplyImpulse ParticleSetMass ParticleGetMass ParticleAddChild "
                 "ParticleRemoveChild CreateDynamicMesh GetParticlePositions "
                 "SpringSysAddCollisionObjFlags SpringSysRemoveCollisionObjFlags "
                 "SpringSysGetCollisionObjFlags SpringSysUseWind ResetDynamicMesh "
                 "SpringSysGetParticlesInfo SpringSysSetParticleInfo SpringSysGetParticleInfo "
                 "SetActivationState GetActivationState PauseAllSoftBodies "
                 "SpringSysAddCollisionEnvFlags SpringSysRemoveCollisionEnvFlags "
                 "SpringSysGetCollisionEnvFlags SpringSysAddDisableCollisionFlags "
                 "SpringSysRemoveDisableCollisionFlags SpringSysGetDisableCollisionFlags "
                 "DrawSoftBody CreateDynamicMeshByGeom SpringSysSetCollisionMargin "
                 "SpringSysGetCollisionMargin");
}

} // namespace
