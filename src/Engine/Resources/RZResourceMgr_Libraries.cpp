// Loading a package's resource libraries, and keeping its references.

#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZResChunkHeader.h"
#include "Engine/Resources/RZResourceClasses.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

#include <cstdio>

/// The state of one library while it is read.
struct RZResourceMgrBC::LibraryLoad {
    PKPackage& package;
    CMResourceTypes_e eType;
    u32& uiNbRefs; ///< The package's count for the type.
    // One past the last slot reserved for this library: 5 references in use and a count of 3 give
    // 8.
    u32 uiMaxRefs;
    BUList<RZResource> newResources = {}; ///< Loaded, but not in the table yet; newest first.
};

namespace {

/// An entry, its header and the header of its data chunk.
constexpr u32 kMinEntrySize = 3 * CMChunkHeader::kStoredSize + CMChunkResourceHeader::kStoredSize;

bool IsSoundBankLibrary(const LDChunk& chunk)
{
    return chunk.mChunk.uiType == kCMChunkType_Gen_WwiseAudioLibrary ||
           chunk.mChunk.uiType == kCMChunkType_Gen_WwiseAudioCutsceneLibrary;
}

/// Reads the data chunk, and the references and parameter blocks that may follow it.
bool LoadContents(RZResource& rez, LDChunk& entry, BUStream& stream)
{
    LDChunk sub;
    // The first sub-chunk must be there and must load, while the ones after it are optional.
    if (!entry.RequireSub(sub, stream) || !rez.Load(sub, stream) || stream.Fail())
        return false;

    bool bMore = entry.ReadSub(sub, stream);
    // True means that the chunk held references and is used up, so the next one is read. On false
    // the same chunk is tried as the parameter block.
    if (bMore && rez.LoadRefResourceArray(sub, stream))
        bMore = entry.ReadSub(sub, stream);
    if (bMore)
        rez.LoadParamBlock(sub, stream);
    // ReadSub also returns false at the plain end of the entry, so only the stream can tell an end
    // from a failure.
    return !stream.Fail();
}

/// Puts the resource's name before the reason that its loader gave.
bool FailResource(const CMChunkResourceHeader& header)
{
    // The reason is copied out before BUFail records the longer message.
    char szReason[192];
    std::snprintf(szReason, sizeof(szReason), "%s", BUHasFailure() ? BUTakeFailure() : "malformed");

    char szName[sizeof(header.zName)] = {};
    // Characters outside printable ASCII become question marks, so a tab in a name shows as one.
    // The zeroed buffer has the size of the name and so ends it.
    for (u32 i = 0; header.zName[i] != '\0'; ++i)
        szName[i] = header.zName[i] >= ' ' && header.zName[i] <= '~' ? header.zName[i] : '?';
    return BUFail("resource \"%s\": %s", szName, szReason);
}

} // namespace

// An audio library is a container whose sub-chunks are libraries themselves. Any other chunk is
// read as one library.
bool RZResourceMgrBC::LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage)
{
    if (!pPackage->RequireLanguageMap())
        return false;
    // The code below dereferences GetPackageRez without a check, so the package's record must
    // exist from here on. The ID must be below kMaxPackages, which is not checked here.
    GetOrCreatePackageRez(pPackage->GetID());
    if (chunk.mChunk.uiType != kCMChunkType_Gen_AudioLibrary)
        return LoadRezLibrary(chunk, stream, *pPackage);

    for (LDChunk library; chunk.ReadSub(library, stream);) {
        if (!LoadRezLibrary(library, stream, *pPackage))
            return false;
    }
    return !stream.Fail();
}

// Reserves room for the counted entries, loads them one by one, puts the new resources in the
// table and then reads the optional preload list. If an entry fails, those loaded before it are
// still registered.
bool RZResourceMgrBC::LoadRezLibrary(LDChunk& chunk, BUStream& stream, PKPackage& package)
{
    const u32 uiPackageId = package.GetID();
    // Done once per package, ahead of its first sound bank library. The flag stops later libraries
    // from repeating it.
    if (IsSoundBankLibrary(chunk) && !package.HasFlag(kPKFlag_StreamedFilesHeaderRead)) {
        gpAudioBankMgrPtr->PostLoadStreamedFilesHeader(uiPackageId);
        package.AddFlags(kPKFlag_StreamedFilesHeaderRead);
    }

    const CMResourceTypes_e eType = RZGetLibraryType(chunk.mChunk.uiType);
    // A library of a type that cannot be created is passed over and does not fail the package.
    if (!RZCanCreateResource(eType))
        return true;

    LDPayload in = chunk.ReadSubPayload(stream);
    const u32 uiCount = in.U32();
    // Checked before any room is made, so that a damaged count cannot ask for a huge array. If
    // entries took at least 100 bytes each, 1000 bytes left would allow a count of 10.
    if (!in.Ok() || uiCount > chunk.Remaining(stream) / kMinEntrySize)
        return BUFail("library %u has no room for the resources it counts", chunk.mChunk.uiType);
    if (uiCount == 0)
        return true;

    const BUScopedHeap heap(siRezLibChunkSetup[eType].eHeap);
    AllocResType(uiPackageId, eType, uiCount);
    // Bound to the package's own counter, so each entry counts as soon as its reference is filled.
    u32& uiNbRefs = GetPackageRez(uiPackageId)->puiNbResources[eType];
    LibraryLoad library{package, eType, uiNbRefs, uiNbRefs + uiCount};

    LDChunk sub;
    bool bOk = true;
    bool bMore = chunk.ReadSub(sub, stream);
    while (bOk && bMore && sub.mChunk.uiType == kCMChunkType_GenSub_Resource) {
        bOk = LoadLibraryEntry(sub, stream, library);
        // After a failed entry nothing more is read, and bMore is false, so the preload list is
        // skipped too.
        bMore = bOk && chunk.ReadSub(sub, stream);
    }
    // This must come before the preload list, which looks its resources up in the table by CRC.
    RegisterAll(library.newResources);

    if (bMore && sub.mChunk.uiType == kCMChunkType_GenSub_LibPreloadList)
        bOk = LoadAutoPreloadRezList(sub, stream, uiPackageId, eType);
    return bOk && !stream.Fail();
}

