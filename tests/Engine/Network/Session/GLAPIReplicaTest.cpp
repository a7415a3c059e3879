/*
 * Exercises the static replica calls of GLAPIReplica against a real NWReplicaCollection, held by a
 * small session owner that makes itself current for the length of a test. Class descriptors,
 * handles, field indices and destinations come from the caller, so the tests mix good ones with
 * bad ones and check that the bad are refused and change nothing. The order is the same in both
 * tests: owner, class, replica, field access, then destroy, clean and unregister.
 */
#include "Engine/GameLogic/common/GLAPIReplica.h"
#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Takes the place of a session. The destructor body runs before the members are destroyed, so the
// current owner is cleared while the collection still exists.
struct Owner : NWSessionOwner {
    Owner() { SetCurrent(this); }
    ~Owner() override { SetCurrent(nullptr); }
    NWReplicaCollection& GetReplicaCollection() override { return collection; }
    [[nodiscard]] bool CanAcceptJoins() const override { return true; }
    bool SendToLogic(NWLogicManager, u32, void*) override { return true; }
    void ReportSessionError(u32) override {}
    void SessionTerminated() override {}
    void SetLogicReplicaManager(GameObjHandle hObj, GetObjParams*) override { hManager = hObj; }

    NWReplicaCollection collection;
    // Starts invalid, so a valid handle found here later can only have come through
    // SetLogicReplicaManager.
    GameObjHandle hManager = kGameObjHandleInvalid;
};

} // namespace

TEST(ReplicaTable, ChecksWhatTheLogicNamesBeforeTheCollectionSeesIt)
{
    ReplicaFieldDesc fields[2] = {};
    fields[0].fieldDesc.uiType = kCompressibleField_UInt32;
    fields[1].fieldDesc.uiType = kCompressibleField_Float32;
    // Field 0 stays in group 0 from the zero initialisation; field 1 needs a second group to
    // exist.
    fields[1].uiGroupIdx = 1;
    const ReplicaGroupReplicationMethods_e methods[2] = {
        kReplicaGroupReplicationMethods_Reliable, kReplicaGroupReplicationMethods_NonReliable};
    const ReplicaClassDesc desc{fields, methods, 2, 2};
    // Shares the arrays of desc but claims one group, so the group index 1 of the second field is
    // out of range.
    ReplicaClassDesc badGroup = desc;
    badGroup.uiGroupCount = 1;

    // Without a network nothing is made.
    EXPECT_EQ(GLAPIReplica::CreateReplica(0x51, "12345678", kReplicaUserFlag_None),
              kReplicaDataHandleInvalid);

    Owner owner;
    EXPECT_FALSE(GLAPIReplica::RegisterReplicaClass(0x51, nullptr));
    EXPECT_FALSE(GLAPIReplica::RegisterReplicaClass(0x51, &badGroup));
    ASSERT_TRUE(GLAPIReplica::RegisterReplicaClass(0x51, &desc));
    // A CRC can be registered once; even the identical descriptor is refused the second time.
    EXPECT_FALSE(GLAPIReplica::RegisterReplicaClass(0x51, &desc));

    // Has to match the layout that follows from the field list: the u32 at offset 0, the float at
    // 4.
    const struct {
        u32 uiValue;
        float fValue;
    } block{3, 1.5f};
    const ReplicaDataHandle hData =
        GLAPIReplica::CreateReplica(0x51, &block, kReplicaUserFlag_None);
    ASSERT_NE(hData, kReplicaDataHandleInvalid);
    EXPECT_TRUE(GLAPIReplica::IsReplicaLocal(hData));
    EXPECT_EQ(GLAPIReplica::GetReplicaOwner(hData), nullptr);
    const u32 uiNew = 8;
    GLAPIReplica::SetReplicaField(hData, 0, &uiNew);
    GLAPIReplica::SetReplicaField(hData, 2, &uiNew); // no such field
    // This write and the one before it have no target and must be dropped silently; the 8 read
    // back below shows that field 0 kept its own value.
    GLAPIReplica::SetReplicaField(hData + 1, 0, &uiNew);
    u32 uiRead = 0;
    // The returned number is not the value but a count of updates received, so it stays 0 for a
    // field written locally.
    EXPECT_EQ(GLAPIReplica::GetReplicaField(hData, 0, &uiRead), 0u);
    EXPECT_EQ(uiRead, 8u);
    // A marker value: a read of a missing field must leave the destination as it was.
    uiRead = 77;
    EXPECT_EQ(GLAPIReplica::GetReplicaField(hData, 5, &uiRead), 0u);
    EXPECT_EQ(uiRead, 77u);

    // A class stays while a replica of it does.
    EXPECT_FALSE(GLAPIReplica::UnregisterReplicaClass(0x51));
    GLAPIReplica::DestroyReplica(hData);
    // DestroyReplica only queues the replica. The clean frees it, and until then the class would
    // still be in use and could not be unregistered.
    owner.collection.CleanCollection();
    EXPECT_TRUE(GLAPIReplica::UnregisterReplicaClass(0x51));
    EXPECT_EQ(NWReplicaClass::Find(0x51), nullptr);

    GLAPIReplica::SetReplicaManager(0x00050001, nullptr);
    EXPECT_EQ(owner.hManager, 0x00050001u);
}

