#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Physic/Collision/PSShape.h"

/// What PrecalcData works out for a box.
struct PSBoxColAttrib {
    BUMatrix mInvMatrix{true}; ///< From world space to the box's.
    BUVector3 mDims{0.0f};     ///< The half extents after scaling.
};

/// Makes box pairs test the axes across their edges one after another, as on hosts without vector
/// registers, so that a test can compare the two.
inline bool gbPSBoxEdgesPlain = false;

/// A box about the origin of its transform, along that transform's axes.
class PSColBox final : public PSConvexPrim {
public:
    BU_POOLED(PSColBox, 16, 64, 16, kMemoryHeap_Main);

    /// Leaves a core beneath the margin.
    static constexpr float kMinHalfExtent = 0.05f;

    PSColBox() : PSConvexPrim(kCMColPrimType_Box) {}

    /// Takes the half extents, each raised to at least kMinHalfExtent.
    void SetDims(const BUVector3& vHalfExtents);

    void CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) override;
    void GetOabb(BUBox& box) override;
    void PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix, const BUMatrix& local,
                     bool bNormalize) override;
    void Translate(const BUVector3& vOffset) override;
    u32 CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair) override;
    u32 CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold, PSColTestContactInfo* pOut) override;
    bool TestColPrimRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                    float& fMaxK) override;
    bool TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut) override;
    bool TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                             BUVector3& vPoint) override;
    PSShape* Copy(PSShape* pIgnored, void* pMemory) const override;
    [[nodiscard]] float GetMargin() const override { return kCollisionMargin; }
    [[nodiscard]] BUVector3 GetSupportVertexWithoutMargin(const BUVector3& vDir) const override;

    /// Reports up to four contacts, and only for boxes that touch: the threshold plays no part.
    u32 CheckCollisionRB(PSColBox* pOther, PSCheckColPrimVsPrim& pair);

    /// About a centre of mass from which the box lies at `vOffset`.
    void CalculateInertiaTensor(BUMatrix3& tensor, float fMass, const BUVector3& vOffset) const;

    PSColBox* mpNext = nullptr;
    PSBoxColAttrib mAttrib;
    BUVector3 mOriginalDims{0.0f}; ///< The half extents before scaling.

private:
    void SetScaledDims(const BUVector3& vDims);
};
