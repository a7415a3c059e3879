/*
 * Lets the game logic register replica classes and create, read, write and destroy replicas in the
 * collection of the current session. The session owner is looked up afresh in each call that needs
 * it; without one, a call does nothing or returns false, null, 0 or an invalid value. Field access
 * first passes one common check of handle and field index. Classes are kept apart from the
 * session, so they can be registered without one.
 */
#include "Engine/GameLogic/common/GLAPIReplica.h"

#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"

GL_DEFINE_API(APIReplica);

namespace {

// Null while there is no current session owner, so callers test the result or rely on a check that
// already did.
NWReplicaCollection* Collection()
{
    NWSessionOwner* pOwner = NWSessionOwner::GetCurrent();
    return pOwner ? &pOwner->GetReplicaCollection() : nullptr;
}

// The replica and field a call names, checked before the collection sees them.
NWReplica* Named(ReplicaDataHandle hData, u32 uiField)
{
    NWReplicaCollection* pCollection = Collection();
    NWReplica* pReplica = pCollection ? pCollection->FindReplica(hData) : nullptr;
    // Field indices run from 0 to the count less one: a class with 4 fields accepts 0 to 3.
    // Whether the replica is local is not asked here; the setter adds that test itself.
    return pReplica && uiField < pReplica->mpReplicaClass->muiFieldCount ? pReplica : nullptr;
}

// Compares class pointers, not CRCs, over the whole set in the worst case.
bool InUse(const BUHash<NWReplica>& set, const NWReplicaClass* pClass)
{
    for (const NWReplica* pReplica : set) {
        if (pReplica->mpReplicaClass == pClass)
            return true;
    }
    return false;
}

} // namespace

bool GLAPIReplica::RegisterReplicaClass(u32 uiClassCRC, const ReplicaClassDesc* pDesc)
{
    // The null test must come first, as the next one dereferences the description. A CRC that is
    // already registered is refused, so the existing class is not replaced.
    if (!pDesc || !NWReplicaClass::IsValidDesc(*pDesc) || NWReplicaClass::Find(uiClassCRC))
        return false;
    return NWReplicaClass::Register(new NWReplicaClass(uiClassCRC, *pDesc));
}

bool GLAPIReplica::UnregisterReplicaClass(u32 uiClassCRC)
{
    const NWReplicaClass* pClass = NWReplicaClass::Find(uiClassCRC);
    if (!pClass)
        return false;
    // Replicas point at their class: it stays while any of them does.
    if (const NWReplicaCollection* pCollection = Collection()) {
        if (InUse(pCollection->mLocalReplicaHash, pClass))
            return false;
        // Each remote owner has its own set, so a class that no local replica uses can still be
        // held by a single peer's replica.
        for (const NWRemoteReplicaOwner& owner : pCollection->mpRemoteOwners) {
            if (InUse(owner.replicaHash, pClass))
                return false;
        }
    }
    // Also reached without a session, since there is then no collection to search.
    NWReplicaClass::Unregister(uiClassCRC);
    return true;
}

ReplicaDataHandle GLAPIReplica::CreateReplica(u32 uiClassCRC, const void* pData,
                                              ReplicaUserFlags_e uiUserFlags)
{
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection || !pData)
        return kReplicaDataHandleInvalid;
    return pCollection->CreateLocalReplica(uiClassCRC, pData, uiUserFlags);
}

void GLAPIReplica::DestroyReplica(ReplicaDataHandle hData)
{
    if (NWReplicaCollection* pCollection = Collection())
        pCollection->DestroyLocalReplica(hData);
}

void GLAPIReplica::SetReplicaField(ReplicaDataHandle hData, u32 uiField, const void* pValue)
{
    // Only local replicas are written; a call for a remote one is silently ignored. A replica
    // found by Named proves that the collection exists, so Collection() is dereferenced without
    // another test.
    if (const NWReplica* pReplica = Named(hData, uiField);
        pReplica && pValue && pReplica->IsLocal())
        Collection()->SetLocalReplicaField(hData, uiField, pValue);
}

u32 GLAPIReplica::GetReplicaField(ReplicaDataHandle hData, u32 uiField, void* pOut)
{
    // 0 covers an unknown handle, a field out of range and a null output alike.
    return Named(hData, uiField) && pOut ? Collection()->GetReplicaField(hData, uiField, pOut) : 0;
}

bool GLAPIReplica::ReadReplicaField(ReplicaDataHandle hData, u32 uiField,
                                    CompressibleFieldType eType, u32 uiSize, void* pOut)
{
    return Named(hData, uiField) && pOut &&
           Collection()->ReadReplicaField(hData, uiField, eType, uiSize, pOut);
}

u32 GLAPIReplica::GetReplicaClass(ReplicaDataHandle hData)
{
    const NWReplicaCollection* pCollection = Collection();
    const NWReplica* pReplica = pCollection ? pCollection->FindReplica(hData) : nullptr;
    return pReplica ? pReplica->mpReplicaClass->muiClassCRC : kReplicaClassNone;
}

void* GLAPIReplica::GetReplicaOwner(ReplicaDataHandle hData)
{
    const NWReplicaCollection* pCollection = Collection();
    // The cast only meets the API's non-const return type.
    return pCollection ? const_cast<void*>(pCollection->FindOwnerFromHandle(hData)) : nullptr;
}

bool GLAPIReplica::IsReplicaLocal(ReplicaDataHandle hData)
{
    const NWReplicaCollection* pCollection = Collection();
    // False for a remote replica as well as for an unknown handle.
    return pCollection && pCollection->FindLocalReplica(hData);
}

void GLAPIReplica::SetReplicaManager(GameObjHandle hObj, GetObjParams* pParams)
{
    // The handle and the query are passed on unresolved; finding the object is left to the session
    // owner.
    if (NWSessionOwner* pOwner = NWSessionOwner::GetCurrent())
        pOwner->SetLogicReplicaManager(hObj, pParams);
}
