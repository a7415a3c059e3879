/*
 * Keeps replicated records as raw field blocks described by run-time classes, and turns them into
 * bits and back. A registered class fixes the offset and size of each field, and replicas and
 * serializer both work from that layout. Local writes set a bit for the field's group and queue
 * the replica in the collection; the serializer sends the fields those bits select, and
 * CleanCollection then resets the marks. Incoming updates go the other way, into remote replicas
 * filed by owner, and raise a counter per field. Replicas point at their class without owning it,
 * so a class must outlive its replicas.
 */
#include "Engine/Network/Session/NWReplica.h"

#include "Engine/Network/NWCompressMgr.h"
#include "Platform/Online/zrBitBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Bucket heads of the registry. Classes chain through their own mpNext, so a class can be in the
// registry only once.
std::array<NWReplicaClass*, NWReplicaClass::kNbClassBuckets> gClassHash{};

// Rounds up by division, so the alignment need not be a power of two: 5 aligned to 4 gives (5 + 3)
// / 4 * 4 = 8. An alignment of 0 or 1 leaves the value alone, which also avoids a division by
// zero.
u32 RoundUp(u32 uiValue, u32 uiAlign)
{
    return uiAlign <= 1 ? uiValue : (uiValue + uiAlign - 1) / uiAlign * uiAlign;
}