bool RZResourceMgrBC::LoadLibraryEntry(LDChunk& entry, BUStream& stream, LibraryLoad& library)
{
    LDChunk sub;
    RZResChunkHeader header;
    // An entry whose header is missing or turned down is skipped without using a slot, and only a
    // stream failure ends the library. The package may thus end up with fewer references than the
    // library counts.
    if (!entry.RequireSub(sub, stream) || !header.Load(sub, stream, &library.package))
        return !stream.Fail();
    // Keeps AddRezRef from writing past the room that AllocResType made.
    if (library.uiNbRefs == library.uiMaxRefs)
        return BUFail("a library holds more resources than it counts");

    // Held from the lookup until the reference is in place, then given up before a new resource is
    // loaded, which may take long.
    BUScopedLock lock(mCSResTable);
    if (RZResource* pShared = GetResourceByCRC(library.eType, header.mChunk.uiCRC)) {
        AddRezRef(pShared, library.eType, library.package.GetID(), library.uiNbRefs++, header);
        pShared->Release();
        return true;
    }
    lock.Release();
    return LoadNewResource(entry, stream, library, header) || FailResource(header.mChunk);
}

bool RZResourceMgrBC::LoadNewResource(LDChunk& entry, BUStream& stream, LibraryLoad& library,
                                      const RZResChunkHeader& header)
{
    RZResource* pRez = RZCreateResource(library.eType, header.mChunk.uiCRC);
    if (!pRez->TakeHandle()) {
        // The resource has no handle, reference or table entry yet, so it can be deleted directly.
        delete pRez;
        return BUFail("there are %u resources already", kMaxResources);
    }
    // Set before the resource can be shared, because AddRezRef compares this CRC when a further
    // package refers to it.
    if (RZResourceDiscardable* pDiscardable = RZResourceDiscardable::From(pRez))
        pDiscardable->muiPostLoadDataCRC = header.mChunk.uiPostLoadDataCRC;

    const u32 uiPackageId = library.package.GetID();
    if (library.eType == kCMResourceType_AudioBank)
        static_cast<RZAudioBankBase*>(pRez)->muiOriginalPakId = uiPackageId;
    AddRezRef(pRez, library.eType, uiPackageId, library.uiNbRefs++, header);
    if (!LoadContents(*pRez, entry, stream)) {
        // Nobody may find it, share it or resolve it.
        const BUScopedLock deleteLock(mCSResToDelete);
        // Takes back the slot that was just filled. If the reference went into slot 7, the count
        // drops from 8 to 7 and slot 7 is the one removed.
        RemoveRezRef(GetPackageRez(uiPackageId)->ppRezRefs[library.eType][--library.uiNbRefs]);
        return false;
    }
    library.newResources.PushFront(pRez);
    return true;
}

// Popping from one list and pushing onto the other reverses the order: C, B, A becomes A, B, C, so
// the resources enter the table in the order in which they were loaded.
void RZResourceMgrBC::RegisterAll(BUList<RZResource>& newestFirst)
{
    BUList<RZResource> oldestFirst;
    while (RZResource* pRez = newestFirst.PopFront())
        oldestFirst.PushFront(pRez);

    const BUScopedLock lock(mCSResTable);
    while (RZResource* pRez = oldestFirst.PopFront())
        mResourceTable.Insert(pRez);
}

bool RZResourceMgrBC::LoadAutoPreloadRezList(LDChunk& chunk, BUStream& stream, u32 uiPackageId,
                                             u32 uiRezTypeId)
{
    LDPayload in = chunk.ReadPayload(stream);

    // A package may have several libraries of one type.
    BUHeapArray<RZResource*>& list = GetPackageRez(uiPackageId)->pppAutoPreloadRez[uiRezTypeId];
    BUHeapArray<RZResource*> longer(list.GetCount() + static_cast<u32>(in.Size() / sizeof(u32)));
    // The old entries come first, and then one CRC is read for each new index. A CRC that is not
    // found leaves a null entry, which AcquireDiscardableData ignores. The usage from the lookup
    // stays with the list.
    for (u32 i = 0; i < longer.GetCount(); ++i)
        longer[i] = i < list.GetCount() ? list[i] : GetResourceByCRC(uiRezTypeId, in.U32());
    list = std::move(longer);
    return in.Ok();
}

