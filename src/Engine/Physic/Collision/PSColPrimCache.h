#pragma once

#include "API/APICollisionQueries.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Multithread/BUSpinLock.h"
#include "Engine/Physic/Collision/PSEnvColPrim.h"

class GOGameObj;

/// The environment around a collidable, which owns it: short lists for its contacts and rays, so
/// that it need not walk the octrees in every step. It starts empty.
///
/// Refills exclude each other; readers take no lock. The lists point into the maps, so a reader
/// first calls Update or asks IsCurrent.
class PSColPrimCache {
public:
    // What is found beyond these is left out.
    static constexpr u32 kMaxTriangles = 5192;
    static constexpr u32 kMaxUniquePrims = 512;
    static constexpr u32 kMaxInstances = 32;

    /// Makes the cache cover a sphere for the types `uiColFlags`. A refill gathers those at
    /// `puiColModelFlags` instead, if given, and looks ahead along the motion of the owner, if any.
    void Update(const BUSphere& worldSphere, const u64* puiColModelFlags, u64 uiColFlags,
                GOGameObj* pOwner);

    /// Takes the source's triangles near bSphere, and borrows all its primitives until its refill.
    void UpdateSubCache(const PSColPrimCache& source);

    /// Takes effect at the next Update, which refills.
    void SetParams(const PSColPrimCacheParams& params);

    /// Empties the cache, so that the next Update refills.
    void Reset();

    /// Whether it has been filled, and no map has come or gone since.
    [[nodiscard]] bool IsCurrent() const;

    [[nodiscard]] std::span<PSEnvMapColTri* const> GetTriangles() const
    {
        return {mTriangleSlots.data(), muiNbTriangles};
    }

    /// The maps' own primitives, then the copies from instances.
    [[nodiscard]] std::span<PSEnvColPrim* const> GetPrims() const
    {
        return {mppEnvColPrims, muiNbEnvColPrimUnique + muiNbEnvColPrimInstances};
    }

    /// One of GetPrims, ready for tests: a copy gets its derived data on first use.
    PSEnvColPrim& GetPreparedPrim(u32 uiIndex);

    // Rays. On a hit no farther than `fMaxK` they lower that and fill `out` and `contact`.

    bool CheckRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out, float& fMaxK,
                              PSEnvRayContact& contact);
    bool CheckRayIntersectionWithEnvColPrim(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                            float& fMaxK, PSEnvRayContact& contact);

    /// The whole of a thin ray. Names a triangle by its index here, and leaves `out.fK` alone.
    bool CheckRayIntersectionNoRadius(const PSRayIntersectIn& in, PSRayIntersectOut& out);

    BUSphere bSphere{kvZero, 1.0f}; ///< What the contents cover.
    PSEnvColPrim** mppEnvColPrims = nullptr;
    u32 muiNbTriangles = 0;
    u32 muiNbEnvColPrimUnique = 0;
    u32 muiNbEnvColPrimInstances = 0; ///< The number of copies.
    u32 muiInstancePrecalcFlags = 0;  ///< For PSEnvColPrim::PrecalcCopy.
    u64 muiColFlags = ~u64{0};
    PSColPrimCacheParams mCacheParams;

private:
    [[nodiscard]] bool Covers(const BUSphere& sphere, u64 uiColFlags) const;
    [[nodiscard]] BUSphere Widen(const BUSphere& sphere) const;
    void LookAhead(const BUVector3& vVelocity);
    void Gather(u64 uiTypes);
    void StoreTriangles(std::span<PSEnvMapColTri* const> triangles);
    void FillColPrims(std::span<PSEnvColPrimInstances* const> instances,
                      std::span<PSEnvColPrim* const> uniquePrims);
    bool ReportTriangles(const PSRayIntersectIn& in, PSRayIntersectOut& out, float fMaxK,
                         PSEnvRayContact& contact);

    BUHeapArray<PSEnvMapColTri*> mTriangleSlots;
    BUHeapArray<u8> mShapeData; ///< The copied shapes, their records, and mppEnvColPrims.
    u32 muiColMapCount = 0;     ///< The physics manager's count of map changes at the last fill.
    bool mbFilled = false;
    bool mbParamsChanged = false;
    BUSpinLock mRefillLock;
};
