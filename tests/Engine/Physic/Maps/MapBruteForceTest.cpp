// The octrees and the caches against a pass over everything that the scene was built from.

#include "Engine/Physic/Collision/PSColPrimCache.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Support/TestMaps.h"
#include "Support/TestRandom.h"
#include "Support/TestShapes.h"

#include <gmock/gmock.h>

#include <set>

namespace {

// The masks in the tests below are written for exactly these four materials, one bit each.
constexpr u32 kNbMaterials = 4;

/// Material i has the collision type 1 << i.
struct Surface {
    u32 uiEnvironment;
    u32 uiMaterial;

    [[nodiscard]] bool Matches(u64 uiWith, u64 uiExclude) const
    {
        // Both masks are read at the bit of the material. With 0b0110 materials 1 and 2 match, and
        // excluding 0b0100 then leaves only material 1.
        return uiWith >> uiMaterial & 1 && !(uiExclude >> uiMaterial & 1);
    }
};

struct Hit {
    float fMeasure; ///< A fraction or a distance.
    Surface surface;
    bool bTriangle;
};

// Whatever Build puts into a map it also notes in the plain lists mTriangles and mSolids. The
// tests walk those lists for the expected answer and compare it with what the engine finds through
// its octrees and caches.
class MapBruteForce : public testing::Test {
protected:
    struct Triangle {
        Surface surface;
        PSEnvColTriangleData data;
        bool bTwoSided;
    };
    struct Solid {
        Surface surface;
        TestShape shape;
    };

    /// Hills with loose triangles, shapes and props, and a second map of the old version among
    /// them.
    MapBruteForce()
        : mEngine({Build(0, Hills(24)).Chunk(), Build(1, {}).Chunk(DWCollisionMap::kOldVersion)})
    {
    }

    DWCollisionMap Build(u32 uiEnvironment, const std::vector<DWTriangle>& ground)
    {
        DWCollisionMap map;
        for (u32 i = 0; i < kNbMaterials; ++i)
            map.AddMaterial({.name = std::to_string(i), .uiCollisionType = 1u << i});
        // Map and list must get the same corners, material and sidedness, or the expected answers
        // no longer describe the scene.
        const auto AddTriangle = [&](const DWTriangle& corners, u32 uiMaterial, bool bTwoSided) {
            map.AddTriangles({&corners, 1}, uiMaterial, bTwoSided);
            mTriangles.push_back({{uiEnvironment, uiMaterial}, {}, bTwoSided});
            mTriangles.back().data.SetVertices(corners[0], corners[1], corners[2]);
        };
        for (const DWTriangle& corners : ground)
            AddTriangle(corners, 0, false);
        for (u32 i = 0; i < 100; ++i) {
            const BUVector3 v = mRandom.Point(10.0f);
            AddTriangle({v, v + mRandom.Point(3.0f), v + mRandom.Point(3.0f)}, i % 4, i % 3 == 0);
        }

        // One shape of each kind, each with its own material, so a wrong surface in a result is
        // noticed.
        const std::vector<DWColPrim> kinds = {
            {DWShape::Sphere(0.8f), mRandom.Pose(1.5f), 0},
            {DWShape::Capsule(0.4f, 0.8f), mRandom.Pose(1.5f), 1},
            {DWShape::Box({0.5f, 0.7f, 0.9f}), mRandom.Pose(1.5f), 2},
            {DWShape::Hull(DWConvexHull::Box(BUVector3(0.6f))), mRandom.Pose(1.5f), 3}};
        const u32 uiProp = map.AddProp(kinds);
        // Each map gets 10 copies of the four shapes, 40 in all, and 10 single shapes besides. The
        // two maps together hold the 80 copies that the cache test counts.
        for (u32 i = 0; i < 10; ++i) {
            const BUMatrix pose = mRandom.Pose(10.0f);
            map.AddInstance(uiProp, pose);
            // The pose within the prop is applied first, then that of the copy.
            for (const DWColPrim& prim : kinds)
                AddSolid(uiEnvironment, {prim.shape, prim.pose * pose, prim.uiMaterial});

            const DWColPrim single{kinds[i % 4].shape, mRandom.Pose(10.0f), i % 3};
            map.AddShape(single);
            AddSolid(uiEnvironment, single);
        }
        return map;
    }

    void AddSolid(u32 uiEnvironment, const DWColPrim& prim)
    {
        mSolids.push_back({{uiEnvironment, prim.uiMaterial}, TestShape(prim.shape, prim.pose)});
    }

