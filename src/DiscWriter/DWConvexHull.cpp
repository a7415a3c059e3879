/*
 * Turns a cloud of points into the vertices, faces, edges and triangles of a convex hull, plus a
 * second set of vertices sunk beneath the faces by a margin. The constructor does all the work and
 * its order matters: AddFace fills the lists that LinkFaces, PullInCore and FillHeader then read.
 * Indices and counts are 16-bit, so they pass through ToU16, which throws rather than wrap.
 */
#include "DiscWriter/DWConvexHull.h"

#include "API/APICollision.h"
#include "DiscWriter/DWHullFaces.h"
#include "DiscWriter/DWMath.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

constexpr u32 kPointerSlotsSize = 20;

u16 ToU16(size_t uiValue)
{
    if (!std::in_range<u16>(uiValue))
        throw std::length_error("a convex hull is too detailed for its format");
    return static_cast<u16>(uiValue);
}

/// The nearest point that lies at least a margin beneath every face. Each face in turn pushes the
/// point in as far as it must, or takes back a push that has become needless.
BUVector3 SinkBeneathFaces(BUVector3 vPoint, std::span<const CMConvexHullDef::Face> faces,
                           float fMargin)
{
    constexpr u32 kMaxRounds = 1000;
    constexpr float kfSettled = 1e-6f;

    std::vector<float> pushes(faces.size());
    for (u32 uiRound = 0; uiRound < kMaxRounds; ++uiRound) {
        float fLargestStep = 0.0f;
        for (size_t i = 0; i < faces.size(); ++i) {
            const BUPlane& plane = faces[i].FacePlane;
            // A push never drops below zero, as a step takes back no more than its face has given.
            // With a margin of 0.1, the corner (1, 1, 1) of a cube from -1 to 1 moves 0.1 along
            // three normals in the first round, to (0.9, 0.9, 0.9), and the second round finds
            // nothing left to do.
            const float fStep = std::max(plane.GetDist(vPoint) + fMargin, -pushes[i]);
            pushes[i] += fStep;
            vPoint -= plane.mNormal * fStep;
            fLargestStep = std::max(fLargestStep, BUAbs(fStep));
        }
        if (fLargestStep < kfSettled)
            break;
    }
    return vPoint;
}

/// How far a point lies beneath the nearest face; negative outside.
float GetClearance(const BUVector3& vPoint, std::span<const CMConvexHullDef::Face> faces)
{
    float fClearance = kfFloatMax;
    for (const CMConvexHullDef::Face& face : faces)
        fClearance = std::min(fClearance, -face.FacePlane.GetDist(vPoint));
    return fClearance;
}

} // namespace

DWConvexHull::DWConvexHull(std::span<const BUVector3> points)
{
    // Vertices are numbered in the order in which faces first use them: corners at points 7, 2 and
    // 5 become 0, 1 and 2, and a later face that meets point 2 again gets 1. A point that no face
    // uses is not stored.
    std::map<u32, u16> vertexOfPoint;
    for (const DWHullFace& face : DWFindHullFaces(points)) {
        std::vector<u16> corners;
        for (const u32 uiPoint : face.corners) {
            const auto [entry, bNew] = vertexOfPoint.emplace(uiPoint, ToU16(mVertices.size()));
            if (bNew)
                mVertices.push_back(points[uiPoint]);
            corners.push_back(entry->second);
        }
        AddFace(face.vNormal, corners);
    }
    LinkFaces();
    PullInCore();
    FillHeader();
}

DWConvexHull DWConvexHull::Box(const BUVector3& vHalfExtents, const BUVector3& vCenter)
{
    std::vector<BUVector3> corners;
    for (const float fX : {-1.0f, 1.0f}) {
        for (const float fY : {-1.0f, 1.0f}) {
            for (const float fZ : {-1.0f, 1.0f})
                corners.push_back(vCenter + Mul(vHalfExtents, {fX, fY, fZ}));
        }
    }
    return DWConvexHull(corners);
}

void DWConvexHull::AddFace(const BUVector3& vNormal, std::span<const u16> corners)
{
    // Goes in before the edges, while mEdges.size() is still the index of this face's first edge.
    mFaces.push_back({BUPlane::Through(mVertices[corners[0]], vNormal), ToU16(corners.size()),
                      ToU16(mEdges.size())});
    for (size_t i = 0; i < corners.size(); ++i) {
        const BUVector3& vFrom = mVertices[corners[i]];
        const BUVector3& vTo = mVertices[corners[(i + 1) % corners.size()]];
        mEdges.push_back(
            {BUPlane::Through(vFrom, Normalized(Cross(vTo - vFrom, vNormal))), corners[i]});
    }
    // A fan about the first corner, which works because the face is convex: corners 0 to 3 give
    // (0, 1, 2) and (0, 2, 3).
    for (size_t i = 2; i < corners.size(); ++i)
        mTriIndices.insert(mTriIndices.end(), {corners[0], corners[i - 1], corners[i]});
}

