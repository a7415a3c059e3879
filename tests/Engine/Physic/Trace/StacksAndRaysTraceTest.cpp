/*
 * Runs two heavy scenes, leaning stacks of boxes and rays cast at a field of triangles, and
 * compares the outcome with recorded traces. The stacks are judged by their final places alone.
 * For the rays, a sample of hit points is kept in full and a digest covers the triangle met by
 * every ray.
 */
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Support/TestPhysics.h"
#include "Support/TestRandom.h"
#include "TraceFile.h"

#include <cmath>
#include <cstdio>

namespace {

// The benchmarks' scenes, so that what is timed is also what is checked.

constexpr u32 kStackHeight = 10;
constexpr u32 kNbStacks = 25;
constexpr u32 kStepsUpright = TestPhysics::kStepsUpright;
constexpr u32 kNbSteps = 600;

constexpr u32 kNbTriangles = 50000;
constexpr u32 kNbRays = 10000;
/// One ray in this many has its place on file; every hit counts towards the digest.
constexpr u32 kPlaceEvery = 50;

} // namespace

TEST(Trace, StacksStandAndFallAsBefore)
{
    TestPhysics world;
    world.AddGround();
    const TestPhysics::Stacks stacks =
        world.AddStacks(kNbStacks, kStackHeight, kPSActivationState_AlwaysActive);
    const std::vector<TestPhysicObj*>& boxes = stacks.boxes;
    // Set straight every so often, as the benchmark does, and left to lean over at the end.
    for (u32 uiStep = 1; uiStep <= kNbSteps; ++uiStep) {
        world.Step();
        // The second condition leaves the stacks at least four such intervals to lean and fall
        // before the end.
        if (uiStep % kStepsUpright == 0 && uiStep + 4 * kStepsUpright <= kNbSteps)
            stacks.Upright();
    }

    TraceFile trace("stacks.txt");
    for (u32 i = 0; i < boxes.size(); ++i) {
        // The axis shows up a box that ends in the same place but turned another way.
        trace.Add("box" + std::to_string(i), boxes[i]->Position());
        trace.Add("axis" + std::to_string(i), (*boxes[i])->mTransform.Right());
    }
    trace.Check();
}

TEST(Trace, RaysHitTheHillsWhereTheyDidBefore)
{
    // 50000 / 2 = 25000, whose root of 158.1 rounds up to 159 cells a side. At two triangles a
    // cell that makes 50562, which the resize cuts to the exact number.
    const auto uiNbCells = static_cast<u32>(std::ceil(std::sqrt(kNbTriangles / 2)));
    std::vector<DWTriangle> hills = Hills(uiNbCells);
    hills.resize(kNbTriangles);
    const TestMaps engine({DWCollisionMap().AddTriangles(hills).Chunk()});
    // Hits come back as pointers, so the first triangle's address is needed to turn them into
    // indices, which stay the same from run to run.
    const PSEnvMapColTri* pFirst = TestMaps::CollisionMap().mTriangles.data();

    const struct {
        const char* pszName;
        BUVector3 vRay;
        float fRadius;
    } kinds[] = {
        {"vertical", {0, -20, 0}, 0.0f},
        {"slanted", {80, -6, 60}, 0.0f},
        {"thick", {0, -20, 0}, 0.4f},
    };
    TraceFile trace("rays.txt");
    for (const auto& kind : kinds) {
        // Started afresh for each kind, so that no kind depends on how many numbers the others
        // drew.
        TestRandom random;
        u64 uiDigest = 14695981039346656037u;
        u32 uiNbHits = 0;
        for (u32 i = 0; i < kNbRays; ++i) {
            const BUVector3 vPlace =
                Mul(random.Point(0.5f * static_cast<float>(uiNbCells - 4)), {1, 0, 1});
            PSRayIntersectOut out;
            // The ray is centred on its place: the vertical one starts 10 above and ends 10 below.
            const bool bHit = gpRaycastMgrPtr->TestRayIntersection(
                EnvRay(vPlace - kind.vRay * 0.5f, kind.vRay, kind.fRadius), out);
            // Which triangle each ray meets must not change at all.
            const s64 iTriangle = bHit && out.pTriangleHit ? out.pTriangleHit - pFirst : -1;
            // A miss goes in as 1 and triangle 0 as 2. Multiplying after each step makes the order
            // of the results count as well as their values.
            uiDigest = (uiDigest ^ static_cast<u64>(iTriangle + 2)) * 1099511628211u;
            uiNbHits += bHit;
            if (i % kPlaceEvery == 0) {
                trace.Add(std::string(kind.pszName) + std::to_string(i), out.intersectionPoint);
                trace.Add(std::string(kind.pszName) + "k" + std::to_string(i),
                          {out.fK, out.normal.y, 0.0f});
            }
        }
        char szDigest[32];
        std::snprintf(szDigest, sizeof(szDigest), "%016llx",
                      static_cast<unsigned long long>(uiDigest));
        // The digest travels in the label, which is compared as text, because a float cannot hold
        // 64 bits.
        trace.Add(std::string(kind.pszName) + "-hits-" + szDigest,
                  {static_cast<float>(uiNbHits), 0.0f, 0.0f});
    }
    trace.Check();
}
