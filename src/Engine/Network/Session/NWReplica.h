#pragma once

#include "API/APIReplicaTypes.h"
#include "BaseUtils/Containers/BUHash.h"
#include "Platform/Assert.h"

#include <array>
#include <vector>

class zrBitBuffer;

/// Where one field of a replica class lies: in the block (bytes) and on the wire (bits).
struct NWReplicaField {
    ReplicaFieldDesc fieldDesc;
    u32 uiCompressedFieldSize;
    u32 uiCompressedFieldOffset;
    u32 uiUncompressedFieldSize;
    u32 uiUncompressedFieldOffset;
};

/// A record type that the logic replicates, laid out from its description. Classes live in one
/// registry keyed by the logic's CRC; the replica table registers and unregisters them. Main
/// thread only.
class NWReplicaClass {
public:
    static constexpr u32 kNbClassBuckets = 521;

    /// The description must be valid (see `IsValidDesc`); the class copies what it needs.
    NWReplicaClass(u32 uiClassCRC, const ReplicaClassDesc& desc);
    ~NWReplicaClass();
    NWReplicaClass(const NWReplicaClass&) = delete;
    NWReplicaClass& operator=(const NWReplicaClass&) = delete;

    /// Every field's kind is known and its group exists, and every method is known.
    [[nodiscard]] static bool IsValidDesc(const ReplicaClassDesc& desc);

    /// False, and nothing registered, when the CRC is taken. The registry owns the class.
    static bool Register(NWReplicaClass* pClass);
    /// Removes and deletes the class; nothing for an unknown CRC.
    static void Unregister(u32 uiClassCRC);
    [[nodiscard]] static NWReplicaClass* Find(u32 uiClassCRC);
    /// Deletes every class (tests and shutdown).
    static void UnregisterAll();

    [[nodiscard]] bool IsGroupReliable(u32 uiGroup) const
    {
        BUAssert(uiGroup < muiGroupCount);
        return mpGroupReplicationMethods[uiGroup] == kReplicaGroupReplicationMethods_Reliable;
    }
    /// Whether the field goes out in a dirty update with the given dirty-group set.
    [[nodiscard]] bool IsFieldInDirtyUpdate(u32 uiField, const u8* pDirtyGroups) const;
    [[nodiscard]] u32 GetDirtyGroupSetSize() const { return (muiGroupCount + 7) / 8; }

    u32 muiClassCRC;
    u32 muiFieldCount;
    u32 muiGroupCount;
    u32 muiCompressedSize;   ///< bits, the fields' estimates summed
    u32 muiUncompressedSize; ///< bytes of the field block, a multiple of 4
    u32 muiLocalReplicaDataSize;
    u32 muiRemoteReplicaDataSize;
    NWReplicaField* mpFields;
    ReplicaGroupReplicationMethods_e* mpGroupReplicationMethods;
    NWReplicaClass* mpNext = nullptr;
    bool mbNeedDirtyGroupInfo;
};

/// Flags of a replica kept by the engine.
enum NWReplicaFlags : u32 {
    kNWReplicaFlag_None = 0,
    kNWReplicaFlag_ReliableDirty = 1u << 0,
    kNWReplicaFlag_NonReliableDirty = 1u << 1,
    kNWReplicaFlag_CreationPending = 1u << 2,
    kNWReplicaFlag_DestructionPending = 1u << 3,
    kNWReplicaFlag_Local = 1u << 4,
};
constexpr NWReplicaFlags operator|(NWReplicaFlags a, NWReplicaFlags b)
{
    return NWReplicaFlags(u32(a) | u32(b));
}

/// One replicated record: its field block, then two equal areas. A local replica keeps there its
/// unreliable and reliable dirty-group sets (one bit a group); a remote one its unreliable and
/// reliable update counters (one u32 a field). Owned by the collection; main thread only.
class NWReplica {
public:
    NWReplica(ReplicaDataHandle hData, const NWReplicaClass& replicaClass, const void* pData,
              bool bLocal, ReplicaUserFlags_e uiUserFlags);
    ~NWReplica();
    NWReplica(const NWReplica&) = delete;
    NWReplica& operator=(const NWReplica&) = delete;

