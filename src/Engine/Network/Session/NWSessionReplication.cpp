// The replica traffic of the game session: full frames, creations, dirty updates and
// destructions between consoles. Every console trusts another only with the replicas that it
// owns: what names a replica of someone else, or a class that does not match, is read and
// dropped.

#include "Engine/Network/Session/NWReplica.h"
#include "Engine/Network/Session/NWSession.h"

#include <algorithm>

namespace {

// Send_AllLocalReplicas uses this test to choose what stays out of both halves of a full frame.
bool Pending(const NWReplica& replica)
{
    return replica.Has(kNWReplicaFlag_CreationPending | kNWReplicaFlag_DestructionPending);
}

// Made and unmade within one period: the other consoles never hear of it.
bool Ephemeral(const NWReplica& replica)
{
    // Creations and destructions apply this same test, so a console that was never told of a
    // replica's creation is not told of its destruction either.
    return replica.Has(kNWReplicaFlag_CreationPending) &&
           replica.Has(kNWReplicaFlag_DestructionPending);
}

/// The count and an entry for each replica of the list that outlives this period; false when
/// there is none, and nothing to send.
template <class List, class WriteEntry>
bool WriteLastingEntries(const List& list, zrBitBuffer& buffer, WriteEntry writeEntry)
{
    // The count goes out ahead of the entries and the reader loops exactly that many times, so
    // this filter and the one in the writing loop must stay the same. With four replicas listed
    // and one of them ephemeral, a 3 is written and three entries follow.
    const u32 uiCount =
        u32(std::ranges::count_if(list, [](const NWReplica* p) { return !Ephemeral(*p); }));
    // Nothing has been written to the buffer at this point, and the callers return without sending
    // a message.
    if (uiCount == 0)
        return false;
    buffer.writeUInt16(u16(uiCount));
    for (const NWReplica* pReplica : list) {
        if (!Ephemeral(*pReplica))
            writeEntry(*pReplica);
    }
    return true;
}

void WriteCreationEntry(const NWReplica& replica, zrBitBuffer& buffer)
{
    // ReadCreationReplicas reads these fields in the same order. The class comes first because the
    // reader needs it to decode the state at the end, which carries no length of its own here.
    buffer.writeUInt32(replica.mpReplicaClass->muiClassCRC);
    buffer.writeUInt32(replica.GetKey());
    buffer.writeUInt32(replica.muiUserFlags);
    NWReplicaSerializer::SerializeFull(replica, buffer);
}

zrReference<zrMessage> MessageOf(u16 uiType, const zrBitBuffer& buffer)
{
    const auto bytes = buffer.getData();
    return zrReference<zrMessage>(new zrMessage(uiType, bytes.data(), u32(bytes.size())));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Sending

void NWSession::Send_AllLocalReplicas(const zrArray<zrReference<zrConnection>>& destinations)
{
    // A full frame has two halves: the keys of the replicas sent, then a creation entry for each.
    // A console with no replicas still sends it, as two zero counts, because the first full frame
    // is what makes the receiver give this console a slot and mark its set as received.
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection)
        return;
    std::vector<const NWReplica*> replicas;
    replicas.reserve(pCollection->mLocalReplicaHash.GetCount());
    // What is left out here is missing from the key list too, so a receiver that already holds
    // such a replica takes it as vanished and destroys it, provided the list is not empty.
    for (const NWReplica* pReplica : pCollection->mLocalReplicaHash) {
        if (!Pending(*pReplica))
            replicas.push_back(pReplica);
    }
    zrBitBuffer buffer;
    buffer.writeUInt16(u16(replicas.size()));
    for (const NWReplica* pReplica : replicas)
        buffer.writeUInt32(pReplica->GetKey());
    // Sorting after the keys are written is harmless, since the receiver searches the key list
    // without regard to order. Replicas a, b, c of classes 7, 3, 7 are listed as a, b, c but their
    // entries go out as b, a, c.
    std::ranges::stable_sort(replicas, {},
                             [](const NWReplica* p) { return p->mpReplicaClass->muiClassCRC; });
    // The count is repeated because ReadCreationReplicas expects one directly before the entries,
    // as in a creation message.
    buffer.writeUInt16(u16(replicas.size()));
    for (const NWReplica* pReplica : replicas)
        WriteCreationEntry(*pReplica, buffer);
    send(destinations, MessageOf(kNWKitMsg_FullReplicaFrame, buffer), true);
}

void NWSession::Send_CreationPendingReplicas(const zrArray<zrReference<zrConnection>>& destinations)
{
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection || pCollection->mCreationPendingReplicas.empty())
        return;
    // The pending list is only read here; sending does not take anything off it.
    zrBitBuffer buffer;
    if (!WriteLastingEntries(
            pCollection->mCreationPendingReplicas, buffer,
            [&](const NWReplica& replica) { WriteCreationEntry(replica, buffer); }))
        return;
    send(destinations, MessageOf(kNWKitMsg_CreationPending, buffer), true);
}

