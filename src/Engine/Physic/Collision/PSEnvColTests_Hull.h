#pragma once

// The hull test tries both sides of the triangle's plane, the hull's faces, and the directions at
// the triangle's edges and corners. It works in the hull's space, and it walks from face to
// neighbouring face instead of visiting them all.

#include "API/CMConvexHullDef.h"
#include "Engine/Physic/Collision/PSEnvColTests_Shared.h"

struct TestHullStaticColWithEnvWorkData {
    /// The triangle's plane for 1, and its back for -1.
    [[nodiscard]] BUPlane GetPlane(float fSide) const
    {
        return fSide > 0.0f ? hullSpaceTriPlane : -hullSpaceTriPlane;
    }

    /// The plane that stands upright on an edge, positive outside the triangle.
    [[nodiscard]] BUPlane GetWall(u32 uiEdge) const
    {
        const PSEnvColEdge edge = GetEdge(uiEdge);
        return BUPlane::Through(edge.vStart,
                                Normalized(Cross(edge.vVector, hullSpaceTriPlane.mNormal)));
    }

    [[nodiscard]] PSEnvColEdge GetEdge(u32 uiEdge) const
    {
        return PSEnvColEdge::OfTriangle(vHullSpaceTriVertex, uiEdge);
    }

    /// The hull's vertex that reaches deepest into GetPlane(fSide).
    BUVector3& DeepestVertex(float fSide) { return vDeepestVertex[fSide > 0.0f ? 0 : 1]; }

    BUPlane hullSpaceTriPlane;
    BUVector3 vHullSpaceTriVertex[3];
    BUVector3 vDeepestVertex[2];
    float fTolerance; ///< Heights this close are level, and contacts this close are one.
    float fBestContactDepth = -kfFloatMax;
    u32 uiContactCount = 0;
    u32 uiContactFaceIdx = 0;
    u32 uiTestPtInterior[3] =
        {}; ///< Set for each corner that an earlier step left the decision to.
};

/// One face of a hull. Side k runs from corner k to the next corner.
class PSHullFace {
public:
    PSHullFace(const CMConvexHullDef& hull, u32 uiIndex)
        : mpHull(&hull), mpFace(&hull.pFaces[uiIndex])
    {
    }

    /// A good start for a walk: the face that looks along the axis nearest to a direction.
    static PSHullFace Facing(const CMConvexHullDef& hull, const BUVector3& vDirection)
    {
        const u32 uiAxis = GetLargestAxis(Abs(vDirection));
        return Facing(hull, uiAxis, vDirection[uiAxis] > 0.0f);
    }

    static PSHullFace Facing(const CMConvexHullDef& hull, u32 uiAxis, bool bPositive)
    {
        return {hull, hull.uiCubeFaceIdx[2 * uiAxis + (bPositive ? 1 : 0)]};
    }

    /// The earlier axis wins a tie.
    static u32 GetLargestAxis(const BUVector3& v)
    {
        const u32 uiLarger = v.y > v.x ? 1 : 0;
        return v.z > v[uiLarger] ? 2 : uiLarger;
    }

    bool operator==(const PSHullFace&) const = default;

    [[nodiscard]] u32 GetIndex() const { return static_cast<u32>(mpFace - mpHull->pFaces); }
    [[nodiscard]] const BUPlane& GetPlane() const { return mpFace->FacePlane; }
    [[nodiscard]] const BUVector3& GetNormal() const { return mpFace->FacePlane.mNormal; }

    [[nodiscard]] u32 GetNbSides() const { return mpFace->uiEdgeCount; }
    [[nodiscard]] u32 Next(u32 k) const { return k + 1 == GetNbSides() ? 0 : k + 1; }
    [[nodiscard]] u32 Previous(u32 k) const { return (k == 0 ? GetNbSides() : k) - 1; }
    [[nodiscard]] const BUVector3& GetCorner(u32 k) const
    {
        return mpHull->pVertices[GetRecord(k).uiVertexIdx];
    }
    [[nodiscard]] PSEnvColEdge GetSide(u32 k) const
    {
        return PSEnvColEdge::Between(GetCorner(k), GetCorner(Next(k)));
    }
    [[nodiscard]] const BUPlane& GetSidePlane(u32 k) const { return GetRecord(k).EdgePlane; }
    [[nodiscard]] PSHullFace GetNeighbour(u32 k) const { return {*mpHull, GetRecord(k).uiFaceIdx}; }

    struct Lowest {
        u32 uiCorner = 0;
        float fHeight = kfFloatMax;
    };

    /// The first of the corners that lie lowest over a plane.
    [[nodiscard]] Lowest FindLowestCorner(const BUPlane& plane) const
    {
        Lowest lowest;
        for (u32 k = 0; k < GetNbSides(); ++k) {
            if (const float fHeight = plane.GetDist(GetCorner(k)); fHeight < lowest.fHeight)
                lowest = {k, fHeight};
        }
        return lowest;
    }

    /// Moves on to the neighbour with the best `Score(face)` for as long as that beats fScore,
    /// which is this face's. Stops early at a face above fLimit. Returns the score that it ends
    /// with.
    template <class ScoreFn>
    float Climb(float fScore, float fLimit, ScoreFn Score)
    {
        for (u32 uiStep = 0; uiStep < mpHull->uiFaceCount && fScore <= fLimit; ++uiStep) {
            const PSHullFace from = *this;
            for (u32 k = 0; k < from.GetNbSides() && fScore <= fLimit; ++k) {
                if (const float fOther = Score(from.GetNeighbour(k)); fOther > fScore) {
                    fScore = fOther;
                    *this = from.GetNeighbour(k);
                }
            }
            if (*this == from)
                break;
        }
        return fScore;
    }

private:
    [[nodiscard]] const CMConvexHullDef::FaceEdge& GetRecord(u32 k) const
    {
        return mpHull->pEdges[mpFace->uiEdgeIdx + k];
    }

    const CMConvexHullDef* mpHull;
    const CMConvexHullDef::Face* mpFace;
};

/// Takes a contact from the hull's space to the world.
constexpr PSColTestContactInfo ToWorld(const TestConvexHullStaticColWithEnvData& data,
                                       const PSColTestContactInfo& contact)
{
    return {contact.fDepth, data.mMatrix.TransformVector(contact.vNormal),
            data.mMatrix.TransformPoint(contact.vContactPoint)};
}

/// The hull's face normals, against a rounded corner or edge of the triangle.
PSEnvColResult_e TestConvexHullStaticColWithEnvFace(const TestConvexHullStaticColWithEnvData& data,
                                                    TestHullStaticColWithEnvWorkData& work,
                                                    PSColTestContactInfo* pOut);

/// The directions across a rounded edge and the hull's edges.
PSEnvColResult_e
TestConvexHullStaticColWithEnvTriEdge(const TestConvexHullStaticColWithEnvData& data,
                                      TestHullStaticColWithEnvWorkData& work, u32 uiEdge,
                                      PSColTestContactInfo* pOut);

/// How far the hull must move along the triangle's normal to clear an interior edge.
PSEnvColResult_e
TestConvexHullStaticColWithEnvTriEdgeInterior(const TestConvexHullStaticColWithEnvData& data,
                                              TestHullStaticColWithEnvWorkData& work, u32 uiEdge,
                                              PSColTestContactInfo* pOut);

/// The same for an interior corner.
PSEnvColResult_e
TestConvexHullStaticColWithEnvPointInterior(const TestConvexHullStaticColWithEnvData& data,
                                            TestHullStaticColWithEnvWorkData& work, u32 uiCorner,
                                            PSColTestContactInfo* pOut);
