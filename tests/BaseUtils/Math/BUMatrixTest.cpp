/*
 * Checks rotations, matrix products, inverses, decomposition, clip planes, camera-facing matrices
 * and bone frames, mostly by comparing two routes to one result. Vectors are rows: in a * b the
 * left matrix acts first, the rows are the images of the axes and the fourth row is the
 * translation, while quaternion products read from right to left. Fixed cases pin down signs and
 * order, and random ones cover the general run. Several calls write into one of their own
 * operands, so a result must not be stored before the operands have been read.
 */
#include "BaseUtils/Math/BUFrame.h"
#include "BaseUtils/Math/BXMatrix.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"

#include <cmath>

namespace {

/// Looks along +z with a right angle of view; depth runs from 0 at z = 1 to 1 at z = 11.
constexpr BUMatrix kProjection(BUVector4{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.1f, 1},
                               {0, 0, -1.1f, 0});

TEST(Quaternion, TurnsLikeItsMatrix)
{
    // The axis has length 5, so the rotation has to normalise it.
    EXPECT_THAT(BUMatrix::Rotation({0, 0, 5}, 0.3f).Right(),
                IsNear({std::cos(0.3f), std::sin(0.3f), 0}));
    TestRandom random;
    for (int i = 0; i < 200; ++i) {
        const BUQuaternion qFirst = random.Rotation(), qSecond = random.Rotation();
        const BUMatrix both = BUMatrix(qFirst, kvZero) * BUMatrix(qSecond, kvZero);
        const BUVector3 v = random.Point(2.0f);
        EXPECT_THAT(both.ToQuat(), IsSameRotation(qSecond * qFirst));
        EXPECT_THAT((qSecond * qFirst).TransformVector(v), IsNear(both.TransformVector(v)));
        EXPECT_THAT((qFirst * v * qFirst.Conjugate()).XYZ(), IsNear(qFirst.TransformVector(v)));
    }
}

TEST(Quaternion, ShortestArcReachesItsTargetEvenIfOpposite)
{
    // A half turn from x to -x could use any axis across x; y is the one expected, with w last and
    // zero.
    EXPECT_EQ(BUQuaternion::ShortestArcQuat(kvAxisX, -kvAxisX), BUQuaternion(0, 1, 0, 0));
    const std::pair<BUVector3, BUVector3> cases[] = {{kvAxisX, kvAxisX},
                                                     {kvAxisX, {0, 0.6f, 0.8f}},
                                                     {kvAxisY, -kvAxisY},
                                                     {{0.6f, 0.8f, 0}, {-0.6f, -0.8f, 0}}};
    for (const auto& [vFrom, vTo] : cases) {
        const BUQuaternion q = BUQuaternion::ShortestArcQuat(vFrom, vTo);
        EXPECT_THAT(q.TransformVector(vFrom), IsNear(vTo));
        // The axis must lie across vFrom, or the rotation would reach its target with an added
        // twist.
        EXPECT_NEAR(Dot(q.XYZ(), vFrom), 0.0f, 1e-6f);
    }
}

TEST(Matrix, ProductsKeepTheirOrder)
{
    const BUMatrix turn = BUMatrix::Rotation(kvAxisZ, kfHalfPi);
    BUMatrix mat = BUMatrix::Translation({1, 0, 0});
    // The origin moves to (1, 0, 0) and is then turned to (0, 1, 0). A second quarter turn below
    // takes it to (-1, 0, 0).
    mat.Multiply(mat, turn);
    EXPECT_THAT(mat.TransformPoint(kvZero), IsNear({0, 1, 0}));
    mat.MultiplyAlreadyTransposed(mat, turn.Transposed());
    EXPECT_THAT(mat.TransformPoint(kvZero), IsNear({-1, 0, 0}));

    // Here the argument comes first: stretch, then turn.
    BUMatrix3 axes;
    // Stretching x to length 2 and then turning gives (0, 2, 0); turning first would leave it at
    // (0, 1, 0).
    turn.GetAxes().Multiply(axes, BUMatrix3::Diagonal({2, 1, 1}));
    EXPECT_THAT(ToBXMatrix(axes).Right(), IsNear({0, 2, 0}));
}

TEST(Matrix, InversesUndoIt)
{
    TestRandom random;
    for (int i = 0; i < 100; ++i) {
        const BUMatrix pose = random.Pose(3.0f);
        const BUMatrix scaled = BUMatrix::Scaling(random.Vector(0.5f, 2.0f)) * pose;
        const BUMatrix projecting = scaled * kProjection;
        // Each inverse covers more than the one before: the rigid one allows no scale, the affine
        // one no projection.
        EXPECT_THAT(pose * pose.InvertedRigid(), IsNear(BUMatrix::Identity()));
        EXPECT_THAT(scaled * scaled.InvertedAffine(), IsNear(BUMatrix::Identity()));
        EXPECT_THAT(projecting * projecting.Inverted(), IsNear(BUMatrix::Identity()));
        EXPECT_THAT(pose.InverseTransformPoint(pose.TransformPoint(kvAxisX)), IsNear(kvAxisX));
    }
    // With zeros all along the diagonal, elimination that did not swap rows would divide by zero.
    // The matrix merely permutes the axes, so its transpose is its exact inverse.
    const BUMatrix zeroDiagonal(kvAxisY, kvAxisZ, kvAxisX, kvZero);
    EXPECT_EQ(zeroDiagonal.Inverted(), zeroDiagonal.Transposed());
    // The second row is twice the first, so the determinant is 0 and the result is a default
    // matrix.
    EXPECT_EQ(BUMatrix3({1, 2, 3}, {2, 4, 6}, {0, 1, 0}).Inverted(), BUMatrix3{});
}

TEST(Matrix, TransformsRoundTripThroughDecompose)
{
    TestRandom random;
    for (int i = 0; i < 200; ++i) {
        // On odd turns all three scales are negative. Decompose must give the sign back to all
        // three, not to a single axis, or the rotation would differ as well.
        const float fMirror = i % 2 ? -1.0f : 1.0f;
        const CMTransforms pose{random.Point(9.0f), random.Rotation(),
                                random.Vector(0.2f, 4.0f) * fMirror};
        BUMatrix mat;
        BUTransform::TRSToMatrix(pose, mat);
        EXPECT_THAT(mat, IsNear(BUMatrix::Scaling(pose.scale) * BUMatrix(pose.rot, pose.trans)));

        CMTransforms found;
        mat.Decompose(found.scale, found.rot, found.trans);
        EXPECT_THAT(found.scale, IsNear(pose.scale));
        EXPECT_THAT(found.rot, IsSameRotation(pose.rot));
        EXPECT_EQ(found.trans, pose.trans);
    }

    CMTransforms flat;
    // A flattened axis comes back with a scale of 1e-5 in place of 0, and the rotation stays free
    // of NaN.
    BUMatrix::Scaling({2, 0, 2}).Decompose(flat.scale, flat.rot, flat.trans);
    EXPECT_EQ(flat.scale, BUVector3(2, 1e-5f, 2));
    EXPECT_TRUE(IsFinite(flat.rot));
}

TEST(Matrix, OrthonormalisingKeepsOneAxis)
{
    // The at axis keeps its direction, up loses its part along at, from (0, 3, 1) to (0, 1, 0),
    // and the old right axis has no say.
    BUMatrix mat({9, 9, 9}, {0, 3, 1}, {0, 0, 2}, BUVector3(1, 2, 3));
    mat.Normalize();
    EXPECT_EQ(mat, BUMatrix::Translation({1, 2, 3}));

    // Here up is kept and at gives way: (0, 5, 1) becomes (0, 0, 1). The second at is parallel to
    // up and leaves no direction, yet the same axes are expected.
    for (const BUVector3 vAt : {BUVector3(0, 5, 1), BUVector3(0, 2, 0)}) {
        const BUVector3 vUp(0, 3, 0);
        mat = BUMatrix::Rotation(kvAxisX, 1.0f);
        mat.MakeOrthoNormal(&vUp, &vAt, &kvAxisX);
        EXPECT_THAT(mat, IsNear(BUMatrix::Translation(kvAxisX)));
    }
}

TEST(Matrix, RotatesInPlaceAboutAnAxisOfTheParent)
{
    const BUMatrix start(kvAxisY, kvAxisZ, kvAxisX, BUVector3(1, 2, 3));
    BUMatrix mat = start;
    // The turn acts on the three axes and leaves the translation alone. Its axis need not have
    // unit length.
    mat.Rotate({0, 0, 2}, kfHalfPi);
    EXPECT_THAT(mat, IsNear(BUMatrix(-kvAxisX, kvAxisZ, kvAxisY, start.Trans())));
    EXPECT_FALSE(mat.IsIdentical(start, 0.1f));
    mat.Rotate(kvAxisZ, -kfHalfPi);
    EXPECT_TRUE(mat.IsIdentical(start, 1e-5f));
}

TEST(Matrix, ClipPlanesBoundWhatProjectsOntoTheScreen)
{
    TestRandom random;
    const BUMatrix viewProjection = random.Pose(2.0f) * kProjection;
    BUPlane planes[kClipPlane_Count];
    kProjection.ComputeClipPlanes(planes);
    // Normals point out of the view, so a distance of at most 0 is inside: z - 11 for the far
    // plane, 1 - z for the near one, -x - z for the left side.
    EXPECT_THAT(planes[0], IsNear(BUPlane{kvAxisZ, -11.0f}));
    EXPECT_THAT(planes[1], IsNear(BUPlane{-kvAxisZ, 1.0f}));
    EXPECT_THAT(planes[2], IsNear(BUPlane{Normalized({-1, 0, -1}), 0.0f}));

    viewProjection.ComputeClipPlanes(planes);
    for (int i = 0; i < 1000; ++i) {
        const BUVector3 vPoint = random.Point(12.0f);
        BUVector3 vScreen;
        viewProjection.TransformPoint(vScreen, vPoint);
        bool bInside = true;
        for (const BUPlane& plane : planes)
            bInside &= plane.GetDist(vPoint) <= 0.0f;
        // Points behind the camera cannot slip in through the division by a negative w: their
        // depth, 1.1 - 1.1 / z, is then above 1.1.
        EXPECT_EQ(bInside, (BUAABB{{-1, -1, 0}, {1, 1, 1}}.Contains(vScreen)));
    }
}

TEST(Matrix, BillboardsFaceTheCamera)
{
    // The axes have lengths 2, 3 and 4, so each expected row shows whose axis it is. With
    // kFaceCamera_KeepUp the parent's up is taken with its own length, (0, -1, 0); adding
    // kFaceCamera_OwnAxis brings back (0, 3, 0).
    const BUMatrix own({0, 0, 2}, {0, 3, 0}, {-4, 0, 0}, BUVector3(5, 6, 7));
    const BUMatrix parent({1, 0, 0}, {0, -1, 0}, {0, 0, -1}, kvZero);
    const struct {
        u32 uiFlags;
        const BUMatrix* pParent;
        BUMatrix3 expected;
    } cases[] = {
        {0, nullptr, own.GetAxes()},
        {kFaceCamera_Full, &parent, {{-2, 0, 0}, {0, 3, 0}, {0, 0, -4}}},
        {kFaceCamera_KeepUp, nullptr, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}},
        {kFaceCamera_KeepUp, &parent, {{-2, 0, 0}, {0, -1, 0}, {0, 0, 4}}},
        {kFaceCamera_KeepUp | kFaceCamera_OwnAxis, &parent, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}},
        {kFaceCamera_KeepRight | kFaceCamera_KeepUp, &parent, {{1, 0, 0}, {0, 3, 0}, {0, 0, 4}}},
        {kFaceCamera_KeepAt, nullptr, {{0, 2, 0}, {0, 0, -3}, {-4, 0, 0}}},
        {kFaceCamera_KeepRight, nullptr, own.GetAxes()}, // The kept axis lies along the view.
    };
    for (const auto& [uiFlags, pParent, expected] : cases) {
        BUMatrix mat = own;
        mat.GetFaceCameraMat(mat, BUMatrix::Identity(), pParent, uiFlags);
        EXPECT_THAT(mat, IsNear(BUMatrix(expected, own.Trans()))) << std::hex << uiFlags;
    }
}

TEST(Frame, PlacesABoneThroughItsObject)
{
    const BUMatrix turn = BUMatrix::Rotation(kvAxisZ, kfHalfPi);
    BUFrame object{.mWorldMat = turn};
    // With a root set, the bone's matrix is relative to that root: (1, 0, 0) turned by the object
    // lands on (0, 1, 0). Without one, the matrix is already the world matrix.
    const BUFrame bone{.mWorldMat = BUMatrix::Translation(kvAxisX), .mpRoot = &object};
    EXPECT_EQ(object.ComputeWorldMat(), turn);
    EXPECT_THAT(bone.ComputeWorldMat().Trans(), IsNear(kvAxisY));
}

} // namespace
