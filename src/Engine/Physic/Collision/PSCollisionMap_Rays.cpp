#include "Engine/Physic/Collision/PSCollisionMap.h"

#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/PSRequestUtils.h"

#include <algorithm>

namespace {

constexpr size_t kCacheLine = 64;

struct PSNodeDistancePair {
    bool operator<(const PSNodeDistancePair& other) const
    {
        return fDistanceToRay != other.fDistanceToRay ? fDistanceToRay < other.fDistanceToRay
                                                      : pNode->uiIndex < other.pNode->uiIndex;
    }

    const PSOctreeNode* pNode;
    float fDistanceToRay;
};

/// Whether the ray, as far as the fraction `fK`, touches the box grown by its radius.
bool CheckCollisionBetweenCapsuleAndNode(const BUBox& box, const PSRayIntersectIn& in, float fK)
{
    constexpr float kfMinMotion = 1e-4f;

    const BUVector3 vLow = box.GetMin() - in.fRadius - in.origin;
    const BUVector3 vHigh = box.GetMax() + in.fRadius - in.origin;
    float fFirst = 0.0f;
    float fLast = 1.0f;
    for (u32 i = 0; i < 3; ++i) {
        const float fMotion = fK * in.ray[i];
        if (BUMax(fMotion, 0.0f) < vLow[i] || BUMin(fMotion, 0.0f) > vHigh[i])
            return false;
        if (BUAbs(fMotion) >= kfMinMotion) {
            const float fAtLow = vLow[i] / fMotion;
            const float fAtHigh = vHigh[i] / fMotion;
            fFirst = BUMax(fFirst, BUMin(fAtLow, fAtHigh));
            fLast = BUMin(fLast, BUMax(fAtLow, fAtHigh));
        }
    }
    return fFirst <= fLast;
}

/// Lists the leaves that a thick ray touches, roughly front to back.
void FindIntersectingNodes(const PSOctree& octree, const PSRayIntersectIn& in,
                           BUArray<PSNodeDistancePair>& leaves)
{
    constexpr u32 kGrowth = 512;
    octree.ForEachLeaf(
        [&](const BUBox& box) { return CheckCollisionBetweenCapsuleAndNode(box, in, 1.0f); },
        [&](const PSOctreeNode& node) {
            if (leaves.IsFull())
                leaves.Reallocate(leaves.GetCapacity() + kGrowth);
            leaves.Append({&node, Dot(in.ray, node.box.mOrigin)});
        });
    std::sort(leaves.begin(), leaves.end());
}

} // namespace

bool PSCollisionMapBC::CheckRayIntersectionNoRadius(const PSRayIntersectIn& in,
                                                    PSRayIntersectOut& out, float& fMaxK)
{
    PSEnvRayContact contact;
    const auto Hits = [&](const PSOctreeNode& node) {
        const Leaf& leaf = mLeaves[node.uiIndex];
        if (in.uiIntersectFlag & kIntersectFlag_ReportAllTriangles)
            return CheckRayIntersectionLeaf(leaf, in, out, fMaxK, contact, false);
        return CheckThinRayIntersectionLeaf(leaf, in, out, fMaxK, contact);
    };
    const bool bStopAtFirst = in.uiIntersectFlag & kIntersectFlag_FirstContact;
    return mOctree.CastRay(in.origin, in.ray, fMaxK, bStopAtFirst, Hits);
}

bool PSCollisionMapBC::CheckRayIntersectionWithRadius(const PSRayIntersectIn& in,
                                                      PSRayIntersectOut& out, float& fMaxK)
{
    constexpr u32 kUsualMaxLeaves = 3072;
    MMAutoWorkBuffer<PSNodeDistancePair> room(kUsualMaxLeaves);
    BUArray<PSNodeDistancePair> leaves(room.Span());
    FindIntersectingNodes(mOctree, in, leaves);

    PSEnvRayContact contact;
    bool bHit = false;
    for (const PSNodeDistancePair& pair : leaves) {
        if (CheckCollisionBetweenCapsuleAndNode(pair.pNode->box, in, fMaxK)) {
            const Leaf& leaf = mLeaves[pair.pNode->uiIndex];
            bHit |= CheckRayIntersectionLeaf(leaf, in, out, fMaxK, contact, true);
        }
        if (fMaxK == 0.0f)
            break;
    }
    return bHit;
}

bool PSCollisionMapBC::CheckThinRayIntersectionLeaf(const Leaf& leaf, const PSRayIntersectIn& in,
                                                    PSRayIntersectOut& out, float& fMaxK,
                                                    PSEnvRayContact& contact) const
{
    // Most triangles fail on their planes alone; the triangle itself is read only for a hit.
    bool bHit = false;
    if (!leaf.triangles.empty()) {
        const std::span<const RayTriangle> tris(mRayTriangles.data() +
                                                    (leaf.triangles.data() - mTriangleRefs.data()),
                                                leaf.triangles.size());
        // The leaf's stretch of records is loaded at once rather than line after line.
        const auto* pBytes = reinterpret_cast<const char*>(tris.data());
        for (size_t uiByte = 0; uiByte < tris.size_bytes(); uiByte += kCacheLine)
            __builtin_prefetch(pBytes + uiByte);
        for (const RayTriangle& tri : tris) {
            PSRequestUtils::ThinRayCrossing crossing;
            if (PSRequestUtils::CrossesTriangle(tri.plane, tri.edges, in, fMaxK, crossing))
                bHit |= PSRequestUtils::TakeThinRayHit(*tri.pTriangle, *tri.pMaterial,
                                                       tri.plane.mNormal, in, crossing, out, fMaxK,
                                                       contact);
        }
    }
    return PSRequestUtils::CheckRayIntersectionEnvColPrim(in, out, leaf.prims, leaf.instances,
                                                          fMaxK, contact) ||
           bHit;
}

bool PSCollisionMapBC::CheckRayIntersectionLeaf(const Leaf& leaf, const PSRayIntersectIn& in,
                                                PSRayIntersectOut& out, float& fMaxK,
                                                PSEnvRayContact& contact, bool bWithRadius) const
{
    bool bHit = false;
    if (in.uiIntersectFlag & kIntersectFlag_ReportAllTriangles) {
        const GameObjHandle hOwner = PSRequestUtils::ResolveRayOwner(in.hRaycastOwner);
        if (hOwner == kGameObjHandleInvalid)
            return false;
        for (PSEnvMapColTri* pTri : leaf.triangles) {
            bHit |= PSRequestUtils::ReportTriangleHit(hOwner, *pTri, in, out, fMaxK, contact,
                                                      bWithRadius);
        }
        return bHit;
    }

    // A leaf's triangles are scattered, so their cache misses are made to overlap.
    for (const PSEnvMapColTri* pTri : leaf.triangles)
        __builtin_prefetch(pTri);

    const auto Test = PSRequestUtils::GetTriangleTest(bWithRadius);
    for (PSEnvMapColTri* pTri : leaf.triangles)
        bHit |= Test(*pTri, in, out, fMaxK, contact);
    return PSRequestUtils::CheckRayIntersectionEnvColPrim(in, out, leaf.prims, leaf.instances,
                                                          fMaxK, contact) ||
           bHit;
}
