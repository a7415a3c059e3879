/*
 * Keeps the overlapping pairs packed in the first muiNbPairs slots of an array, with hash chains
 * of slot indices threaded through mpNextPair. AddPair appends and links; RemovePair unlinks and
 * fills the hole with the last pair. Since pairs move, MovePair also rewrites their addresses in
 * the lists that both collidables keep. A PSPair pointer therefore holds only until the next add
 * or removal.
 */
#include "Engine/Physic/BroadPhase/PSOverlappingPairCache.h"

#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Platform/Assert.h"

#include <bit>

namespace {

constexpr u32 kNoPair = 0xFFFFFFFF;
constexpr u32 kFirstCapacity = 256;
constexpr u32 kCapacityStep = 128;

bool IsRagdollOf(const PSCollidable& group, const PSCollidable& body)
{
    return group.miType == kCollidableType_PrimGroup &&
           body.miType == kCollidableType_RigidBodyGO && group.mpOwner == body.mpOwner;
}

bool MayPair(const PSCollidable& a, const PSCollidable& b)
{
    // Either side can forbid pairing outright, while the group flag has to agree: both set or both
    // clear will do.
    return !((a.muiEntityFlags | b.muiEntityFlags) & kEntityFlag_NeverPair) &&
           !((a.muiEntityFlags ^ b.muiEntityFlags) & kEntityFlag_PairingGroup) &&
           !IsRagdollOf(a, b) && !IsRagdollOf(b, a);
}

void MovePair(PSPair& from, PSPair& to)
{
    to = std::move(from);
    for (PSCollidable* pCollidable : {&to.GetFirst(), &to.GetSecond()}) {
        auto& references = pCollidable->mObjPairReferences;
        references[references.LinearFind(&from)] = &to;
    }
}

} // namespace

void PSPair::Clean()
{
    for (PSManifold* pManifold : mManifolds)
        gpPhysicMgrPtr->mpManifoldMgr->ReleaseManifold(pManifold);
    mManifolds.Clear();
}

PSOverlappingPairCache::PSOverlappingPairCache()
{
    SetCapacity(kFirstCapacity);
}

u32 PSOverlappingPairCache::GetHashKey(u32 uiId0, u32 uiId1) const
{
    const auto shiftDown = [](u32 uiValue, u32 uiBits) {
        return static_cast<u32>(static_cast<s32>(uiValue) >> uiBits);
    };
    // The order of the ids matters: 1 and 2 give 0x20001, 2 and 1 give 0x10002. Callers therefore
    // pass the handles in stored order.
    u32 uiKey = uiId0 | uiId1 << 16;
    uiKey += ~(uiKey << 15);
    uiKey ^= shiftDown(uiKey, 10);
    uiKey += uiKey << 3;
    uiKey ^= shiftDown(uiKey, 6);
    uiKey += ~(uiKey << 11);
    uiKey ^= shiftDown(uiKey, 16);
    return uiKey & (mpHashTable.GetCount() - 1);
}

u32& PSOverlappingPairCache::GetBucket(const PSPair& pair)
{
    return mpHashTable[GetHashKey(pair.mpHandle0->muiUniqueId, pair.mpHandle1->muiUniqueId)];
}

void PSOverlappingPairCache::Link(u32 uiIndex)
{
    mpNextPair[uiIndex] = std::exchange(GetBucket(mpPairs[uiIndex]), uiIndex);
}

void PSOverlappingPairCache::Unlink(u32 uiIndex)
{
    // Walks the links themselves, so the head and a later entry are cut out alike. The pair must
    // be in its chain, with the handles it was linked under, or the walk runs past the end.
    u32* puiLink = &GetBucket(mpPairs[uiIndex]);
    while (*puiLink != uiIndex)
        puiLink = &mpNextPair[*puiLink];
    *puiLink = mpNextPair[uiIndex];
}