    /// Clears the dirty and pending flags and both dirty-group sets.
    void Clean();
    /// Copies the field in and marks it changed; true when its group is reliable.
    bool SetFieldValue(u32 uiField, const void* pValue);
    /// Copies the field out; its update count (0 for a local replica). `pOut` holds the field's
    /// whole stored size.
    u32 GetFieldValue(u32 uiField, void* pOut) const;
    /// Whether the field is of that kind and its stored size fits in `uiSize` bytes.
    [[nodiscard]] bool FieldFits(u32 uiField, CompressibleFieldType eType, u32 uiSize) const;
    /// Makes a remote replica local: its counters become empty dirty-group sets.
    void MakeLocal();

    [[nodiscard]] ReplicaDataHandle GetKey() const { return mDataHandle; }
    [[nodiscard]] NWReplica* GetNext() const { return mpNext; }
    void SetNext(NWReplica* pNext) { mpNext = pNext; }
    [[nodiscard]] bool IsLocal() const { return (muiFlags & kNWReplicaFlag_Local) != 0; }
    [[nodiscard]] bool Has(NWReplicaFlags eFlags) const { return (muiFlags & eFlags) != 0; }
    void Set(NWReplicaFlags eFlags) { muiFlags = NWReplicaFlags(muiFlags | eFlags); }

    [[nodiscard]] u8* GetDirtyGroups(bool bReliable) const
    {
        return bReliable ? mpDirtyGroupsReliable : mpDirtyGroupsNonReliable;
    }
    [[nodiscard]] u32* GetFieldUpdates(bool bReliable) const
    {
        return bReliable ? mpFieldUpdatesReliable : mpFieldUpdatesNonReliable;
    }

    NWReplica* mpNext = nullptr;
    const NWReplicaClass* mpReplicaClass;
    u8* mpReplicaData;
    union {
        u8* mpDirtyGroupsReliable;
        u32* mpFieldUpdatesReliable;
    };
    union {
        u8* mpDirtyGroupsNonReliable;
        u32* mpFieldUpdatesNonReliable;
    };
    ReplicaDataHandle mDataHandle;
    NWReplicaFlags muiFlags;
    ReplicaUserFlags_e muiUserFlags;
    union {
        u32 muiSeqNum;
        u32 muiSeqLastReceived;
    };
};

/// The replicas of another console, filed under its connection object.
struct NWRemoteReplicaOwner {
    const void* remoteOwner = nullptr; ///< null: a free slot
    BUHash<NWReplica> replicaHash;
};

/// Every replica this console knows: its own, and those of up to seven others, each set under the
/// connection of the console that owns it; with the lists of what is still to be sent. Owned by
/// the peer-to-peer front; main thread only. Handles and classes that reach it come checked from
/// the replica table or the session; a handle that names nothing here changes nothing.
class NWReplicaCollection {
public:
    static constexpr u32 kNbRemoteOwners = 7;
    static constexpr u32 kNbIdentities = 8;
    static constexpr u32 kNbReplicaBuckets = 67;
    static constexpr u32 kNoSlot = 0xFFFFFFFF;

    NWReplicaCollection();
    ~NWReplicaCollection();
    NWReplicaCollection(const NWReplicaCollection&) = delete;
    NWReplicaCollection& operator=(const NWReplicaCollection&) = delete;

    /// kReplicaDataHandleInvalid for an unknown class.
    ReplicaDataHandle CreateLocalReplica(u32 uiClassCRC, const void* pData,
                                         ReplicaUserFlags_e uiUserFlags);
    /// Marks it for deletion at the next clean; it stays readable until then. Once only.
    void DestroyLocalReplica(ReplicaDataHandle hData);
    void SetLocalReplicaField(ReplicaDataHandle hData, u32 uiField, const void* pValue);
    /// The update count; 0 and nothing written when no replica has the handle.
    u32 GetReplicaField(ReplicaDataHandle hData, u32 uiField, void* pOut) const;
    /// Reads the field into a value of that kind and size; false, and nothing written, when no
    /// replica has the handle or its field is of another kind or larger (as when the replica is of
    /// another class than the caller thinks).
    bool ReadReplicaField(ReplicaDataHandle hData, u32 uiField, CompressibleFieldType eType,
                          u32 uiSize, void* pOut, u32* puiUpdates = nullptr) const;
    /// The owner of a remote replica, or null.
    [[nodiscard]] const void* FindOwnerFromHandle(ReplicaDataHandle hData) const;

