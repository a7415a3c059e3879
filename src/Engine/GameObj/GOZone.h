#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/GameObj/GOGameObj.h"

/// How sounds echo inside a zone.
struct GOZoneReverb {
    u32 uiPriority = 0;
    u32 uiReverbCRC = GOGameObj::kNoCRC;
    float fFadeDistance = 0.0f;
    float fCollisionDistanceMax = 0.0f;
    float fChanVolumeMin = 0.0f;
};

/// A prism that stands on a polygon in the object's own xz plane. Points are in world space.
class GOZone final : public GOGameObj {
public:
    BU_POOLED(GOZone, 16, 32, 32, kMemoryHeap_Main);
    static constexpr GameObjectTypes_e kType = kGameObjectType_Zone;

    GOZone() : GOGameObj(kType) {}
    [[nodiscard]] GOGameObj* Clone() const override { return new GOZone(*this); }

    [[nodiscard]] bool IsPointInZone(const BUVector3& vPoint) const;
    /// Zero inside the sphere.
    [[nodiscard]] float GetDistanceToBoundingSphere(const BUVector3& vPoint) const;
    /// True if the point is inside, and so its own nearest.
    bool GetNearestPoint(const BUVector3& vPoint, BUVector3& vNearest) const;
    /// On the walls.
    void GetNearestPointOnEdge(const BUVector3& vPoint, BUVector3& vNearest) const;

    /// Hands a zone that was registered since the last sound phase to the audio manager.
    void ProcessPendingRegister();

    u32 muiZoneFlags = 0;
    float mfHeight = 0.0f;
    BUHeapArray<BUVector3> mpvLocalBottomPts;
    BUSphere mLocalBSphere{kvZero, 0.0f};
    GOZoneReverb mZoneReverb2;

private:
    GOZone(const GOZone& source);

    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
    bool IsComplete() const override { return !mpvLocalBottomPts.IsEmpty(); }
    void Register(u32 uiFlags) override;
    void Unregister(u32 uiFlags) override;

    void ComputeBSphere();
    [[nodiscard]] BUVector3 ToLocal(const BUVector3& vPoint) const;
    [[nodiscard]] bool ContainsLocal(const BUVector3& vLocal) const;

    bool mbReverbRegistered = false;
};
