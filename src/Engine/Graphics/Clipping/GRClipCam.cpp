/*
 * Picks the occluders that a camera uses in one visibility pass and turns each into a volume of
 * planes within which things are hidden. BeginClip must come first, since it sets the record that
 * SelectOccluders appends to; EndClip then keeps the count of what each occluder hid and lets the
 * record go. These counts feed back: the next frame begins with the occluders that proved useful,
 * then adds large ones that were not in use.
 */
#include "Engine/Graphics/Clipping/GRClipCam.h"

#include <algorithm>

namespace {

constexpr u32 kMaxKeptOccluders = 24;
constexpr u32 kMaxNewOccluders = 8;
constexpr u32 kSearchWindow = 128;

constexpr float kMinCoverage = 0.02f;
constexpr float kTriangleCoverage = 0.7f; ///< Of the rectangle around it.
constexpr float kEdgeOnTolerance = 0.001f;

/// Entries keep their results for this many cameras.
constexpr u32 kRenderMaskBits = 0xFF;

template <class Score>
struct Candidate {
    const GRClipOccluder* pOccluder;
    Score score;
};

} // namespace

void GRClipCam::BeginClip(GRPrecalcClipCam& record)
{
    record.planes = GetPlanes();
    record.uiFlags = muiFlags;
    record.refPos = mRefPos;
    record.fFoVDistanceMultiplier = mfFoVDistanceMultiplier;
    record.uiRenderMask = muiRenderCamMask & kRenderMaskBits;
    record.fEnvInstanceRenderThreshold = mfEnvInstanceRenderThreshold;
    mpPrecalcData = &record;
}

void GRClipCam::EndClip()
{
    // Taking the pointer also clears it, so each EndClip needs a BeginClip before it.
    const GRPrecalcClipCam& record = *std::exchange(mpPrecalcData, nullptr);
    mSelectedOccluders.Clear();
    // Handles are kept, not pointers, as an occluder may be gone by the next frame. The pointers
    // are still followed here, so the occluders must stay in place from SelectOccluders until now.
    for (u32 i = 0; i < record.occluders.GetCount(); ++i) {
        mSelectedOccluders.Append(
            {record.iOccluderStats[i], record.occluders[i].pSrcOccluder->mHandle});
    }
}

void GRClipCam::SelectOccluders(const GRClipOccluderList& list)
{
    // The order matters: the second step adds its share to whatever the first one kept.
    SelectOccludersEfficiency(list);
    SelectOccludersCoverage(list);
}

void GRClipCam::SelectOccludersEfficiency(const GRClipOccluderList& list)
{
    BUInlineArray<Candidate<u32>, GRPrecalcClipCam::kMaxOccluders> candidates;
    for (const auto& [uiOccludedCount, hOccluder] : mSelectedOccluders) {
        const GRClipOccluder* pOccluder = list.Find(hOccluder);
        // Drops occluders that hid too little, no longer exist or are not meant for this camera.
        // With the default threshold, one that hid 15 things goes and one that hid 16 stays.
        if (uiOccludedCount >= suiMinOccThreshold && pOccluder &&
            pOccluder->ShouldOccludeForCam(muiRenderCamMask))
            candidates.Append({pOccluder, uiOccludedCount});
    }

    // A thing counts for the first occluder that hides it, so the weakest get the first chance.
    candidates.QuickSort([](const auto& a, const auto& b) { return a.score < b.score; });
    for (const auto& candidate : candidates) {
        // Counts finished volumes, not candidates, because PrecalcOccluder adds none for an
        // occluder seen edge-on.
        if (mpPrecalcData->occluders.GetCount() < kMaxKeptOccluders &&
            IsInFrustum(candidate.pOccluder->GetVertices()))
            PrecalcOccluder(*candidate.pOccluder);
    }
}

void GRClipCam::SelectOccludersCoverage(const GRClipOccluderList& list)
{
    const std::span<const GRClipOccluder> all = list.GetOccluders();
    const u32 uiCount = static_cast<u32>(all.size());
    if (uiCount == 0)
        return;

    // A long list is swept over several frames.
    const u32 uiStart = uiCount <= kSearchWindow ? 0 : muiCycleOccIdx % uiCount;
    muiCycleOccIdx = (muiCycleOccIdx % uiCount + kSearchWindow) % uiCount;

    BUInlineArray<Candidate<float>, kSearchWindow> candidates;
    for (u32 i = 0; i < BUMin(uiCount, kSearchWindow); ++i) {
        const GRClipOccluder& occluder = all[(uiStart + i) % uiCount];
        if (!occluder.ShouldOccludeForCam(muiRenderCamMask) || WasSelected(occluder))
            continue;
        if (const float fCoverage = ComputeScreenCoverage(occluder); fCoverage >= kMinCoverage)
            candidates.Append({&occluder, fCoverage});
    }

    candidates.QuickSort([](const auto& a, const auto& b) { return a.score > b.score; });
    const u32 uiLimit = mpPrecalcData->occluders.GetCount() + kMaxNewOccluders;
    for (const auto& candidate : candidates) {
        if (mpPrecalcData->occluders.GetCount() < uiLimit)
            PrecalcOccluder(*candidate.pOccluder);
    }
}

