/*
 * Checks the geometry behind web strings: a curve smoothed through base points, strings wound
 * round a curve, the box that holds it, and the tube of rings drawn along it. The routines write
 * into arrays that the caller provides, so Curve, Wind and Generate size those arrays, make the
 * call and pass on how much was written. Expected values come from shapes that are easy to work
 * out by hand, such as straight lines and half turns.
 */
#include "Engine/Graphics/FX/GRWebUtils.h"

#include "Support/MathMatchers.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// There is room for iSamples points in each gap between base points, so the base needs at least
// one point. The count returned may be smaller, as even steps merge.
std::vector<BUVector3> Curve(std::span<const BUVector3> base, int iSamples)
{
    std::vector<BUVector3> out(base.size() + (base.size() - 1) * iSamples);
    std::vector<HermiteInterpolateFactors> factors(BUMax(iSamples, 1));
    const int iCount = GRWebUtils::InterpolateSamplePositions(
        static_cast<int>(base.size()), iSamples, base.data(), out.data(), factors.data());
    out.resize(iCount);
    return out;
}

std::array<float, GRWebUtils::kCosTableSize> CosTable()
{
    std::array<float, GRWebUtils::kCosTableSize> table{};
    for (u32 i = 0; i < table.size(); ++i)
        table[i] = std::cos(2.0f * kPi * i / table.size());
    return table;
}

/// The distance of a point from the line through the origin along a unit direction.
float FromAxis(const BUVector3& vPoint, const BUVector3& vAxis)
{
    return Length(vPoint - vAxis * Dot(vPoint, vAxis));
}

struct String {
    std::vector<BUVector3> points;
    int iWritten;
};

// Each entry of lengths is the distance along the curve up to that point. The five distances are
// equal and so are the five rates, giving one radius and half a turn a metre. Callers must stop at
// iWritten, since points keeps the size asked for.
String Wind(std::span<const BUVector3> curve, float fWidth, float fPointsPerMetre)
{
    std::vector<float> lengths(curve.size(), 0.0f);
    for (size_t i = 1; i < curve.size(); ++i)
        lengths[i] = lengths[i - 1] + Distance(curve[i], curve[i - 1]);
    const float fDistance[5] = {0.05f, 0.05f, 0.05f, 0.05f, 0.05f};
    const float fRate[5] = {kPi, kPi, kPi, kPi, kPi};
    const auto table = CosTable();
    String string{std::vector<BUVector3>(static_cast<size_t>(lengths.back() * fPointsPerMetre)), 0};
    string.iWritten = GRWebUtils::RefreshWebSubString(
        table.data(), lengths.data(), lengths.back(), fPointsPerMetre, fWidth, 0.0f, fDistance,
        fRate, static_cast<int>(curve.size()), curve.data(), string.points.data());
    return string;
}

