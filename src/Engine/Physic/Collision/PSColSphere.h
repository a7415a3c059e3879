#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Physic/Collision/PSShape.h"

class PSColBox;
class PSColSweptSphere;
struct PSEnvColTriangleData;

/// A sphere about the origin of its transform. The tests use mfMaxRadius, the radius after scaling.
class PSColSphere final : public PSConvexPrim {
public:
    BU_POOLED(PSColSphere, 16, 96, 32, kMemoryHeap_Main);

    PSColSphere() : PSConvexPrim(kCMColPrimType_Sphere) {}

    /// A sphere that is ready for tests, as queries keep one on the stack.
    PSColSphere(const BUVector3& vCenter, float fRadius);

    void SetRadius(float fRadius) { mfSphereRadius = mfMaxRadius = mfMinRadius = fRadius; }

    void CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) override;
    void GetOabb(BUBox& box) override;
    void PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix, const BUMatrix& local,
                     bool bNormalize) override;
    u32 CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair) override;
    u32 CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold, PSColTestContactInfo* pOut) override;
    bool TestColPrimRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                    float& fMaxK) override;
    bool TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut) override;
    bool TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                             BUVector3& vPoint) override;
    PSShape* Copy(PSShape* pIgnored, void* pMemory) const override;

    /// The core is the centre: all of the sphere is margin.
    [[nodiscard]] float GetMargin() const override { return mfMaxRadius; }
    [[nodiscard]] BUVector3 GetSupportVertexWithoutMargin(const BUVector3& vDir) const override;
    [[nodiscard]] const BUMatrix& GetWorldTransform() const { return mWorldTransform; }

    u32 CheckCollisionRB(PSColSphere* pOther, PSCheckColPrimVsPrim& pair);
    u32 CheckCollisionRB(PSColSweptSphere* pCapsule, PSCheckColPrimVsPrim& pair);
    u32 CheckCollisionRB(PSColBox* pBox, PSCheckColPrimVsPrim& pair);

    /// Sweeps the sphere against either side of a triangle.
    /// Returns kSweep_None, kSweep_Contact or kSweep_Overlap.
    u32 CheckEnvCol(const PSEnvColTriangleData* pTri, const PSCheckColIn& in,
                    PSCheckColOut& out) const;

    /// About a centre of mass from which the sphere lies at `vOffset`.
    void CalculateInertiaTensor(BUMatrix3& tensor, float fMass, const BUVector3& vOffset) const;

    static void ClosestPtPointOBB(const BUVector3& vPoint, const PSColBox* pBox,
                                  BUVector3& vClosest);

    PSColSphere* mpNext = nullptr;
    float mfSphereRadius = 0.0f; ///< Before scaling.
};
