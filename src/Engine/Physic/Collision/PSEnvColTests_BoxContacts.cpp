#include "Engine/Physic/Collision/PSEnvColTests_Box.h"

#include <initializer_list>

namespace {

/// An axis that rises less than this share of the summed half extents counts as level, so that a
/// box that rocks a little keeps all its contacts.
constexpr float kfLevelTolerance = 0.05f;

/// Clips the corner, edge or face that a box turns to a triangle against the triangle's outline.
class BoxPlaneContacts {
public:
    BoxPlaneContacts(const TestBoxStaticColWithEnvData& data,
                     const TestBoxStaticColWithEnvWorkData& work, PSColTestContactInfo* pOut)
        : mData(data), mWork(work), mTri(*data.pEnvPrim), mpOut(pOut),
          mfSide(BUSign(work.fBoxDistFromPlane)), mPlane(mfSide < 0.0f ? -mTri.Plane : mTri.Plane)
    {
    }

    u32 Compute();

private:
    void TouchWithCorner(const BUVector3& vCorner);
    void TouchWithEdge(const BUVector3& vFrom, const BUVector3& vTo);
    void TouchWithFace(const BUVector3 (&corners)[4], u32 uiFaceAxis);
    void AddSideCrossing(const BUVector3& vOuter, const BUVector3& vOuterDists,
                         const BUVector3& vOther, const BUVector3& vOtherDists);
    void AddTriangleCorner(u32 uiCorner, u32 uiFaceAxis);
    void AddBoxPoint(const BUVector3& vPoint);
    void Add(const PSColTestContactInfo& contact);

    /// How far a point lies beyond each of the three edges.
    [[nodiscard]] BUVector3 GetEdgeDists(const BUVector3& vPoint) const
    {
        return {mTri.Edges[0].GetDist(vPoint), mTri.Edges[1].GetDist(vPoint),
                mTri.Edges[2].GetDist(vPoint)};
    }

