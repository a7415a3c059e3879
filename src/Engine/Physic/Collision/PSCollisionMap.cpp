/*
 * Answers arc, volume and view queries on a collision map, and changes the state of its materials.
 * A query takes a fresh mark from BeginSearch, walks the octree leaves that its region reaches and
 * writes the mark into elements it meets, so that one listed in several leaves is handled once.
 * Since the marks lie in the elements, a query writes to the map, and two queries on one map must
 * not overlap: the later would overwrite the earlier one's marks. The material setters report
 * changes through the physics manager's flags.
 */
#include "Engine/Physic/Collision/PSCollisionMap.h"

#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRequestUtils.h"

namespace {

void AnnounceLostTypes(u64 uiTypes)
{
    gpPhysicMgrPtr->muiCollisionFlagsModifiedLastFrame |= static_cast<u32>(uiTypes);
    gpPhysicMgrPtr->muiFlags |= kPhysicMgrFlag_MaterialDisabled | kPhysicMgrFlag_MaterialsChanged;
}

void AnnounceGainedTypes()
{
    gpPhysicMgrPtr->muiFlags |= kPhysicMgrFlag_MaterialEnabled | kPhysicMgrFlag_MaterialsChanged;
}

// These mark an element, and tell whether the search meets it for the first time.

bool Claim(PSEnvMapColTri& tri, u32 uiSearch)
{
    return tri.mPrim.Claim(uiSearch);
}

template <class Element>
bool Claim(Element& element, u32 uiSearch)
{
    // The mark is written in any case. Search 2005 claims an element marked 2004 and leaves 2005
    // there; when another leaf lists it again, the two are equal and the claim fails.
    return std::exchange(element.muiCount, uiSearch) != uiSearch;
}

/// Appends the elements that the search has not met and that it wants, while there is room.
template <class T, class WantsFn>
void Collect(std::span<T* const> elements, u32 uiSearch, T** ppOut, u32& uiCount, u32 uiMax,
             WantsFn Wants)
{
    for (T* pElement : elements) {
        if (uiCount >= uiMax)
            return;
        // The claim comes first, so an element that is not wanted is marked too and is not tested
        // again in the next leaf.
        if (Claim(*pElement, uiSearch) && Wants(*pElement))
            ppOut[uiCount++] = pElement;
    }
}

bool IsInVolume(const PSEnvMapColTri& tri, const PSGetPrimInVolume& in)
{
    return (tri.pColMaterial->uiCollisionType & in.uiType) &&
           PSRequestUtils::TriangleTouchesSphere(tri.mPrim, in.sphere);
}

bool IsInVolume(const PSEnvColPrim& prim, const PSGetPrimInVolume& in)
{
    if (!(prim.mpColMaterial->uiCollisionType & in.uiType))
        return false;
    // The sphere is tested against the shape's box, so a shape is also given when the sphere
    // touches no more than a corner of that box.
    BUAABB bounds;
    prim.mpShape->CalculateAabb(prim.mpShape->mWorldTransform, bounds.mMin, bounds.mMax);
    return bounds.IntersectWithSphere(in.sphere);
}

bool IsInVolume(const PSEnvColPrimInstances& instance, const PSGetPrimInVolume& in)
{
    // One primitive of a wanted type is enough, and the box is that of the whole prop, so the
    // wanted primitive itself may lie outside the sphere.
    u64 uiTypes = 0;
    for (const PSEnvColPrim* pPrim : *instance.mpEnvColPrimList)
        uiTypes |= pPrim->mpColMaterial->uiCollisionType;
    return (uiTypes & in.uiType) && instance.mAabb.IntersectWithSphere(in.sphere);
}

/// Copies a triangle to the request's output unless it is out of sight.
void ClipTriangle(const PSEnvMapColTri& tri, PSGetPrimitivesFromViewRequest& request)
{
    if (request.mbVisibleOnly && !tri.mPrim.IsTwoSided() &&
        Dot(tri.mPrim.Plane.mNormal, request.mvCamLookAt) > 0.0f)
        return;

    // A plane's positive side is outside. Three corners beyond one plane drop the triangle; one or
    // two mark it as crossing. A triangle that is out of view but not wholly beyond a single plane
    // is kept.
    bool bCrosses = false;
    for (const BUPlane& plane : std::span(request.mpClippingPlanes, request.muiNbPlanes)) {
        u32 uiNbOutside = 0;
        for (const BUVector3& vCorner : tri.mPrim.Vertex)
            uiNbOutside += plane.GetDist(vCorner) > 0.0f;
        if (uiNbOutside == 3)
            return;
        bCrosses |= uiNbOutside != 0;
    }
    // The flag goes to the slot that the triangle is about to take, so it is written before the
    // count moves on. The caller must have checked that there is room.
    if (request.mpuiColPrimClipFlags)
        request.mpuiColPrimClipFlags[request.muiColPrimCount] =
            bCrosses ? kEnvViewClipFlag_Crosses : kEnvViewClipFlag_None;
    request.mpColPrimData[request.muiColPrimCount++] = tri;
}

/// One arc's search for its nearest point in one map.
class ArcSearch {
public:
    ArcSearch(const TestArcCircleCollisionIn& in, TestArcCircleCollisionOutputData& out)
        : mIn(in), mOut(out)
    {
    }

