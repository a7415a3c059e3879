/*
 * Cuts occluder polygons against a plane, and keeps the registered occluders packed in one array.
 * Growth and removal change addresses, so both pass each occluder they move to OnMoved, which
 * repoints its source and its handle. A pointer to an occluder is therefore good only until the
 * next add or remove.
 */
#include "Engine/Graphics/Clipping/GRClipOccluder.h"

GRClippedPolygon GRClipOccluder::ClipVertices(const BUPlane& plane) const
{
    // Keeps what is left clear of the plane, where the projection would lose its precision.
    constexpr float kClearance = 0.005f;

    GRClippedPolygon clipped;
    const auto Output = [&clipped](const BUVector3& vVertex) {
        if (!clipped.IsFull()) // Only a polygon that is not convex can give more.
            clipped.Append(vVertex);
    };

    // Starting from the last vertex makes the closing edge the first one tested.
    BUVector3 vPrevious = GetVertices().back();
    for (const BUVector3& vVertex : GetVertices()) {
        const float fPrevious = plane.GetDist(vPrevious) + kClearance;
        const float fCurrent = plane.GetDist(vVertex) + kClearance;
        // The edge crosses the plane: distances of -1 and 3 give -1 / -4 = 0.25, a quarter of the
        // way from the previous vertex.
        if ((fPrevious < 0.0f) != (fCurrent < 0.0f))
            Output(Lerp(vPrevious, vVertex, fPrevious / (fPrevious - fCurrent)));
        if (fCurrent < 0.0f)
            Output(vVertex);
        vPrevious = vVertex;
    }
    return clipped;
}

GRClipOccluder* GRClipOccluderList::AddOccluder(GROcclusionPrim* pPrim, u32 uiRenderCamMask)
{
    const CMOcclusionPrim& polygon = pPrim->OccPrim;
    if (polygon.muiNbVert < CMOcclusionPrim::kMinVerts ||
        polygon.muiNbVert > CMOcclusionPrim::kMaxVerts)
        return nullptr;

    // Grows before the append, while each occluder in the array already has a handle to repoint.
    if (mArray.IsFull()) {
        mArray.Grow();
        for (GRClipOccluder& moved : mArray)
            OnMoved(moved);
    }

    GRClipOccluder& occluder = mArray.Append({polygon, pPrim, uiRenderCamMask});
    BUAABB bounds = BUAABB::Empty();
    for (const BUVector3& vVertex : occluder.GetVertices())
        bounds.InsertPoint(vVertex);
    occluder.mBBox = ToBox(bounds);
    occluder.mHandle = mOccluderHandles.GetHandle(&occluder);
    return pPrim->pClipOccluder = &occluder;
}

void GRClipOccluderList::RemoveOccluder(GROcclusionPrim* pPrim)
{
    GRClipOccluder* pOccluder = std::exchange(pPrim->pClipOccluder, nullptr);
    if (!pOccluder)
        return;

    // Freed first, as the last occluder may overwrite this slot, handle included.
    mOccluderHandles.FreeHandle(pOccluder->mHandle);
    if (pOccluder != &mArray.GetLast()) {
        *pOccluder = mArray.GetLast();
        OnMoved(*pOccluder);
    }
    mArray.PopBack();
}

void GRClipOccluderList::OnMoved(GRClipOccluder& occluder)
{
    occluder.mpOccluder->pClipOccluder = &occluder;
    mOccluderHandles.SetObj(occluder.mHandle, &occluder);
}
