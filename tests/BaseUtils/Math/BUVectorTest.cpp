/*
 * Covers scalar conversions, packed colours, vector helpers, Bezier curves and the reading and
 * writing of maths types. The scalar tests fix what happens out of range, for NaN and for negative
 * zero, where a plain cast or comparison would be undefined or blind. Colours and file data are
 * checked by a round trip, the curve's tangent against differences of the curve itself.
 */
#include "BaseUtils/Math/BUBezier.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "DiscWriter/DWMath.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"

#include <algorithm>
#include <cmath>

TEST(Scalars, FloatToIntSaturates)
{
    // Conversion drops the fraction towards zero, and 2^31, one more than a signed int holds,
    // saturates.
    EXPECT_EQ(BUFloatToInt(-2.75f), -2);
    EXPECT_EQ(BUFloatToInt(0x1p31f), INT32_MAX);
    EXPECT_EQ(BUFloatToInt(-INFINITY), INT32_MIN);
    EXPECT_EQ(BUFloatToInt(NAN), 0);
    EXPECT_EQ(BUFloatToInt<u32>(-1.0f), 0u);
    EXPECT_EQ(BUFloatToInt<u32>(0x1p31f), 0x80000000u);
    EXPECT_EQ(BUFloatToInt<u8>(300.0f), 255);
    EXPECT_EQ(BUFloatToInt<s64>(1e30f), INT64_MAX);
    EXPECT_EQ(BULerp(0.5f, 0, 255), 127u);
    // At factor 2 the line from 10 to 0 has reached -10, which an unsigned result cannot hold.
    EXPECT_EQ(BULerp(2.0f, 10, 0), 0u);
}

TEST(Scalars, BehaveAtTheirLimits)
{
    EXPECT_EQ(BUClampF(NAN, 0.0f, 1.0f), 0.0f);
    // With the limits the wrong way round, the upper one wins.
    EXPECT_EQ(BUClampF(5.0f, 3.0f, 1.0f), 1.0f);
    EXPECT_EQ(BUTruncateFtoF(-2.75f), -2.0f);
    // Compared as bits because -0.0f == 0.0f: the sign of zero has to be gone.
    EXPECT_EQ(GetBits(BUTruncateFtoF(-0.75f)), 0u);
    // Zero has no highest bit and gives the same answer as 1.
    EXPECT_EQ(BUBitScanReverse(0), 0u);
    EXPECT_EQ(BUBitScanReverse(0x80000001), 31u);
    EXPECT_EQ(GetBits(BUFastSqrtf(-0.0f)), 0u);
}

TEST(Colours, PackRedFirstAndSurviveTheRoundTrip)
{
    // A channel is cut into 256 equal steps after clamping, so 0.5 gives 128, or 0x80.
    EXPECT_EQ(BUVector4(1.0f, 0.5f, -0.25f, 7.0f).ToRGBA(), 0xFF8000FFu);
    EXPECT_EQ(BUColorFtoI(0.99998f), 255);
    EXPECT_THAT(ColorFromRGBA(0x33FF0066), IsNear(BUVector4(0.2f, 1.0f, 0.0f, 0.4f)));
    // Unpacking divides by 255 and packing counts in 256ths, yet each byte must come back. The
    // multiplication puts the same byte in all four channels.
    for (u32 i = 0; i < 256; ++i)
        EXPECT_EQ(ColorFromRGBA(i * 0x01010101).ToRGBA(), i * 0x01010101);
}

TEST(Colours, UnitBytesTruncateAndClamp)
{
    // Unlike the 256 equal steps of a packed colour, 255 x the value, rounded down.
    EXPECT_EQ(BUUnitToByte(1.0f), 255);
    // 255 x 0.99998 is just under 255, where the packed colour above gives 255.
    EXPECT_EQ(BUUnitToByte(0.99998f), 254);
    EXPECT_EQ(BUUnitToByte(0.5f), 127);
    EXPECT_EQ(BUUnitToByte(7.0f), 255);
    EXPECT_EQ(BUUnitToByte(-0.5f), 0);
    EXPECT_EQ(BUUnitToByte(NAN), 0);
}