    /// Negative for a miss.
    static float CastAt(const Triangle& tri, const PSRayIntersectIn& in)
    {
        // A one-sided triangle is not hit from behind, that is by a ray running along its normal.
        if (!tri.bTwoSided && Dot(tri.data.Plane.mNormal, in.ray) > 0.0f)
            return -1.0f;
        // For a sweep the engine's own test of a single triangle is the reference. What is checked
        // then is the search, not the contact itself.
        if (in.pSphere) {
            PSCheckColOut out;
            return in.pSphere->CheckEnvCol(&tri.data, {.vel = in.ray}, out) ? out.fColTime : -1.0f;
        }

        // Cramer's rule for origin + t ray = a + u (b - a) + v (c - a).
        const auto& [a, b, c] = tri.data.Vertex;
        const BUVector3 vOffset = in.origin - a;
        // For a = 0, b = (1, 0, 0), c = (0, 0, 1), a start at (0.25, 1, 0.25) and a ray of (0, -2,
        // 0), the volume is -2, which gives u = v = 0.25 and t = 0.5. A ray parallel to the
        // triangle has volume 0, and the infinite or undefined quotients fail the comparisons
        // below, so it counts as a miss.
        const float fVolume = Dot(b - a, Cross(in.ray, c - a));
        const float u = Dot(vOffset, Cross(in.ray, c - a)) / fVolume;
        const float v = Dot(in.ray, Cross(vOffset, b - a)) / fVolume;
        const float t = Dot(c - a, Cross(vOffset, b - a)) / fVolume;
        // t may be negative for a triangle behind the start, which the caller drops like any other
        // miss.
        return u >= 0.0f && v >= 0.0f && u + v <= 1.0f && t <= 1.0f ? t : -1.0f;
    }

    [[nodiscard]] std::vector<Hit> AllHits(const PSRayIntersectIn& in) const
    {
        std::vector<Hit> hits;
        const auto Add = [&](float fK, const Surface& surface, bool bTriangle) {
            if (fK >= 0.0f &&
                surface.Matches(in.uiEnvCollideWithFlags, in.uiEnvExcludeCollisionFlags))
                hits.push_back({fK, surface, bTriangle});
        };
        // A sweep is expected to report no triangle pointer, so its hits are not marked as
        // triangles.
        for (const Triangle& tri : mTriangles)
            Add(CastAt(tri, in), tri.surface, !in.pSphere);
        for (const Solid& solid : mSolids) {
            PSRayIntersectOut out;
            // Each solid starts with a fresh limit of 1, so a near one does not hide those behind
            // it.
            if (float fK = 1.0f; solid.shape->TestColPrimRayIntersection(in, out, fK))
                Add(fK, solid.surface, false);
        }
        return hits;
    }

    /// Whether the hit is one of the nearest, with the right surface.
    static bool IsNearest(const Hit& found, const std::vector<Hit>& hits)
    {
        // Surfaces this close count as equally near, and either may be reported. With hits at 0.5
        // and 0.5004 both pass, but 0.52 fails because 0.5 is clearly nearer. An empty list gives
        // false.
        constexpr float kfTolerance = 1e-3f;
        bool bAmong = false;
        for (const Hit& hit : hits) {
            if (hit.fMeasure < found.fMeasure - kfTolerance)
                return false;
            bAmong |= hit.fMeasure < found.fMeasure + kfTolerance &&
                      hit.surface.uiEnvironment == found.surface.uiEnvironment &&
                      hit.surface.uiMaterial == found.surface.uiMaterial &&
                      hit.bTriangle == found.bTriangle;
        }
        return bAmong;
    }

    static Hit ToHit(const PSRayIntersectOut& out, float fK)
    {
        return {fK,
                {EnvironmentHandleGetIdx(out.hEnvHandle), out.uiEnvColMatIndex},
                out.pTriangleHit != nullptr};
    }