void NWSession::Send_DirtyReliableReplicas(const zrArray<zrReference<zrConnection>>& destinations)
{
    SendDirty(destinations, true);
}

void NWSession::Send_DirtyNonReliableReplicas(
    const zrArray<zrReference<zrConnection>>& destinations)
{
    SendDirty(destinations, false);
}

// A replica that changed both ways stands twice in the dirty list and goes out twice; each
// unreliable entry carries a fresh sequence number.
void NWSession::SendDirty(const zrArray<zrReference<zrConnection>>& destinations, bool bReliable)
{
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection || pCollection->mDirtyReplicas.empty())
        return;
    const NWReplicaFlags eFlag =
        bReliable ? kNWReplicaFlag_ReliableDirty : kNWReplicaFlag_NonReliableDirty;
    const auto& list = pCollection->mDirtyReplicas;
    // The dirty list mixes both kinds of change, so the replicas with this flag are counted first:
    // the count must precede the entries and match the loop below.
    const u32 uiCount =
        u32(std::ranges::count_if(list, [&](const NWReplica* p) { return p->Has(eFlag); }));
    if (uiCount == 0)
        return;
    zrBitBuffer buffer;
    buffer.writeUInt16(u16(uiCount));
    for (NWReplica* pReplica : list) {
        if (!pReplica->Has(eFlag))
            continue;
        buffer.writeUInt32(pReplica->mpReplicaClass->muiClassCRC);
        buffer.writeUInt32(pReplica->GetKey());
        // The number belongs to the replica, not to the message, and is raised before it is
        // written: a replica at 4 sends 5. All destinations get the same message and so the same
        // number.
        if (!bReliable)
            buffer.writeUInt32(++pReplica->muiSeqNum);
        NWReplicaSerializer::SerializeDirty(*pReplica, buffer, bReliable);
    }
    // The message type tells the receiver which layout to read: unreliable entries carry 32 more
    // bits for the sequence number, reliable ones do not.
    send(destinations,
         MessageOf(bReliable ? kNWKitMsg_DirtyReliable : kNWKitMsg_DirtyNonReliable, buffer),
         bReliable);
}

void NWSession::Send_DestructionPendingReplicas(
    const zrArray<zrReference<zrConnection>>& destinations)
{
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection || pCollection->mDestructionPendingReplicas.empty())
        return;
    // Keys alone are enough here, since the receiver looks each one up among the replicas it holds
    // from this sender.
    zrBitBuffer buffer;
    if (!WriteLastingEntries(
            pCollection->mDestructionPendingReplicas, buffer,
            [&](const NWReplica& replica) { buffer.writeUInt32(replica.GetKey()); }))
        return;
    send(destinations, MessageOf(kNWKitMsg_DestructionPending, buffer), true);
}

// ---------------------------------------------------------------------------------------------
// Receiving

void NWSession::ReadCreationReplicas(NWReplicaCollection& collection, zrBitBuffer& buffer,
                                     const void* pSender, bool bFullFrame)
{
    u16 uiCount = 0;
    if (!buffer.readUInt16(uiCount) || uiCount == 0)
        return;
    // Only replicas made by this call are collected, so the logic is not told again of those it
    // already knows.
    std::vector<ReplicaDataHandle> created;
    bool bUnknownClass = false;
    std::vector<u8> block;
    for (u32 i = 0; i < uiCount; ++i) {
        u32 uiClassCRC = 0;
        ReplicaDataHandle hData = 0;
        u32 uiUserFlags = 0;
        if (!buffer.readUInt32(uiClassCRC) || !buffer.readUInt32(hData) ||
            !buffer.readUInt32(uiUserFlags))
            break;
        // Without the class the length of the state is unknown, so the next entry cannot be found
        // and the rest of the message is given up.
        const NWReplicaClass* pClass = NWReplicaClass::Find(uiClassCRC);
        if (!pClass) {
            recordError(zrSessionError(kNWSessionError_UnknownReplicaClass));
            bUnknownClass = true;
            break;
        }
        // The block is reused from entry to entry; assigning zeros fits it to this class and
        // clears what the previous entry left.
        block.assign(pClass->muiUncompressedSize, 0);
        // The state is decoded even for a handle that is then passed over, because this moves the
        // buffer on to the next entry. The handle check must therefore stay below it.
        if (!NWReplicaSerializer::DeserializeFull(*pClass, buffer, block.data()))
            break;
        // A handle that is known anywhere already is never made twice, in a full frame or not;
        // nor one of this console's own identity that it has yet to give out.
        if (collection.FindReplica(hData) || hData == kReplicaDataHandleInvalid ||
            collection.IsFutureLocalHandle(hData))
            continue;
        if (collection.CreateRemoteReplica(pSender, hData, uiClassCRC, block.data(),
                                           ReplicaUserFlags_e(uiUserFlags)))
            created.push_back(hData);
    }
    (void)bFullFrame;
    // A short read still announces the replicas made before it, while an unknown class withholds
    // the notice for the whole message. The handles point into a local vector and are valid only
    // until this method returns.
    if (!created.empty() && !bUnknownClass) {
        NetReplicaCreate_MsgData data{u32(created.size()), created.data()};
        Notify(NWLogicManager::Replica, kNWMsg_ReplicasCreated, &data);
    }
}

