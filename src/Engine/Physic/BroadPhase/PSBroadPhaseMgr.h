#pragma once

#include "API/APICollision.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseHandle.h"

class PSOverlappingPairCache;
struct PSObjPrimitiveInfo;

/// Finds the collidables whose boxes overlap, by keeping the boxes' ends sorted along each axis: an
/// overlap can only begin or end where one end passes another, so the work follows the motion.
///
/// Owned by the physics manager, and used under its lock. The queries take that lock themselves.
class PSBroadPhaseMgr {
public:
    static constexpr u32 kMaxCollidables = 1000;

    /// Boxes farther from the origin are pressed onto the faces of this cube.
    static constexpr float kfWorldHalfSize = 6000.0f;

    PSBroadPhaseMgr();
    ~PSBroadPhaseMgr();

    /// Null if all are taken. The handle has no box until MergeNewCollidable.
    [[nodiscard]] PSBroadPhaseHandle* CreateHandle(PSCollidable* pOwner);

    /// Ignores null. `bRemovedBeforeRegistering` says that the handle was never merged.
    void DestroyHandle(PSBroadPhaseHandle* pHandle, bool bRemovedBeforeRegistering);

    /// Enters new handles and finds their pairs. Each axis lists both ends of each, sorted.
    void MergeNewCollidable(std::span<const PSEndPoint> xAxis, std::span<const PSEndPoint> yAxis,
                            std::span<const PSEndPoint> zAxis);

    /// Moves a box, and adds and removes pairs as it goes. Ignores null.
    void UpdateAabb(PSBroadPhaseHandle* pHandle, const BUVector3& vMin, const BUVector3& vMax);
    void UpdateAabbUint32(PSBroadPhaseHandle* pHandle, const u32* puiMin, const u32* puiMax);

    void Quantize(u32* puiPositions, const BUVector3& vPoint, u32 uiIsMax) const;

    /// No maximum comes before its minimum, whatever the corners hold. Four lanes wide where the
    /// host has SSE2, with the same positions as QuantizeBoxPlain for every corner, NaNs and
    /// infinities too.
    void QuantizeBox(u32* puiMin, u32* puiMax, const BUAABB& box) const;
    void QuantizeBoxPlain(u32* puiMin, u32* puiMax, const BUAABB& box) const;

    /// Drops the contacts that a primitive may no longer have, now that its flags or masks changed.
    void RefreshPhysicManifolds(PSBroadPhaseHandle* pHandle, u32 uiPrimId,
                                const PSObjPrimitiveInfo* pChangedInfo);

    // Queries against the rigid bodies. They may run logic, which may make queries of its own.

    /// A hit nearer than `fMaxK` lowers that, fills `out` and sets `result`.
    void ExecuteAABBRayCast(const PSRayIntersectIn& in, PSRayIntersectOut& out, float& fMaxK,
                            const BUSphere& rayBSphere, RayIntersectResults_e& result) const;

    /// The number of collidables that a sphere touches.
    u32 ExecuteAABBSphereCast(const PSSphereCastIn& in) const;

    bool ExecuteAABBArcCollision(const TestArcCircleCollisionIn& in, float& fOutDist,
                                 BUVector3& vCollisionPoint) const;

    BUOwned<PSOverlappingPairCache> mpPairCache;
    u32 muiNbHandles = 0;
    u32 muiNbHandlesInEndPoint = 0;

private:
    /// Handle 0 owns the sentinels at both ends of each axis.
    static constexpr u32 kNbMaxHandle = kMaxCollidables + 1;

    struct Search;

    /// The index that an end's handle keeps for it.
    u32& IndexOf(const PSEndPoint& endPoint, u32 uiAxis)
    {
        PSBroadPhaseHandle& handle = mpHandles[endPoint.muiHandleId];
        return (endPoint.IsMax() ? handle.mMaxEndPoint : handle.mMinEndPoint)[uiAxis];
    }
    [[nodiscard]] u32 GetUpperSentinel() const { return 2 * muiNbHandlesInEndPoint + 1; }

    void Place(u32 uiAxis, u32 uiIndex, PSEndPoint endPoint);
    void SortDown(u32 uiAxis, u32 uiIndex);
    void SortUp(u32 uiAxis, u32 uiIndex);
    /// Adds or removes the pair of two ends as the rising one passes the sinking one.
    void Pass(u32 uiAxis, PSEndPoint rising, PSEndPoint sinking);
    void DisableHandle(u32 uiAxis, const PSBroadPhaseHandle& handle);
    void MergeAxis(u32 uiAxis, std::span<const PSEndPoint> newEndPoints);
    void FindPairs(PSBroadPhaseHandle& handle);

    [[nodiscard]] BUAABB GetBox(const PSBroadPhaseHandle& handle) const;
    [[nodiscard]] Search BeginSearch(const BUAABB& box) const;
    void CheckForVisitedHandles(std::span<bool> visited, Search& search) const;
    template <class Visit>
    void ForEachCandidate(const BUAABB& box, Visit visit) const;

    BUHeapArray<PSBroadPhaseHandle> mpHandles;
    BUHeapArray<PSEndPoint> mpEndPoints[3];
    u32 muiNextFreeHandle = 1; ///< 0 if there is none.
    u32 muiLastHandleUsed = 0; ///< No handle above it is in use.
    const BUVector3 mWorldAabbMin{-kfWorldHalfSize};
    const BUVector3 mWorldAabbMax{kfWorldHalfSize};
    const BUVector3 mQuantizeFactors =
        Div(BUVector3(static_cast<float>(PSEndPoint::kMaxPosition)), mWorldAabbMax - mWorldAabbMin);
    BUCriticalSection mHandlesCS{"BroadPhaseHandles"};
};