TEST(WebCurve, MergesEvenStepsOfALineAndKeepsEverythingElse)
{
    const BUVector3 line[] = {{0, 0, 0}, {11, 0, 0}};
    // Of eleven steps of one unit, the first stays and the ten after it, all equal to it, become
    // one step from 1 to 11.
    EXPECT_THAT(Curve(line, 10),
                testing::ElementsAre(IsNear(line[0]), IsNear({1, 0, 0}), IsNear(line[1])));

    // A repeated point is a step of no length, which never merges.
    const BUVector3 repeated[] = {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(Curve(repeated, 2).front(), repeated[0]);
    EXPECT_EQ(Curve(repeated, 2).back(), repeated[2]);
    EXPECT_GE(Curve(repeated, 2).size(), 3u);

    // A bend keeps its samples, and they lie between their base points.
    const BUVector3 bend[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    const std::vector<BUVector3> curve = Curve(bend, 3);
    EXPECT_EQ(curve.size(), 9u);
    for (const BUVector3& v : curve) {
        EXPECT_GE(MinComponent(v), -0.5f);
        EXPECT_LE(MaxComponent(v), 4.5f);
    }
}

TEST(WebCurve, StepsMergeOnlyWithTheSameDirectionAndLength)
{
    const struct {
        BUVector3 vD;
        bool bSkips;
    } kCases[] = {{{2, 0, 0}, true}, {{3, 0, 0}, false}, {{2, 0.5f, 0}, false}, {{1, 0, 0}, false}};
    // The steps compared are A to B and C to D. The first is one unit along x, and only D = (2, 0,
    // 0) repeats it; the others are too long, turned, or of no length. Two steps of no length are
    // equal, yet that pair is refused too.
    const BUVector3 vA{0, 0, 0}, vB{1, 0, 0}, vC{1, 0, 0};
    for (const auto& test : kCases)
        EXPECT_EQ(GRWebUtils::CanSkipPosition(&vA, &vB, &vC, &test.vD), test.bSkips) << test.vD;
    const BUVector3 vSame = vB;
    EXPECT_FALSE(GRWebUtils::CanSkipPosition(&vA, &vA, &vC, &vSame));
}

TEST(WebString, WindsAHelixOfItsRadiusHalfATurnAMetre)
{
    const BUVector3 line[] = {{0, 0, 0}, {10, 0, 0}};
    const String string = Wind(line, 0.1f, 20.0f);
    ASSERT_EQ(string.iWritten, 200);
    for (int i = 0; i < string.iWritten; ++i) {
        const BUVector3& v = string.points[i];
        ASSERT_NEAR(FromAxis(v, kvAxisX), 0.2f, 1e-4f) << i;
        ASSERT_NEAR(v.x, i * 0.05f, 1e-3f) << i;
    }
    // After a metre, half a turn: the point is across the axis from where it began.
    EXPECT_THAT(string.points[20] - BUVector3(1, 0, 0),
                IsNear(-(string.points[0] - kvZero), 1e-3f));
}

TEST(WebString, ItsFrameShrinksOnASlopeAndNotOnAnUpright)
{
    // The full radius is the distance 0.05 plus one and a half widths of 0.1, so 0.2. At 45
    // degrees 0.7071 of it is left, while an upright line, where the same cosine would give zero,
    // keeps it all.
    const float kR = 0.05f + 1.5f * 0.1f;
    const struct {
        BUVector3 vEnd;
        float fRadius;
    } kCases[] = {{{4, 4, 0}, 0.7071f * kR}, {{0, 5, 0}, kR}};
    for (const auto& test : kCases) {
        const BUVector3 line[] = {{0, 0, 0}, test.vEnd};
        const String string = Wind(line, 0.1f, 10.0f);
        ASSERT_GT(string.iWritten, 10);
        for (int i = 0; i < string.iWritten; ++i)
            ASSERT_NEAR(FromAxis(string.points[i], Normalized(test.vEnd)), test.fRadius, 2e-3f)
                << test.vEnd << i;
    }
}

TEST(WebString, StopsWhereItsCurveRunsOutAndSaysHowManyPointsItWrote)
{
    // Asked to wind 20 m round a curve of 10 m: half the points fit, the rest stay unwritten.
    const BUVector3 curve[] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
    const float lengths[] = {0.0f, 5.0f, 10.0f};
    const float fDistance[5] = {0.05f, 0.05f, 0.05f, 0.05f, 0.05f};
    const float fRate[5] = {kPi, kPi, kPi, kPi, kPi};
    const auto table = CosTable();
    // The slots start with a mark that no point of this curve can have, so a write past iWritten
    // shows up.
    const BUVector3 vUnwritten{-99.0f};
    std::vector<BUVector3> points(200, vUnwritten);
    const int iWritten = GRWebUtils::RefreshWebSubString(
        table.data(), lengths, 20.0f, 10.0f, 0.1f, 0.0f, fDistance, fRate, 3, curve, points.data());
    EXPECT_NEAR(iWritten, 100, 1);
    for (int i = 0; i < 200; ++i) {
        if (i < iWritten)
            ASSERT_LE(points[i].x, 10.0f + 1e-3f) << i;
        else
            ASSERT_EQ(points[i], vUnwritten) << i;
    }
}

TEST(WebBox, HoldsTheCurveWidenedByTheWidth)
{
    BUBox box;
    GRWebUtils::CalculateClippingBox(box, nullptr, 0, 0.5f);
    EXPECT_THAT(box, IsNear(BUBox{kvZero, BUVector3(0.5f)}));
    const BUVector3 points[] = {{-1, 2, 0}, {3, 0, 1}};
    // The points span -1 to 3, 0 to 2 and 0 to 1: half extents of 2, 1 and 0.5, each grown by 0.5.
    GRWebUtils::CalculateClippingBox(box, points, 2, 0.5f);
    EXPECT_THAT(box, IsNear(BUBox{{1, 1, 0.5f}, {2.5f, 1.5f, 1.0f}}));
}

struct Tube {
    std::vector<WebVertex> vertices;
    std::vector<u16> indices;
};

Tube Generate(std::span<const BUVector3> curve, u16 uiRing, const BUVector3& vCam,
              u32 uiVtxCapacity = 5000)
{
    Tube tube{std::vector<WebVertex>(uiVtxCapacity),
              std::vector<u16>(BUMin<size_t>(curve.size() * (2 * uiRing + 4), 0xFFFF))};
    // Both counts go in as the capacity of their array and come back as the number used. Being
    // 16-bit, they limit either array to 65535 entries.
    u16 uiVtx = static_cast<u16>(uiVtxCapacity), uiIdx = static_cast<u16>(tube.indices.size());
    GRWebUtils::GenerateVertices(vCam, kvAxisZ, curve.data(), static_cast<int>(curve.size()),
                                 uiRing, 0.0f, 0.0f, 0.5f, 1.0f, false, uiVtx, tube.vertices.data(),
                                 uiIdx, tube.indices.data());
    tube.vertices.resize(uiVtx);
    tube.indices.resize(uiIdx);
    return tube;
}

TEST(WebTube, EachRingIsClosedRoundItsPointAndTheStripJoinsThem)
{
    // Close enough to the camera that no ring shrinks.
    const BUVector3 curve[] = {{0, 0, 0}, {0.2f, 0, 0}, {0.4f, 0, 0}};
    const Tube tube = Generate(curve, 8, {0.2f, 0, 0});
    ASSERT_EQ(tube.vertices.size(), 24u);
    for (u32 i = 0; i < 24; ++i) {
        const WebVertex& v = tube.vertices[i];
        EXPECT_NEAR(Length(v.vPos - curve[i / 8]), 0.5f, 1e-5f) << i;
        EXPECT_NEAR(v.vPos.x, curve[i / 8].x, 1e-5f) << i;
    }
    // A ring spans the full turn: opposite vertices are a diameter apart.
    EXPECT_NEAR(Distance(tube.vertices[0].vPos, tube.vertices[4].vPos), 1.0f, 1e-5f);
    // Each ring's strip comes back to its first vertex, and two rings are reported.
    ASSERT_EQ(tube.indices.size(), 2u * (2 * 8 + 2));
    for (u32 uiRing = 0; uiRing < 2; ++uiRing) {
        // A strip holds a pair for each of the 8 vertices and a closing pair: 18 indices. In the
        // second strip the closing pair is 8 and 16, the first vertices of rings 1 and 2.
        const u16* p = &tube.indices[uiRing * 18];
        EXPECT_EQ(p[16], uiRing * 8) << uiRing;
        EXPECT_EQ(p[17], uiRing * 8 + 8) << uiRing;
    }
}

TEST(WebTube, RingsShrinkOneVertexAtATimeFarAwayAndKeepTheirSizeUpClose)
{
    const BUVector3 pair[] = {{0, 0, 100}, {1, 0, 100}};
    const Tube far = Generate(pair, 32, kvZero);
    // The second ring has 31 vertices, but the strip still has 32 pairs and a closing one, after
    // the larger ring.
    EXPECT_EQ(far.vertices.size(), 32u + 31u);
    EXPECT_EQ(far.indices.size(), 2u * 32 + 2);

    std::vector<BUVector3> near(200);
    for (u32 i = 0; i < near.size(); ++i)
        near[i] = {0.001f * i, 0, 0};
    const Tube close = Generate(near, 32, kvZero);
    // 200 rings of 32 need 6400 vertices and the array has 5000, so 156 whole rings fit, 4992
    // vertices. The indices must stop there too, with none pointing at a ring left out.
    EXPECT_EQ(close.vertices.size(), 156u * 32);
    for (const u16 uiIndex : close.indices)
        ASSERT_LT(uiIndex, 156u * 32);

    std::vector<BUVector3> away(40);
    for (u32 i = 0; i < away.size(); ++i)
        away[i] = {0, 0, 1.0f + i};
    const Tube fading = Generate(away, 16, kvZero);
    u32 uiRingSize = 16, uiVtx = 0;
    // The walk adds 16, 15, 14 and so on, staying at 3 once there, and must land exactly on the
    // vertex count. All 40 rings would come to 133 + 78 = 211.
    while (uiVtx < fading.vertices.size()) {
        EXPECT_GE(uiRingSize, GRWebUtils::kMinRingSize);
        uiVtx += uiRingSize;
        uiRingSize = BUMax<u32>(uiRingSize - 1, 3);
    }
    EXPECT_EQ(uiVtx, fading.vertices.size());
}

} // namespace