    TestRandom mRandom;
    std::vector<Triangle> mTriangles;
    std::vector<Solid> mSolids;
    // Must stay the last member: its initializer calls Build, which draws from mRandom and fills
    // both lists, so those have to exist already.
    TestMaps mEngine;
};

TEST_F(MapBruteForce, RaysAndSweepsFindTheNearestSurfaceCachedOrNot)
{
    PSColPrimCache cache;
    // The sphere takes in the whole scene with all collision types, so the cache must give the
    // same answers as the octrees.
    cache.Update({kvZero, 40.0f}, nullptr, ~u64{0}, nullptr);
    ASSERT_EQ(cache.muiNbEnvColPrimInstances, 80u) << "more copies than there are flags";

    u32 uiNbHits = 0;
    for (u32 i = 0; i < 2000; ++i) {
        SCOPED_TRACE(i);
        const BUVector3 vRay =
            i % 5 == 0 ? BUVector3::Axis(i % 3) * mRandom.Float(-15, 15) : mRandom.Point(15.0f);
        PSRayIntersectIn in = EnvRay(mRandom.Point(13.0f), vRay, i % 2 ? 0.4f : 0.0f);
        // The periods 7 and 11 share no factor, so the filters occur alone and together. At i = 77
        // only material 1 is left.
        in.uiEnvCollideWithFlags = i % 7 == 0 ? 0b0110 : 0b1111;
        in.uiEnvExcludeCollisionFlags = i % 11 == 0 ? 0b0100 : 0;
        // The query keeps a pointer to this sphere, so it has to live through all the calls below.
        // Thin rays pass null, which also selects the exact formula in CastAt.
        PSColSphere sphere(in.origin, in.fRadius);
        in.pSphere = in.fRadius > 0.0f ? &sphere : nullptr;
        const std::vector<Hit> hits = AllHits(in);

        PSRayIntersectOut out, cachedOut;
        PSEnvRayContact contact;
        float fCachedK = 1.0f;
        ASSERT_EQ(gpRaycastMgrPtr->TestRayIntersection(in, out) != 0, !hits.empty());
        // The cache takes the limit in fCachedK and returns the fraction there, while the manager
        // returns it in out.fK.
        ASSERT_EQ(cache.CheckRayIntersection(in, cachedOut, fCachedK, contact), !hits.empty());
        if (hits.empty())
            continue;
        ++uiNbHits;
        ASSERT_TRUE(IsNearest(ToHit(out, out.fK), hits));
        ASSERT_TRUE(IsNearest(ToHit(cachedOut, fCachedK), hits));
        ASSERT_EQ(out.uiCollisionType, 1u << out.uiEnvColMatIndex);
        ASSERT_LE(Dot(out.normal, in.ray), 0.0f);

        // The first contact need not be the nearest, so only the kind of result is checked.
        in.uiIntersectFlag = kIntersectFlag_FirstContact;
        ASSERT_EQ(gpRaycastMgrPtr->TestRayIntersection(in, out),
                  kRayIntersectResult_CollisionWithEnv);
    }
    // Guards against a scene so sparse that the loop would prove nothing.
    EXPECT_GT(uiNbHits, 500u);
}

TEST_F(MapBruteForce, ArcsFindTheNearestPoint)
{
    u32 uiNbHits = 0;
    for (u32 i = 0; i < 500; ++i) {
        SCOPED_TRACE(i);
        const BUVector3 v = mRandom.Point(10.0f);
        // An odd i ignores normals with y from 0.9 to 2, the nearly level ground. An even one has
        // its maximum below its minimum, an empty range that ignores nothing. The mask leaves out
        // material 2.
        const TestArcCircleCollisionInputData in{
            .vCenter = v,
            .vBoundPts = {v + mRandom.Direction(), v + mRandom.Direction()},
            .fCircleRadius = 4.0f,
            .fNormalYIgnoreMin = 0.9f,
            .fNormalYIgnoreMax = i % 2 ? 2.0f : 0.0f,
            .uiEnvCollisionWithType = 0b1011};
        TestArcCircleCollisionIn arc;
        // The same prepared arc goes to every single test below, while the manager gets the raw
        // input.
        ASSERT_TRUE(PSRaycastMgr::MakeArc(in, arc));

        std::vector<Hit> hits;
        BUVector3 vPoint;
        for (const auto& [surface, tri, bTwoSided] : mTriangles) {
            // Starts afresh for each triangle, so all hits are collected and not just ones nearer
            // than the last.
            float fDist = in.fCircleRadius;
            const auto& [a, b, c] = tri.Vertex;
            if (surface.Matches(0b1011, 0) && !arc.IgnoresNormal(tri.Plane.mNormal) &&
                PSRequestUtils::TestArcVsTriangle(arc, a, b, c, fDist, vPoint))
                hits.push_back({fDist, surface, true});
        }
        for (const auto& [surface, shape] : mSolids) {
            float fDist = in.fCircleRadius;
            if (surface.Matches(0b1011, 0) && shape->TestArcIntersection(arc, fDist, vPoint))
                hits.push_back({fDist, surface, false});
        }

        TestArcCircleCollisionOutputData out;
        ASSERT_EQ(gpRaycastMgrPtr->TestArcCircleCollision(in, out), !hits.empty());
        const Hit found{out.fOutDistance,
                        {EnvironmentHandleGetIdx(out.hEnvHandle), out.uiEnvColMatIndex},
                        out.uiFlags != 0};
        ASSERT_TRUE(hits.empty() || IsNearest(found, hits));
        uiNbHits += !hits.empty();
    }
    EXPECT_GT(uiNbHits, 100u);
}

// If the point lies over the triangle, on the inner side of all three edges, the distance to the
// plane is the answer. Otherwise the nearest point is on an edge, and the smallest of the three
// edge distances counts.
float DistanceTo(const PSEnvColTriangleData& tri, const BUVector3& vPoint)
{
    bool bAbove = true;
    float fSqrToEdges = kfFloatMax;
    for (u32 i = 0; i < 3; ++i) {
        bAbove &= Dot(Cross(tri.GetEdgeVector(i), vPoint - tri.Vertex[i]), tri.Plane.mNormal) >= 0;
        const BUVector3 vNearest =
            BUVector3(vPoint).ProjectClamped(tri.Vertex[i], tri.GetEdgeVector(i), 0.0f, 1.0f);
        fSqrToEdges = BUMin(fSqrToEdges, SqrDistance(vPoint, vNearest));
    }
    return bAbove ? BUAbs(tri.Plane.GetDist(vPoint)) : std::sqrt(fSqrToEdges);
}

TEST_F(MapBruteForce, CachesAndSubCachesHoldWhatTouchesTheirSpheres)
{
    const auto TrianglesNear = [](const BUSphere& sphere, u64 uiTypes) {
        // A multiset, so that a triangle gathered twice, say from two leaves, makes the comparison
        // fail.
        std::multiset<const PSEnvMapColTri*> near;
        for (const u32 uiMap : {0, 1}) {
            for (const PSEnvMapColTri& tri : TestMaps::CollisionMap(uiMap).mTriangles) {
                if (tri.pColMaterial->uiCollisionType & uiTypes &&
                    DistanceTo(tri.mPrim, sphere.mOrigin) <= sphere.mfRadius + 0.5f)
                    near.insert(&tri);
            }
        }
        return near;
    };
    const auto Held = [](const PSColPrimCache& cache) {
        return std::multiset<const PSEnvMapColTri*>(cache.GetTriangles().begin(),
                                                    cache.GetTriangles().end());
    };

    PSColPrimCache cache, subCache;
    for (u32 i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const BUSphere sphere{mRandom.Point(10.0f), mRandom.Float(1.0f, 5.0f)};
        const u64 uiTypes = i % 2 ? 0b1111 : 0b0101;
        cache.Update(sphere, nullptr, uiTypes, nullptr);
        ASSERT_EQ(Held(cache), TrianglesNear(sphere, uiTypes));

        for (const auto& [surface, shape] : mSolids) {
            const BUVector3 vCenter = shape->mWorldTransform.Trans();
            // Only shapes whose centre is inside the sphere are sure to be held. The cache may
            // hold others, so those are not checked.
            if (!surface.Matches(uiTypes, 0) || Distance(vCenter, sphere.mOrigin) > sphere.mfRadius)
                continue;
            // The cache has shape objects of its own, so a shape is recognised by its position. It
            // must be there exactly once.
            const auto IsThere = [&](const PSEnvColPrim* pPrim) {
                return Distance(pPrim->mpShape->mWorldTransform.Trans(), vCenter) < 1e-3f;
            };
            ASSERT_EQ(std::ranges::count_if(cache.GetPrims(), IsThere), 1);
        }

        // The small sphere stays within the parent's, whose radius is at least 1. The sub-cache is
        // filled from the parent alone and could not find anything beyond it.
        subCache.bSphere = {sphere.mOrigin + mRandom.Point(0.2f), 0.5f};
        subCache.UpdateSubCache(cache);
        ASSERT_EQ(Held(subCache), TrianglesNear(subCache.bSphere, uiTypes));
        // Triangles are filtered for the smaller sphere, but the shapes are taken over as they
        // are.
        ASSERT_TRUE(std::ranges::equal(subCache.GetPrims(), cache.GetPrims()));
    }
}

} // namespace
