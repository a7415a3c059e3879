#include "Engine/Physic/Collision/PSEnvColTests_Box.h"

#include "BaseUtils/Containers/BUInlineArray.h"

#include <initializer_list>

namespace {

using Data = TestBoxStaticColWithEnvData;
using Work = TestBoxStaticColWithEnvWorkData;

/// One step's hold on the search: it keeps the gap that a direction must reach, and gives the work
/// record to each direction that does.
class Challenge {
public:
    explicit Challenge(Work& work) : mWork(work), mfBar(work.fBestContactDepth + kfEnvColEpsilon) {}

    [[nodiscard]] float GetBar() const { return mfBar; }
    [[nodiscard]] PSEnvColResult_e GetResult() const { return mResult; }

    /// The direction starts without contacts.
    void Accept(float fGap)
    {
        mWork.fBestContactDepth = mfBar = fGap;
        mWork.uiContactCount = 0;
        mResult = kEnvCol_Better;
    }

private:
    Work& mWork;
    float mfBar;
    PSEnvColResult_e mResult = kEnvCol_Nothing;
};

/// The triangle as seen along one axis of the box.
struct FaceGap {
    float fGap;
    float fPush;  ///< 1 or -1: which way along the axis leads the box away.
    u32 uiCorner; ///< The corner that meets the box's face first.
};

FaceGap MeasureFaceGap(const Data& data, const Work& work, u32 uiAxis)
{
    const auto CoordinateOf = [&](u32 uiCorner) {
        return work.vBoxSpaceTriVertex[uiCorner][uiAxis];
    };
    u32 uiLow = 0, uiHigh = 0;
    for (u32 i = 1; i < 3; ++i) {
        uiLow = CoordinateOf(i) < CoordinateOf(uiLow) ? i : uiLow;
        uiHigh = CoordinateOf(i) > CoordinateOf(uiHigh) ? i : uiHigh;
    }
    if (CoordinateOf(uiLow) + CoordinateOf(uiHigh) > 0.0f)
        return {CoordinateOf(uiLow) - data.vDims[uiAxis], -1.0f, uiLow};
    return {-CoordinateOf(uiHigh) - data.vDims[uiAxis], 1.0f, uiHigh};
}

/// Whether the triangle's normal through the corner meets the face within its bounds.
bool IsUnderFace(const Data& data, const Work& work, u32 uiAxis, const FaceGap& face)
{
    const BUVector3& vNormal = work.vBoxSpaceTriNormal;
    BUVector3 vOnFace = work.vBoxSpaceTriVertex[face.uiCorner] +
                        vNormal * (face.fPush * face.fGap / vNormal[uiAxis]);
    vOnFace[uiAxis] = 0.0f;
    return AllLessEqual(Abs(vOnFace), data.vDims + kfEnvColEpsilon);
}

PSEnvColResult_e TestBoxStaticColWithEnvBoxFaces(const Data& data, Work& work,
                                                 PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    Challenge challenge(work);
    u32 uiNbApart = 0;
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        const FaceGap face = MeasureFaceGap(data, work, uiAxis);
        if (face.fGap > data.fContactThreshold || (face.fGap > 0.0f && ++uiNbApart == 2))
            return kEnvCol_Clear;
        if (face.fGap < challenge.GetBar())
            continue;

        const float fUpward = work.vBoxSpaceTriNormal[uiAxis] * face.fPush;
        PSColTestContactInfo contact{face.fGap, data.mMatrix.Axis(uiAxis) * face.fPush,
                                     tri.Vertex[face.uiCorner]};
        if (tri.IsPointInterior(face.uiCorner)) {
            // An interior corner is no edge of the surface: the face beats the best direction
            // only if the box, moved along the normal, would come off the corner, and else it
            // must not hide the contacts that the plane and the edges find.
            if (BUAbs(fUpward) < kfEnvColEpsilon)
                continue;
            contact.fDepth /= BUAbs(fUpward);
            contact.vNormal = tri.Plane.mNormal * BUSign(fUpward);
            if (contact.fDepth < challenge.GetBar() || !IsUnderFace(data, work, uiAxis, face))
                continue;
            if (contact.fDepth > data.fContactThreshold)
                return kEnvCol_Clear;
        }
        challenge.Accept(contact.fDepth);
        if (tri.IsTwoSided() || fUpward >= 0.0f)
            pOut[work.uiContactCount++] = contact;
    }
    return challenge.GetResult();
}

