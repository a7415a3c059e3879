#include "Engine/Physic/Collision/PSEnvColTests_Hull.h"

namespace {

using Data = TestConvexHullStaticColWithEnvData;
using Work = TestHullStaticColWithEnvWorkData;

/// The face on the side where the boxes of hull and triangle lie farthest apart.
PSHullFace GetStartingFace(const CMConvexHullDef& hull, const Work& work)
{
    BUAABB bounds = BUAABB::Empty();
    for (const BUVector3& vCorner : work.vHullSpaceTriVertex)
        bounds.InsertPoint(vCorner);
    const BUBox triBox = ToBox(bounds);
    const BUVector3 vToTriangle = triBox.mOrigin - hull.BBox.mOrigin;
    const u32 uiAxis =
        PSHullFace::GetLargestAxis(Abs(vToTriangle) - triBox.mHalfDims - hull.BBox.mHalfDims);
    return PSHullFace::Facing(hull, uiAxis, vToTriangle[uiAxis] >= 0.0f);
}

/// How far each corner of the triangle lies outside a face's plane.
BUVector3 GetCornerGaps(const PSHullFace& face, const Work& work)
{
    const auto& [v0, v1, v2] = work.vHullSpaceTriVertex;
    return {face.GetPlane().GetDist(v0), face.GetPlane().GetDist(v1), face.GetPlane().GetDist(v2)};
}

/// Makes the contacts of one hull face with a corner or an edge of the triangle.
class HullFaceContacts {
public:
    HullFaceContacts(const Data& data, Work& work, const PSHullFace& face,
                     PSColTestContactInfo* pOut)
        : mData(data), mWork(work), mFace(face), mpOut(pOut)
    {
    }

    PSEnvColResult_e TouchCorner(const BUVector3& vCorner);

    /// The edge starts at its end that is nearer to the face.
    PSEnvColResult_e TouchEdge(const PSEnvColEdge& edge);

private:
    PSEnvColResult_e TouchParallelEdge(const PSEnvColEdge& edge, const PSEnvColEdge& side);
    PSEnvColResult_e TouchEdgeUnderFace(const BUVector3& vFrom, const BUVector3& vTo);

    /// For a point of the triangle that lies under the face.
    [[nodiscard]] PSColTestContactInfo ContactUnder(const BUVector3& vPoint) const
    {
        return {mFace.GetPlane().GetDist(vPoint), -mFace.GetNormal(), vPoint};
    }

    /// For one that lies beside it. Points that coincide fall back on the face's direction.
    [[nodiscard]] PSColTestContactInfo ContactBetween(const BUVector3& vPoint,
                                                      const BUVector3& vOnHull) const
    {
        return {Distance(vPoint, vOnHull),
                NormalizedOr(vOnHull - vPoint, -mFace.GetNormal(), kfEnvColSqrEpsilon), vPoint};
    }

    /// Makes this the one contact, if it is neither too far off nor worse than the best so far.
    PSEnvColResult_e Offer(const PSColTestContactInfo& contact)
    {
        if (contact.fDepth > mData.fContactThreshold)
            return kEnvCol_Clear;
        return contact.fDepth < mWork.fBestContactDepth ? kEnvCol_Nothing : Accept(contact);
    }

    PSEnvColResult_e Accept(const PSColTestContactInfo& contact)
    {
        mWork.fBestContactDepth = contact.fDepth;
        mWork.uiContactCount = 0;
        Add(contact);
        return kEnvCol_Better;
    }

    void Add(const PSColTestContactInfo& contact)
    {
        mpOut[mWork.uiContactCount++] = ToWorld(mData, contact);
    }

