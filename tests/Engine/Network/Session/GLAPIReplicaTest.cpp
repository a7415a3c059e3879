#include "Engine/GameLogic/common/GLAPIReplica.h"
#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"

#include <gtest/gtest.h>

namespace {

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
    GameObjHandle hManager = kGameObjHandleInvalid;
};

} // namespace

TEST(ReplicaTable, ChecksWhatTheLogicNamesBeforeTheCollectionSeesIt)
{
    ReplicaFieldDesc fields[2] = {};
    fields[0].fieldDesc.uiType = kCompressibleField_UInt32;
    fields[1].fieldDesc.uiType = kCompressibleField_Float32;
    fields[1].uiGroupIdx = 1;
    const ReplicaGroupReplicationMethods_e methods[2] = {
        kReplicaGroupReplicationMethods_Reliable, kReplicaGroupReplicationMethods_NonReliable};
    const ReplicaClassDesc desc{fields, methods, 2, 2};
    ReplicaClassDesc badGroup = desc;
    badGroup.uiGroupCount = 1;

    // Without a network nothing is made.
    EXPECT_EQ(GLAPIReplica::CreateReplica(0x51, "12345678", 0), kReplicaDataHandleInvalid);

    Owner owner;
    EXPECT_FALSE(GLAPIReplica::RegisterReplicaClass(0x51, nullptr));
    EXPECT_FALSE(GLAPIReplica::RegisterReplicaClass(0x51, &badGroup));
    ASSERT_TRUE(GLAPIReplica::RegisterReplicaClass(0x51, &desc));
    EXPECT_FALSE(GLAPIReplica::RegisterReplicaClass(0x51, &desc));

    const struct {
        u32 uiValue;
        float fValue;
    } block{3, 1.5f};
    const ReplicaDataHandle hData = GLAPIReplica::CreateReplica(0x51, &block, 0);
    ASSERT_NE(hData, kReplicaDataHandleInvalid);
    EXPECT_TRUE(GLAPIReplica::IsReplicaLocal(hData));
    EXPECT_EQ(GLAPIReplica::GetReplicaOwner(hData), nullptr);
    const u32 uiNew = 8;
    GLAPIReplica::SetReplicaField(hData, 0, &uiNew);
    GLAPIReplica::SetReplicaField(hData, 2, &uiNew); // no such field
    GLAPIReplica::SetReplicaField(hData + 1, 0, &uiNew);
    u32 uiRead = 0;
    EXPECT_EQ(GLAPIReplica::GetReplicaField(hData, 0, &uiRead), 0u);
    EXPECT_EQ(uiRead, 8u);
    uiRead = 77;
    EXPECT_EQ(GLAPIReplica::GetReplicaField(hData, 5, &uiRead), 0u);
    EXPECT_EQ(uiRead, 77u);

    // A class stays while a replica of it does.
    EXPECT_FALSE(GLAPIReplica::UnregisterReplicaClass(0x51));
    GLAPIReplica::DestroyReplica(hData);
    owner.collection.CleanCollection();
    EXPECT_TRUE(GLAPIReplica::UnregisterReplicaClass(0x51));
    EXPECT_EQ(NWReplicaClass::Find(0x51), nullptr);

    GLAPIReplica::SetReplicaManager(0x00050001, nullptr);
    EXPECT_EQ(owner.hManager, 0x00050001u);
}