    const TestBoxStaticColWithEnvData& mData;
    const TestBoxStaticColWithEnvWorkData& mWork;
    const PSEnvColTriangleData& mTri;
    PSColTestContactInfo* mpOut;
    float mfSide;   ///< 1 if the box is in front of the triangle, else -1.
    BUPlane mPlane; ///< The triangle's, turned to the box.
    u32 muiCount = 0;
};

u32 BoxPlaneContacts::Compute()
{
    const BUVector3 vRise = mWork.vAxisTriPlaneOffset * mfSide;
    const BUVector3 vSteepness = Abs(vRise);
    const u32 uiSteeper = vSteepness.x > vSteepness.y ? 0 : 1;
    const u32 uiMain = vSteepness[uiSteeper] > vSteepness.z ? uiSteeper : 2;
    const float fTolerance = kfLevelTolerance * (mData.vDims.x + mData.vDims.y + mData.vDims.z);

    // Each steep axis leads down to the feature's middle, and each level one spans the feature.
    const BUMatrix3 halfAxes = GetHalfAxes(mData);
    BUVector3 vMiddle = mData.mMatrix.Trans();
    BUVector3 spans[2] = {};
    u32 uiNbSpans = 0;
    for (const u32 uiAxis : {uiMain, NextCorner(uiMain), PreviousCorner(uiMain)}) {
        if (uiAxis != uiMain && vSteepness[uiAxis] < fTolerance)
            spans[uiNbSpans++] = halfAxes[uiAxis];
        else
            vMiddle -= halfAxes[uiAxis] * BUSign(vRise[uiAxis]);
    }

    const BUVector3 vFrom = vMiddle - spans[0], vTo = vMiddle + spans[0];
    if (uiNbSpans == 0)
        TouchWithCorner(vMiddle);
    else if (uiNbSpans == 1)
        TouchWithEdge(vFrom, vTo);
    else
        TouchWithFace({vFrom - spans[1], vTo - spans[1], vTo + spans[1], vFrom + spans[1]}, uiMain);
    return muiCount;
}

/// A corner that has sunk in counts even beside the triangle, since nothing separated the two.
void BoxPlaneContacts::TouchWithCorner(const BUVector3& vCorner)
{
    const float fDepth = mWork.fBestContactDepth;
    if (fDepth <= kfEnvColEpsilon || MaxComponent(GetEdgeDists(vCorner)) <= kfEnvColEpsilon)
        Add(ContactBelow(vCorner, mPlane.mNormal, fDepth));
}

void BoxPlaneContacts::TouchWithEdge(const BUVector3& vFrom, const BUVector3& vTo)
{
    float fIn = 0.0f, fOut = 1.0f;
    for (const BUPlane& edge : mTri.Edges) {
        const float fFrom = edge.GetDist(vFrom), fTo = edge.GetDist(vTo);
        if (fFrom > 0.0f && fTo > 0.0f)
            return;
        if (fFrom > 0.0f)
            fIn = BUMax(fIn, fFrom / (fFrom - fTo));
        else if (fTo > 0.0f)
            fOut = BUMin(fOut, fFrom / (fFrom - fTo));
    }
    if (fIn > fOut)
        return;
    AddBoxPoint(Lerp(vFrom, vTo, fIn));
    AddBoxPoint(Lerp(vFrom, vTo, fOut));
}

void BoxPlaneContacts::TouchWithFace(const BUVector3 (&corners)[4], u32 uiFaceAxis)
{
    BUVector3 dists[4];
    BUVector3 vOverhang{};
    for (u32 i = 0; i < 4; ++i) {
        dists[i] = GetEdgeDists(corners[i]);
        vOverhang.Max(dists[i]);
    }

    for (u32 i = 0; i < 4; ++i) {
        if (MaxComponent(dists[i]) <= 0.0f) {
            AddBoxPoint(corners[i]);
            continue;
        }
        for (const u32 uiOther : {(i + 3) % 4, (i + 1) % 4})
            AddSideCrossing(corners[i], dists[i], corners[uiOther], dists[uiOther]);
    }

    // A triangle corner can be under the face only if the face hangs over both of its edges.
    for (u32 i = 0; i < 3; ++i) {
        if (vOverhang[i] > 0.0f && vOverhang[PreviousCorner(i)] > 0.0f)
            AddTriangleCorner(i, uiFaceAxis);
    }
}

/// Where a side of the face, coming from a corner outside the triangle, crosses the first edge
/// that this corner is beyond.
void BoxPlaneContacts::AddSideCrossing(const BUVector3& vOuter, const BUVector3& vOuterDists,
                                       const BUVector3& vOther, const BUVector3& vOtherDists)
{
    if (MaxComponent(Min(vOuterDists, vOtherDists)) > 0.0f)
        return;
    const u32 uiEdge = vOuterDists.x > 0.0f ? 0 : vOuterDists.y > 0.0f ? 1 : 2;
    const float fT = vOuterDists[uiEdge] / (vOuterDists[uiEdge] - vOtherDists[uiEdge]);
    const BUVector3 vDists = Lerp(vOuterDists, vOtherDists, fT);
    if (vDists[NextCorner(uiEdge)] <= 0.0f && vDists[PreviousCorner(uiEdge)] <= 0.0f)
        AddBoxPoint(Lerp(vOuter, vOther, fT));
}

void BoxPlaneContacts::AddTriangleCorner(u32 uiCorner, u32 uiFaceAxis)
{
    const BUVector3 vUp = mWork.vBoxSpaceTriNormal * mfSide;
    const BUVector3& vCorner = mWork.vBoxSpaceTriVertex[uiCorner];
    const float fFace = -BUSign(vUp[uiFaceAxis]) * mData.vDims[uiFaceAxis];
    const float fDepth = (fFace - vCorner[uiFaceAxis]) / vUp[uiFaceAxis];

    BUVector3 vOnFace = vCorner + vUp * fDepth;
    vOnFace[uiFaceAxis] = 0.0f;
    if (AllLessEqual(Abs(vOnFace), mData.vDims))
        Add({fDepth, mPlane.mNormal, mTri.Vertex[uiCorner]});
}

void BoxPlaneContacts::AddBoxPoint(const BUVector3& vPoint)
{
    Add(ContactBelow(vPoint, mPlane.mNormal, mPlane.GetDist(vPoint)));
}

/// A point exactly on the outline is found more than once, and kept once.
void BoxPlaneContacts::Add(const PSColTestContactInfo& contact)
{
    if (contact.fDepth > mData.fContactThreshold || muiCount == kMaxEnvContacts)
        return;
    for (u32 i = 0; i < muiCount; ++i) {
        if (SqrDistance(mpOut[i].vContactPoint, contact.vContactPoint) < kfEnvColSqrEpsilon)
            return;
    }
    mpOut[muiCount++] = contact;
}

} // namespace

u32 TestBoxStaticColWithEnvComputeTriPlaneContacts(const TestBoxStaticColWithEnvData& data,
                                                   const TestBoxStaticColWithEnvWorkData& work,
                                                   PSColTestContactInfo* pOut)
{
    return BoxPlaneContacts(data, work, pOut).Compute();
}
