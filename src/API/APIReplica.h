#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIReplicaTypes.h"
#include "API/APITable.h"

/// Replicated records: classes that the logic describes, replicas that it makes and changes on
/// this console, and the copies of the other consoles' replicas that it reads. Nothing leaves at
/// the call: changes go out with the session's next replica update. Without a network, or with a
/// handle, class or field that names nothing, an entry does nothing and answers the zero of its
/// type. A null pointer argument does the same; GetObjParams* may be null.
#define APIReplica_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    /* Describes a class under the logic's CRC; false when the CRC is taken or the description     \
     * names an unknown kind, group or method. The description is copied. */                       \
    ENTRY(RegisterReplicaClass, bool(u32 uiClassCRC, const ReplicaClassDesc* pDesc))               \
    /* Forgets a class; refused (false) while any replica of it exists. */                         \
    ENTRY(UnregisterReplicaClass, bool(u32 uiClassCRC))                                            \
    /* A new replica of this console from a field block laid out as the class says;                \
     * kReplicaDataHandleInvalid for an unknown class. */                                          \
    ENTRY(CreateReplica,                                                                           \
          ReplicaDataHandle(u32 uiClassCRC, const void* pData, ReplicaUserFlags_e uiUserFlags))    \
    /* Destroys a replica of this console; it stays readable until the next update. */             \
    ENTRY(DestroyReplica, void(ReplicaDataHandle))                                                 \
    /* Changes one field of a replica of this console; `pValue` holds the field as stored. */      \
    ENTRY(SetReplicaField, void(ReplicaDataHandle, u32 uiField, const void* pValue))               \
    /* Copies one field of any replica out; how often it was received (0 for this console's).      \
     * `pOut` must hold the field's whole stored size: ReadReplicaField checks that it does. */    \
    ENTRY(GetReplicaField, u32(ReplicaDataHandle, u32 uiField, void* pOut))                        \
    /* The console that owns a copy, as the `hFrom` of its messages; null for this console's. */   \
    ENTRY(GetReplicaOwner, void*(ReplicaDataHandle))                                               \
    /* Whether the replica is this console's own. */                                               \
    ENTRY(IsReplicaLocal, bool(ReplicaDataHandle))                                                 \
    /* The object that receives messages 36 and 38: the running object's for                       \
     * kGameObjHandleCurrent, else the one the handle and query select; none clears it. */         \
    ENTRY(SetReplicaManager, void(GameObjHandle, GetObjParams*))                                   \
    /* Copies one field of any replica into a value of kind `eType` that holds `uiSize` bytes;     \
     * false, and nothing written, when the field is of another kind or larger, as it is in a      \
     * replica of another class than the caller thinks. */                                         \
    ENTRY(ReadReplicaField, bool(ReplicaDataHandle, u32 uiField, CompressibleFieldType eType,      \
                                 u32 uiSize, void* pOut))                                          \
    /* The class a replica was made with; kReplicaClassNone when the handle names none. */         \
    ENTRY(GetReplicaClass, u32(ReplicaDataHandle))

API_DECLARE_TABLE(APIReplica, 11);