void RZResourceMgrBC::ResolveCRC(u32 uiPackageId)
{
    RZPackageRez* pPackageRez = GetPackageRez(uiPackageId);
    if (!pPackageRez)
        return;
    pPackageRez->ForEachRef([uiPackageId](RZRef& ref) {
        // A resource shared by several packages is resolved once, with the ID of the package that
        // gets to it first.
        if (!ref.pRez->HasResFlag(kRZFlag_Resolved)) {
            ref.pRez->ResolveCRC(uiPackageId);
            ref.pRez->AddResFlags(kRZFlag_Resolved);
        }
    });
}

void RZResourceMgrBC::PrepareStreamingSamplesPackage(u32 uiPackageId, u32 uiNbSamples,
                                                     u32& uiFirstIndex)
{
    // Hands out the first free index and makes room, but leaves the count alone.
    // PostLoadStreamingSamplesPackage sets it once the samples are in.
    uiFirstIndex = GetOrCreatePackageRez(uiPackageId).puiNbResources[kCMResourceType_AudioSample];
    AllocResType(uiPackageId, kCMResourceType_AudioSample, uiNbSamples);
}

void RZResourceMgrBC::PostLoadStreamingSamplesPackage(u32 uiPackageId, u32 uiCount)
{
    // The value replaces the count, so it must include the samples held before: 10 old and 4 new
    // ones need 14.
    GetOrCreatePackageRez(uiPackageId).puiNbResources[kCMResourceType_AudioSample] = uiCount;
}

RZPackageRez* RZResourceMgrBC::GetPackageRez(u32 uiPackageId) const
{
    // Null stands for both an ID out of range and a package that has no record yet.
    return uiPackageId < kMaxPackages ? mppPackageRez[uiPackageId].Get() : nullptr;
}

RZPackageRez& RZResourceMgrBC::GetOrCreatePackageRez(u32 uiPackageId)
{
    // Unlike GetPackageRez this does not check the range, so callers must pass an ID below
    // kMaxPackages.
    if (!mppPackageRez[uiPackageId])
        mppPackageRez[uiPackageId] = BUMakeOwned<RZPackageRez>();
    return *mppPackageRez[uiPackageId];
}

/// Makes room for `uiNb` references after those in use.
void RZResourceMgrBC::AllocResType(u32 uiPackageId, u32 uiType, u32 uiNb)
{
    if (uiNb == 0)
        return;

    RZPackageRez& packageRez = GetOrCreatePackageRez(uiPackageId);
    const std::span<RZRef> oldRefs = packageRez.GetRefs(uiType);
    BUHeapArray<RZRef> newRefs(static_cast<u32>(oldRefs.size()) + uiNb);
    // Resources link to their references by address, so each one has to be linked again at its new
    // place. Empty slots stay empty.
    for (u32 i = 0; i < oldRefs.size(); ++i) {
        if (RZResource* pRez = oldRefs[i].pRez) {
            // In this order, so that the resource is never without a reference.
            newRefs[i] = oldRefs[i];
            pRez->AddRef(&newRefs[i]);
            pRez->RemoveRef(&oldRefs[i]);
        }
    }
    // The resources now point into the new buffer, so this move must hand that buffer over and not
    // copy its elements.
    packageRez.ppRezRefs[uiType] = std::move(newRefs);
}

// Fills one reserved slot, takes a usage for it and links it into the resource's list. The slot
// must lie within the room made by AllocResType.
void RZResourceMgrBC::AddRezRef(RZResource* pRez, u32 uiType, u32 uiPackageId, u32 uiIndex,
                                const RZResChunkHeader& header)
{
    RZRef& ref = GetPackageRez(uiPackageId)->ppRezRefs[uiType][uiIndex];
    // Each reference is filled once: one that is held would lose its usage.
    BUAssert(!ref.pRez);
    ref = {.pRez = pRez, .uiPakID = uiPackageId, .uiDataOffset = header.mChunk.uiDataOffset};

    // Only the data that the first stage was built for fits it, whichever package asks.
    const RZResourceDiscardable* pDiscardable = RZResourceDiscardable::From(pRez);
    // Suppose the resource is first held by package 3 at offset 4096, and package 5 brings other
    // data for it. The reference of package 5 then records package 3 and 4096, and ReadWanted
    // passes over it in package 5's own pass.
    if (pDiscardable && pRez->mpRefList &&
        pDiscardable->muiPostLoadDataCRC != header.mChunk.uiPostLoadDataCRC) {
        ref.uiPakID = pRez->mpRefList->uiPakID;
        ref.uiDataOffset = pRez->mpRefList->uiDataOffset;
    }
    pRez->Get();
    pRez->AddRef(&ref);
}