TEST(Vectors, TurnCounterClockwise)
{
    EXPECT_EQ(Cross({1, 2, 3}, {4, 5, 6}), BUVector3(-3, 6, -3));
    EXPECT_THAT(BUVector2(2, 1).Rotate(kfHalfPi), IsNear(BUVector2(-1, 2)));
}

TEST(Vectors, FindAPerpendicular)
{
    EXPECT_EQ(kvAxisZ.GetPerpNormal(), kvAxisY);
    EXPECT_EQ(kvAxisY.GetPerpNormal(), kvAxisZ);
    TestRandom random;
    for (int i = 0; i < 100; ++i) {
        const BUVector3 v = random.Point(10.0f);
        EXPECT_THAT(v.GetPerpNormal(), IsUnitVector());
        EXPECT_NEAR(Dot(v, v.GetPerpNormal()), 0.0f, 1e-5f);
    }
}

TEST(Vectors, StayFiniteWithoutALength)
{
    EXPECT_EQ(Normalized(kvZero), kvZero);
    EXPECT_THAT(kvZero.GetPerpNormal(), IsUnitVector());
    EXPECT_EQ(BUVector3(5.0f).ProjectClamped(kvAxisX, kvZero, 0.0f, 1.0f), kvAxisX);
}

TEST(Bezier, PassesThroughItsEndsAndFollowsItsTangent)
{
    const BUVector3 p0(1, 2, 3), p1(4, -1, 0), p2(-2, 5, 1), p3(7, 7, -4);
    const auto PointAt = [&](float fS) {
        BUVector3 v;
        BUBezierInterpolate(v, p0, p1, p2, p3, fS);
        return v;
    };
    EXPECT_EQ(PointAt(0.0f), p0);
    EXPECT_EQ(PointAt(1.0f), p3);
    // Halfway along, the four control points weigh 1, 3, 3 and 1 eighths.
    EXPECT_THAT(PointAt(0.5f), IsNear((p0 + 3 * p1 + 3 * p2 + p3) / 8));
    for (const float fS : {0.0f, 0.3f, 1.0f}) {
        BUVector3 vTangent;
        BUBezierInterpolateDerivate(vTangent, p0, p1, p2, p3, fS);
        // At both ends one sample lies outside 0..1, so the curve must not clamp its parameter.
        // For this cubic the difference is off by at most 24 x 0.005², or 0.0006, well within the
        // tolerance.
        EXPECT_THAT(vTangent, IsNear((PointAt(fS + 0.005f) - PointAt(fS - 0.005f)) / 0.01f, 0.01f));
    }
}

TEST(MathInFiles, IsItsFloatsInMemberOrder)
{
    // Sixteen floats, 0 to 15, are enough for the largest type read here, a matrix.
    DWBytes counting;
    for (int i = 0; i < 16; ++i)
        counting.F32(static_cast<float>(i));

    const auto Check = [&counting](auto Read) {
        BUByteReader in(counting);
        const auto value = Read(in);
        float fExpected = 0.0f;
        for (const float fField : ToFloats(value))
            EXPECT_EQ(fField, fExpected++);
        DWBytes out;
        out << value;
        // Comparing with just the bytes the reader consumed also catches a type that reads more or
        // fewer floats than it writes.
        EXPECT_TRUE(std::ranges::equal(out.Span(), counting.Span().first(in.Position())));
    };
    // The fold runs the check once per reader, each time from the start of the bytes.
    std::apply([&](auto... Read) { (Check(Read), ...); },
               std::make_tuple(ReadVector2, ReadQuaternion, ReadSphere, ReadPlane, ReadBox,
                               ReadAABB, ReadRect, ReadMatrix3, ReadMatrix, ReadTransforms));
}