// Bits count from the lowest of each byte, as in SetFieldValue: bit 10 is bit 2 of byte 1.
bool TestBit(const u8* pSet, u32 uiBit)
{
    return (pSet[uiBit / 8] >> (uiBit % 8)) & 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Classes

NWReplicaClass::NWReplicaClass(u32 uiClassCRC, const ReplicaClassDesc& desc)
    : muiClassCRC(uiClassCRC), muiFieldCount(desc.uiFieldCount), muiGroupCount(desc.uiGroupCount),
      mpFields(new NWReplicaField[desc.uiFieldCount]),
      mpGroupReplicationMethods(new ReplicaGroupReplicationMethods_e[desc.uiGroupCount])
{
    // Two running positions: uiOffset in bytes for the block, uiBits in bits for the wire. Only
    // the block has padding. A 1-byte field followed by a 4-byte one aligned to 4 puts the second
    // at offset 4, and uiOffset ends at 8.
    u32 uiOffset = 0;
    u32 uiBits = 0;
    for (u32 i = 0; i < muiFieldCount; ++i) {
        NWReplicaField& field = mpFields[i];
        field.fieldDesc = desc.pFieldDesc[i];
        const CompressibleFieldDesc* pDesc = &field.fieldDesc.fieldDesc;
        field.uiCompressedFieldSize = NWCompressMgr::GetNetworkedSizeOfFieldDesc(pDesc);
        field.uiCompressedFieldOffset = uiBits;
        field.uiUncompressedFieldSize = NWCompressMgr::GetSizeOfFieldDesc(pDesc);
        // Alignment follows the size of one sub-field, not of the whole field, so a field made of
        // several small parts is not padded to its total size.
        field.uiUncompressedFieldOffset =
            RoundUp(uiOffset, NWCompressMgr::GetSizeOfSubFieldDesc(pDesc));
        uiOffset = field.uiUncompressedFieldOffset + field.uiUncompressedFieldSize;
        uiBits += field.uiCompressedFieldSize;
    }
    // Becomes true as soon as one group is not NonReliable. While it is false every field goes out
    // in each dirty update, so the serializer leaves the group set off the wire. Both ends must
    // derive the same value, or the reader takes field bits for group bits.
    mbNeedDirtyGroupInfo = false;
    for (u32 g = 0; g < muiGroupCount; ++g) {
        mpGroupReplicationMethods[g] = desc.pGroupRepMethod[g];
        mbNeedDirtyGroupInfo |=
            mpGroupReplicationMethods[g] != kReplicaGroupReplicationMethods_NonReliable;
    }
    muiCompressedSize = uiBits;
    // The multiple of 4 lets a remote replica place its u32 counters directly behind the block.
    muiUncompressedSize = RoundUp(uiOffset, 4);
    // Local: two dirty-group sets. Remote: two u32 counters per field, hence 8 bytes. With an
    // 8-byte block, 2 fields and 10 groups, that is 8 + 2 * 2 = 12 bytes local and 8 + 8 * 2 = 24
    // remote.
    muiLocalReplicaDataSize = muiUncompressedSize + 2 * GetDirtyGroupSetSize();
    muiRemoteReplicaDataSize = muiUncompressedSize + 8 * muiFieldCount;
}

NWReplicaClass::~NWReplicaClass()
{
    delete[] mpFields;
    delete[] mpGroupReplicationMethods;
}

// Must pass before a class is constructed, since the constructor indexes and copies without
// checks. It also limits the total size of the fields.
bool NWReplicaClass::IsValidDesc(const ReplicaClassDesc& desc)
{
    constexpr u32 kMaxBlock = 16 * 1024;
    if ((desc.uiFieldCount > 0 && !desc.pFieldDesc) ||
        (desc.uiGroupCount > 0 && !desc.pGroupRepMethod))
        return false;
    // Summed in 64 bits so that a huge field count or size cannot wrap round to a small total. The
    // 8 added per field stands for its two remote counters.
    u64 uiSize = 0;
    for (u32 i = 0; i < desc.uiFieldCount; ++i) {
        const ReplicaFieldDesc& field = desc.pFieldDesc[i];
        // The kind is checked before the size is asked for, so GetSizeOfFieldDesc is never given
        // an unknown kind.
        if (field.fieldDesc.uiType >= kCompressibleField_Count ||
            field.uiGroupIdx >= desc.uiGroupCount)
            return false;
        uiSize += NWCompressMgr::GetSizeOfFieldDesc(&field.fieldDesc) + 8;
    }
    for (u32 g = 0; g < desc.uiGroupCount; ++g) {
        if (desc.pGroupRepMethod[g] >= kReplicaGroupReplicationMethods_Count)
            return false;
    }
    return uiSize <= kMaxBlock;
}

// NonReliable groups go out whatever the set says; other groups need their bit. Writer and reader
// both decide with this method, which keeps them in step over which fields are in the entry.
bool NWReplicaClass::IsFieldInDirtyUpdate(u32 uiField, const u8* pDirtyGroups) const
{
    const u32 uiGroup = mpFields[uiField].fieldDesc.uiGroupIdx;
    return mpGroupReplicationMethods[uiGroup] == kReplicaGroupReplicationMethods_NonReliable ||
           TestBit(pDirtyGroups, uiGroup);
}

// On false the caller still owns the class and has to dispose of it.
bool NWReplicaClass::Register(NWReplicaClass* pClass)
{
    if (Find(pClass->muiClassCRC))
        return false;
    NWReplicaClass*& pHead = gClassHash[pClass->muiClassCRC % kNbClassBuckets];
    pClass->mpNext = pHead;
    pHead = pClass;
    return true;
}

void NWReplicaClass::Unregister(u32 uiClassCRC)
{
    // Walks the links rather than the nodes, so removing the head of a bucket and removing a later
    // class are the same assignment.
    for (NWReplicaClass** pp = &gClassHash[uiClassCRC % kNbClassBuckets]; *pp;
         pp = &(*pp)->mpNext) {
        if ((*pp)->muiClassCRC == uiClassCRC) {
            NWReplicaClass* pClass = *pp;
            *pp = pClass->mpNext;
            delete pClass;
            return;
        }
    }
}

NWReplicaClass* NWReplicaClass::Find(u32 uiClassCRC)
{
    NWReplicaClass* pClass = gClassHash[uiClassCRC % kNbClassBuckets];
    while (pClass && pClass->muiClassCRC != uiClassCRC)
        pClass = pClass->mpNext;
    return pClass;
}

void NWReplicaClass::UnregisterAll()
{
    for (NWReplicaClass*& pHead : gClassHash) {
        // The head moves on to the next class before the old one is deleted, so mpNext is never
        // read from freed memory.
        while (pHead)
            delete std::exchange(pHead, pHead->mpNext);
    }
}

// ---------------------------------------------------------------------------------------------
// Replicas

NWReplica::NWReplica(ReplicaDataHandle hData, const NWReplicaClass& replicaClass, const void* pData,
                     bool bLocal, ReplicaUserFlags_e uiUserFlags)
    : mpReplicaClass(&replicaClass), mDataHandle(hData),
      muiFlags(bLocal ? kNWReplicaFlag_Local : kNWReplicaFlag_None), muiUserFlags(uiUserFlags),
      muiSeqNum(0)
{
    // Both layouts are allocated at the larger size, so that a replica that migrates to this
    // console can keep its block.
    const u32 uiSize =
        std::max(replicaClass.muiLocalReplicaDataSize, replicaClass.muiRemoteReplicaDataSize);
    // Zeroed on allocation, which starts a remote replica's counters at 0. pData must hold the
    // class's whole uncompressed size, padding included.
    mpReplicaData = new u8[uiSize]();
    std::memcpy(mpReplicaData, pData, replicaClass.muiUncompressedSize);
    u8* pAreas = mpReplicaData + replicaClass.muiUncompressedSize;
    if (bLocal) {
        const u32 uiSetSize = replicaClass.GetDirtyGroupSetSize();
        mpDirtyGroupsNonReliable = pAreas;
        mpDirtyGroupsReliable = pAreas + uiSetSize;
        // A new local replica starts with every group marked in both sets, and stays so until its
        // first Clean.
        std::memset(pAreas, 0xFF, 2 * uiSetSize);
    } else {
        mpFieldUpdatesNonReliable = reinterpret_cast<u32*>(pAreas);
        mpFieldUpdatesReliable = reinterpret_cast<u32*>(pAreas) + replicaClass.muiFieldCount;
    }
}

NWReplica::~NWReplica()
{
    delete[] mpReplicaData;
}

// Safe to repeat on the same replica, which happens when it is queued more than once. The Local
// flag is kept, and a remote replica keeps its counters, as they share storage with the set
// pointers.
void NWReplica::Clean()
{
    muiFlags = NWReplicaFlags(
        muiFlags & ~(kNWReplicaFlag_ReliableDirty | kNWReplicaFlag_NonReliableDirty |
                     kNWReplicaFlag_CreationPending | kNWReplicaFlag_DestructionPending));
    // One memset covers both sets because the reliable one lies directly behind the non-reliable
    // one.
    if (IsLocal())
        std::memset(mpDirtyGroupsNonReliable, 0, 2 * mpReplicaClass->GetDirtyGroupSetSize());
}

// The value must have the field's full stored size; its kind is not checked here. A local replica
// records the change per group, a remote one per field. The set or counter area is picked by
// IsGroupReliable, so a group of any method but Reliable is tracked in the non-reliable area.
bool NWReplica::SetFieldValue(u32 uiField, const void* pValue)
{
    // The collection refuses a field past the class's last before it gets here.
    BUAssert(uiField < mpReplicaClass->muiFieldCount);
    const NWReplicaField& field = mpReplicaClass->mpFields[uiField];
    std::memcpy(mpReplicaData + field.uiUncompressedFieldOffset, pValue,
                field.uiUncompressedFieldSize);
    const u32 uiGroup = field.fieldDesc.uiGroupIdx;
    const bool bReliable = mpReplicaClass->IsGroupReliable(uiGroup);
    if (IsLocal())
        GetDirtyGroups(bReliable)[uiGroup / 8] |= u8(1u << (uiGroup % 8));
    else
        ++GetFieldUpdates(bReliable)[uiField];
    return bReliable;
}

u32 NWReplica::GetFieldValue(u32 uiField, void* pOut) const
{
    BUAssert(uiField < mpReplicaClass->muiFieldCount);
    const NWReplicaField& field = mpReplicaClass->mpFields[uiField];
    std::memcpy(pOut, mpReplicaData + field.uiUncompressedFieldOffset,
                field.uiUncompressedFieldSize);
    if (IsLocal())
        return 0;
    return GetFieldUpdates(mpReplicaClass->IsGroupReliable(field.fieldDesc.uiGroupIdx))[uiField];
}

// A smaller field also fits, in which case a later read fills only the first bytes of the caller's
// value.
bool NWReplica::FieldFits(u32 uiField, CompressibleFieldType eType, u32 uiSize) const
{
    BUAssert(uiField < mpReplicaClass->muiFieldCount);
    const NWReplicaField& field = mpReplicaClass->mpFields[uiField];
    return field.fieldDesc.fieldDesc.uiType == eType && field.uiUncompressedFieldSize <= uiSize;
}

// The area that held update counters starts over as two empty dirty-group sets: counts read as
// bits would send groups that never changed.
void NWReplica::MakeLocal()
{
    // Returning early matters: clearing the sets of a replica that is already local would lose
    // changes not yet sent.
    if (IsLocal())
        return;
    const NWReplicaClass& replicaClass = *mpReplicaClass;
    u8* pAreas = mpReplicaData + replicaClass.muiUncompressedSize;
    const u32 uiSetSize = replicaClass.GetDirtyGroupSetSize();
    // Overwrites the counter pointers, which share a union with these. The two sets are packed by
    // set size, not by counter size, so the second pointer moves as well.
    mpDirtyGroupsNonReliable = pAreas;
    mpDirtyGroupsReliable = pAreas + uiSetSize;
    std::memset(pAreas, 0, 2 * uiSetSize);
    Set(kNWReplicaFlag_Local);
}

// ---------------------------------------------------------------------------------------------
// Collection

NWReplicaCollection::NWReplicaCollection()
{
    mLocalReplicaHash.Init(kNbReplicaBuckets);
    for (NWRemoteReplicaOwner& owner : mpRemoteOwners)
        owner.replicaHash.Init(kNbReplicaBuckets);
    mCreationPendingReplicas.reserve(64);
    mDirtyReplicas.reserve(64);
    mDestructionPendingReplicas.reserve(32);
}

NWReplicaCollection::~NWReplicaCollection()
{
    Clear();
}

namespace {

// The replica is unlinked before it is deleted because it carries the chain link itself. The loop
// depends on BUHash allowing the current element to be removed during iteration.
void DeleteAll(BUHash<NWReplica>& set)
{
    for (NWReplica* pReplica : set) {
        set.Remove(pReplica);
        delete pReplica;
    }
}

} // namespace

void NWReplicaCollection::Clear()
{
    // The lists hold plain pointers into the sets, so they are emptied before the replicas are
    // deleted. The handle counters are left alone: numbering goes on after a Clear.
    mCreationPendingReplicas.clear();
    mDirtyReplicas.clear();
    mDestructionPendingReplicas.clear();
    DeleteAll(mLocalReplicaHash);
    for (u32 i = 0; i < kNbRemoteOwners; ++i)
        FreeRemoteOwner(i);
}

// The new handle has the identity in its top 3 bits and the running number in the lower 29:
// identity 2 with counter 5 gives 0x40000005, and the counter moves to 6.
ReplicaDataHandle NWReplicaCollection::CreateLocalReplica(u32 uiClassCRC, const void* pData,
                                                          ReplicaUserFlags_e uiUserFlags)
{
    const NWReplicaClass* pClass = NWReplicaClass::Find(uiClassCRC);
    // An identity of 8 or more would index past the counters and would not fit in the 3 bits of
    // the handle.
    if (!pClass || muiLocalUID >= kNbIdentities)
        return kReplicaDataHandleInvalid;
    u32& uiNext = mpuiMaxReplicaUID[muiLocalUID];
    const ReplicaDataHandle hData = (uiNext & 0x1FFFFFFF) | (muiLocalUID << 29);
    ++uiNext;
    auto* pReplica = new NWReplica(hData, *pClass, pData, true, uiUserFlags);
    mLocalReplicaHash.Insert(pReplica);
    pReplica->Set(kNWReplicaFlag_CreationPending);
    mCreationPendingReplicas.push_back(pReplica);
    return hData;
}

void NWReplicaCollection::DestroyLocalReplica(ReplicaDataHandle hData)
{
    NWReplica* pReplica = mLocalReplicaHash.Get(hData);
    // The flag keeps a replica from being listed twice, which would make CleanCollection delete it
    // twice.
    if (!pReplica || pReplica->Has(kNWReplicaFlag_DestructionPending))
        return;
    pReplica->Set(kNWReplicaFlag_DestructionPending);
    mDestructionPendingReplicas.push_back(pReplica);
}

void NWReplicaCollection::SetLocalReplicaField(ReplicaDataHandle hData, u32 uiField,
                                               const void* pValue)
{
    NWReplica* pReplica = mLocalReplicaHash.Get(hData);
    if (!pReplica || uiField >= pReplica->mpReplicaClass->muiFieldCount)
        return;
    const bool bReliable = pReplica->SetFieldValue(uiField, pValue);
    // The new value is already in the block. The replica is on the creation list, so it is not
    // queued as dirty too, and the clean of that list resets its group bits.
    if (pReplica->Has(kNWReplicaFlag_CreationPending))
        return;
    const NWReplicaFlags eFlag =
        bReliable ? kNWReplicaFlag_ReliableDirty : kNWReplicaFlag_NonReliableDirty;
    // Each flag is tested on its own, so a replica with both kinds of change is in the list twice,
    // while ten changes of one kind add one entry.
    if (!pReplica->Has(eFlag)) {
        pReplica->Set(eFlag);
        mDirtyReplicas.push_back(pReplica);
    }
}

NWReplica* NWReplicaCollection::FindReplica(ReplicaDataHandle hData) const
{
    if (NWReplica* pReplica = mLocalReplicaHash.Get(hData))
        return pReplica;
    for (const NWRemoteReplicaOwner& owner : mpRemoteOwners) {
        // Free slots are skipped. The local set comes first, so it wins if a handle is also
        // present under a remote owner.
        if (owner.remoteOwner) {
            if (NWReplica* pReplica = owner.replicaHash.Get(hData))
                return pReplica;
        }
    }
    return nullptr;
}

// Copies the field's full stored size without checking the caller's buffer. A result of 0 is
// ambiguous: no such replica or field, a local replica, or a remote field never updated.
// ReadReplicaField tells these failures apart from a real read.
u32 NWReplicaCollection::GetReplicaField(ReplicaDataHandle hData, u32 uiField, void* pOut) const
{
    const NWReplica* pReplica = FindReplica(hData);
    if (!pReplica || uiField >= pReplica->mpReplicaClass->muiFieldCount)
        return 0;
    return pReplica->GetFieldValue(uiField, pOut);
}

bool NWReplicaCollection::ReadReplicaField(ReplicaDataHandle hData, u32 uiField,
                                           CompressibleFieldType eType, u32 uiSize, void* pOut,
                                           u32* puiUpdates) const
{
    const NWReplica* pReplica = FindReplica(hData);
    if (!pReplica || uiField >= pReplica->mpReplicaClass->muiFieldCount ||
        !pReplica->FieldFits(uiField, eType, uiSize))
        return false;
    const u32 uiUpdates = pReplica->GetFieldValue(uiField, pOut);
    if (puiUpdates)
        *puiUpdates = uiUpdates;
    return true;
}

const void* NWReplicaCollection::FindOwnerFromHandle(ReplicaDataHandle hData) const
{
    for (const NWRemoteReplicaOwner& owner : mpRemoteOwners) {
        if (owner.remoteOwner && owner.replicaHash.Get(hData))
            return owner.remoteOwner;
    }
    return nullptr;
}

bool NWReplicaCollection::CreateRemoteReplica(const void* pOwner, ReplicaDataHandle hData,
                                              u32 uiClassCRC, const void* pData,
                                              ReplicaUserFlags_e uiUserFlags)
{
    const u32 uiSlot = GetLocalIndexFromRemoteOwner(pOwner);
    const NWReplicaClass* pClass = NWReplicaClass::Find(uiClassCRC);
    if (uiSlot == kNoSlot || !pClass)
        return false;
    // This console's own counter is the next number it gives, and only it moves that on.
    // The top three bits of any handle name one of the identities.
    static_assert(kNbIdentities == 1u << 3);
    // For another identity the entry holds the highest number seen so far: handle 0x60000009
    // raises entry 3 to at least 9.
    if (hData >> 29 != muiLocalUID) {
        u32& uiMax = mpuiMaxReplicaUID[hData >> 29];
        uiMax = std::max(uiMax, hData & 0x1FFFFFFF);
    }
    mpRemoteOwners[uiSlot].replicaHash.Insert(
        new NWReplica(hData, *pClass, pData, false, uiUserFlags));
    return true;
}

void NWReplicaCollection::DestroyRemoteReplica(const void* pOwner, ReplicaDataHandle hData)
{
    const u32 uiSlot = GetLocalIndexFromRemoteOwner(pOwner);
    if (uiSlot == kNoSlot)
        return;
    // Only the given owner's slot is searched, so one console's connection cannot delete a replica
    // filed under another. Deleting a null result does nothing.
    delete mpRemoteOwners[uiSlot].replicaHash.Remove(hData);
}

// Replicas without the Migrate flag stay in the old owner's slot, and the slot itself is not
// freed; that is left to FreeRemoteOwner. Handles do not change, so a migrated replica can carry
// the identity of another console.
void NWReplicaCollection::MigrateReplicas(const void* pFrom, const void* pTo)
{
    const u32 uiFrom = GetLocalIndexFromRemoteOwner(pFrom);
    if (uiFrom == kNoSlot || pFrom == pTo)
        return;
    const bool bToLocal = pTo == mLocalReplicaOwner;
    const u32 uiTo = bToLocal ? kNoSlot : GetLocalIndexFromRemoteOwner(pTo);
    if (!bToLocal && uiTo == kNoSlot)
        return;
    BUHash<NWReplica>& from = mpRemoteOwners[uiFrom].replicaHash;
    for (NWReplica* pReplica : from) {
        if ((pReplica->muiUserFlags & kReplicaUserFlag_Migrate) == 0)
            continue;
        // Removed before it is inserted elsewhere, since a replica has a single chain link and can
        // be in one set at a time.
        from.Remove(pReplica);
        if (bToLocal) {
            pReplica->MakeLocal();
            mLocalReplicaHash.Insert(pReplica);
        } else {
            mpRemoteOwners[uiTo].replicaHash.Insert(pReplica);
        }
    }
}

// Call it once the pending changes have been serialized, because it drops every mark. Destroyed
// replicas come last: one may also be on the creation or dirty list, and those loops still touch
// it.
void NWReplicaCollection::CleanCollection()
{
    for (NWReplica* pReplica : mCreationPendingReplicas)
        pReplica->Clean();
    mCreationPendingReplicas.clear();
    // Gives back the memory of a burst of creations, then restores the usual capacity.
    mCreationPendingReplicas.shrink_to_fit();
    mCreationPendingReplicas.reserve(64);
    for (NWReplica* pReplica : mDirtyReplicas)
        pReplica->Clean();
    mDirtyReplicas.clear();
    for (NWReplica* pReplica : mDestructionPendingReplicas) {
        mLocalReplicaHash.Remove(pReplica);
        delete pReplica;
    }
    mDestructionPendingReplicas.clear();
    mDestructionPendingReplicas.shrink_to_fit();
    mDestructionPendingReplicas.reserve(32);
}

u32 NWReplicaCollection::GetLocalIndexFromRemoteOwner(const void* pOwner) const
{
    // A free slot holds null, so without this test a null owner would match the first free slot.
    if (!pOwner)
        return kNoSlot;
    for (u32 i = 0; i < kNbRemoteOwners; ++i) {
        if (mpRemoteOwners[i].remoteOwner == pOwner)
            return i;
    }
    return kNoSlot;
}

// Adding an owner that is already known returns its existing slot, so repeated calls take no
// second one.
u32 NWReplicaCollection::AddRemoteOwner(const void* pOwner)
{
    if (!pOwner)
        return kNoSlot;
    if (const u32 uiSlot = GetLocalIndexFromRemoteOwner(pOwner); uiSlot != kNoSlot)
        return uiSlot;
    for (u32 i = 0; i < kNbRemoteOwners; ++i) {
        if (!mpRemoteOwners[i].remoteOwner) {
            mpRemoteOwners[i].remoteOwner = pOwner;
            return i;
        }
    }
    return kNoSlot;
}

void NWReplicaCollection::FreeRemoteOwner(u32 uiSlot)
{
    BUAssert(uiSlot < kNbRemoteOwners);
    DeleteAll(mpRemoteOwners[uiSlot].replicaHash);
    mpRemoteOwners[uiSlot].remoteOwner = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Serializer

void NWReplicaSerializer::SerializeFull(const NWReplica& replica, zrBitBuffer& buffer)
{
    // Fields go out in index order, and this method adds no index or count of its own. The reader
    // therefore needs the same class description to make sense of the bits.
    const NWReplicaClass& replicaClass = *replica.mpReplicaClass;
    for (u32 i = 0; i < replicaClass.muiFieldCount; ++i) {
        const NWReplicaField& field = replicaClass.mpFields[i];
        NWCompressMgr::WriteFieldToBuffer(replica.mpReplicaData + field.uiUncompressedFieldOffset,
                                          &field.fieldDesc.fieldDesc, &buffer);
    }
}

// Writes straight into pBlock as it goes, so after a false result the block may be partly filled
// and must not be used. Padding between fields is never written; a caller that compares or copies
// blocks should clear them first.
bool NWReplicaSerializer::DeserializeFull(const NWReplicaClass& replicaClass, zrBitBuffer& buffer,
                                          void* pBlock)
{
    auto* pBytes = static_cast<u8*>(pBlock);
    for (u32 i = 0; i < replicaClass.muiFieldCount; ++i) {
        const NWReplicaField& field = replicaClass.mpFields[i];
        if (!NWCompressMgr::ReadFieldFromBuffer(pBytes + field.uiUncompressedFieldOffset,
                                                &field.fieldDesc.fieldDesc, &buffer))
            return false;
    }
    return buffer.ok();
}

// The dirty-group set: its whole bytes as 8-bit values, then the groups left over as raw bits.
void NWReplicaSerializer::SerializeDirty(const NWReplica& replica, zrBitBuffer& buffer,
                                         bool bReliable)
{
    // The replica must be local, as a remote one has counters where the sets are. NonReliable
    // fields are written for either value of bReliable; the set decides the rest.
    const NWReplicaClass& replicaClass = *replica.mpReplicaClass;
    const u8* pSet = replica.GetDirtyGroups(bReliable);
    if (replicaClass.mbNeedDirtyGroupInfo) {
        // With 10 groups, one tagged byte carries the first 8 and the last 2 follow as bits
        // without a tag. DeserializeDirty_ToBuffer has to mirror this exactly.
        for (u32 i = 0; i < replicaClass.muiGroupCount / 8; ++i) {
            buffer.writeDataType(ZR_TYPE_CHAR8);
            buffer.writeBits(&pSet[i], 8);
        }
        if (const u32 uiRest = replicaClass.muiGroupCount % 8; uiRest > 0)
            buffer.writeBits(&pSet[replicaClass.muiGroupCount / 8], uiRest);
    }
    for (u32 i = 0; i < replicaClass.muiFieldCount; ++i) {
        if (!replicaClass.IsFieldInDirtyUpdate(i, pSet))
            continue;
        const NWReplicaField& field = replicaClass.mpFields[i];
        NWCompressMgr::WriteFieldToBuffer(replica.mpReplicaData + field.uiUncompressedFieldOffset,
                                          &field.fieldDesc.fieldDesc, &buffer);
    }
}

// A failed read can leave pBlock and puiCounters half updated, which is why both callers pass
// scratch memory.
bool NWReplicaSerializer::DeserializeDirty_ToBuffer(const NWReplicaClass& replicaClass,
                                                    zrBitBuffer& buffer, void* pBlock,
                                                    u32* puiCounters)
{
    // Holds up to 256 groups without a heap allocation; larger classes use the vector. Both start
    // at zero, so no group counts as dirty unless its bit was read.
    std::array<u8, 32> smallSet{};
    std::vector<u8> largeSet;
    const u32 uiSetSize = replicaClass.GetDirtyGroupSetSize();
    u8* pSet = smallSet.data();
    if (uiSetSize > smallSet.size()) {
        largeSet.assign(uiSetSize, 0);
        pSet = largeSet.data();
    }
    if (replicaClass.mbNeedDirtyGroupInfo) {
        for (u32 i = 0; i < replicaClass.muiGroupCount / 8; ++i) {
            if (!buffer.readDataType(ZR_TYPE_CHAR8) || !buffer.readBits(&pSet[i], 8))
                return false;
        }
        if (const u32 uiRest = replicaClass.muiGroupCount % 8; uiRest > 0) {
            if (!buffer.readBits(&pSet[replicaClass.muiGroupCount / 8], uiRest))
                return false;
        }
    }
    auto* pBytes = static_cast<u8*>(pBlock);
    for (u32 i = 0; i < replicaClass.muiFieldCount; ++i) {
        if (!replicaClass.IsFieldInDirtyUpdate(i, pSet))
            continue;
        const NWReplicaField& field = replicaClass.mpFields[i];
        if (!NWCompressMgr::ReadFieldFromBuffer(pBytes + field.uiUncompressedFieldOffset,
                                                &field.fieldDesc.fieldDesc, &buffer))
            return false;
        // Counts arrivals, not changes: a field sent again with the same value still raises its
        // counter.
        ++puiCounters[i];
    }
    return buffer.ok();
}

namespace {

// Scratch for an entry being read: reused, so that reading allocates nothing once warm.
struct DirtyScratch {
    std::vector<u8> block;
    std::vector<u32> counters;
};

// One scratch per thread, shared by all classes, so the reference is good only until the next
// call. The contents are whatever the last entry left. Resizing down keeps the capacity and makes
// the sizes exact for this class.
DirtyScratch& Scratch(const NWReplicaClass& replicaClass)
{
    thread_local DirtyScratch scratch;
    scratch.block.resize(replicaClass.muiUncompressedSize);
    scratch.counters.resize(replicaClass.muiFieldCount);
    return scratch;
}

} // namespace

// Read into a copy of the block and of the counters, so that an entry cut short leaves the
// replica as it was.
bool NWReplicaSerializer::DeserializeDirty(NWReplica& replica, zrBitBuffer& buffer, bool bReliable)
{
    const NWReplicaClass& replicaClass = *replica.mpReplicaClass;
    DirtyScratch& scratch = Scratch(replicaClass);
    std::memcpy(scratch.block.data(), replica.mpReplicaData, replicaClass.muiUncompressedSize);
    // The replica must be remote: in a local one this pointer shares its storage with the
    // dirty-group set.
    u32* puiCounters = replica.GetFieldUpdates(bReliable);
    std::copy_n(puiCounters, replicaClass.muiFieldCount, scratch.counters.data());
    if (!DeserializeDirty_ToBuffer(replicaClass, buffer, scratch.block.data(),
                                   scratch.counters.data()))
        return false;
    std::memcpy(replica.mpReplicaData, scratch.block.data(), replicaClass.muiUncompressedSize);
    // Copies exactly one counter per field, because Scratch sized the vector to the field count. A
    // larger leftover size would write past the replica's counters.
    std::ranges::copy(scratch.counters, puiCounters);
    return true;
}

// The entry still has to be parsed, since its length is known only by reading it and the next
// entry starts right behind. The values land on stale scratch contents, which nobody reads. The
// flag is unused because both kinds of update have the same layout.
bool NWReplicaSerializer::DeserializeDirty_Dummy(const NWReplicaClass& replicaClass,
                                                 zrBitBuffer& buffer, bool)
{
    DirtyScratch& scratch = Scratch(replicaClass);
    return DeserializeDirty_ToBuffer(replicaClass, buffer, scratch.block.data(),
                                     scratch.counters.data());
}