    /// Files a new replica in the owner's slot; false when the owner has no slot.
    bool CreateRemoteReplica(const void* pOwner, ReplicaDataHandle hData, u32 uiClassCRC,
                             const void* pData, ReplicaUserFlags_e uiUserFlags);
    void DestroyRemoteReplica(const void* pOwner, ReplicaDataHandle hData);
    /// The migrating replicas of `pFrom` go to `pTo`'s slot, or become local when `pTo` is the
    /// local owner.
    void MigrateReplicas(const void* pFrom, const void* pTo);
    /// Sends nothing: clears the marks of what was sent and deletes the destroyed replicas.
    void CleanCollection();
    /// Slot 0-6 of the owner, or kNoSlot.
    [[nodiscard]] u32 GetLocalIndexFromRemoteOwner(const void* pOwner) const;
    /// Gives the owner the first free slot; kNoSlot when all seven are taken.
    u32 AddRemoteOwner(const void* pOwner);
    /// Deletes the slot's replicas and frees it.
    void FreeRemoteOwner(u32 uiSlot);

    /// The handle carries this console's identity and a number it has not given out yet: a
    /// replica of another console under it would be taken again by the next local one.
    [[nodiscard]] bool IsFutureLocalHandle(ReplicaDataHandle hData) const
    {
        return hData >> 29 == muiLocalUID &&
               (hData & 0x1FFFFFFF) >=
                   (mpuiMaxReplicaUID[muiLocalUID % kNbIdentities] & 0x1FFFFFFF);
    }
    /// The replica in the local set or any occupied slot, or null.
    [[nodiscard]] NWReplica* FindReplica(ReplicaDataHandle hData) const;
    [[nodiscard]] NWReplica* FindLocalReplica(ReplicaDataHandle hData) const
    {
        return mLocalReplicaHash.Get(hData);
    }
    [[nodiscard]] NWReplica* FindRemoteReplica(u32 uiSlot, ReplicaDataHandle hData) const
    {
        return mpRemoteOwners[uiSlot].replicaHash.Get(hData);
    }
    /// Deletes every replica and frees every slot (a session that ends).
    void Clear();

    u32 muiLocalUID = 0;
    const void* mLocalReplicaOwner = nullptr;
    std::array<u32, kNbIdentities> mpuiMaxReplicaUID{};
    std::array<NWRemoteReplicaOwner, kNbRemoteOwners> mpRemoteOwners;
    BUHash<NWReplica> mLocalReplicaHash;
    std::vector<NWReplica*> mCreationPendingReplicas;
    std::vector<NWReplica*> mDirtyReplicas;
    std::vector<NWReplica*> mDestructionPendingReplicas;
};

/// Turns a replica's fields into bits and back. A read that fails part-way leaves its target as
/// it was: fields are read into a copy, committed only when whole.
class NWReplicaSerializer {
public:
    static void SerializeFull(const NWReplica& replica, zrBitBuffer& buffer);
    static void SerializeDirty(const NWReplica& replica, zrBitBuffer& buffer, bool bReliable);
    /// Into `pBlock` (the class's uncompressed size); false when a field is missing.
    [[nodiscard]] static bool DeserializeFull(const NWReplicaClass& replicaClass,
                                              zrBitBuffer& buffer, void* pBlock);
    /// Into the replica's block and its reliable or unreliable counters, only when whole.
    [[nodiscard]] static bool DeserializeDirty(NWReplica& replica, zrBitBuffer& buffer,
                                               bool bReliable);
    /// Reads an entry and drops it (a stale or unknown replica).
    [[nodiscard]] static bool DeserializeDirty_Dummy(const NWReplicaClass& replicaClass,
                                                     zrBitBuffer& buffer, bool bReliable);
    /// Into `pBlock` and adds to `puiCounters` (one a field); false when anything is missing.
    [[nodiscard]] static bool DeserializeDirty_ToBuffer(const NWReplicaClass& replicaClass,
                                                        zrBitBuffer& buffer, void* pBlock,
                                                        u32* puiCounters);
};