// A replica of another class than the reader thinks: its field is read only into a value of the
// field's kind that holds the whole field, and nothing beyond the value is ever written.
TEST(ReplicaTable, ReadsAFieldOnlyIntoAValueOfItsKindThatHoldsIt)
{
    Owner owner;
    ReplicaFieldDesc fields[2] = {};
    fields[0].fieldDesc.uiType = kCompressibleField_RangedUInt32;
    // The block below holds 15, the upper end of this range, which has to come back unchanged.
    fields[0].fieldDesc.rangedUInt32Desc = {0, 15};
    fields[1].fieldDesc.uiType = kCompressibleField_Vector3;
    const ReplicaGroupReplicationMethods_e methods[1] = {kReplicaGroupReplicationMethods_Reliable};
    const ReplicaClassDesc desc{fields, methods, 2, 1};
    ASSERT_TRUE(GLAPIReplica::RegisterReplicaClass(0x7A, &desc));
    const struct {
        u32 uiKind;
        float afPlace[3];
    } block{15, {1.0f, 2.0f, 3.0f}};
    const ReplicaDataHandle hData =
        GLAPIReplica::CreateReplica(0x7A, &block, kReplicaUserFlag_None);
    ASSERT_NE(hData, kReplicaDataHandleInvalid);
    EXPECT_EQ(GLAPIReplica::GetReplicaClass(hData), 0x7Au);
    EXPECT_EQ(GLAPIReplica::GetReplicaClass(hData + 1), kReplicaClassNone);

    struct Case {
        const char* szWhat;
        ReplicaDataHandle hData;
        u32 uiField;
        CompressibleFieldType eType;
        // The room the caller says it has at the destination, which may be more than the field
        // needs.
        u32 uiSize;
        bool bRead;
    };
    // Each refused row breaks the kind, the size, the field index or the handle; the fifth row has
    // the right kind and fails on size alone, 4 bytes for a field of 12.
    const Case cases[] = {
        {"the kind as a u32", hData, 0, kCompressibleField_RangedUInt32, 4, true},
        {"the place as three floats", hData, 1, kCompressibleField_Vector3, 12, true},
        {"the place into more room than it needs", hData, 1, kCompressibleField_Vector3, 16, true},
        {"the place as a u32 of a player record", hData, 1, kCompressibleField_RangedUInt32, 4,
         false},
        {"the place of the right kind into a u32", hData, 1, kCompressibleField_Vector3, 4, false},
        {"the kind as a float", hData, 0, kCompressibleField_Float32, 4, false},
        {"a field the class lacks", hData, 2, kCompressibleField_RangedUInt32, 4, false},
        {"a handle that names nothing", hData + 1, 0, kCompressibleField_RangedUInt32, 4, false},
    };
    for (const Case& c : cases) {
        // Twice the largest size any row claims, so a write past the claimed room still lands
        // inside the array and shows up as a changed byte.
        std::array<u8, 32> out;
        out.fill(0xCD);
        EXPECT_EQ(GLAPIReplica::ReadReplicaField(c.hData, c.uiField, c.eType, c.uiSize, out.data()),
                  c.bRead)
            << c.szWhat;
        // Counts the field's own bytes, not the room offered: with 16 bytes of room for the place,
        // 12 are written and bytes 12 to 31 must still be 0xCD.
        const u32 uiWritten = c.bRead ? (c.uiField == 0 ? 4 : 12) : 0;
        for (u32 i = uiWritten; i < out.size(); ++i) {
            ASSERT_EQ(out[i], 0xCD) << c.szWhat << ", byte " << i;
        }
        const void* pExpected = c.uiField == 0 ? static_cast<const void*>(&block.uiKind)
                                               : static_cast<const void*>(block.afPlace);
        // For a refused read this compares zero bytes and passes; the loop above has already
        // checked that nothing was written.
        EXPECT_EQ(std::memcmp(out.data(), pExpected, uiWritten), 0) << c.szWhat;
    }
    // Handle, field, kind and size are all right here, so the null destination alone causes the
    // refusal.
    EXPECT_FALSE(
        GLAPIReplica::ReadReplicaField(hData, 0, kCompressibleField_RangedUInt32, 4, nullptr));
    GLAPIReplica::DestroyReplica(hData);
    owner.collection.CleanCollection();
    EXPECT_TRUE(GLAPIReplica::UnregisterReplicaClass(0x7A));
}
