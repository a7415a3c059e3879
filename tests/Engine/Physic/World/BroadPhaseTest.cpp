/*
 * Checks the broad phase and the queries that rest on it against answers worked out independently.
 * Pairs are compared with a test of every box against every other, quantised boxes with the plain
 * path, and ray and sphere queries with direct geometry. Bodies are placed first and the world is
 * stepped once before anything is looked up, so that the broad phase has taken in the new places.
 * Random scenes also count their overlaps or hits, so that a test cannot pass on an empty scene.
 */
#include "API/APIMessages.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseMgr.h"
#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Support/MathMatchers.h"
#include "Support/TestPhysics.h"
#include "Support/TestRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

PSOverlappingPairCache& GetPairCache()
{
    return *gpPhysicMgrPtr->mpBroadPhaseMgr->mpPairCache;
}

/// Quarters of a unit: many boxes just touch, and none is a rounding error away from that.
BUVector3 OnGrid(TestRandom& random, u32 uiRange)
{
    // Quarters are exact in binary, so sums of them are too. A range of 100 gives 0 to 24.75.
    const auto pick = [&] { return 0.25f * static_cast<float>(random.Index(uiRange)); };
    return {pick(), pick(), pick()};
}

TEST(BroadPhase, PairsEqualBruteForceWhileAThousandBoxesMoveComeAndGo)
{
    TestPhysics world;
    TestRandom random;
    // Fills the broad phase to its limit, which the check after the loop relies on.
    std::vector<TestPhysicObj*> boxes(PSBroadPhaseMgr::kMaxCollidables);
    for (u32 uiStep = 0; uiStep < 30; ++uiStep) {
        for (TestPhysicObj*& pBox : boxes) {
            // Every entry is null in the first step, so all boxes are made then; later about one
            // in twenty is replaced.
            if (!pBox || random.Index(20) == 0) {
                if (pBox)
                    pBox->DestroyBody();
                pBox = &world.AddBox(OnGrid(random, 100), OnGrid(random, 6) + 0.25f, 0.0f);
            } else if (random.Index(30) == 0) {
                pBox->Place(BUMatrix::Translation(OnGrid(random, 100)));
            } else {
                // Shifts each axis by -0.25, 0 or 0.25, so that boxes keep meeting and parting by
                // the smallest step of the grid.
                pBox->Place(BUMatrix::Translation(pBox->Position() + OnGrid(random, 3) - 0.25f));
            }
        }
        world.Step();

        size_t uiNbOverlaps = 0, uiNbReferences = 0;
        for (u32 i = 0; i < boxes.size(); ++i) {
            const PSRigidBodyGO& a = *boxes[i]->GetPhysic();
            for (u32 j = 0; j < i; ++j) {
                const PSRigidBodyGO& b = *boxes[j]->GetPhysic();
                // Growing one box by a hundredth makes a mere touch count as an overlap whatever
                // the rounding, while staying far below the quarter steps of the grid.
                if (!a.mCurrentAABB.Grown(0.01f).Overlaps(b.mCurrentAABB))
                    continue;
                PSPair* pPair = GetPairCache().FindPair(a.mpBroadPhaseHandle, b.mpBroadPhaseHandle);
                // Both bodies must list the pair, since either may be the one that moves or goes
                // away.
                ASSERT_TRUE(a.mObjPairReferences.Contains(pPair) &&
                            b.mObjPairReferences.Contains(pPair))
                    << uiStep;
                ++uiNbOverlaps;
            }
            uiNbReferences += a.mObjPairReferences.size();
        }
        ASSERT_GT(uiNbOverlaps, 1000u);
        // Every overlap was found in the cache above, so equal counts mean that it holds no stale
        // or surplus pairs.
        ASSERT_EQ(GetPairCache().GetPairs().size(), uiNbOverlaps) << uiStep;
        // Each pair is listed by its two bodies, so any reference beyond twice the pairs would be
        // a leftover.
        ASSERT_EQ(uiNbReferences, 2 * uiNbOverlaps);
    }

    // All places are taken by the boxes, so one more body must be left out.
    const TestPhysicObj& tooMany = world.AddBall(kvZero);
    world.Step();
    EXPECT_FALSE(tooMany->IsRegistered());
}

