#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Physic/Collision/PSShape.h"

struct CMConvexHullDef;

/// A convex polyhedron. It keeps its size under any scale. Its definition belongs to the collision
/// model or the map that made it, and outlives the hull and its copies.
class PSColConvexHull final : public PSConvexPrim {
public:
    BU_POOLED(PSColConvexHull, 16, 24, 8, kMemoryHeap_Main);

    PSColConvexHull() : PSConvexPrim(kCMColPrimType_ConvexHull) {}

    void SetHullDef(CMConvexHullDef* pDef);

    /// Replaces the definition's radius with the one that its bounding box gives.
    void InitVerticesData();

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

    /// Tests the world box around the hull, not the hull itself.
    bool TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                             BUVector3& vPoint) override;
    PSShape* Copy(PSShape* pIgnored, void* pMemory) const override;
    [[nodiscard]] float GetMargin() const override { return kCollisionMargin; }
    [[nodiscard]] BUVector3 GetSupportVertexWithoutMargin(const BUVector3& vDir) const override;

    /// Reports the one nearest or deepest contact. The pair needs no manifold.
    u32 CheckCollisionRB(PSConvexPrim* pOther, const BUMatrix& otherTransform,
                         PSCheckColPrimVsPrim& pair);

    /// That of the bounding box, about a centre of mass from which it lies at `vOffset`.
    void CalculateInertiaTensor(BUMatrix3& tensor, float fMass, const BUVector3& vOffset) const;

    CMConvexHullDef* mpHullDef = nullptr;
    BUVector3 mCenterOfVerticesInLocal{0.0f};
    BUMatrix mInvMatrix{true}; ///< From world space to the hull's.
    float mfLocalBoundingSphereRadius = 0.0f;
    u32 muiHullDataSize = 0; ///< The size of the definition's arrays in bytes.
};
