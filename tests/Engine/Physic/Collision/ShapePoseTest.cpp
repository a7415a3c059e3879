/*
 * Checks how shapes take on a pose: which part of a scale each kind accepts, how a copy follows
 * later moves, and which bounds, radii and inertia come out. Most tests set a pose through
 * TestShape and read the shape back, while the copy tests call Copy, PrecalcData and Translate
 * themselves. The last test carries a shape through its local, bone and object transforms.
 */
#include "BaseUtils/Math/BUFrame.h"
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColPlane.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"
#include "Engine/Physic/Collision/PSObjColPrim.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

namespace {

BUAABB GetBounds(PSShape* pShape)
{
    BUAABB bounds;
    pShape->CalculateAabb(pShape->mWorldTransform, bounds.mMin, bounds.mMax);
    return bounds;
}

// The two sphere rows together single out the Y scale, as neither the least nor the largest fits
// both. The capsule's radius becomes 4, the geometric mean of 2 and 8, and its half height 2 * 3 =
// 6. The box given 0 and -1 acts as if each half extent were 0.05, since 40 * 0.05 = 2. The hull
// ignores the scale. Boxes, hulls and capsules show a further 0.04 in their bounds, which the
// radius leaves out.
TEST(ShapePose, EachKindTakesAScaleInItsOwnWay)
{
    const struct {
        DWShape shape;
        BUVector3 vScale, vExtent;
        float fMaxRadius;
    } cases[] = {
        {DWShape::Sphere(1.0f), {2, 2, 0.5f}, BUVector3(2.0f), 2.0f},
        {DWShape::Sphere(1.0f), {4, 2, 3}, BUVector3(2.0f), 2.0f},
        {DWShape::Capsule(1.0f, 2.0f), {2, 3, 8}, {4.04f, 10.04f, 4.04f}, 10.0f},
        {DWShape::Box({1, 1, 1}), {2, 3, 6}, {2.04f, 3.04f, 6.04f}, 7.0f},
        {DWShape::Box({0, -1, 0}), {40, 60, 120}, {2.04f, 3.04f, 6.04f}, 7.0f},
        {DWShape::Hull(DWConvexHull::Box({2, 3, 6})), {5, 6, 7}, {2.04f, 3.04f, 6.04f}, 7.0f},
    };
    const BUVector3 vPosition(10, 20, 30);
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        TestShape shape(test.shape);
        // Posing twice shows that the scale is applied to the original size and doesn't build up.
        for (int iTimes = 0; iTimes < 2; ++iTimes)
            shape.SetPose(BUMatrix::Scaling(test.vScale) * BUMatrix::Translation(vPosition), true);
        EXPECT_THAT(shape->mWorldTransform, IsNear(BUMatrix::Translation(vPosition)));
        EXPECT_THAT(GetBounds(shape.Get()), IsNear(BUBox{vPosition, test.vExtent}.ToAABB()));
        EXPECT_NEAR(shape->mfMaxRadius, test.fMaxRadius, 1e-4f);
    }
}

TEST(ShapePose, TheRadiusOfAnOffCentreHullReachesItsFarthestCorner)
{
    const TestShape hull(DWShape::Hull(DWConvexHull::Box({1, 1, 1}, {1, -2, 5})));
    // The farthest corner is one half extent beyond the centre on each axis: (1 + 1, -2 - 1, 5 +
    // 1), at a distance of 7.
    EXPECT_NEAR(hull->mfMaxRadius, Length({2, 3, 6}), 1e-4f);
}

TEST(ShapePose, ACopyThatIsPosedAndMovedAnswersLikeTheShapePutThere)
{
    const BUFrame root{.mWorldMat = BUMatrix::Identity()};
    const BUMatrix turn = BUMatrix::Rotation({1, 2, 3}, 0.7f);
    const BUVector3 vOffset(5, 0.2f, 0.1f);
    for (const DWShape& kind :
         {DWShape::Sphere(1.0f), DWShape::Capsule(0.5f, 1.0f), DWShape::Box({1, 2, 3}),
          DWShape::Hull(DWConvexHull::Box({1, 2, 3}))}) {
        TestShape shape(kind, turn);
        PSShapeStorage storage;
        PSShape* pCopy = shape->Copy(nullptr, &storage);
        pCopy->PrecalcData(&root, &pCopy->mWorldTransform, BUMatrix::Identity(), false);
        // Moving the copy after PrecalcData has to carry along whatever that call derived from the
        // pose, or the ray and the bounds would still answer for the old place.
        pCopy->Translate(vOffset);
        shape.SetPose(turn * BUMatrix::Translation(vOffset));

        PSRayIntersectOut out;
        // Each query gets its own fraction, starting at 1 for the whole ray, so that a hit on the
        // copy can't shorten the ray for the other shape.
        float fCopyK = 1.0f, fK = 1.0f;
        EXPECT_TRUE(pCopy->TestColPrimRayIntersection({.ray = {10, 0, 0}}, out, fCopyK));
        EXPECT_TRUE(shape->TestColPrimRayIntersection({.ray = {10, 0, 0}}, out, fK));
        EXPECT_NEAR(fCopyK, fK, 1e-3f) << kind.kind;
        EXPECT_THAT(GetBounds(pCopy), IsNear(GetBounds(shape.Get())));
    }
}