/// A coordinate anywhere: inside the world, at and past its edges, where the scaled position
/// reaches 2³¹, and the values that the conversion to a whole number treats apart.
float AnyCoordinate(TestRandom& random)
{
    const float fEdge = PSBroadPhaseMgr::kfWorldHalfSize;
    // The nextafter values are the floats directly on either side of each edge, and 1e-40 is below
    // the smallest normal float.
    const float afSpecial[] = {0.0f,
                               -0.0f,
                               1e-40f,
                               -1e-40f,
                               fEdge,
                               -fEdge,
                               std::nextafter(fEdge, 0.0f),
                               std::nextafter(fEdge, 1e9f),
                               std::nextafter(-fEdge, 0.0f),
                               std::nextafter(-fEdge, -1e9f),
                               3e38f,
                               -3e38f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
    switch (random.Index(4)) {
    case 0: return afSpecial[random.Index(std::size(afSpecial))];
    case 1: return random.Float(-1.01f * fEdge, 1.01f * fEdge);
    case 2: return (random.Index(2) ? fEdge : -fEdge) + random.Float(-0.01f, 0.01f);
    default: return random.Float(-50.0f, 50.0f);
    }
}

TEST(BroadPhase, BoxesQuantiseInLanesToThePositionsOfThePlainPath)
{
    TestPhysics world;
    const PSBroadPhaseMgr& broadPhase = *gpPhysicMgrPtr->mpBroadPhaseMgr;
    TestRandom random(12);
    for (u32 i = 0; i < 100000; ++i) {
        BUAABB box;
        // Braces evaluate their elements from left to right, so the draws come in a fixed order
        // and a failing index can be repeated.
        box.mMin = {AnyCoordinate(random), AnyCoordinate(random), AnyCoordinate(random)};
        // Most boxes are the right way round; some have a maximum below the minimum.
        box.mMax =
            random.Index(4) == 0
                ? BUVector3{AnyCoordinate(random), AnyCoordinate(random), AnyCoordinate(random)}
                : box.mMin + random.Vector(0.0f, random.Index(2) ? 0.01f : 100.0f);
        // Both outputs of a call lie end to end in one array, so a single comparison covers all
        // six numbers.
        u32 auiPlain[6], auiLanes[6];
        broadPhase.QuantizeBoxPlain(auiPlain, auiPlain + 3, box);
        broadPhase.QuantizeBox(auiLanes, auiLanes + 3, box);
        ASSERT_TRUE(std::equal(auiPlain, auiPlain + 6, auiLanes))
            << i << ": " << box.mMin.x << " " << box.mMin.y << " " << box.mMin.z << " to "
            << box.mMax.x << " " << box.mMax.y << " " << box.mMax.z;
    }
}

TEST(BroadPhase, FlagsDecideWhoPairsEvenBeyondTheEdgeOfTheWorld)
{
    TestPhysics world;
    std::vector<const TestPhysicObj*> balls;
    for (const PSEntityFlags_e uiFlags :
         {PSEntityFlags_e{}, PSEntityFlags_e{}, PSEntityFlags_e{}, kEntityFlag_PairingGroup,
          kEntityFlag_PairingGroup, kEntityFlag_NeverPair}) {
        // All balls share one spot, so only their flags can keep two of them from pairing.
        balls.push_back(&world.AddBall({7000, -7000, 0}, 1.0f, 0.0f));
        (*balls.back())->AddEntityFlags(uiFlags);
    }
    world.Step();
    std::vector<u32> counts;
    for (const TestPhysicObj* pBall : balls)
        counts.push_back((*pBall)->mObjPairReferences.GetCount());
    // The three balls without flags pair with each other, two pairs apiece. The two in the pairing
    // group have only one another, and the last has none.
    EXPECT_THAT(counts, testing::ElementsAre(2, 2, 2, 1, 1, 0));
}

TEST(BroadPhaseQueries, RaysAndSpheresFindWhatGeometrySays)
{
    TestPhysics world;
    TestRandom random;
    std::vector<std::pair<BUSphere, GameObjHandle>> balls;
    for (u32 i = 0; i < 300; ++i) {
        const BUSphere ball{random.Point(40.0f), i < 3 ? 12.0f : random.Float(0.5f, 3.0f)};
        balls.emplace_back(ball, world.AddBall(ball.mOrigin, ball.mfRadius, 0.0f).GetHandle());
    }
    world.Step();

    u32 uiNbHits = 0;
    for (u32 i = 0; i < 500; ++i) {
        const BUVector3 vOrigin = random.Point(45.0f), vDirection = random.Direction();
        const float fLength = random.Float(1.0f, 60.0f), fRadius = random.Float(0.1f, 8.0f);
        u32 uiNbTouched = 0;
        bool bStartsInside = false;
        float fNearest = fLength;
        GameObjHandle hNearest = kGameObjHandleInvalid;
        for (const auto& [ball, hBall] : balls) {
            uiNbTouched += ball.IsOverlapping(vOrigin, fRadius);
            bStartsInside |= ball.IsOverlapping(vOrigin, 0.0f);
            const BUVector3 vToBall = ball.mOrigin - vOrigin;
            // The cross product with a unit direction is the distance from the ball's centre to
            // the line of the ray. A centre 10 ahead and 3 aside with radius 5 gives 25 - 9 = 16,
            // a half chord of 4 and an entry at 10 - 4 = 6.
            const float fSqrHalfChord =
                BUSqr(ball.mfRadius) - SqrLength(Cross(vToBall, vDirection));
            // A line that misses has a negative square here; the clamp keeps the root from
            // becoming NaN, and the next condition rejects the miss.
            const float fEntry = Dot(vToBall, vDirection) - std::sqrt(BUMax(fSqrHalfChord, 0.0f));
            // Entries behind the origin are dropped, and as fNearest starts at the full length, so
            // are those past the ray's end.
            if (fSqrHalfChord > 0.0f && fEntry > 0.0f && fEntry < fNearest) {
                fNearest = fEntry;
                hNearest = hBall;
            }
        }

        PSSphereCastIn cast{.origin = vOrigin, .fRadius = fRadius, .uiObjCollisionWithType = 1};
        EXPECT_EQ(gpRaycastMgrPtr->TestSphereCast(cast), uiNbTouched);
        // From inside a ball the entry lies behind the origin, so the geometry above has no answer
        // to compare with.
        if (bStartsInside)
            continue;
        PSRayIntersectOut out;
        gpRaycastMgrPtr->TestRayIntersection(
            {.origin = vOrigin, .ray = vDirection * fLength, .uiObjCollisionFlags = 1}, out);
        // A ray that meets nothing must leave the invalid handle here, as hNearest still holds it.
        EXPECT_EQ(out.uiObjHandle, hNearest);
        uiNbHits += hNearest != kGameObjHandleInvalid;
    }
    EXPECT_GT(uiNbHits, 50u);
}

TEST(BroadPhaseQueries, ARayReportsEveryBodyEvenIfItsOwnerDestroysThem)
{
    TestPhysics world;
    // Kept 50 above the ray, so that the owner is not among the bodies hit.
    TestPhysicObj& owner = world.AddBall({0, 50, 0}, 0.5f, 0.0f);
    std::vector<TestPhysicObj*> targets;
    for (const float fX : {4.0f, 2.0f, 8.0f})
        targets.push_back(&world.AddBall({fX, 0, 0}, 0.5f, 0.0f));
    world.Step();

    std::vector<float> fractions;
    owner.onMessage = [&](u32 uiMessage, void* pData) {
        ASSERT_EQ(uiMessage, kMessage_RayHitObject);
        const auto& hit = *static_cast<PSRayIntersectionOut*>(pData);
        EXPECT_EQ(hit.hGameObj, targets[fractions.size()]->GetHandle());
        EXPECT_EQ(hit.uiTag, 7u);
        // The body goes while the query is still reporting, and the remaining targets must be
        // reported all the same. The index is the number of hits so far, so the fraction is added
        // only afterwards.
        targets[fractions.size()]->DestroyBody();
        fractions.push_back(hit.fK);
    };
    PSRayIntersectOut out;
    gpRaycastMgrPtr->TestRayIntersection({.ray = {10, 0, 0},
                                          .uiObjCollisionFlags = 1,
                                          .uiIntersectFlag = kIntersectFlag_ReportAllObjects,
                                          .uiTag = 7,
                                          .hRaycastOwner = owner.GetHandle()},
                                         out);
    // Reports come in the order the balls were added, not by distance. The first, centred at 4
    // with radius 0.5, is entered at 3.5 of 10, hence 0.35.
    EXPECT_THAT(fractions, testing::Pointwise(testing::FloatNear(1e-4f), {0.35f, 0.15f, 0.75f}));
    // Only the owner's body is left.
    EXPECT_EQ(gpPhysicMgrPtr->mpBroadPhaseMgr->muiNbHandles, 1u);
}

TEST(BroadPhaseQueries, AnArcReachesABodyAtTheVeryEdgeOfItsCircle)
{
    // The axis lies a sixteenth of a turn from the first bound, half way between two eighths.
    const BUVector3 vBound{10.0f * std::cos(kfPi / 8), 0, 10.0f * std::sin(kfPi / 8)};
    TestPhysics world;
    // The ball reaches in to 9.7, but the bounds lie at x = 9.24, so a search of the space between
    // the bounds alone, without the bulge of the arc out to 10, would miss it.
    world.AddBall({10.2f, 0, 0}, 0.5f, 0.0f);
    world.Step();

    TestArcCircleCollisionInputData in;
    in.vCenter = kvZero;
    in.vBoundPts[0] = vBound;
    // Mirrored in z, so the arc spans an eighth of a turn with its middle on the x axis.
    in.vBoundPts[1] = Mul(vBound, {1, 1, -1});
    in.fCircleRadius = 10.0f;
    in.uiObjCollisionWithType = 1;
    TestArcCircleCollisionOutputData out;
    ASSERT_TRUE(gpRaycastMgrPtr->TestArcCircleCollision(in, out));
    EXPECT_THAT(out.vColPos, IsNear({9.7f, 0, 0}, 0.01f));
}

} // namespace
