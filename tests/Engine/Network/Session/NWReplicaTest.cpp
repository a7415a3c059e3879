/*
 * Checks replicas from the class layout up to the collection that owns them. A class computes
 * offsets and sizes from its field list, a collection creates replicas of it and notes which
 * groups changed, and the serializer turns those notes into bits that a second collection applies
 * to its copy. Expected sizes are written as sums, so each term can be matched to a part of the
 * layout or the update. The later tests follow handles, destruction and the move of a remote
 * replica to local ownership.
 */
#include "Engine/Network/Session/NWReplica.h"
#include "Platform/Online/zrBitBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// uiParam is stored as the string length and matters here only for string fields; the others leave
// it 0.
ReplicaFieldDesc Field(CompressibleFieldType eType, u16 uiGroup, u32 uiParam = 0)
{
    ReplicaFieldDesc field{};
    field.fieldDesc.uiType = eType;
    field.fieldDesc.stringDesc.uiLength = uiParam;
    field.uiGroupIdx = uiGroup;
    return field;
}

/// One registered class for the length of a test.
struct ScopedClass {
    ScopedClass(u32 uiCRC, std::vector<ReplicaFieldDesc> fields,
                std::vector<ReplicaGroupReplicationMethods_e> methods)
        : muiCRC(uiCRC), mFields(std::move(fields)), mMethods(std::move(methods))
    {
        // Points into the members, since the parameters have been moved from by now.
        const ReplicaClassDesc desc{mFields.data(), mMethods.data(), u32(mFields.size()),
                                    u32(mMethods.size())};
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(NWReplicaClass::IsValidDesc(desc));
        EXPECT_TRUE(NWReplicaClass::Register(new NWReplicaClass(uiCRC, desc)));
    }
    // A class cannot be unregistered while replicas of it exist. The tests declare this object
    // before their collections, so it is destroyed after them.
    ~ScopedClass() { NWReplicaClass::Unregister(muiCRC); }
    [[nodiscard]] const NWReplicaClass& Get() const { return *NWReplicaClass::Find(muiCRC); }

    u32 muiCRC;
    std::vector<ReplicaFieldDesc> mFields;
    std::vector<ReplicaGroupReplicationMethods_e> mMethods;
};

// Groups of this method go into each unreliable update whether changed or not; those of the next
// one only after a change.
constexpr auto kAlways = kReplicaGroupReplicationMethods_NonReliable;
constexpr auto kWhenDirty = kReplicaGroupReplicationMethods_AutoReplicateWhenDirty;
constexpr auto kReliable = kReplicaGroupReplicationMethods_Reliable;

} // namespace

TEST(ReplicaClass, LaysFieldsOutByTheirAlignmentAndSizesTheBlocks)
{
    // A bool (stored as 4 bytes) at 0, a u64 at 8, a 5-character string right after it at 16,
    // the block rounded to 24.
    const ScopedClass c(1,
                        {Field(kCompressibleField_Bool, 0), Field(kCompressibleField_UInt64, 0),
                         Field(kCompressibleField_String, 0, 5)},
                        {kAlways});
    const NWReplicaClass& k = c.Get();
    EXPECT_EQ(k.mpFields[1].uiUncompressedFieldOffset, 8u);
    EXPECT_EQ(k.mpFields[2].uiUncompressedFieldOffset, 16u);
    EXPECT_EQ(k.muiUncompressedSize, 24u);
    // The bool counts 1 and the u64 64, which is why the string starts at 65 in the compressed
    // layout.
    EXPECT_EQ(k.muiCompressedSize, 1u + 64u + 5u);
    EXPECT_EQ(k.mpFields[2].uiCompressedFieldOffset, 65u);
    // The same 24-byte block is followed by a different area in each role: 2 bytes for a local
    // replica, 24 for a remote one. A replica that changes role must therefore have that area set
    // up anew.
    EXPECT_EQ(k.muiLocalReplicaDataSize, 24u + 2u);
    EXPECT_EQ(k.muiRemoteReplicaDataSize, 24u + 24u);
    // The only group is sent always, so the receiver needs no set to know what an update holds.
    EXPECT_FALSE(k.mbNeedDirtyGroupInfo);

    // A field of a group that does not exist, or a kind that does not, is refused.
    const ReplicaFieldDesc bad[1] = {Field(kCompressibleField_Int32, 3)};
    const ReplicaGroupReplicationMethods_e one[1] = {kAlways};
    EXPECT_FALSE(NWReplicaClass::IsValidDesc({bad, one, 1, 1}));
    const ReplicaFieldDesc unknown[1] = {Field(CompressibleFieldType(21), 0)};
    EXPECT_FALSE(NWReplicaClass::IsValidDesc({unknown, one, 1, 1}));
}