TEST(ShapePose, TheCopyOfAScaledCapsuleIsNotScaledAgain)
{
    const BUMatrix doubled(kvAxisX * 2.0f, kvAxisY * 2.0f, kvAxisZ * 2.0f, kvZero);
    TestShape capsule(DWShape::Capsule(1.0f, 2.0f));
    PSShapeStorage storage;
    PSShape* pCopy = capsule.SetPose(doubled, true)->Copy(nullptr, &storage);
    const BUFrame root{BUMatrix::Identity(), BUMatrix::Identity()};
    pCopy->PrecalcData(&root, &doubled, BUMatrix::Identity(), true);
    // Doubled once, the radius of 1 and half height of 2 give 2 + 4 = 6. A second doubling would
    // give 12.
    EXPECT_FLOAT_EQ(pCopy->mfMaxRadius, 6.0f);
}

TEST(ShapePose, APlaneFollowsItsUpAxis)
{
    const TestShape plane(DWShape::Plane(),
                          BUMatrix::Scaling(BUVector3(3.0f)) * BUMatrix::Translation({7, 2, 0}));
    // The scale of 3 must not reach the normal. The offset is minus the position's height along
    // it, -2, and the shift of 7 within the plane has no effect.
    EXPECT_THAT(plane.Get<PSColPlane>()->mPlane, IsNear(BUPlane{kvAxisY, -2.0f}));
}

template <class Shape>
BUMatrix3 GetInertia(const DWShape& kind, const BUVector3& vOffset = kvZero)
{
    BUMatrix3 tensor;
    TestShape(kind).Get<Shape>()->CalculateInertiaTensor(tensor, 3.0f, vOffset);
    return tensor;
}

TEST(ShapeInertia, FollowsTheBoxFormulaWithItsExceptions)
{
    // With a mass of 3, a box's moment is the sum of the other two half extents squared.
    const auto HasMoments = [](const BUVector3& v) { return IsNear(BUMatrix3::Diagonal(v)); };
    EXPECT_THAT(GetInertia<PSColBox>(DWShape::Box({5, 1, 1})), HasMoments({2, 26, 26}));
    // Here the formula alone would give 37, 37 and 2. The box instead gets 36 + 36 on every axis,
    // like a cube of its longest half extent, while the hull of the same size below keeps the
    // plain result.
    EXPECT_THAT(GetInertia<PSColBox>(DWShape::Box({1, 1, 6})), HasMoments({72, 72, 72}));
    EXPECT_THAT(GetInertia<PSColConvexHull>(DWShape::Hull(DWConvexHull::Box({1, 1, 6}))),
                HasMoments({37, 37, 2}));
    // The capsule counts as a box around it with the margin of 0.04 added: half extents 1, 3 and
    // 1, hence 9 + 1 and 1 + 1.
    EXPECT_THAT(GetInertia<PSColSweptSphere>(DWShape::Capsule(0.96f, 2.0f)),
                HasMoments({10, 2, 10}));
    // The sphere starts from 15, a fifth of mass times radius squared, and the offset adds the
    // parallel axis terms: 15 + 3 * (4 + 9) = 54 for x, and -3 * 1 * 2 = -6 off the diagonal.
    EXPECT_THAT(GetInertia<PSColSphere>(DWShape::Sphere(5.0f), {1, 2, 3}),
                IsNear(BUMatrix3{{54, -6, -9}, {-6, 45, -18}, {-9, -18, 30}}));
}

TEST(ShapeInertia, ACapsuleTakesItsTwelfthAsTheSinglePrecisionConstant)
{
    // Full box 2 × 6 × 2 and mass 1: 40 and 8 times 0.08333333f, which lies two bits under
    // 40 / 12 and one under 8 / 12 as floats.
    BUMatrix3 tensor;
    TestShape(DWShape::Capsule(0.96f, 2.0f))
        .Get<PSColSweptSphere>()
        ->CalculateInertiaTensor(tensor, 1.0f, kvZero);
    EXPECT_EQ(tensor[0].x, 3.33333302f);
    EXPECT_EQ(tensor[1].y, 0.666666627f);
    EXPECT_EQ(tensor[2].z, 3.33333302f);
}

TEST(ObjColPrim, CarriesItsShapeThroughLocalBoneAndObjectSpace)
{
    const BUFrame frames[2] = {{.mWorldMat = BUMatrix::Identity()},
                               {.mWorldMat = BUMatrix::Rotation(kvAxisZ, kfHalfPi)}};
    const BUMatrix object = BUMatrix::Translation({0, 0, 7});
    PSObjColPrim source(frames);
    source.mpShape = new PSColSphere(kvZero, 1.0f);
    source.mLocalTransform = BUMatrix::Translation({2, 0, 0});

    const auto pPrim = std::make_unique<PSObjColPrim>(frames);
    // The dynamic data has to exist before PrecalcColPrim, as the bounds checked below are read
    // from it.
    source.Copy(pPrim.get(), nullptr)->AllocDynamicData();
    // One primitive serves all three bones in turn, so the turn from bone 1 must be gone when the
    // next has no frame. An index far out of range counts as no bone.
    for (const BoneID bone : {1u, kBoneIDNone, 0xFFFFFFFFu}) {
        pPrim->RefreshFrame(frames, bone);
        pPrim->PrecalcColPrim(&object, false);
        BUMatrix world;
        pPrim->FetchWorldTransform(&object, world, false);

        // Bone 1 turns the local offset (2, 0, 0) by a quarter about Z into (0, 2, 0), and the
        // object then adds 7 along Z. Without a bone the offset stays on X.
        const BUVector3 vCenter = bone == 1 ? BUVector3(0, 2, 7) : BUVector3(2, 0, 7);
        EXPECT_THAT(world.Trans(), IsNear(vCenter));
        EXPECT_THAT(pPrim->mpDynamicData->vMinAabb, IsNear(vCenter - 1.0f));
        EXPECT_THAT(pPrim->mpDynamicData->vMaxAabb, IsNear(vCenter + 1.0f));
    }
}

} // namespace