void NWSession::Receive_FullReplicaFrame(const zrReceivedMessage& message)
{
    NWReplicaCollection* pCollection = Collection();
    const zrConnection* pSender = message.getConnection().get();
    if (!pCollection || !isPeer(pSender))
        return;
    // The other receive methods drop messages from a sender without a slot, so a console's first
    // full frame has to come before its creations, updates and destructions count.
    u32 uiSlot = pCollection->GetLocalIndexFromRemoteOwner(pSender);
    if (uiSlot == NWReplicaCollection::kNoSlot) {
        uiSlot = pCollection->AddRemoteOwner(pSender);
        if (uiSlot == NWReplicaCollection::kNoSlot)
            return; // no room for an eighth console's replicas
        // This runs only when the slot is new; later frames skip it. The mark is set before the
        // updates are sent, so that the other consoles learn of it and the check can count it.
        if (auto* pLocal = dynamic_cast<NWSessionData*>(getLocalData())) {
            pLocal->SetReplicasReceived(*pSender->getAddress());
            sendConsistencyUpdates();
            checkSessionConsistency();
        }
    }
    const zrReference<zrBitBuffer> buffer = message.getMessage()->getBitBuffer();
    u16 uiCount = 0;
    if (!buffer->readUInt16(uiCount))
        return;
    std::vector<ReplicaDataHandle> listed(uiCount);
    bool bAllRead = true;
    for (ReplicaDataHandle& hData : listed)
        bAllRead = bAllRead && buffer->readUInt32(hData);
    // A list cut short would make replicas that still exist look vanished, so only a complete one
    // may delete; an empty one deletes nothing. If 10, 11 and 12 are held and 10, 12 and 13 are
    // listed, 11 is destroyed, 13 is created from the entries below, and 10 and 12 keep their
    // present state.
    if (uiCount != 0 && bAllRead) {
        // The handles are gathered first because deleting changes the hash that this loop walks.
        std::vector<ReplicaDataHandle> vanished;
        for (const NWReplica* pReplica : pCollection->mpRemoteOwners[uiSlot].replicaHash) {
            if (std::ranges::find(listed, pReplica->GetKey()) == listed.end())
                vanished.push_back(pReplica->GetKey());
        }
        DeleteRemoteReplicaList(uiSlot, vanished);
    }
    ReadCreationReplicas(*pCollection, *buffer, pSender, true);
}

void NWSession::DeleteRemoteReplicaList(u32 uiSlot, const std::vector<ReplicaDataHandle>& handles)
{
    // Callers have found the sender's slot in the collection that they checked is there.
    BUAssert(Collection() != nullptr && uiSlot < NWReplicaCollection::kNbRemoteOwners);
    // The slot itself stays taken, even when its last replica goes; DeleteRemoteReplicas frees it.
    NWReplicaCollection& collection = *Collection();
    if (handles.empty())
        return;
    // Told before they go, so that the logic can still read them.
    NetReplicaDestroy_MsgData data{u32(handles.size()), handles.data()};
    Notify(NWLogicManager::Replica, kNWMsg_ReplicasDestroyed, &data);
    const void* pOwner = collection.mpRemoteOwners[uiSlot].remoteOwner;
    for (const ReplicaDataHandle hData : handles)
        collection.DestroyRemoteReplica(pOwner, hData);
}

void NWSession::Receive_CreationPendingReplicas(const zrReceivedMessage& message)
{
    NWReplicaCollection* pCollection = Collection();
    const zrConnection* pSender = message.getConnection().get();
    // Before its first full frame a console has no slot to file creations under.
    if (!pCollection ||
        pCollection->GetLocalIndexFromRemoteOwner(pSender) == NWReplicaCollection::kNoSlot)
        return;
    ReadCreationReplicas(*pCollection, *message.getMessage()->getBitBuffer(), pSender, false);
}