TEST(ReplicaSerializer, ADirtyUpdateCarriesTheGroupSetAndOnlyWhatChanged)
{
    // Nine groups: a set of two bytes, sent as one 8-bit value and one raw bit.
    std::vector<ReplicaFieldDesc> fields;
    std::vector<ReplicaGroupReplicationMethods_e> methods(9, kWhenDirty);
    // Groups 1 to 7 keep the dirty method. Group 8, the first one in the second byte of the set,
    // is reliable.
    methods[0] = kAlways;
    methods[8] = kReliable;
    for (u16 g = 0; g < 9; ++g)
        fields.push_back(Field(kCompressibleField_UInt32, g));
    const ScopedClass c(2, fields, methods);
    EXPECT_TRUE(c.Get().mbNeedDirtyGroupInfo);

    NWReplicaCollection owner;
    // Field g starts as 10 + g, so a value read back tells which field it came from and whether it
    // changed.
    u32 auiBlock[9] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    const ReplicaDataHandle hData = owner.CreateLocalReplica(2, auiBlock, kReplicaUserFlag_None);
    owner.CleanCollection();
    const u32 uiNew = 99;
    owner.SetLocalReplicaField(hData, 3, &uiNew);
    owner.SetLocalReplicaField(hData, 8, &uiNew);
    // Field 3 belongs to a group sent unreliably and field 8 to a reliable one, so a single
    // replica is listed twice.
    ASSERT_EQ(owner.mDirtyReplicas.size(), 2u); // once for each kind
    const NWReplica& replica = *owner.FindLocalReplica(hData);

    zrBitBuffer unreliable;
    NWReplicaSerializer::SerializeDirty(replica, unreliable, false);
    // 9 set bits, then group 0 (always) and group 3 (changed): 9 + 64 bits after the flag.
    EXPECT_EQ(unreliable.getSizeInBits(), 1u + 9u + 64u);
    zrBitBuffer reliable;
    NWReplicaSerializer::SerializeDirty(replica, reliable, true);
    EXPECT_EQ(reliable.getSizeInBits(), 1u + 9u + 64u);

    // The receiving copy takes the values and counts them; a cut entry changes nothing.
    NWReplicaCollection receiver;
    // Owners are told apart by address alone, so any object will do; the owner is added before a
    // replica is created under it.
    int iOwner = 0;
    ASSERT_NE(receiver.AddRemoteOwner(&iOwner), NWReplicaCollection::kNoSlot);
    ASSERT_TRUE(receiver.CreateRemoteReplica(&iOwner, hData, 2, auiBlock, kReplicaUserFlag_None));
    NWReplica& copy = *receiver.FindReplica(hData);
    const auto bytes = unreliable.getData();
    // The update's 74 bits need ten bytes. Two fewer leave 64 bits: the first value ends at bit 42
    // and fits, the second would end at 74 and does not.
    zrBitBuffer cut(bytes.first(bytes.size() - 2));
    EXPECT_FALSE(NWReplicaSerializer::DeserializeDirty(copy, cut, false));
    u32 uiValue = 0;
    EXPECT_EQ(receiver.GetReplicaField(hData, 3, &uiValue), 0u);
    // Still the 13 from the creation block, with a count of 0.
    EXPECT_EQ(uiValue, 13u);
    zrBitBuffer whole(bytes);
    EXPECT_TRUE(NWReplicaSerializer::DeserializeDirty(copy, whole, false));
    EXPECT_EQ(receiver.GetReplicaField(hData, 3, &uiValue), 1u);
    EXPECT_EQ(uiValue, 99u);
    EXPECT_EQ(receiver.GetReplicaField(hData, 4, &uiValue), 0u);
    // The cut entry held the whole of this value too. A count of 1 and not 2 shows that the failed
    // attempt applied none of its fields, not even those it could read.
    EXPECT_EQ(receiver.GetReplicaField(hData, 0, &uiValue), 1u); // sent always, counted
}