    // A box may pass all four tests and still lie clear of the sector, which costs time but loses
    // no hit.
    [[nodiscard]] bool Reaches(const BUBox& box) const
    {
        return !mIn.circlePlane.IsCompletelyOutside(box) &&
               !mIn.boundPlanes[0].IsCompletelyOutside(box) &&
               !mIn.boundPlanes[1].IsCompletelyOutside(box) &&
               box.ToAABB().IntersectWithSphere({mIn.vCenter, mIn.fCircleRadius});
    }

    void Test(const PSEnvMapColTri& tri)
    {
        const PSEnvColTriangleData& data = tri.mPrim;
        // The arc test stands last because it works directly on the result's distance and
        // position: a triangle turned down after it would leave them changed.
        if (!Matches(*tri.pColMaterial) || mIn.IgnoresNormal(data.Plane.mNormal) ||
            data.Plane.mNormal == kvZero ||
            !PSRequestUtils::TestArcVsTriangle(mIn, data.Vertex[0], data.Vertex[1], data.Vertex[2],
                                               mOut.fOutDistance, mOut.vColPos))
            return;
        Record(*tri.pColMaterial);
        mOut.uiFlags |= kResultFlag_HasTriangle;
        mOut.vNormal = data.Plane.mNormal;
        PSRequestUtils::ConvertColMapTri2GLColTri(mOut.triangleHit, tri);
    }

    void Test(const PSEnvColPrim& prim)
    {
        if (Matches(*prim.mpColMaterial))
            TestShape(*prim.mpShape, *prim.mpColMaterial);
    }

    void Test(const PSEnvColPrimInstances& instance)
    {
        PSShapeStorage storage;
        for (const PSEnvColPrim* pPrim : *instance.mpEnvColPrimList) {
            if (Matches(*pPrim->mpColMaterial))
                TestShape(*instance.PlaceShape(*pPrim, storage, false), *pPrim->mpColMaterial);
        }
    }

    [[nodiscard]] bool HasHit() const { return mbHit; }

private:
    [[nodiscard]] bool Matches(const PSEnvColMaterial& material) const
    {
        return material.Matches(mIn.uiEnvCollideWithFlags, mIn.uiEnvCollideExcludeFlags);
    }

    void TestShape(PSShape& shape, const PSEnvColMaterial& material)
    {
        if (!shape.TestArcIntersection(mIn, mOut.fOutDistance, mOut.vColPos))
            return;
        Record(material);
        // The triangle of an earlier hit stays in the result, so the flag has to show that this
        // hit is not on it.
        mOut.uiFlags &= ~kResultFlag_HasTriangle;
    }

    void Record(const PSEnvColMaterial& material)
    {
        mOut.uiEnvCollisionType = material.uiCollisionType;
        mOut.hEnvHandle = material.pCollisionMap->mhEnvHandle;
        mOut.uiEnvColMatIndex = material.pCollisionMap->GetIndex(&material);
        mbHit = true;
    }

    const TestArcCircleCollisionIn& mIn;
    TestArcCircleCollisionOutputData& mOut;
    bool mbHit = false;
};

} // namespace

void PSCollisionMapBC::ColMaterialSetFlags(u32 uiIndex, PSEnvColFlags_e uiFlags)
{
    if (uiIndex >= mAttribs.GetCount())
        return;
    PSEnvColMaterial& material = mAttribs[uiIndex];
    if (!((material.uiFlags ^ uiFlags) & kEnvColFlag_Disabled))
        return;

    material.uiFlags = uiFlags | kEnvColFlag_Changed;
    if (uiFlags & kEnvColFlag_Disabled)
        AnnounceLostTypes(material.uiCollisionType);
    else
        AnnounceGainedTypes();
}

void PSCollisionMapBC::ColMaterialSetCollisionType(u32 uiIndex, u64 uiType)
{
    if (uiIndex >= mAttribs.GetCount() || mAttribs[uiIndex].uiCollisionType == uiType)
        return;

    const u64 uiOldType = std::exchange(mAttribs[uiIndex].uiCollisionType, uiType);
    mAttribs[uiIndex].uiFlags |= kEnvColFlag_Changed;
    // A change from types 0110 to 0011 loses 0100 and gains 0001, so both announcements are made.
    if (uiOldType & ~uiType)
        AnnounceLostTypes(uiOldType & ~uiType);
    if (uiType & ~uiOldType)
        AnnounceGainedTypes();
}

