#pragma once

#include "Engine/Network/Session/NWReplica.h"

/// A replica class of the session tests and the session fuzz target: a ranged position sent
/// always, a reliable colour, an unreliable counter sent when changed.
namespace TestBallReplica {

inline constexpr u32 kClass = 0xBA11;

struct Ball {
    float afPos[3];
    u32 uiColour;
    u32 uiCounter;
};

[[nodiscard]] inline ReplicaClassDesc Desc()
{
    static ReplicaFieldDesc fields[3] = {};
    fields[0].fieldDesc.uiType = kCompressibleField_RangedVector3;
    fields[0].fieldDesc.rangedFloatDesc = {-100.0f, 100.0f, 0.01f};
    fields[0].uiGroupIdx = 0;
    fields[1].fieldDesc.uiType = kCompressibleField_UInt32;
    fields[1].uiGroupIdx = 1;
    fields[2].fieldDesc.uiType = kCompressibleField_UInt32;
    fields[2].uiGroupIdx = 2;
    static const ReplicaGroupReplicationMethods_e methods[3] = {
        kReplicaGroupReplicationMethods_NonReliable, kReplicaGroupReplicationMethods_Reliable,
        kReplicaGroupReplicationMethods_AutoReplicateWhenDirty};
    return {fields, methods, 3, 3};
}

inline void Register()
{
    NWReplicaClass::Register(new NWReplicaClass(kClass, Desc()));
}

} // namespace TestBallReplica
