#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Physic/Collision/PSShape.h"

class PSColBox;

/// What PrecalcData works out for a capsule, in world units.
struct PSSweptSphereColAttrib {
    float mfRadius = 0.0f;
    float mfLen = 0.0f;           ///< Half the length of the axis.
    BUVector3 mWorldVector{0.0f}; ///< From the centre to the upper end of the axis.
};

/// A capsule: all points within a radius of a segment along the y axis of its transform.
/// Arcs do not hit it.
class PSColSweptSphere final : public PSConvexPrim {
public:
    BU_POOLED(PSColSweptSphere, 16, 24, 8, kMemoryHeap_Main);

    PSColSweptSphere() : PSConvexPrim(kCMColPrimType_SweptSphere) { SetDims(0.1f, 0.0f); }

    void SetDims(float fHalfLength, float fRadius);

    void CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) override;
    void GetOabb(BUBox& box) override;
    void PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix, const BUMatrix& local,
                     bool bNormalize) override;
    u32 CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair) override;
    u32 CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold, PSColTestContactInfo* pOut) override;
    bool TestColPrimRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                    float& fMaxK) override;
    bool TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut) override;
    PSShape* Copy(PSShape* pIgnored, void* pMemory) const override;
    [[nodiscard]] float GetMargin() const override { return kCollisionMargin; }
    [[nodiscard]] BUVector3 GetSupportVertexWithoutMargin(const BUVector3& vDir) const override;

    u32 CheckCollisionRB(PSColSweptSphere* pOther, PSCheckColPrimVsPrim& pair);
    u32 CheckCollisionRB(PSColBox* pBox, PSCheckColPrimVsPrim& pair);

    /// About a centre of mass from which the capsule lies at `vOffset`.
    void CalculateInertiaTensor(BUMatrix3& tensor, float fMass, const BUVector3& vOffset) const;

    /// The ends of the axis in world space, and the point a fraction of the way between them.
    [[nodiscard]] BUVector3 GetStart() const
    {
        return mWorldTransform.Trans() - mAttrib.mWorldVector;
    }
    [[nodiscard]] BUVector3 GetEnd() const
    {
        return mWorldTransform.Trans() + mAttrib.mWorldVector;
    }
    [[nodiscard]] BUVector3 GetAxisPoint(float fT) const
    {
        return GetStart() + mAttrib.mWorldVector * (2.0f * fT);
    }

    /// The squared distance from a segment to a box. The nearest points come as a fraction of the
    /// segment and as a point in the box's own space.
    static float GetSegmentBoxDistanceSq(float& fSegParam, BUVector3& vBoxPoint,
                                         const BUVector3& vStart, const BUVector3& vEnd,
                                         const PSColBox* pBox);

    PSSweptSphereColAttrib mAttrib;
    float mfRadius;  ///< Before scaling.
    float mfLen;     ///< Half the length of the axis, before scaling.
    u32 muiAxis = 1; ///< Always y.
    PSColSweptSphere* mpNext = nullptr;
};