TEST(ReplicaCollection, HandlesCarryTheIdentityAndCountFromAdmission)
{
    const ScopedClass c(3, {Field(kCompressibleField_UInt32, 0)}, {kReliable});
    NWReplicaCollection collection;
    collection.muiLocalUID = 3;
    // The next number to hand out for identity 3. The identity sits in the top three bits of the
    // handle: 3 << 29 is 0x60000000, and 41 is 0x29; the second replica gets 42.
    collection.mpuiMaxReplicaUID[3] = 41;
    const u32 uiValue = 7;
    EXPECT_EQ(collection.CreateLocalReplica(3, &uiValue, kReplicaUserFlag_None), 0x60000029u);
    EXPECT_EQ(collection.CreateLocalReplica(3, &uiValue, kReplicaUserFlag_None), 0x6000002Au);
    // No class is registered under this CRC, so no replica is made.
    EXPECT_EQ(collection.CreateLocalReplica(0xBAD, &uiValue, kReplicaUserFlag_None),
              kReplicaDataHandleInvalid);
}

TEST(ReplicaCollection, DestroysOnceAndLeavesNothingBehind)
{
    const ScopedClass c(4, {Field(kCompressibleField_UInt32, 0)}, {kReliable});
    NWReplicaCollection collection;
    const u32 uiValue = 7;
    const ReplicaDataHandle hKept =
        collection.CreateLocalReplica(4, &uiValue, kReplicaUserFlag_None);
    collection.CleanCollection();
    // Destroyed twice before the clean: listed once, freed once.
    collection.DestroyLocalReplica(hKept);
    collection.DestroyLocalReplica(hKept);
    EXPECT_EQ(collection.mDestructionPendingReplicas.size(), 1u);
    u32 uiRead = 0;
    collection.GetReplicaField(hKept, 0, &uiRead);
    EXPECT_EQ(uiRead, 7u); // readable until the clean
    collection.CleanCollection();
    EXPECT_EQ(collection.FindReplica(hKept), nullptr);
    // The handle must also leave the local hash, not just stop being found.
    EXPECT_EQ(collection.mLocalReplicaHash.GetCount(), 0u);
}

TEST(ReplicaCollection, AMigratedReplicaBecomesLocalWithNothingDirty)
{
    const ScopedClass c(5,
                        {Field(kCompressibleField_UInt32, 0), Field(kCompressibleField_UInt32, 1)},
                        {kWhenDirty, kWhenDirty});
    NWReplicaCollection collection;
    int iLocal = 0, iGone = 0;
    collection.mLocalReplicaOwner = &iLocal;
    ASSERT_NE(collection.AddRemoteOwner(&iGone), NWReplicaCollection::kNoSlot);
    const u32 auiBlock[2] = {1, 2};
    // Only this replica carries the migrate flag; the one created next does not, and has to stay
    // with its old owner.
    ASSERT_TRUE(collection.CreateRemoteReplica(&iGone, 0x1, 5, auiBlock, kReplicaUserFlag_Migrate));
    ASSERT_TRUE(collection.CreateRemoteReplica(&iGone, 0x2, 5, auiBlock, kReplicaUserFlag_None));
    // Counters that look like dirty bits once the area is read as a set.
    NWReplica& migrating = *collection.FindReplica(0x1);
    // Each write to a remote replica raises the field's counter. Three of them give 3, binary 11,
    // which read as a dirty set would mark both groups as changed.
    const u32 uiValue = 5;
    for (int i = 0; i < 3; ++i)
        migrating.SetFieldValue(0, &uiValue);

    collection.MigrateReplicas(&iGone, &iLocal);
    // The replica is moved, not copied: the same object is now found among the local ones, so
    // pointers to it stay valid.
    ASSERT_EQ(collection.FindLocalReplica(0x1), &migrating);
    EXPECT_TRUE(migrating.IsLocal());
    EXPECT_EQ(collection.FindOwnerFromHandle(0x2), &iGone);
    zrBitBuffer update;
    NWReplicaSerializer::SerializeDirty(migrating, update, false);
    EXPECT_EQ(update.getSizeInBits(), 1u + 2u); // the set alone: no group changed

    // Local writes work on the migrated replica and mark one group, so the next update grows from
    // 3 bits to 35: the flag, the set of two and one 32-bit value.
    collection.SetLocalReplicaField(0x1, 1, &uiValue);
    zrBitBuffer changed;
    NWReplicaSerializer::SerializeDirty(migrating, changed, false);
    EXPECT_EQ(changed.getSizeInBits(), 1u + 2u + 32u);
}