// A mark is never 0, which BeginReportSearch gives to rays that need none.
u32 PSCollisionMapBC::BeginSearch()
{
    // The counter must stay within the bits that a triangle has for its mark, or two searches
    // could look alike. With a shift of 8, say, the last mark would be 16,777,215.
    constexpr u32 kLastMark = ~0u >> PSEnvColTriangleData::kCountShift;
    if (muiPrimSearchCount < kLastMark)
        return ++muiPrimSearchCount;

    // The marks come round again, and an old one would hide its element.
    for (PSEnvMapColTri& tri : mTriangles)
        tri.mPrim.SetCount(0);
    for (PSEnvColPrim& prim : mEnvColPrims)
        prim.muiCount = 0;
    for (PSEnvColPrimInstances& instance : mEnvColPrimInstances)
        instance.muiCount = 0;
    return muiPrimSearchCount = 1;
}

bool PSCollisionMapBC::TestArcCircleCollision(const TestArcCircleCollisionIn& in,
                                              TestArcCircleCollisionOutputData& out)
{
    ArcSearch arc(in, out);
    const u32 uiSearch = BeginSearch();
    // The member pointer picks one of a leaf's three lists. One mark serves all three walks,
    // because an element appears in lists of its own kind alone.
    const auto TestAll = [&](auto list) {
        mOctree.ForEachLeaf([&](const BUBox& box) { return arc.Reaches(box); },
                            [&](const PSOctreeNode& node) {
                                for (auto* pElement : mLeaves[node.uiIndex].*list) {
                                    if (Claim(*pElement, uiSearch))
                                        arc.Test(*pElement);
                                }
                            });
    };

    // Triangles come first: a nearer shape leaves the normal of the nearest of them.
    TestAll(&Leaf::triangles);
    // Props are made of primitives from this same array, so without any there is nothing to test
    // in either list.
    if (mEnvColPrims.GetCount() != 0) {
        TestAll(&Leaf::prims);
        TestAll(&Leaf::instances);
    }
    return arc.HasHit();
}

void PSCollisionMapBC::GetPrimitivesInVolume(const PSGetPrimInVolume& in, u32 uiStartTri,
                                             u32 uiStartPrim, u32 uiStartInst, u32& uiNbTri,
                                             u32& uiNbPrims, u32& uiNbInst)
{
    const u32 uiSearch = BeginSearch();
    const auto Wants = [&](const auto& element) { return IsInVolume(element, in); };
    // The maxima count from the start of the output arrays, not from these positions: with room
    // for 64 triangles and a start at 60, at most 4 are written.
    u32 uiTri = uiStartTri, uiPrim = uiStartPrim, uiInst = uiStartInst;
    mOctree.ForEachLeafInSphere(in.sphere, [&](const PSOctreeNode& node) {
        const Leaf& leaf = mLeaves[node.uiIndex];
        Collect(leaf.triangles, uiSearch, in.ppPrims, uiTri, in.uiMaxNb, Wants);
        Collect(leaf.prims, uiSearch, in.ppEnvColPrims, uiPrim, in.uiMaxNbEnvColPrims, Wants);
        Collect(leaf.instances, uiSearch, in.ppInstances, uiInst, in.uiMaxNbInstances, Wants);
    });
    uiNbTri = uiTri - uiStartTri;
    uiNbPrims = uiPrim - uiStartPrim;
    uiNbInst = uiInst - uiStartInst;
}

void PSCollisionMapBC::GetPrimitivesFromView(PSGetPrimitivesFromViewRequest& request)
{
    // The request's counts are not reset, so results go after those already there.
    const u32 uiSearch = request.muiUniqueSearchIdentifier = BeginSearch();
    const auto IsInView = [&](const BUBox& box) {
        for (const BUPlane& plane : std::span(request.mpClippingPlanes, request.muiNbPlanes)) {
            if (plane.IsCompletelyOutside(box))
                return false;
        }
        return true;
    };
    const auto IsOfInterest = [&](const PSEnvColMaterial* pMaterial) {
        return (pMaterial->uiCollisionType & request.muiCollisionFlags) != 0;
    };

    mOctree.ForEachLeaf(IsInView, [&](const PSOctreeNode& node) {
        const Leaf& leaf = mLeaves[node.uiIndex];
        for (PSEnvMapColTri* pTri : leaf.triangles) {
            // The claim comes before the clipping, so a triangle that ClipTriangle drops is not
            // clipped again for another leaf.
            if (request.muiColPrimCount < request.muiColPrimMax &&
                IsOfInterest(pTri->pColMaterial) && Claim(*pTri, uiSearch))
                ClipTriangle(*pTri, request);
        }
        Collect(leaf.prims, uiSearch, request.mppUniqueColPrimData, request.muiUniquePrimCount,
                request.muiColPrimUniqueMax,
                [&](const PSEnvColPrim& prim) { return IsOfInterest(prim.mpColMaterial); });
        // Instances are given whatever their types, so a caller that cares has to look at their
        // primitives' materials.
        Collect(leaf.instances, uiSearch, request.mppInstanceColPrimData,
                request.muiInstancePrimCount, request.muiColPrimInstanceMax,
                [](const PSEnvColPrimInstances&) { return true; });
    });
}
