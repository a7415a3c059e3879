#pragma once

#include "API/APIFlags.h"
#include "API/APINetworkTypes.h"

/// Names a replicated record: bits 31-29 the identity (0-7) of the console that made it, bits
/// 28-0 a number of that console's own.
using ReplicaDataHandle = u32;
inline constexpr ReplicaDataHandle kReplicaDataHandleInvalid = 0xFFFFFFFF;
/// No replica class: what the class of a handle that names no replica reads as.
inline constexpr u32 kReplicaClassNone = 0xFFFFFFFF;

/// When the fields of one group go out.
enum ReplicaGroupReplicationMethods_e : u32 {
    kReplicaGroupReplicationMethods_NonReliable = 0, ///< in every dirty update of the replica
    kReplicaGroupReplicationMethods_AlwaysReplicate = 0,
    kReplicaGroupReplicationMethods_AutoReplicateWhenDirty = 1, ///< when changed, unreliably
    kReplicaGroupReplicationMethods_Reliable = 2,               ///< when changed, reliably
    kReplicaGroupReplicationMethods_AutoReplicateWhenDirty_Reliable = 2,
    kReplicaGroupReplicationMethods_Count = 3,
};

/// One field of a replica class, and the group whose method sends it.
struct ReplicaFieldDesc {
    CompressibleFieldDesc fieldDesc;
    u16 uiPad;
    u16 uiGroupIdx;
};
static_assert(sizeof(ReplicaFieldDesc) == 24);

/// The logic's description of a replica class: its fields in block order and its groups.
struct ReplicaClassDesc {
    const ReplicaFieldDesc* pFieldDesc;
    const ReplicaGroupReplicationMethods_e* pGroupRepMethod;
    u32 uiFieldCount;
    u32 uiGroupCount;
};

/// What the logic asks of a replica; they travel with it to every console.
enum ReplicaUserFlags_e : u32 {
    kReplicaUserFlag_None = 0,
    kReplicaUserFlag_Migrate = 0x1, ///< It passes to another console when its owner leaves.
};
API_FLAG_OPERATORS(ReplicaUserFlags_e)

/// Payload of the replica manager's messages 36 (created) and 38 (about to disappear); the
/// handles are valid only during the call.
struct NetReplicaCreate_MsgData {
    u32 uiNumReplicas;
    const ReplicaDataHandle* phReplicaHandles;
};
struct NetReplicaDestroy_MsgData {
    u32 uiNumReplicas;
    const ReplicaDataHandle* phReplicaHandles;
};

/// Payload of the session manager's message 41: a logic message from a peer. `hFrom` stands for
/// the sending console; it may be compared and given back as a destination. `pRawData` is valid
/// only during the call and is always `kNetworkDataBlockSize` bytes, zero beyond the fields.
struct NWNetworkData {
    void* hFrom;
    u32 uiMessageType;
    void* pRawData;
};
inline constexpr u32 kNetworkDataBlockSize = 16 * 1024;

/// The logic's send request.
enum NWSendFlags : u32 { kNWSendFlag_None = 0, kNWSendFlag_Unreliable = 1u << 0 };
API_FLAG_OPERATORS(NWSendFlags)
struct SendParams {
    u32 uiMessageType;
    const CompressibleFieldDesc* pFieldArray;
    u32 uiFieldCount; ///< only the low 8 bits count
    void* pFieldData;
    NWSendFlags uiFlags;
};