// Looks at all of the last frame's occluders, even those just dropped for hiding too little, so
// these are not tried again at once. A handle of 0 never matches.
bool GRClipCam::WasSelected(const GRClipOccluder& occluder) const
{
    return occluder.mHandle != 0 &&
           std::ranges::any_of(mSelectedOccluders, [&](const GRClipCamOccEntry& entry) {
               return entry.hOccluderHandle == occluder.mHandle;
           });
}

// Rejects a polygon only if a single plane has every vertex on or beyond it. One near a corner of
// the frustum may pass although it is out of view, which costs time but hides nothing wrongly.
bool GRClipCam::IsInFrustum(std::span<const BUVector3> vertices) const
{
    return std::ranges::none_of(GetPlanes(), [&](const BUPlane& plane) {
        return std::ranges::all_of(vertices,
                                   [&](const BUVector3& v) { return plane.GetDist(v) >= 0.0f; });
    });
}

float GRClipCam::ComputeScreenCoverage(const GRClipOccluder& occluder) const
{
    for (const BUPlane& plane : GetPlanes()) {
        if (plane.IsCompletelyOutside(occluder.mBBox))
            return 0.0f;
    }
    // Points behind the camera have no sensible projection, so the polygon is cut at the near
    // plane first.
    const GRClippedPolygon polygon = occluder.ClipVertices(mPlanes[kPlane_Near]);
    if (polygon.GetCount() < CMOcclusionPrim::kMinVerts)
        return 0.0f;

    BUAABB onScreen = BUAABB::Empty();
    for (const BUVector3& vVertex : polygon)
        onScreen.InsertPoint(
            Clamped(mViewProj.ProjectPoint(vVertex), BUVector3(-1.0f), BUVector3(1.0f)));

    // The screen measures 2 by 2 here, so 0.25 brings full cover to 1. A rectangle of 1 by 1 gives
    // 0.25, and a triangle that fills the same bounds 0.175.
    const float fCoverage = 0.25f * onScreen.GetSize().x * onScreen.GetSize().y;
    return polygon.GetCount() == 3 ? fCoverage * kTriangleCoverage : fCoverage;
}

// Both ends must lie beyond the same side of the screen, and the occluder's outside must point
// that way too. What lies past such an edge is then off screen, so no plane is needed to spare it.
bool GRClipCam::IsEdgeOffScreen(const BUVector3& vFrom, const BUVector3& vTo,
                                const BUVector3& vOutwards) const
{
    for (u32 i = kPlane_Left; i <= kPlane_Top; ++i) {
        const BUPlane& side = mPlanes[i];
        if (Dot(side.mNormal, vOutwards) >= 0.0f && side.GetDist(vFrom) > 0.0f &&
            side.GetDist(vTo) > 0.0f)
            return true;
    }
    return false;
}

void GRClipCam::PrecalcOccluder(const GRClipOccluder& occluder)
{
    // Lines of sight fan out from a perspective camera's position, while those of a parallel one
    // all run along mRefAt.
    const auto LineOfSight = [this](const BUVector3& vPoint) {
        return muiFlags & kClipCamFlag_Parallel ? mRefAt : vPoint - mViewPos;
    };

    const GRClippedPolygon polygon = occluder.ClipVertices(mPlanes[kPlane_Near]);
    const BUPlane& face = occluder.mOcclusionPrim.mPlane;
    // Any vertex will do, as they share the face's plane. A positive result means that the line of
    // sight runs along the normal, so the face is seen from behind.
    const float fFacing = Dot(LineOfSight(occluder.GetVertices().front()), face.mNormal);
    if (polygon.GetCount() < CMOcclusionPrim::kMinVerts || BUAbs(fFacing) < kEdgeOnTolerance)
        return;

    // Seen from behind, the polygon winds the other way and all its planes turn round.
    const float fSide = fFacing > 0.0f ? -1.0f : 1.0f;
    GRPrecalcOccluder volume{.pSrcOccluder = &occluder};
    // The first plane is the face itself, its normal turned towards the camera, so that things in
    // front of the occluder stay outside the volume.
    volume.planes.Append({face.mNormal * fSide, face.mfDist * fSide});

    // Starting from the last vertex takes in the edge that closes the polygon.
    BUVector3 vFrom = polygon.GetLast();
    for (const BUVector3& vTo : polygon) {
        // The plane holds the edge and the line of sight to it. An edge without length, or one
        // that points straight at the camera, gives a zero vector and gets no plane.
        const BUVector3 vOutwards =
            NormalizedOr(Cross(vFrom - vTo, LineOfSight(vFrom)), kvZero) * fSide;

        // Without a plane at such an edge, things that stick out of the screen are hidden too.
        if (vOutwards != kvZero && !IsEdgeOffScreen(vFrom, vTo, vOutwards))
            volume.planes.Append(BUPlane::Through(vFrom, vOutwards));
        vFrom = vTo;
    }
    mpPrecalcData->occluders.Append(volume);
}
