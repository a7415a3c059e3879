#include "BaseUtils/Math/BUPoseMath.h"
#include "Support/TestRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)

namespace {

template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// Mostly ordinary values, with the ones where the order of operations shows: signed zeros,
/// subnormals, values whose squares overflow, exact ones.
float Tricky(TestRandom& random)
{
    constexpr float kafSpecial[] = {0.0f,
                                    -0.0f,
                                    1.0f,
                                    -1.0f,
                                    1e-40f,
                                    -1e-40f,
                                    3e19f,
                                    -3e19f,
                                    0.5f,
                                    1e-20f,
                                    std::numeric_limits<float>::infinity()};
    return random.Index(4) == 0 ? kafSpecial[random.Index(std::size(kafSpecial))]
                                : random.Float(-2.0f, 2.0f);
}

BUQuaternion TrickyQuaternion(TestRandom& random)
{
    if (random.Index(3) == 0)
        return random.Rotation();
    return {Tricky(random), Tricky(random), Tricky(random), Tricky(random)};
}

BUMatrix TrickyMatrix(TestRandom& random)
{
    BUMatrix mat;
    for (auto& row : mat.m)
        for (float& f : row)
            f = Tricky(random);
    return mat;
}

constexpr int kCases = 20000;

TEST(PoseMath, FourWideMatrixWritesMatchThePlainOnesBitForBit)
{
    TestRandom random(7);
    for (int i = 0; i < kCases; ++i) {
        const CMTransforms trs = {{Tricky(random), Tricky(random), Tricky(random)},
                                  TrickyQuaternion(random),
                                  {Tricky(random), Tricky(random), Tricky(random)}};
        BUMatrix plain, wide;
        std::memset(&wide, 0xA5, sizeof(wide));
        BUPoseMath::Plain::TRSToMatrix(trs, plain);
        BUPoseMath::Sse::TRSToMatrix(trs, wide);
        ASSERT_TRUE(SameBits(plain, wide)) << "transform " << i;

        const BUMatrix a = random.Index(2) ? TrickyMatrix(random) : random.Pose(5.0f);
        const BUMatrix b = random.Index(2) ? TrickyMatrix(random) : random.Pose(5.0f);
        BUPoseMath::Plain::Multiply(a, b, plain);
        BUPoseMath::Sse::Multiply(a, b, wide);
        ASSERT_TRUE(SameBits(plain, wide)) << "product " << i;
        BUMatrix inPlace = a; // The destination may be the first operand.
        BUPoseMath::Sse::Multiply(inPlace, b, inPlace);
        ASSERT_TRUE(SameBits(plain, inPlace)) << "product in place " << i;

        // The local matrix and the world one under a parent, or with none, in one call.
        const BUMatrix* pParent = random.Index(4) == 0 ? nullptr : &a;
        BUMatrix plainLocal, plainWorld, wideLocal, wideWorld;
        std::memset(&wideLocal, 0xA5, sizeof(wideLocal));
        std::memset(&wideWorld, 0xA5, sizeof(wideWorld));
        BUPoseMath::Plain::TRSToMatrices(trs, pParent, plainLocal, plainWorld);
        BUPoseMath::Sse::TRSToMatrices(trs, pParent, wideLocal, wideWorld);
        ASSERT_TRUE(SameBits(plainLocal, wideLocal)) << "local of both " << i;
        ASSERT_TRUE(SameBits(plainWorld, wideWorld)) << "world of both " << i;
    }
}

TEST(PoseMath, FourWidePointTransformsMatchThePlainOnesBitForBit)
{
    TestRandom random(9);
    for (int i = 0; i < kCases; ++i) {
        const BUMatrix m = random.Index(2) ? TrickyMatrix(random) : random.Pose(5.0f);
        const BUVector3 v = random.Index(2)
                                ? BUVector3{Tricky(random), Tricky(random), Tricky(random)}
                                : random.Point(1e4f);
        ASSERT_TRUE(SameBits(BUPoseMath::Plain::TransformPoint(m, v),
                             BUPoseMath::Sse::TransformPoint(m, v)))
            << "point " << i;
    }
}

TEST(PoseMath, FourWideInertiaTurnsMatchThePlainOnesBitForBit)
{
    TestRandom random(10);
    for (int i = 0; i < kCases; ++i) {
        const BUMatrix pose = random.Index(2) ? TrickyMatrix(random) : random.Pose(5.0f);
        const BUMatrix3 inertia = random.Index(2)
                                      ? TrickyMatrix(random).GetAxes()
                                      : BUMatrix3::Diagonal(random.Vector(0.01f, 10.0f));
        BUMatrix3 plain, wide;
        std::memset(&wide, 0xA5, sizeof(wide));
        BUPoseMath::Plain::RotateInertia(pose, inertia, plain);
        BUPoseMath::Sse::RotateInertia(pose, inertia, wide);
        ASSERT_TRUE(SameBits(plain, wide)) << "inertia " << i;
    }
}

/// Rigid poses far out and near, scaled ones, matrices of tricky values with whatever they hold in
/// their fourth column, and singular ones: a zero axis, two equal axes, axes of signed zeros.
BUMatrix InvertibleOrNot(TestRandom& random)
{
    BUMatrix m =
        random.Index(2) ? random.Pose(random.Index(2) ? 1e4f : 5.0f) : TrickyMatrix(random);
    switch (random.Index(8)) {
    case 0:
        for (u32 i = 0; i < 3; ++i)
            m.Axis(i) *= random.Index(4) == 0 ? Tricky(random) : random.Float(0.1f, 10.0f);
        break;
    case 1: m.Axis(random.Index(3)) = kvZero; break;
    case 2: m.Axis(2) = m.Axis(random.Index(2)); break;
    case 3:
        for (u32 i = 0; i < 3; ++i)
            m.Axis(i) = {random.Index(2) ? 0.0f : -0.0f, random.Index(2) ? 0.0f : -0.0f, -0.0f};
        break;
    default: break;
    }
    return m;
}

TEST(PoseMath, FourWideInversesMatchThePlainOnesBitForBit)
{
    TestRandom random(11);
    for (int i = 0; i < kCases; ++i) {
        const BUMatrix m = InvertibleOrNot(random);
        BUMatrix plain, wide;
        std::memset(&wide, 0xA5, sizeof(wide));
        BUPoseMath::Plain::InvertAffine(m, plain);
        BUPoseMath::Sse::InvertAffine(m, wide);
        ASSERT_TRUE(SameBits(plain, wide)) << "affine " << i;
        BUMatrix inPlace = m; // The destination may be the matrix itself.
        BUPoseMath::Sse::InvertAffine(inPlace, inPlace);
        ASSERT_TRUE(SameBits(plain, inPlace)) << "affine in place " << i;

        std::memset(&wide, 0xA5, sizeof(wide));
        BUPoseMath::Plain::InvertRigid(m, plain);
        BUPoseMath::Sse::InvertRigid(m, wide);
        ASSERT_TRUE(SameBits(plain, wide)) << "rigid " << i;
        inPlace = m;
        BUPoseMath::Sse::InvertRigid(inPlace, inPlace);
        ASSERT_TRUE(SameBits(plain, inPlace)) << "rigid in place " << i;
    }
}

TEST(PoseMath, FourWideRotationBlendsMatchThePlainOnesBitForBit)
{
    TestRandom random(8);
    for (int i = 0; i < kCases; ++i) {
        const BUQuaternion a = TrickyQuaternion(random);
        // Opposite, equal and zero rotations give the short way's sign and the zero length.
        const u32 uiPick = random.Index(8);
        const BUQuaternion b = uiPick == 0   ? -a
                               : uiPick == 1 ? a
                               : uiPick == 2 ? BUQuaternion(0.0f, 0.0f, 0.0f, 0.0f)
                                             : TrickyQuaternion(random);
        const float fFactor = random.Index(5) == 0 ? Tricky(random) : random.Float(0.0f, 1.0f);
        ASSERT_TRUE(SameBits(BUPoseMath::Plain::BlendRotationUnnormalised(a, b, fFactor),
                             BUPoseMath::Sse::BlendRotationUnnormalised(a, b, fFactor)))
            << i;
        ASSERT_TRUE(SameBits(BUPoseMath::Plain::BlendRotation(a, b, fFactor),
                             BUPoseMath::Sse::BlendRotation(a, b, fFactor)))
            << i;
    }
}

/// Runs of every length up to a few groups and past what the writer holds, some rotations
/// normalised and some not, and some destinations written twice: the last write stands, as it does
/// when each is written at once.
TEST(PoseMath, BatchedRotationWritesMatchWritingEachAtOnce)
{
    TestRandom random(9);
    constexpr u32 kLongest = 2 * BUPoseMath::Sse::RotationWriter::kCapacity + 5;
    for (u32 uiRun = 0; uiRun < 2000; ++uiRun) {
        // Short runs, and runs that fill the writer once or twice and stop at every place in a
        // group of four.
        const u32 uiCount = uiRun < 1000 ? uiRun % 13 : uiRun % kLongest;
        const u32 uiDestinations = uiRun < 1000 ? 9 : 1 + uiRun % 150;
        std::vector<BUQuaternion> plain(uiDestinations, {9.0f, 9.0f, 9.0f, 9.0f});
        std::vector<BUQuaternion> wide = plain;
        BUPoseMath::Plain::RotationWriter plainWriter;
        {
            BUPoseMath::Sse::RotationWriter wideWriter;
            for (u32 i = 0; i < uiCount; ++i) {
                const u32 uiDest = random.Index(uiDestinations);
                const BUQuaternion q = random.Index(6) == 0 ? BUQuaternion(0.0f, 0.0f, 0.0f, 0.0f)
                                                            : TrickyQuaternion(random);
                const bool bNormalise = random.Index(3) != 0;
                plainWriter.Put(plain[uiDest], q, bNormalise);
                wideWriter.Put(wide[uiDest], q, bNormalise);
            }
            if (uiRun % 2)
                wideWriter.Flush(); // Else going out of scope writes what waits.
        }
        for (u32 i = 0; i < uiDestinations; ++i)
            ASSERT_TRUE(SameBits(plain[i], wide[i])) << "run " << uiRun << ", rotation " << i;
    }
}

} // namespace

#endif