/// Of the four box edges along an axis, the one that trails when the box moves in a direction.
/// In box space, and starting at its middle.
PSEnvColEdge GetTrailingEdge(const Data& data, u32 uiAxis, const BUVector3& vDirection)
{
    BUVector3 vMiddle =
        -Mul(data.vDims, {BUSign(vDirection.x), BUSign(vDirection.y), BUSign(vDirection.z)});
    vMiddle[uiAxis] = 0.0f;
    return {vMiddle, BUVector3::Axis(uiAxis)};
}

PSEnvColResult_e TestBoxStaticColWithEnvEdgeEdge(const Data& data, Work& work, u32 uiEdge,
                                                 PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const auto edge = PSEnvColEdge::OfTriangle(work.vBoxSpaceTriVertex, uiEdge);
    const BUVector3 vToThirdCorner = work.vBoxSpaceTriVertex[PreviousCorner(uiEdge)] - edge.vStart;

    Challenge challenge(work);
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        const BUVector3 vAcross = Cross(BUVector3::Axis(uiAxis), edge.vVector);
        const float fInward = Dot(vAcross, vToThirdCorner);
        if (BUAbs(fInward) < kfEnvColEpsilon)
            continue;
        const BUVector3 vNormal = Normalized(vAcross) * -BUSign(fInward);
        const float fGap = -Dot(edge.vStart, vNormal) - Dot(data.vDims, Abs(vNormal));
        if (fGap < challenge.GetBar())
            continue;
        if (fGap > data.fContactThreshold)
            return kEnvCol_Clear;
        challenge.Accept(fGap);
        if (!tri.IsTwoSided() && Dot(work.vBoxSpaceTriNormal, vNormal) < 0.0f)
            continue;

        const PSEnvColEdge boxEdge = GetTrailingEdge(data, uiAxis, vNormal);
        const float fHeight = work.fBoxDistFromPlane + Dot(boxEdge.vStart, work.vBoxSpaceTriNormal);
        const float fAlong = edge.FactorFacing(boxEdge);

        // A box edge that lies nearly level can sink wholly under the plane, and still cross.
        const bool bCrosses = BUAbs(fHeight) <= BUAbs(work.vAxisTriPlaneOffset[uiAxis]) ||
                              BUAbs(boxEdge.FactorFacing(edge)) <= data.vDims[uiAxis];
        if (bCrosses && edge.Covers(fAlong)) {
            pOut[work.uiContactCount++] = {fGap, data.mMatrix.TransformVector(vNormal),
                                           PSEnvColEdge::OfTriangle(tri.Vertex, uiEdge).At(fAlong)};
        }
    }
    return challenge.GetResult();
}

/// Where the edges of a box cross a plane.
using CrossSection = BUInlineArray<BUVector3, kMaxEnvContacts>;

/// Up to three edges report a corner that lies in the plane; it is kept once.
void AddOnce(CrossSection& section, const BUVector3& vPoint)
{
    for (const BUVector3& vKnown : section) {
        if (SqrDistance(vKnown, vPoint) < kfEnvColSqrEpsilon)
            return;
    }
    if (!section.IsFull())
        section.Append(vPoint);
}

/// Takes the distance of the centre from the plane, and how far each half axis adds to it.
CrossSection CutBox(const Data& data, float fCenter, const BUVector3& vOffsets)
{
    CrossSection section;
    for (u32 uiAxis = 0; uiAxis < 3; ++uiAxis) {
        if (IsZero(vOffsets[uiAxis]))
            continue;
        for (u32 uiEdge = 0; uiEdge < 4; ++uiEdge) {
            BUVector3 vInCube{};
            vInCube[NextCorner(uiAxis)] = uiEdge & 1 ? 1.0f : -1.0f;
            vInCube[PreviousCorner(uiAxis)] = uiEdge & 2 ? 1.0f : -1.0f;
            vInCube[uiAxis] = -(fCenter + Dot(vInCube, vOffsets)) / vOffsets[uiAxis];
            if (BUAbs(vInCube[uiAxis]) <= 1.0f)
                AddOnce(section, data.mMatrix.TransformPoint(Mul(vInCube, data.vDims)));
        }
    }
    return section;
}

/// The lowest points of a section over a plane, moved onto an edge. None if one lies beyond it.
using SectionContacts = BUInlineArray<PSColTestContactInfo, kMaxEnvContacts>;
SectionContacts TouchWithSection(const CrossSection& section, const BUPlane& plane, float fLowest,
                                 const PSEnvColEdge& edge)
{
    SectionContacts contacts;
    for (const BUVector3& vPoint : section) {
        const float fHeight = plane.GetDist(vPoint);
        if (fHeight > fLowest + kfEnvColEpsilon)
            continue;
        const float fAlong = edge.FactorOf(vPoint);
        if (!edge.Covers(fAlong)) {
            contacts.Clear();
            break;
        }
        contacts.Append({fHeight, plane.mNormal, edge.At(fAlong)});
    }
    return contacts;
}

