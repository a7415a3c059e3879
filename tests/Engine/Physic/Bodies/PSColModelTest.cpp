/*
 * Tests the collision model of a rigid body, from reading its primitives to the queries and
 * contacts made with them. Bodies come from LoneBody, except where a test writes or damages the
 * stored bytes itself and hands them to LoadBody. Rays go through Cast, which answers with the
 * index of the primitive that was hit, so filters are checked by which ball is found. The last
 * test uses a map in place of the plain engine, as it needs an environment to touch.
 */
#include "LoneBody.h"

#include "API/APIMessages.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWMath.h"
#include "Engine/Physic/NarrowPhase/PSManifold.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Resources/RZHierarchy.h"

#include <cmath>
#include <memory>

namespace {

class ColModel : public testing::Test {
    TestEngine mEngine;
};

/// Along x, from -10 to 10.
PSRayIntersectIn CrossingRay()
{
    // The ray holds the whole way and not a unit direction: 20 units on from -10 end at 10. All
    // flag bits are set, so no primitive is filtered by its type.
    return {.origin = {-10, 0, 0}, .ray = {20, 0, 0}, .uiObjCollisionFlags = ~u64{0}};
}

/// The primitive that a ray hits, or kPrimIdNone.
u32 Cast(PSRigidBody& body, const PSRayIntersectIn& in)
{
    PSRayIntersectOut out;
    // A sphere around the ray, from its middle and with half its length. For the crossing ray that
    // is the origin and a radius of 10.
    const BUSphere reach{in.origin + in.ray * 0.5f, 0.5f * Length(in.ray)};
    return body.TestRayIntersection(in, out, out.fK, reach, true) ? out.uiPrimID : kPrimIdNone;
}

TEST_F(ColModel, ReadsAChunkWrittenByHand)
{
    // The bytes are written field by field, without the DWBody writer, so that a mistake shared by
    // writer and reader would show.
    DWBytes collision;
    collision.U32(1).U32(0xDEAD).U32("Head"_crc).U32(0);
    collision.U32(kCMColPrimType_Sphere).U32(7) << BUMatrix::Translation({1, 2, 3});
    collision.U32(0x41).U32(0x9).U64(0x100000001).U64(2).U64(4).U64(8).U32(0x10005).U32(0);
    collision.F32(6.0f).F32(0).F32(0.5f).F32(0).U32(0xFFFFFFFF).F32(0.25f);
    DWChunk chunk(503, DWBytes().U32(0x2).F32(30.0f).F32(-1.0f).F32(90.0f));
    const DWBytes bytes = chunk.Add(DWChunk(903, collision)).Bytes();

    ListeningObj obj;
    PSRigidBodyGO body;
    body.SetOwner(&obj);
    ASSERT_EQ(LoadBody(body, bytes), "");
    body.FinalizeLoad();
    body.UpdatePrecalcIfNeeded();

    // Of the stored 0x10005 only the 5 comes back as the surface type.
    const PSObjPrimitiveInfo& info = *body.mColModel.mpInfo;
    EXPECT_EQ(std::tuple(info.muiFlags, info.muiBoneIndex, info.muiSurfaceType),
              std::tuple(0x41u, kBoneIDNone, 5));
    // The first mask has a bit in its upper half, which would be lost if it were read as 32 bits.
    EXPECT_EQ(std::tuple(body.GetCollisionType(), body.GetCollideFlagsEnv(),
                         info.muiCollisionFlagDisable, info.muiCollisionFlagNoCR),
              std::tuple(0x100000001u, 2u, 4u, 8u));
    EXPECT_EQ(body.mColModel.FindColPrimIndexFromCRC("Head"_crc), 0u);
    EXPECT_EQ(body.mfMass, 6.0f);
    // The centre of mass is stored relative to the primitive: (0, 0.5, 0) moved by (1, 2, 3) is
    // (1, 2.5, 3).
    EXPECT_THAT(body.mCenterOfMass, IsNear({1, 2.5f, 3}));
    EXPECT_THAT(body.mColModelBSphere, IsNear(BUSphere{{1, 2, 3}, 0.25f}));
    EXPECT_EQ(body.mfUpdateFrequencyVisibleDistance, 30.0f);
    EXPECT_EQ(body.mfUpdateFrequencyHiddenDistance, kfFloatMax);
}

TEST_F(ColModel, CorruptRecordsFailTheLoad)
{
    // The collision data lies behind the header of the outer chunk, the fields of that chunk and
    // the header of the inner one.
    constexpr size_t kCollision = 2 * DWChunk::kHeaderSize + CMChunkGOPhysic::kStoredSize;
    // The table of names comes first and takes 8 bytes, and 8 more for each of the two names.
    constexpr size_t kRecord = kCollision + 24;
    // The word just before the collision data is the length in its chunk's header: 100 is too
    // short for two records, and 100000 is more than the bytes that follow. A name that points at
    // primitive 2 is one past the last. The matrix starts 8 bytes into a record.
    const struct {
        size_t uiOffset;
        u32 uiValue;
        const char* pszReason;
    } cases[] = {
        {kCollision, 0x7FFFFFFF, "names"},
        {kCollision + 12, 2, "names"},
        {kCollision - 4, 100, "cut short"},
        {kCollision - 4, 100000, "passes the end"},
        {kRecord, 6, "unknown kind"},
        {kRecord + 8, GetBits(NAN), "not finite"},
        {kRecord + 120, GetBits(INFINITY), "not finite"},
        {kRecord + 136, GetBits(-1.0f), "bad size"},
    };
    for (const auto& [uiOffset, uiValue, pszReason] : cases) {
        DWBytes bytes = DWBody{{Ball(), Ball()}}.Chunk().Bytes();
        PSRigidBodyGO body;
        EXPECT_THAT(LoadBody(body, bytes.Patch(uiOffset, uiValue)), testing::HasSubstr(pszReason));
        // A load that fails must not leave a half-read primitive behind.
        EXPECT_EQ(body.mColModel.muiNbPrims, 0u);
    }
}

TEST_F(ColModel, OnlyTheFirst32PrimitivesThatHaveAShapeCollide)
{
    DWBody desc{std::vector(33, Ball())};
    // A triangle without any corners has no shape, so it keeps its index but never becomes active.
    desc.prims[1].shape = {kCMColPrimType_Triangle, {}};
    desc.prims[32] = Ball({-5, 0, 0});
    LoneBody heap(desc);
    // Bits 0 to 31 without bit 1. The 33rd primitive has no bit in the field.
    EXPECT_EQ(heap.body.mColModel.muiBitFieldFlagsActive, 0xFFFFFFFDu);
    // The ball at -5 is that 33rd primitive, so it does not widen the sphere either.
    EXPECT_THAT(heap.body.mColModelBSphere, IsNear(BUSphere{kvZero, 1.0f}));

    heap.body.mColModel.ReleaseCollisionVolumes();
    BUAABB box;
    // Without primitives the box must shrink to a point instead of keeping old bounds.
    heap.body.GetAabb(box.mMin, box.mMax);
    EXPECT_EQ(box.GetSize(), kvZero);
}

TEST_F(ColModel, ARayFindsTheNearestPrimitiveThatItsFiltersLetThrough)
{
    // The ray starts at -10, so it meets this ball, primitive 1, before the one at 3, primitive 0.
    // A filter that stops only the ghost therefore changes the answer from 1 to 0.
    DWBodyPrim ghost = Ball({-3, 0, 0});
    ghost.uiType = 0x2;
    ghost.uiNoResponse = 0x1;
    LoneBody pair({{Ball({3, 0, 0}), ghost}});

    // The second case asks for type 0x1 and the third excludes 0x2, and each loses the ghost,
    // whose type is 0x2. The fourth loses it for its no-response mask. The remaining cases lose
    // both balls.
    const struct {
        std::function<void(PSRayIntersectIn&)> Change;
        u32 uiHit;
    } cases[] = {
        {[](auto&) {}, 1},
        {[](auto& in) { in.uiObjCollisionFlags = 0x1; }, 0},
        {[](auto& in) { in.uiObjExcludeCollisionFlags = 0x2; }, 0},
        {[](auto& in) { in.uiIntersectFlag = kIntersectFlag_SkipNoResponse; }, 0},
        {[](auto& in) { in.uiIntersectFlag = kIntersectFlag_EnvPriorityOnly; }, kPrimIdNone},
        {[](auto& in) { in.uiIntersectFlag = kIntersectFlag_FlaggedBodies; }, kPrimIdNone},
        {[&](auto& in) { in.hExcludeObj = pair.obj.GetHandle(); }, kPrimIdNone},
        {[&](auto&) {
             // Lifts both balls by more than their radius of 1, so the ray passes below them. The
             // body is not put back, so this case has to stay the last.
             pair.body.Translate({0, 1.5f, 0});
         },
         kPrimIdNone},
    };
    for (const auto& test : cases) {
        PSRayIntersectIn in = CrossingRay();
        test.Change(in);
        EXPECT_EQ(Cast(pair.body, in), test.uiHit) << &test - cases;
    }
}

TEST_F(ColModel, ASphereCastTellsItsOwnerWhatItTouches)
{
    LoneBody ball({{Ball()}});
    ListeningObj caster;
    std::vector<std::pair<GameObjHandle, u32>> hits;
    caster.onMessage = [&](u32 uiMessage, void* pData) {
        ASSERT_EQ(uiMessage, kMessage_SphereCastHit);
        const auto& hit = *static_cast<SphereCastHit_MsgData*>(pData);
        hits.emplace_back(hit.hGameObjectHit, hit.uiTag);
    };
    // The radii add up to 1.5 + 1 = 2.5, so the cast at 3 misses and the one at 2 touches.
    for (const u32 uiX : {3, 2}) {
        const PSSphereCastIn in{.hOwner = caster.GetHandle(),
                                .origin = {static_cast<float>(uiX), 0, 0},
                                .fRadius = 1.5f,
                                .uiObjCollisionWithType = 1,
                                .uiTag = uiX};
        EXPECT_EQ(ball.body.TestSphereCast(in, nullptr), uiX == 2);
    }
    // The tag equals the position, which shows that the single message came from the cast at 2.
    EXPECT_THAT(hits, testing::ElementsAre(std::pair(ball.obj.GetHandle(), 2u)));
}

TEST_F(ColModel, ACopyOutlivesItsSource)
{
    const BUVector3 corners[] = {{-2, -1, -1}, {2, -1, -1}, {0, 2, -1}, {0, 0, 2}};
    DWBodyPrim hull{DWShape::Hull(corners), 3.0f};
    hull.vCenterOfMass = {0, 0.5f, 0};
    hull.name = "Rock";

    // A lone primitive and a list of them both have to survive the copy. The ball at 5 lies behind
    // the hull as the ray sees it, so the hull is hit in both rounds.
    for (const DWBody& desc : {DWBody{{hull}}, DWBody{{hull, Ball({5, 0, 0})}}}) {
        auto pSource = std::make_unique<LoneBody>(desc);
        // Being registered belongs to the source alone and must not pass to the copy.
        pSource->body.SetRegistered(true);
        const BUMatrix3 inertia = pSource->body.mWorldInverseInertia;
        const BUVector3 vCenter = pSource->body.mCenterOfMass;

        LoneBody copy({});
        pSource->body.Copy(&copy.body);
        // The source is destroyed before the copy is used, so data still shared between them would
        // be gone.
        pSource.reset();
        copy.body.UpdatePrecalcIfNeeded();
        EXPECT_FALSE(copy.body.IsRegistered() || copy.body.IsStatic());
        EXPECT_THAT(copy.body.mWorldInverseInertia, IsNear(inertia));
        EXPECT_THAT(copy.body.mCenterOfMass, IsNear(vCenter));
        EXPECT_EQ(Cast(copy.body, CrossingRay()),
                  copy.body.mColModel.FindColPrimIndexFromCRC("Rock"_crc));
    }
}

TEST_F(ColModel, APrimitiveFollowsItsBone)
{
    DWBodyPrim hand = Ball();
    hand.uiBone = 1;
    const DWBytes record = hand.Record();
    std::vector<BUFrame> bones(2, {BUMatrix::Identity(), BUMatrix::Identity()});

    LoneBody arm({});
    PSColModel& model = arm.body.mColModel;
    // The failed attempt may have moved its reader, so the second attempt gets a fresh one on the
    // same bytes.
    BUByteReader in(record), again(record);
    // The primitive names bone 1, but this span ends after bone 0.
    EXPECT_FALSE(model.InitCollisionVolumes(1, in, {}, std::span(bones).first(1)));
    EXPECT_THAT(BUTakeFailure(), testing::HasSubstr("missing bone"));
    ASSERT_TRUE(model.InitCollisionVolumes(1, again, {}, bones));
    arm.body.FinalizeLoad();

    arm.body.UpdateMovedColPrims();
    // No bone has moved since the load, so the update must not wake the body.
    EXPECT_TRUE(arm.body.IsSleeping());
    bones[1].mWorldMat.Trans().y = 4.0f;
    arm.body.UpdateMovedColPrims();
    arm.body.UpdatePrecalcIfNeeded();
    // A moved bone wakes the body and takes the primitive, and with it the centre of mass, along.
    EXPECT_TRUE(arm.body.IsActive());
    EXPECT_THAT(arm.body.mTransform.Trans(), IsNear({0, 4, 0}));

    const std::vector<BUFrame> otherBones(2,
                                          {BUMatrix::Translation(kvAxisZ), BUMatrix::Identity()});
    PSColModel copy;
    // The copy is tied to the bones that it is given: it ends up at z = 1, not at y = 4 where the
    // source's bone is.
    model.Copy(copy, otherBones);
    copy.PreCalcData(nullptr);
    EXPECT_THAT(copy.mWorldBSphere.mOrigin, IsNear(kvAxisZ));
}

TEST_F(ColModel, AHierarchyGivesItsPrimitivesOnlyToABodyWithoutAny)
{
    const DWBytes ragdollRecord = Ball(kvZero, 9.0f).Record();
    RZHierarchy hierarchy("Skeleton"_crc, false);
    hierarchy.muiNbColPrims = 1;
    // One block holds both records. The count of 1 gives the first to the collision model, and the
    // bytes after it are left for the ragdoll.
    hierarchy.mpColPrimsData.Assign(Ball(kvAxisY, 5.0f).Record().Bytes(ragdollRecord).Span());

    LoneBody bare({}, BUMatrix::Translation(kvAxisX)), shaped({{Ball()}});
    ASSERT_TRUE(hierarchy.InitColVolumes(&bare.body) && hierarchy.InitColVolumes(&shaped.body));
    EXPECT_EQ(bare.body.mfMass, 5.0f);
    // The object stands at x = 1 and the primitive adds 1 along y.
    EXPECT_THAT(bare.body.mTransform.Trans(), IsNear({1, 1, 0}));
    EXPECT_EQ(hierarchy.mpRagdollPrimsData.size(), ragdollRecord.Size());
    // The call succeeds for this body too, but its own ball of mass 1 stays.
    EXPECT_EQ(shaped.body.mfMass, 1.0f);
}

TEST_F(ColModel, TwoPrimitivesPushEachOtherAsTheirMasksSay)
{
    const struct {
        u64 uiCollide, uiDisable, uiNoResponse;
        u32 uiFlags, uiNbPoints;
    } cases[] = {
        {2, 0, 0, 0, 1},
        {1, 0, 0, 0, 0},
        {2, 2, 0, 0, 0},
        {2, 0, 2, 0, 0},
        {2, 0, 0, kPrimFlag_NoObjCollision, 0},
    };
    // Two balls of radius 1 that are 1.5 apart overlap, so a missing contact can only come from
    // the masks or the flag.
    DWBodyPrim passive = Ball({1.5f, 0, 0});
    passive.uiType = 2;
    // The other side asks for no collisions, which leaves the decision to the masks of the tested
    // ball. Colliding with 2 matches the passive type, but the disable or no-response mask
    // overrules that.
    passive.uiCollide = 0;
    LoneBody other({{passive}});

    for (const auto& test : cases) {
        DWBodyPrim prim = Ball();
        prim.uiFlags |= PSPrimFlags_e(test.uiFlags);
        std::tie(prim.uiCollide, prim.uiDisable, prim.uiNoResponse) =
            std::tie(test.uiCollide, test.uiDisable, test.uiNoResponse);
        LoneBody ball({{prim}});
        // Both orders are tried, as the result must not depend on which body starts the check.
        for (const auto& [pA, pB] : {std::pair(&ball, &other), {&other, &ball}}) {
            PSManifold manifold;
            manifold.mpBody0 = &pA->body;
            manifold.mpBody1 = &pB->body;
            pA->body.mColModel.CheckRBObjCol(pB->body.mColModel, &manifold);
            EXPECT_EQ(manifold.muiNbPointContacts, test.uiNbPoints) << &test - cases;
        }
    }
}

TEST(ColModelInEnvironment, ContactsAreSortedByDirectionAndAnnouncedOnce)
{
    // Away from the origin, where a point in the body's space is not the point in the world.
    DWCollisionMap map;
    map.AddTriangles(Floor(16));
    map.AddShape({DWShape::Box({1, 3, 3}), BUMatrix::Translation({7, 1, 0})});
    TestMaps engine({map.Chunk()});

    DWBodyPrim prim = Ball();
    prim.uiFlags |= kPrimFlag_NotifyEnv;
    // The box is given by half its edges, so its face is at 7 - 1 = 6 and the ball reaches 6.1.
    // Below, it reaches y = -0.1, which is as deep into the floor.
    LoneBody ball({{prim}}, BUMatrix::Translation({5.1f, 0.9f, 0.3f}));
    std::vector<BUVector3> normals;
    ball.obj.onMessage = [&](u32 uiMessage, void* pData) {
        ASSERT_EQ(uiMessage, kMessage_PrimCollisionWithEnv);
        normals.push_back(static_cast<PhysicPrimCollisionWithEnv_MsgData*>(pData)->primNormal);
    };

    PSRigidBodyGO& body = ball.body;
    // The manifolds have to exist before the check below can fill them.
    body.AllocEnvManifold(&gpPhysicMgrPtr->mEnvPhysic);
    // The second pass finds the same two contacts and must not announce them again.
    for (int i = 0; i < 2; ++i)
        body.mColModel.CheckRBEnvCol(body.GetColPrimCache(false), body.GetEnvManifolds());
    EXPECT_THAT(normals, testing::ElementsAre(IsNear(kvAxisY), IsNear(-kvAxisX)));

    // The manifolds are kept by the direction of the contact normal: slot 0 is for -x, slot 3 for
    // +y.
    constexpr u32 kMinusX = 0, kPlusY = 3;
    for (const auto& [uiIndex, vDeepest] : {std::pair(kMinusX, kvAxisX), {kPlusY, -kvAxisY}}) {
        // The deepest point lies opposite to the normal, on the ball's surface and in the body's
        // space: (1, 0, 0) at the box and (0, -1, 0) at the floor.
        const auto points = body.mppEnvManifolds[uiIndex]->GetPoints();
        EXPECT_THAT(points, testing::Contains(testing::Pointee(testing::Field(
                                &PSManifoldPoint::mLocalPoint0, IsNear(vDeepest, 1e-3f)))));
    }
}

} // namespace
