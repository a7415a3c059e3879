#pragma once

#include "BaseUtils/Containers/BUSmallArray.h"
#include "Engine/Physic/BroadPhase/PSBroadPhaseHandle.h"

class PSManifold;

/// Two collidables whose boxes overlap, and the manifolds between them, which it owns.
struct PSPair {
    [[nodiscard]] PSCollidable& GetFirst() const { return *mpHandle0->mpOwner; }
    [[nodiscard]] PSCollidable& GetSecond() const { return *mpHandle1->mpOwner; }

    /// Releases the manifolds.
    void Clean();

    PSBroadPhaseHandle* mpHandle0 = nullptr; ///< The one with the lower id.
    PSBroadPhaseHandle* mpHandle1 = nullptr;
    BUSmallArray<PSManifold*, 1, 5> mManifolds;
};

/// All pairs, packed in one array and hashed by their handles. Adding or removing one may move
/// others; the collidables' lists of their pairs follow. Owned by the broad phase.
class PSOverlappingPairCache {
public:
    PSOverlappingPairCache();

    /// The new or existing pair, or null if the two collidables never pair.
    PSPair* AddPair(PSBroadPhaseHandle* pHandle0, PSBroadPhaseHandle* pHandle1);

    /// False if there is no such pair.
    bool RemovePair(PSBroadPhaseHandle* pHandle0, PSBroadPhaseHandle* pHandle1);
    void RemovePair(PSPair* pPair);
    void RemovePairsContainingHandle(PSBroadPhaseHandle* pHandle);

    /// The handles may come in either order.
    [[nodiscard]] PSPair* FindPair(const PSBroadPhaseHandle* pHandle0,
                                   const PSBroadPhaseHandle* pHandle1);

    [[nodiscard]] std::span<const PSPair> GetPairs() const { return {mpPairs.data(), muiNbPairs}; }

private:
    [[nodiscard]] u32 GetHashKey(u32 uiId0, u32 uiId1) const;
    u32& GetBucket(const PSPair& pair);
    void Link(u32 uiIndex);
    void Unlink(u32 uiIndex);
    void SetCapacity(u32 uiCapacity);

    BUHeapArray<u32> mpHashTable; ///< The first pair of each bucket.
    BUHeapArray<u32> mpNextPair;  ///< For each pair, the next in its bucket.
    BUHeapArray<PSPair> mpPairs;
    u32 muiNbPairs = 0;
};
