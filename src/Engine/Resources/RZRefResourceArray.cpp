/*
 * Builds the edges of the reference graph and answers whether what they reach is ready. Load reads
 * types and name CRCs, ResolveCRC turns them into counted pointers, and UnresolveCRC gives those
 * back. Load and unload requests are only queued here, for the request thread. The readiness check
 * walks the graph under one lock, with a shared id that marks the arrays it has visited. Holders
 * keep two counts, one for their owners and one for their memory.
 */
#include "Engine/Resources/RZRefResourceArray.h"

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

namespace {

constexpr u32 kStoredEntrySize = 8;
constexpr u32 kMaxEntries = 0xFFFF;

// The readiness check. It marks the arrays that it has seen with its id, so cycles end it.
constinit BUCriticalSection sIsResLoadedCS{"IsResLoaded"};
u32 suiIsResLoadedRequestId = 0;
bool sbInResLoadedRequest = false;

/// The holder of what the named game object uses, with its memory taken; null if there is none.
RZRefResourceArrayRef* FindHolder(u32 uiObjCRC)
{
    const GameObjHandle hObj =
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, uiObjCRC, false);
    const GOGameObj* pObj = gpGameObjMgrPtr->FindObj(hObj);
    RZRefResourceArrayRef* pHolder = pObj ? pObj->GetUsedResources() : nullptr;
    // Keeps the holder's memory in place even if the game object goes away; UnresolveCRC gives
    // this reference back.
    if (pHolder)
        pHolder->AddMemRef();
    return pHolder;
}

} // namespace

RZRefResourceArray* RZRefResource::GetArray() const
{
    if (IsHolder())
        return pArrayPtr ? pArrayPtr->GetArray() : nullptr;
    return pResource ? pResource->GetResRefArray() : nullptr;
}

bool RZRefResourceArray::Load(LDChunk& chunk, BUStream& stream, u32 uiOwnerType, u32 uiOwnerCRC)
{
    Unload();
    LDPayload in = chunk.ReadPayload(stream);
    const size_t uiCount = in.Size() / kStoredEntrySize;
    // The count is kept in 16 bits, so a longer list would be cut off silently by the cast below.
    if (!in.Require(uiCount <= kMaxEntries))
        return BUFail("a list of used resources has %zu entries", uiCount);

    if (uiCount > kNbStaticEntries)
        mpRefResourceArray = new RZRefResource[uiCount];
    muiRefResourceCount = static_cast<u16>(uiCount);
    for (RZRefResource& entry : Entries()) {
        const u32 uiType = in.U32();
        const u32 uiCRC = in.U32();
        // The built-in slots are used again after an Unload. A leftover resolved flag would make
        // ResolveCRC pass the new entry by.
        entry = {};
        entry.uiType = static_cast<u16>(uiType);
        // A blanked entry is never looked up and leads nowhere, so an owner does not keep itself
        // alive. The type is compared in full, before it is narrowed to 16 bits.
        entry.uiCRC = uiType == uiOwnerType && uiCRC == uiOwnerCRC ? kRZNoCRC : uiCRC;
    }
    return true;
}

// Frees the entries without releasing their targets, so UnresolveCRC has to come first if they
// were resolved.
void RZRefResourceArray::Unload()
{
    if (mpRefResourceArray != mpStaticArray)
        delete[] mpRefResourceArray;
    mpRefResourceArray = mpStaticArray;
    muiRefResourceCount = 0;
}

void RZRefResourceArray::ResolveCRC()
{
    for (RZRefResource& entry : Entries()) {
        // Copies of an object share one array, and each of them asks.
        if (entry.uiFlags & RZRefResource::kFlag_Resolved)
            continue;
        // Set before the lookup and whatever its result, so an unknown name is not searched for
        // again until UnresolveCRC clears the flag.
        entry.uiFlags |= RZRefResource::kFlag_Resolved;
        if (entry.uiCRC == kRZNoCRC)
            continue;
        if (entry.IsHolder())
            entry.pArrayPtr = FindHolder(entry.uiCRC);
        else
            entry.pResource = gpResourceMgrPtr->GetResourceByCRC(entry.uiType, entry.uiCRC);
    }
}