void PSOverlappingPairCache::SetCapacity(u32 uiCapacity)
{
    // MovePair looks the pairs up by their old addresses, so the old storage must stay in place
    // until all have moved.
    BUHeapArray<PSPair> oldPairs = std::move(mpPairs);
    mpPairs.Allocate(uiCapacity);
    mpNextPair.Allocate(uiCapacity);
    // The key is masked with the table's size less one, which keeps every bucket only for a
    // power of two: 384 pairs would share 256 buckets, and 1,152 pairs the same 256.
    mpHashTable.Allocate(std::bit_ceil(uiCapacity));
    // Has to precede Link, which takes over a bucket's value as the next index.
    mpHashTable.Fill(kNoPair);
    for (u32 i = 0; i < muiNbPairs; ++i) {
        MovePair(oldPairs[i], mpPairs[i]);
        Link(i);
    }
}

PSPair* PSOverlappingPairCache::FindPair(const PSBroadPhaseHandle* pHandle0,
                                         const PSBroadPhaseHandle* pHandle1)
{
    // AddPair stores the lower address first, so sorting here lets either order find the pair.
    if (pHandle1 < pHandle0)
        std::swap(pHandle0, pHandle1);
    const u32 uiKey = GetHashKey(pHandle0->muiUniqueId, pHandle1->muiUniqueId);
    for (u32 i = mpHashTable[uiKey]; i != kNoPair; i = mpNextPair[i]) {
        if (mpPairs[i].mpHandle0 == pHandle0 && mpPairs[i].mpHandle1 == pHandle1)
            return &mpPairs[i];
    }
    return nullptr;
}

PSPair* PSOverlappingPairCache::AddPair(PSBroadPhaseHandle* pHandle0, PSBroadPhaseHandle* pHandle1)
{
    if (!MayPair(*pHandle0->mpOwner, *pHandle1->mpOwner))
        return nullptr;
    if (PSPair* pPair = FindPair(pHandle0, pHandle1))
        return pPair;

    // Grows before a slot is taken, as growing moves the pairs. The 257th pair raises 256 slots to
    // 384, with 512 buckets.
    if (muiNbPairs == mpPairs.GetCount())
        SetCapacity(muiNbPairs + kCapacityStep);
    PSPair& pair = mpPairs[muiNbPairs];
    pair.mpHandle0 = BUMin(pHandle0, pHandle1);
    pair.mpHandle1 = BUMax(pHandle0, pHandle1);
    pair.GetFirst().mObjPairReferences.Append(&pair);
    pair.GetSecond().mObjPairReferences.Append(&pair);
    Link(muiNbPairs++);
    return &pair;
}

bool PSOverlappingPairCache::RemovePair(PSBroadPhaseHandle* pHandle0, PSBroadPhaseHandle* pHandle1)
{
    PSPair* pPair = FindPair(pHandle0, pHandle1);
    if (pPair)
        RemovePair(pPair);
    return pPair != nullptr;
}

void PSOverlappingPairCache::RemovePair(PSPair* pPair)
{
    pPair->Clean();
    // Both collidables list each of their pairs once.
    const bool bFirstListed = pPair->GetFirst().mObjPairReferences.Remove(pPair);
    const bool bSecondListed = pPair->GetSecond().mObjPairReferences.Remove(pPair);
    BUAssert(bFirstListed && bSecondListed);

    const u32 uiIndex = static_cast<u32>(pPair - mpPairs.data());
    BUAssert(uiIndex < muiNbPairs); // One of the pairs in use.
    Unlink(uiIndex);
    // With five pairs, removing slot 1 moves pair 4 into it; removing slot 4 moves nothing. The
    // moved pair is unlinked under its old index and linked under the new one, because the chains
    // store indices.
    if (const u32 uiLast = --muiNbPairs; uiLast != uiIndex) {
        Unlink(uiLast);
        MovePair(mpPairs[uiLast], *pPair);
        Link(uiIndex);
    }
}

void PSOverlappingPairCache::RemovePairsContainingHandle(PSBroadPhaseHandle* pHandle)
{
    const auto& references = pHandle->mpOwner->mObjPairReferences;
    // Each removal shortens this live list and may rewrite its other entries, so the first is read
    // afresh each time.
    while (!references.IsEmpty())
        RemovePair(references[0]);
}
