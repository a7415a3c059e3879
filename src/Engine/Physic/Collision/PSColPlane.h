#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Physic/Collision/PSShape.h"

/// The xz plane of its transform. Models may contain one, but it touches nothing and nothing hits
/// it.
class PSColPlane final : public PSShape {
public:
    BU_POOLED(PSColPlane, 16, 8, 4, kMemoryHeap_Main);

    PSColPlane() : PSShape(kCMColPrimType_Plane) {}

    void CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) override;
    void GetOabb(BUBox& box) override;
    void PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix, const BUMatrix& local,
                     bool bNormalize) override;
    PSShape* Copy(PSShape* pIgnored, void* pMemory) const override;
    [[nodiscard]] const BUMatrix& GetWorldTransform() const { return mWorldTransform; }

    u32 CheckCollisionRB(PSShape*, PSCheckColPrimVsPrim&) override { return 0; }
    u32 CheckEnvColRB(PSEnvMapColTri*, float, PSColTestContactInfo*) override { return 0; }
    bool TestColPrimRayIntersection(const PSRayIntersectIn&, PSRayIntersectOut&, float&) override
    {
        return false;
    }
    bool TestColPrimSphereCast(const PSSphereCastIn&, PSSphereCastOut*) override { return false; }

    BUPlane mPlane{}; ///< In world space, from the last PrecalcData.
    PSColPlane* mpNext = nullptr;
};