void NWSession::Receive_DirtyReplicas(const zrReceivedMessage& message, bool bReliable)
{
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection)
        return;
    const u32 uiSlot = pCollection->GetLocalIndexFromRemoteOwner(message.getConnection().get());
    if (uiSlot == NWReplicaCollection::kNoSlot)
        return;
    const zrReference<zrBitBuffer> buffer = message.getMessage()->getBitBuffer();
    u16 uiCount = 0;
    if (!buffer->readUInt16(uiCount))
        return;
    for (u32 i = 0; i < uiCount; ++i) {
        u32 uiClassCRC = 0;
        ReplicaDataHandle hData = 0;
        u32 uiSeq = 0;
        // The sequence number is read only for unreliable messages; reading it from a reliable one
        // would eat into the state.
        if (!buffer->readUInt32(uiClassCRC) || !buffer->readUInt32(hData) ||
            (!bReliable && !buffer->readUInt32(uiSeq)))
            return;
        const NWReplicaClass* pClass = NWReplicaClass::Find(uiClassCRC);
        if (!pClass)
            return; // an entry of an unknown class cannot be skipped
        // The search covers the sender's slot only, so a handle owned by another console finds
        // nothing here.
        NWReplica* pReplica = pCollection->FindRemoteReplica(uiSlot, hData);
        // With 7 as the last number received, an unreliable entry numbered 6 is dropped, while 7
        // and 8 are applied. Reliable entries are not compared with the number at all.
        const bool bApply = pReplica && pReplica->mpReplicaClass == pClass &&
                            (bReliable || uiSeq >= pReplica->muiSeqLastReceived);
        if (!bApply) {
            // A dropped entry must still be read through to reach the next one. The class named in
            // the message guides this, as the replica may be missing or of another class.
            if (!NWReplicaSerializer::DeserializeDirty_Dummy(*pClass, *buffer, bReliable))
                return;
            continue;
        }
        if (!NWReplicaSerializer::DeserializeDirty(*pReplica, *buffer, bReliable))
            return;
        // Recorded only once the entry has been decoded, so a failed read does not raise the bar
        // for later updates.
        if (!bReliable)
            pReplica->muiSeqLastReceived = uiSeq;
    }
}

void NWSession::Receive_DestructionPendingReplicas(const zrReceivedMessage& message)
{
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection)
        return;
    const u32 uiSlot = pCollection->GetLocalIndexFromRemoteOwner(message.getConnection().get());
    if (uiSlot == NWReplicaCollection::kNoSlot)
        return;
    const zrReference<zrBitBuffer> buffer = message.getMessage()->getBitBuffer();
    u16 uiCount = 0;
    if (!buffer->readUInt16(uiCount))
        return;
    std::vector<ReplicaDataHandle> found;
    for (u32 i = 0; i < uiCount; ++i) {
        ReplicaDataHandle hData = 0;
        // The handles read before a short read are still destroyed.
        if (!buffer->readUInt32(hData))
            break;
        // Repeated handles are taken once, so the logic hears of each replica a single time: 5, 5,
        // 9 with only 5 held gives just 5.
        if (pCollection->FindRemoteReplica(uiSlot, hData) &&
            std::ranges::find(found, hData) == found.end())
            found.push_back(hData);
    }
    DeleteRemoteReplicaList(uiSlot, found);
}

void NWSession::Receive_ReplicaRequest(const zrReceivedMessage& message)
{
    // The full frame goes to the asking console alone.
    Send_AllLocalReplicas({message.getConnection()});
}

void NWSession::DeleteRemoteReplicas(const zrReference<zrConnection>& connection)
{
    NWReplicaCollection* pCollection = Collection();
    if (!pCollection)
        return;
    const u32 uiSlot = pCollection->GetLocalIndexFromRemoteOwner(connection.get());
    if (uiSlot == NWReplicaCollection::kNoSlot)
        return;
    // Copied out first, since deleting the replicas alters the hash being walked.
    std::vector<ReplicaDataHandle> handles;
    for (const NWReplica* pReplica : pCollection->mpRemoteOwners[uiSlot].replicaHash)
        handles.push_back(pReplica->GetKey());
    // The replicas go before the slot, because their deletion reads the owner from it. Once the
    // slot is free, a new full frame from the same console counts as its first again.
    DeleteRemoteReplicaList(uiSlot, handles);
    pCollection->FreeRemoteOwner(uiSlot);
}