    const Data& mData;
    Work& mWork;
    PSHullFace mFace;
    PSColTestContactInfo* mpOut;
};

PSEnvColResult_e HullFaceContacts::TouchCorner(const BUVector3& vCorner)
{
    for (u32 i = 0; i < mFace.GetNbSides(); ++i) {
        const u32 uiSide = mFace.Previous(i);
        if (mFace.GetSidePlane(uiSide).GetDist(vCorner) > 0.0f)
            return Offer(ContactBetween(vCorner, mFace.GetSide(uiSide).NearestTo(vCorner)));
    }
    return Accept(ContactUnder(vCorner));
}

PSEnvColResult_e HullFaceContacts::TouchEdge(const PSEnvColEdge& edge)
{
    float fIn = 0.0f, fOut = 1.0f;
    for (u32 i = 0; i < mFace.GetNbSides(); ++i) {
        const u32 uiSide = mFace.Previous(i);
        const float fOutside = mFace.GetSidePlane(uiSide).GetDist(edge.vStart);
        const float fOutward = Dot(mFace.GetSidePlane(uiSide).mNormal, edge.vVector);
        if (fOutward > 0.0f)
            fOut = BUMin(fOut, -fOutside / fOutward);
        else if (fOutward < 0.0f)
            fIn = BUMax(fIn, -fOutside / fOutward);
        else if (fOutside >= 0.0f)
            return TouchParallelEdge(edge, mFace.GetSide(uiSide));

        if (fIn > fOut) {
            // The edge passes the face by, and this is the side that cut off the last of it.
            const BUVector3 vOnHull =
                mFace.GetSide(uiSide).NearestTo(edge.At(BUSaturate(0.5f * (fIn + fOut))));
            return Offer(ContactBetween(edge.NearestTo(vOnHull), vOnHull));
        }
    }
    return TouchEdgeUnderFace(edge.At(fIn), edge.At(fOut));
}

PSEnvColResult_e HullFaceContacts::TouchParallelEdge(const PSEnvColEdge& edge,
                                                     const PSEnvColEdge& side)
{
    const auto ContactNear = [&](float fEnd) {
        const BUVector3 vOnHull = side.NearestTo(edge.At(fEnd));
        return ContactBetween(edge.NearestTo(vOnHull), vOnHull);
    };
    const PSColTestContactInfo first = ContactNear(0.0f), second = ContactNear(1.0f);
    const bool bClose =
        SqrDistance(first.vContactPoint, second.vContactPoint) < BUSqr(mWork.fTolerance);

    PSColTestContactInfo nearer = first.fDepth < second.fDepth ? first : second;
    const PSColTestContactInfo& farther = first.fDepth < second.fDepth ? second : first;
    if (bClose && farther.fDepth - nearer.fDepth < kfEnvColEpsilon)
        nearer = {nearer.fDepth, first.vNormal,
                  0.5f * (first.vContactPoint + second.vContactPoint)};

    const PSEnvColResult_e result = Offer(nearer);
    if (result == kEnvCol_Better && !bClose &&
        farther.fDepth <= BUMin(nearer.fDepth + mWork.fTolerance, mData.fContactThreshold)) {
        mWork.uiContactCount = 0;
        Add(first);
        Add(second);
    }
    return result;
}

/// The depths are not held against the threshold: the manifold drops a contact that is too far off.
PSEnvColResult_e HullFaceContacts::TouchEdgeUnderFace(const BUVector3& vFrom, const BUVector3& vTo)
{
    PSColTestContactInfo first = ContactUnder(vFrom);
    const PSColTestContactInfo second = ContactUnder(vTo);
    const bool bClose = SqrDistance(vFrom, vTo) < BUSqr(mWork.fTolerance);
    if (bClose && second.fDepth - first.fDepth < kfEnvColEpsilon)
        first.vContactPoint = 0.5f * (vFrom + vTo);
    Accept(first);
    if (!bClose)
        Add(second);
    return kEnvCol_Better;
}

} // namespace

PSEnvColResult_e TestConvexHullStaticColWithEnvFace(const Data& data, Work& work,
                                                    PSColTestContactInfo* pOut)
{
    const auto GapOf = [&work](const PSHullFace& face) {
        return MinComponent(GetCornerGaps(face, work));
    };
    PSHullFace face = GetStartingFace(*data.pHull, work);
    const float fGap = face.Climb(GapOf(face), data.fContactThreshold, GapOf);
    if (fGap > data.fContactThreshold)
        return kEnvCol_Clear;
    if (fGap < work.fBestContactDepth + kfEnvColEpsilon)
        return kEnvCol_Nothing;

    const BUVector3 vGaps = GetCornerGaps(face, work);
    const u32 uiLow = PSHullFace::GetLargestAxis(-vGaps);
    const bool bBackwards = vGaps[PreviousCorner(uiLow)] < vGaps[NextCorner(uiLow)];
    const u32 uiOther = bBackwards ? PreviousCorner(uiLow) : NextCorner(uiLow);
    const BUVector3& vLow = work.vHullSpaceTriVertex[uiLow];

    // Interior features must not push along a face's normal; later steps deal with them.
    const bool bCorner = vGaps[uiOther] > vGaps[uiLow] + work.fTolerance;
    if (bCorner && data.pEnvPrim->IsPointInterior(uiLow)) {
        work.uiTestPtInterior[uiLow] = 1;
        return kEnvCol_Nothing;
    }
    if (!bCorner && data.pEnvPrim->IsEdgeInterior(bBackwards ? uiOther : uiLow))
        return kEnvCol_Nothing;

    HullFaceContacts contacts(data, work, face, pOut);
    const PSEnvColResult_e result =
        bCorner
            ? contacts.TouchCorner(vLow)
            : contacts.TouchEdge(PSEnvColEdge::Between(vLow, work.vHullSpaceTriVertex[uiOther]));
    if (result != kEnvCol_Clear || fGap >= 0.0f)
        return result;

    // The feature is far from the face, but the rest of the triangle may still cut into the hull.
    work.fBestContactDepth = fGap;
    work.uiContactCount = 0;
    return kEnvCol_Better;
}