void RZRefResourceArray::UnresolveCRC(bool bResetLoadCount)
{
    if (bResetLoadCount)
        miLoadCount = 0;
    for (RZRefResource& entry : Entries()) {
        entry.uiFlags &= ~RZRefResource::kFlag_Resolved;
        // For a holder the pointer is cleared before the release, since that release may destroy
        // what it points to.
        if (!entry.IsHolder())
            RZSafeRelease(entry.pResource);
        else if (entry.pArrayPtr)
            std::exchange(entry.pArrayPtr, nullptr)->ReleaseMem();
    }
}

bool RZRefResourceArray::RequestLoad(RZRefResource& arrayRef, RZResDiscardablePriority_e ePriority)
{
    // Read before the push, because the request thread may raise the count as soon as it has the
    // request.
    const bool bFirst = miLoadCount == 0;
    gpResourceMgrPtr->mRefResourceProcessRequestThread.PushLoadRequest(arrayRef, ePriority);
    return bFirst;
}

void RZRefResourceArray::RequestUnload(RZRefResource& arrayRef)
{
    gpResourceMgrPtr->mRefResourceProcessRequestThread.PushUnloadRequest(arrayRef);
}

bool RZRefResourceArray::IsSubResourcesLoaded(const RZRefResource& arrayRef) const
{
    if (miLoadCount == 0)
        return false;

    // A resource's own test may ask again, about its textures say. That is still the same check.
    const BUScopedLock lock(sIsResLoadedCS);
    // Only the outermost check takes a new id. A nested one goes on with the same id, so it stops
    // at arrays that the outer one has already visited, and it leaves the flag set for the outer
    // one to clear.
    const bool bNested = std::exchange(sbInResLoadedRequest, true);
    if (!bNested)
        ++suiIsResLoadedRequestId;
    const bool bLoaded = IsSubResourcesLoadedInternal(arrayRef);
    sbInResLoadedRequest = bNested;
    return bLoaded;
}

bool RZRefResourceArray::IsSubResourcesLoadedInternal(const RZRefResource& arrayRef) const
{
    // True here means only that this check has been here before. If A uses B and B uses A, the
    // walk returns to A and stops, and the answer rests on the tests that A and B make themselves.
    // A failure still comes through, since each caller passes false on at once.
    if (std::exchange(muiIsLoadedRequestId, suiIsResLoadedRequestId) == suiIsResLoadedRequestId)
        return true;
    if (miLoadCount == 0)
        return false;

    const RZResource* pOwner = arrayRef.GetResource();
    if (pOwner && !pOwner->IsSpecificSubResourcesLoaded(true))
        return false;

    // Each target needs its own first stage loaded, and then all that it uses in turn. Entries
    // without a target are passed over, so an unknown name does not keep the owner from being
    // ready.
    for (const RZRefResource& entry : Entries()) {
        const RZResource* pRez = entry.GetResource();
        if (pRez && !pRez->HasResFlag(kRZFlag_Loaded))
            return false;
        const RZRefResourceArray* pTarget = entry.GetArray();
        if (pTarget && !pTarget->IsSubResourcesLoadedInternal(entry))
            return false;
    }
    return true;
}

const RZRefResource* RZRefResourceArray::GetRefResourcesAndLock(u32* puiRefResourcesCount) const
{
    // The lock stays held on return, so each call needs its UnlockRefResources. Until then
    // readiness checks on other threads wait.
    sIsResLoadedCS.Enter();
    *puiRefResourcesCount = muiRefResourceCount;
    return mpRefResourceArray;
}

void RZRefResourceArray::UnlockRefResources() const
{
    sIsResLoadedCS.Leave();
}

void RZRefResourceArrayRef::AddRef()
{
    AddMemRef();
    AtomicIncrement(&miRefCount);
}

void RZRefResourceArrayRef::ReleaseRef()
{
    // Each release matches an AddRef, which also took a memory reference, so this one survives.
    const int iLeft = AtomicDecrement(&miRefCount);
    BUAssert(iLeft >= 0 && miMemRefCount > 0);
    // The targets go with the last owner, though the memory may stay. With one owner and one edge
    // from another array the counts are 1 and 2; this release leaves 0 and 1, and the memory goes
    // when that edge lets go.
    if (iLeft == 0)
        mArray.UnresolveCRC(false);
    ReleaseMem();
}

void RZRefResourceArrayRef::AddMemRef()
{
    AtomicIncrement(&miMemRefCount);
}

void RZRefResourceArrayRef::ReleaseMem()
{
    // The caller must not touch the holder afterwards, as this may have been the last reference.
    if (AtomicDecrement(&miMemRefCount) == 0)
        delete this;
}