void DWConvexHull::LinkFaces()
{
    // An edge stores only the vertex where it starts. It ends where the next edge of its face
    // starts, and the last one ends at the first one's start.
    const auto ForEachEdge = [&](auto visit) {
        for (size_t uiFace = 0; uiFace < mFaces.size(); ++uiFace) {
            const auto edges =
                std::span(mEdges).subspan(mFaces[uiFace].uiEdgeIdx, mFaces[uiFace].uiEdgeCount);
            for (size_t i = 0; i < edges.size(); ++i)
                visit(ToU16(uiFace), edges[i], edges[(i + 1) % edges.size()].uiVertexIdx);
        }
    };

    // The neighbour is the face that runs along the same edge the other way.
    std::map<std::pair<u16, u16>, u16> faceOfEdge;
    ForEachEdge([&](u16 uiFace, const CMConvexHullDef::FaceEdge& edge, u16 uiEnd) {
        faceOfEdge[{edge.uiVertexIdx, uiEnd}] = uiFace;
    });
    // Needs a second pass, since the neighbour may come later in mFaces. If no face runs the other
    // way, at() throws.
    ForEachEdge([&](u16, CMConvexHullDef::FaceEdge& edge, u16 uiEnd) {
        edge.uiFaceIdx = faceOfEdge.at({uiEnd, edge.uiVertexIdx});
    });
}

void DWConvexHull::PullInCore()
{
    // A hull thinner than two margins keeps some core, and so collides a little too thick.
    constexpr float kfMaxShrink = 0.8f;

    BUVector3 vSum = kvZero;
    for (const BUVector3& vVertex : mVertices)
        vSum += vVertex;
    // The mean of the vertices meets any margin below its own clearance, so there is a place for
    // SinkBeneathFaces to settle. With 0.05 of room the margin is at most 0.04.
    const float fRoom = GetClearance(vSum / static_cast<float>(mVertices.size()), mFaces);
    const float fMargin = std::min(kCollisionMargin, kfMaxShrink * fRoom);
    for (const BUVector3& vVertex : mVertices)
        mOffsetVertices.push_back(SinkBeneathFaces(vVertex, mFaces, fMargin));
}

void DWConvexHull::FillHeader()
{
    mHeader.uiVertexCount = ToU16(mVertices.size());
    mHeader.uiFaceCount = ToU16(mFaces.size());
    mHeader.uiEdgeCount = ToU16(mEdges.size());
    mHeader.uiTriangleCount = ToU16(mTriIndices.size() / 3);

    // Slots go axis by axis, negative side first, so slot 3 is for the positive side of axis 1. Of
    // equally good faces the first wins.
    for (u32 i = 0; i < std::size(mHeader.uiCubeFaceIdx); ++i) {
        const BUVector3 vDir = BUVector3::Axis(i / 2) * (i % 2 ? 1.0f : -1.0f);
        const auto best =
            std::ranges::max_element(mFaces, {}, [&](const CMConvexHullDef::Face& face) {
                return Dot(face.FacePlane.mNormal, vDir);
            });
        mHeader.uiCubeFaceIdx[i] = ToU16(best - mFaces.begin());
    }

    BUAABB bounds = BUAABB::Empty();
    for (const BUVector3& vVertex : mVertices) {
        bounds.InsertPoint(vVertex);
        mHeader.fRadius = std::max(mHeader.fRadius, Length(vVertex));
    }
    mHeader.BBox = ToBox(bounds);
    // Both radii are about the origin, not the hull's middle. A box of half extent 1 centred at
    // (5, 0, 0) has the origin 4 outside its nearest face, and gets 0 here.
    mHeader.fMinRadius = std::max(GetClearance(kvZero, mFaces), 0.0f);
}

CMConvexHullDef DWConvexHull::GetDef()
{
    // The pointers go straight into the vectors, so the definition is good only while this builder
    // lives and keeps them unchanged.
    return {mHeader,       mVertices.data(), mOffsetVertices.data(),
            mFaces.data(), mEdges.data(),    mTriIndices.data()};
}

void DWConvexHull::Write(DWBytes& out) const
{
    out.U16(mHeader.uiVertexCount).U16(mHeader.uiFaceCount).U16(mHeader.uiEdgeCount);
    out.U16(mHeader.uiTriangleCount).Array(mHeader.uiCubeFaceIdx) << mHeader.BBox;
    out.F32(mHeader.fRadius).F32(mHeader.fMinRadius).Zeros(kPointerSlotsSize);
    for (const BUVector3& vVertex : mVertices)
        out << vVertex;
    for (const BUVector3& vVertex : mOffsetVertices)
        out << vVertex;
    for (const CMConvexHullDef::Face& face : mFaces)
        (out << face.FacePlane).U16(face.uiEdgeCount).U16(face.uiEdgeIdx);
    for (const CMConvexHullDef::FaceEdge& edge : mEdges)
        (out << edge.EdgePlane).U16(edge.uiVertexIdx).U16(edge.uiFaceIdx);
    out.Array(mTriIndices);
}