/// An interior edge holds the box where the plane that stands upright on it cuts the box.
PSEnvColResult_e TestBoxStaticColWithEnvEdgeEdgeInterior(const Data& data, Work& work, u32 uiEdge,
                                                         PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    const float fOutside = tri.Edges[uiEdge].GetDist(data.mMatrix.Trans());
    const BUVector3 vOutward =
        Mul(data.mMatrix.InverseTransformVector(tri.Edges[uiEdge].mNormal), data.vDims);
    const float fHalfWidth = Dot(Abs(vOutward), BUVector3(1.0f));
    if (fOutside > fHalfWidth)
        return kEnvCol_Clear;
    if (fOutside < -fHalfWidth)
        return kEnvCol_Nothing;

    const CrossSection section = CutBox(data, fOutside, vOutward);
    if (section.GetCount() == 0)
        return kEnvCol_Nothing;
    float fToLowestCorner = 0.0f;
    for (u32 i = 0; i < 3; ++i)
        fToLowestCorner += work.vAxisTriPlaneOffset[i] > 0.0f ? -vOutward[i] : vOutward[i];

    Challenge challenge(work);
    for (const float fSide : {1.0f, -1.0f}) {
        // A deepest corner over the triangle is the face's business.
        if (fOutside + fSide * fToLowestCorner < 0.0f)
            continue;
        const BUPlane plane = fSide > 0.0f ? tri.Plane : -tri.Plane;
        float fGap = kfFloatMax;
        for (const BUVector3& vPoint : section)
            fGap = BUMin(fGap, plane.GetDist(vPoint));
        if (fGap < challenge.GetBar())
            continue;
        if (fGap > data.fContactThreshold)
            return kEnvCol_Clear;

        const SectionContacts contacts =
            TouchWithSection(section, plane, fGap, PSEnvColEdge::OfTriangle(tri.Vertex, uiEdge));
        if (contacts.GetCount() == 0)
            continue;
        challenge.Accept(fGap);
        if (fSide < 0.0f && !tri.IsTwoSided())
            break;
        for (const PSColTestContactInfo& contact : contacts)
            pOut[work.uiContactCount++] = contact;
    }
    return challenge.GetResult();
}

} // namespace

u32 TestBoxStaticColWithEnv(const Data& data, PSColTestContactInfo* pOut)
{
    const PSEnvColTriangleData& tri = *data.pEnvPrim;
    Work work;
    work.vAxisTriPlaneOffset =
        Mul(data.mMatrix.InverseTransformVector(tri.Plane.mNormal), data.vDims);
    work.fBoxOffsetFromPlane = Dot(Abs(work.vAxisTriPlaneOffset), BUVector3(1.0f));
    work.fBoxDistFromPlane = tri.Plane.GetDist(data.mMatrix.Trans());
    work.fBestContactDepth = BUAbs(work.fBoxDistFromPlane) - work.fBoxOffsetFromPlane;
    if (work.fBestContactDepth > data.fContactThreshold)
        return 0;

    work.uiContactCount = 0;
    work.vBoxSpaceTriNormal = data.mInvMatrix.TransformVector(tri.Plane.mNormal);
    for (u32 i = 0; i < 3; ++i)
        work.vBoxSpaceTriVertex[i] = data.mInvMatrix.TransformPoint(tri.Vertex[i]);

    u32 uiResults = TestBoxStaticColWithEnvBoxFaces(data, work, pOut);
    for (u32 i = 0; i < 3 && !(uiResults & kEnvCol_Clear); ++i) {
        uiResults |= tri.IsEdgeInterior(i)
                         ? TestBoxStaticColWithEnvEdgeEdgeInterior(data, work, i, pOut)
                         : TestBoxStaticColWithEnvEdgeEdge(data, work, i, pOut);
    }

    if (uiResults & kEnvCol_Clear)
        return 0;
    if (uiResults & kEnvCol_Better)
        return work.uiContactCount;
    if (work.fBoxDistFromPlane < 0.0f && !tri.IsTwoSided())
        return 0;
    return TestBoxStaticColWithEnvComputeTriPlaneContacts(data, work, pOut);
}
