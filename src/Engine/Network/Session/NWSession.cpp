/*
 * Turns the peer layer's session into one that carries game traffic: logic messages, replica
 * updates and game information. Outgoing logic messages are encoded at once but wait in
 * mBufferedMessages until Update flushes them, while incoming ones pass through accept, which
 * hands each kind to its receiver. The on... callbacks follow the life of the session: they hand
 * out identities, exchange replicas with the other peers, choose a new host and tell the logic
 * what happened. Each peer's NWSessionData carries its replica identity and one flag for each
 * address, and two peers count as agreeing once these flags are set on both sides. Much of the
 * behaviour hangs on getStatus, since reliable traffic waits for ZR_SESSION_READY.
 */
#include "Engine/Network/Session/NWSession.h"

#include "Engine/Network/NWCompressMgr.h"
#include "Engine/Network/Session/NWReplica.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Finite(float f)
{
    return std::isfinite(f);
}

// The finite tests are not covered by the comparisons: minus infinity to plus infinity is an
// ordered range, and a NaN precision is unequal to zero, so both would pass without them. Equal
// bounds are accepted, so 5 to 5 is valid and 5 to 4 is not.
bool ValidRangedFloat(const CompressibleFieldRangedFloatDesc& d)
{
    return Finite(d.fMin) && Finite(d.fMax) && Finite(d.fPrecision) && d.fPrecision != 0.0f &&
           d.fMin <= d.fMax;
}

// A descriptor that came over the network: its kind must be known and its parameters sane, so
// that neither the layout nor the reader can be led astray.
bool ValidReceivedDesc(const CompressibleFieldDesc& d)
{
    switch (d.uiType) {
    case kCompressibleField_RangedInt32: return d.rangedInt32Desc.iMin <= d.rangedInt32Desc.iMax;
    case kCompressibleField_RangedUInt32:
        return d.rangedUInt32Desc.uiMin <= d.rangedUInt32Desc.uiMax;
    case kCompressibleField_RangedFloat32:
    case kCompressibleField_RangedVector2:
    case kCompressibleField_RangedVector3: return ValidRangedFloat(d.rangedFloatDesc);
    case kCompressibleField_RangedOrientation: {
        const auto& o = d.rangedOrientationDesc;
        return Finite(o.fScaleMin) && Finite(o.fScaleMax) && o.fScaleMin <= o.fScaleMax &&
               Finite(o.fScalePrecision) && o.fScalePrecision != 0.0f &&
               Finite(o.fYawPitchRollPrecision) && o.fYawPitchRollPrecision != 0.0f;
    }
    // Its size is twice its length, which must not wrap past the block's cap unnoticed.
    case kCompressibleField_WideString: return d.stringDesc.uiLength <= kNetworkDataBlockSize / 2;
    // The remaining known kinds pass on their number alone, so a new kind with parameters that
    // need checking must get its own case above.
    default: return d.uiType < kCompressibleField_Count;
    }
}

zrReference<zrMessage> MessageOf(u16 uiType, const zrBitBuffer& buffer)
{
    const auto bytes = buffer.getData();
    return zrReference<zrMessage>(new zrMessage(uiType, bytes.data(), u32(bytes.size())));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Session data

void NWSessionData::serialize(zrBitBuffer* pBuffer)
{
    // One flag for each address: the two lists grow and shrink together.
    BUAssert(m_replicasReceived.size() == m_connectedPeerAddrs.size());
    // The order written here is the order deserialize reads: identity, count, then an address and
    // its flag for each entry. A change to one needs the same change in the other.
    pBuffer->writeUChar8(muiLocalReplicaId);
    pBuffer->writeUInt32(u32(m_connectedPeerAddrs.size()));
    for (size_t i = 0; i < m_connectedPeerAddrs.size(); ++i) {
        m_connectedPeerAddrs[i]->serialize(pBuffer);
        pBuffer->writeBool(m_replicasReceived[i]);
    }
}

// Replaces the lists rather than adding to them. On false the object is left partly filled with
// the entries read so far, so the caller must not use it as a complete state.
bool NWSessionData::deserialize(zrBitBuffer* pBuffer)
{
    m_connectedPeerAddrs.clear();
    m_replicasReceived.clear();
    u32 uiCount = 0;
    if (!pBuffer->readUChar8(muiLocalReplicaId) || !pBuffer->readUInt32(uiCount))
        return false;
    // The count comes from the sender, so nothing is reserved from it and the loop ends at the
    // first entry that does not read. Address and flag are both read before either is stored,
    // which keeps the two lists the same length even on failure.
    for (u32 i = 0; i < uiCount; ++i) {
        zrReference<zrCommonAddr> addr(new zrCommonAddr);
        bool bReceived = false;
        if (!addr->deserialize(nullptr, pBuffer) || !pBuffer->readBool(bReceived))
            return false;
        m_connectedPeerAddrs.push_back(addr);
        m_replicasReceived.push_back(bReceived);
    }
    return true;
}

// Addresses and identities are not compared, just the list lengths and the flags. Two peers that
// each list three addresses are equal when all six flags are set, and a single missing flag on
// either side makes them differ. Two empty lists are equal.
bool NWSessionData::equals(zrReference<zrSessionData> other) const
{
    const auto* pOther = dynamic_cast<const NWSessionData*>(other.get());
    if (!pOther || pOther->m_connectedPeerAddrs.size() != m_connectedPeerAddrs.size())
        return false;
    const auto all = [](const zrArray<bool>& flags) {
        return std::ranges::all_of(flags, std::identity());
    };
    return all(m_replicasReceived) && all(pOther->m_replicasReceived);
}

// Brings the address list in line with the present peers while keeping the flags of those who
// stay. Departed addresses go first, then newcomers are added with their flag down, and last this
// peer's own address is flagged, which works only once it has been added.
void NWSessionData::calculateLocalHash(zrArray<zrReference<zrSessionData>> peers)
{
    const auto listed = [&](const zrCommonAddr& addr) {
        return std::ranges::any_of(peers, [&](const zrReference<zrSessionData>& p) {
            return p->getConnection() && *p->getConnection()->getAddress() == addr;
        });
    };
    // Removal moves the last entry into the gap, so the walk runs backwards: whatever is moved has
    // already been checked. With four entries and number 1 gone, entry 3 lands in slot 1 after
    // having been tested itself. Both lists must make the same move, or flags would pass to other
    // addresses.
    for (size_t i = m_connectedPeerAddrs.size(); i-- > 0;) {
        if (listed(*m_connectedPeerAddrs[i]))
            continue;
        m_connectedPeerAddrs[i] = m_connectedPeerAddrs.back();
        m_replicasReceived[i] = m_replicasReceived.back();
        m_connectedPeerAddrs.pop_back();
        m_replicasReceived.pop_back();
    }
    for (const zrReference<zrSessionData>& peer : peers) {
        if (!peer->getConnection())
            continue;
        const zrReference<zrCommonAddr> addr = peer->getConnection()->getAddress();
        const bool bKnown = std::ranges::any_of(
            m_connectedPeerAddrs, [&](const zrReference<zrCommonAddr>& a) { return *a == *addr; });
        if (!bKnown) {
            m_connectedPeerAddrs.push_back(addr);
            m_replicasReceived.push_back(false);
        }
    }
    // A peer does not wait for its own replicas, so its own flag is raised here. Otherwise equals
    // could not become true.
    if (getConnection())
        SetReplicasReceived(*getConnection()->getAddress());
    // This static is shared by all sessions in the process; onLocalHashed writes the session's own
    // identity over it.
    muiLocalReplicaId = guiMyLocalReplicaId;
}

// Flags are found by address: after a removal the list is no longer in peer order.
bool NWSessionData::SetReplicasReceived(const zrCommonAddr& addr)
{
    BUAssert(m_replicasReceived.size() == m_connectedPeerAddrs.size());
    for (size_t i = 0; i < m_connectedPeerAddrs.size(); ++i) {
        if (*m_connectedPeerAddrs[i] == addr) {
            m_replicasReceived[i] = true;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Set-up, joining, leaving

NWSession::NWSession(NWSessionOwner* pOwner, zrNetImpl& net)
    : zrSession(this, net), mpPeerToPeer(pOwner)
{
    registerListener(this);
}

NWSession::~NWSession() = default;

void NWSession::Init()
{
    mfElapsedSinceUpdate = 0.0f;
    mfElapsedSinceNonReliableUpdate = 0.0f;
    mfElapsedInconsistent = 0.0f;
}

bool NWSession::Join(zrReference<NWGameInfo> gameInfo)
{
    // A session under way is left as it is: its game, its key and the logic's queued messages.
    if (!gameInfo || !readyToConnect())
        return false;
    zrSecurityKeyMap& keys = getNet().getSocketRouter().getKeyMap();
    // The result tells whether this call made the registration. It is needed below, because a key
    // that was already registered must not be taken away when this join fails.
    const bool bRegistered = keys.registerKey(gameInfo->m_secID, gameInfo->m_secKey);
    mpGameInfo = gameInfo;
    mBufferedMessages.clear();
    const zrReference<zrCommonAddr> host(new zrCommonAddr(gameInfo->m_hostAddress));
    const bool bJoined = join(host, gameInfo->m_secID, gameInfo->m_secKey, nullptr);
    // A join that never started never ends either: give the registration back now.
    if (!bJoined && bRegistered && getStatus() == ZR_SESSION_NOT_CONNECTED) {
        keys.unregisterKey(gameInfo->m_secID);
        mpGameInfo.release();
    }
    return bJoined;
}

// Builds the game information from a matchmaking result and goes on to the other Join. A null
// result or one without a host address returns false before any key is registered or any session
// state is touched.
bool NWSession::Join(const NWMatchMakingInfo* pInfo)
{
    if (!pInfo)
        return false;
    zrReference<NWGameInfo> gameInfo(
        dynamic_cast<NWGameInfo*>(zrGameInfoFactoryImpl::getInstance().create().get()));
    // The factory may produce another kind of game information, or none, in which case the cast
    // gives null and a plain NWGameInfo is used.
    if (!gameInfo)
        gameInfo = zrReference<NWGameInfo>(new NWGameInfo);
    const zrReference<zrCommonAddr> host = pInfo->getHostAddrAsCommonAddr();
    if (!host)
        return false;
    gameInfo->m_hostAddress = *host;
    // onSessionConnectSuccess tests for this value to tell the logic that the session came from
    // matchmaking.
    gameInfo->muiGameMode = 1;
    gameInfo->m_secID = zrSecurityID::fromSessionId(pInfo->m_sessionId);
    gameInfo->m_secKey = pInfo->mSecurityKey;
    return Join(gameInfo);
}

// Starts the graceful leave and drops the remote replicas at once, without waiting for the
// shutdown to finish; Update pumps the rest. With the candidate list empty, a host that
// disconnects during the shutdown gets no successor.
void NWSession::Leave()
{
    leaveGraceful();
    for (const zrReference<zrConnection>& connection : mJoinedPeerArray)
        DeleteRemoteReplicas(connection);
    mJoinedPeerArray.clear();
    mHostCandidates.clear();
}

// The key is found through the game information, so it must be unregistered before the reference
// is released. A second call finds no game information and does nothing to the keys.
void NWSession::SessionTerminated()
{
    if (mpGameInfo)
        getNet().getSocketRouter().getKeyMap().unregisterKey(mpGameInfo->m_secID);
    mpGameInfo.release();
}

NWReplicaCollection* NWSession::Collection() const
{
    return mpPeerToPeer ? &mpPeerToPeer->GetReplicaCollection() : nullptr;
}

bool NWSession::Notify(NWLogicManager eManager, u32 uiMessage, void* pData)
{
    return mpPeerToPeer && mpPeerToPeer->SendToLogic(eManager, uiMessage, pData);
}

void NWSession::recordError(zrSessionError eError)
{
    if (mpPeerToPeer)
        mpPeerToPeer->ReportSessionError(eError);
}

// Replaces the identity that calculateLocalHash took from the process-wide static, which holds the
// value of whichever session set it last.
void NWSession::onLocalHashed(zrSessionData& local)
{
    if (auto* pData = dynamic_cast<NWSessionData*>(&local))
        pData->muiLocalReplicaId = muiMyReplicaId;
}

// The identity lives in three places, the static, the session and the collection, and this keeps
// them equal. Setting one of them directly would let them drift apart.
void NWSession::SetLocalReplicaId(u8 uiId)
{
    NWSessionData::guiMyLocalReplicaId = uiId;
    muiMyReplicaId = uiId;
    if (NWReplicaCollection* pCollection = Collection())
        pCollection->muiLocalUID = uiId;
}

// Gives a snapshot of the peers that have a connection, without the local one. Peers that join or
// leave later do not alter a list already taken.
zrArray<zrReference<zrConnection>> NWSession::OtherPeers() const
{
    zrArray<zrReference<zrConnection>> others;
    for (const zrReference<zrSessionData>& peer : getSessionData()) {
        if (peer->getConnection() && peer->getConnection() != getLocalConnection())
            others.push_back(peer->getConnection());
    }
    return others;
}

// ---------------------------------------------------------------------------------------------
// Frame step

void NWSession::Update(float fDt)
{
    mfElapsedSinceUpdate += fDt;
    mfElapsedSinceNonReliableUpdate += fDt;
    update();
    // Nothing else runs during the shutdown: no replicas, no buffered messages and no game
    // information go out.
    if (getStatus() == ZR_SESSION_SHUTTING_DOWN) {
        pumpShutdown();
        return;
    }
    if (getStatus() == ZR_SESSION_READY) {
        // A full replica update includes the non-reliable part, so both timers start again
        // together. They are set to zero rather than reduced by the period, so a long frame leads
        // to one update and not to a burst.
        if (mfElapsedSinceUpdate >= kReplicaPeriod) {
            if (!mJoinedPeerArray.empty())
                SendReplicaUpdate();
            if (NWReplicaCollection* pCollection = Collection())
                pCollection->CleanCollection();
            mfElapsedSinceUpdate = 0.0f;
            mfElapsedSinceNonReliableUpdate = 0.0f;
        }
    } else {
        // While the session is not whole, just the non-reliable updates go on, to the peers noted
        // when it last became ready. Holding the other timer at zero keeps time spent in this
        // state from counting towards the next full update.
        if (mfElapsedSinceNonReliableUpdate >= kReplicaPeriod) {
            if (!mJoinedPeerArray.empty())
                Send_DirtyNonReliableReplicas(mJoinedPeerArray);
            mfElapsedSinceNonReliableUpdate = 0.0f;
        }
        mfElapsedSinceUpdate = 0.0f;
    }
    SendBufferedMessages();
    // Time counts only while the status stays at not ready; any other status seen here clears it.
    // After a report the count starts again, so a session that stays inconsistent is reported once
    // for each further limit passed.
    if (getStatus() == ZR_SESSION_NOT_READY) {
        mfElapsedInconsistent += fDt;
        if (mfElapsedInconsistent > kInconsistentLimit) {
            recordError(zrSessionError(kNWSessionError_InconsistentTooLong));
            mfElapsedInconsistent = 0.0f;
        }
    } else {
        mfElapsedInconsistent = 0.0f;
    }
    // Changes made by several SetGameInfo calls between two frames go out as one broadcast of the
    // latest state.
    if (mbIsHost && mbGameInfoChanged) {
        if (mpPeerToPeer && mpPeerToPeer->IsAdHoc())
            mpPeerToPeer->ChangeGameInfo(mpGameInfo);
        BroadcastGameInfo();
        mbGameInfoChanged = false;
    }
    if (getStatus() == ZR_SESSION_NOT_CONNECTED) {
        if (NWReplicaCollection* pCollection = Collection())
            pCollection->CleanCollection();
    }
}

void NWSession::SendReplicaUpdate()
{
    Send_DirtyReliableReplicas(mJoinedPeerArray);
    Send_DirtyNonReliableReplicas(mJoinedPeerArray);
    Send_DestructionPendingReplicas(mJoinedPeerArray);
    Send_CreationPendingReplicas(mJoinedPeerArray);
}

// Sending happens inside the predicate, and returning true removes the message. A non-reliable
// message can therefore overtake a reliable one queued before it while the session is not ready.
void NWSession::SendBufferedMessages()
{
    const bool bReady = getStatus() == ZR_SESSION_READY;
    std::erase_if(mBufferedMessages, [&](const BufferedMessage& m) {
        if (m.bReliable && !bReady)
            return false; // reliable messages wait for the session to be whole
        const bool bReliable = bReady && m.bReliable;
        if (m.bSendToHost)
            sendHost(m.pMessage, bReliable);
        else if (!m.destinationArray.empty())
            send(m.destinationArray, m.pMessage, bReliable);
        // A message with no destinations that is not meant for the host also ends here, and is
        // dropped without being sent.
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Logic messages

void NWSession::Buffer(zrArray<zrReference<zrConnection>> destinations, bool bSendToHost,
                       bool bReliable, u32 uiMessageType, const CompressibleFieldDesc* pFields,
                       u8 uiFieldCount, const void* pData)
{
    if (uiFieldCount > 0 && (!pFields || !pData))
        return;
    zrBitBuffer buffer;
    buffer.writeUInt32(uiMessageType);
    buffer.writeUChar8(uiFieldCount);
    for (u32 i = 0; i < uiFieldCount; ++i)
        NWCompressMgr::WriteDescriptorToBuffer(&pFields[i], &buffer);
    // The data is walked as the caller's structure lies in memory: step to the field's alignment,
    // write it, then move on by its size. The receiver rebuilds its layout with the same alignment
    // and size rules, so descriptors and structure must agree in order and type.
    void* pField = const_cast<void*>(pData);
    for (u32 i = 0; i < uiFieldCount; ++i) {
        NWCompressMgr::AlignFieldData(pField, &pFields[i]);
        NWCompressMgr::WriteFieldToBuffer(pField, &pFields[i], &buffer);
        pField = static_cast<u8*>(pField) + NWCompressMgr::GetSizeOfFieldDesc(&pFields[i]);
    }
    if (buffer.getData().size() > zrMessage::kMaxPayloadSize)
        return;
    mBufferedMessages.push_back(
        {std::move(destinations), MessageOf(kNWKitMsg_Logic, buffer), bSendToHost, bReliable});
}

void NWSession::Send(u32 uiMessageType, const CompressibleFieldDesc* pFields, u8 uiFieldCount,
                     const void* pData, bool bReliable)
{
    // The destinations are fixed now and not when the message leaves, so a peer that joins while
    // it waits in the buffer does not get it.
    Buffer(OtherPeers(), false, bReliable, uiMessageType, pFields, uiFieldCount, pData);
}

void NWSession::SendToPeers(u32 uiMessageType, const CompressibleFieldDesc* pFields,
                            u8 uiFieldCount, const void* pData, void* const* ppDestinations,
                            u32 uiDestinationCount, bool bReliable)
{
    // The logic's destinations are only compared with the peers of now: one that has left (and
    // whose connection may be gone) matches nothing.
    zrArray<zrReference<zrConnection>> destinations;
    const zrArray<zrReference<zrConnection>> others = OtherPeers();
    // A null list or one without a match gives no destinations, and the message is then dropped at
    // the flush rather than sent to everybody. A destination named twice is added twice.
    for (u32 i = 0; ppDestinations && i < uiDestinationCount; ++i) {
        const auto it = std::ranges::find_if(others, [&](const zrReference<zrConnection>& c) {
            return c.get() == ppDestinations[i];
        });
        if (it != others.end())
            destinations.push_back(*it);
    }
    Buffer(std::move(destinations), false, bReliable, uiMessageType, pFields, uiFieldCount, pData);
}

void NWSession::SendToHost(u32 uiMessageType, const CompressibleFieldDesc* pFields, u8 uiFieldCount,
                           const void* pData, bool bReliable)
{
    // No destination is stored; the flag makes SendBufferedMessages leave the choice of connection
    // to sendHost when the message goes out.
    Buffer({}, true, bReliable, uiMessageType, pFields, uiFieldCount, pData);
}

// A header cut short still reaches the logic: as type 0 without fields when the type does not
// read, without fields when the count does not. Past the header the message is decoded whole or
// not at all. The layout is summed against a cap, and the logic always gets a zeroed block of the
// cap's size, so that a sender's short layout cannot make it read past the end.
void NWSession::Receive_LogicMessage(const zrReceivedMessage& message)
{
    const zrReference<zrBitBuffer> buffer = message.getMessage()->getBitBuffer();
    u32 uiType = 0;
    u8 uiCount = 0;
    // A value that does not read is left at 0.
    if (buffer->readUInt32(uiType))
        (void)buffer->readUChar8(uiCount);
    // The count is one byte, so a sender can make these arrays hold at most 255 entries.
    std::vector<CompressibleFieldDesc> descs(uiCount);
    std::vector<u32> offsets(uiCount);
    u64 uiSize = 0;
    for (u32 i = 0; i < uiCount; ++i) {
        CompressibleFieldDesc& desc = descs[i];
        desc = {};
        if (!NWCompressMgr::ReadDescriptorFromBuffer(&desc, buffer.get()) ||
            !ValidReceivedDesc(desc))
            return;
        // The cast loses nothing, since uiSize was held to the block size in the round before. The
        // new sum is formed in 64 bits, so that a large field size cannot wrap to a small total
        // and slip under the cap.
        u32 uiOffset = u32(uiSize);
        NWCompressMgr::AlignFieldOffset(uiOffset, &desc);
        offsets[i] = uiOffset;
        uiSize = u64(uiOffset) + NWCompressMgr::GetSizeOfFieldDesc(&desc);
        if (uiSize > kNetworkDataBlockSize)
            return;
    }
    std::vector<u8> block(kNetworkDataBlockSize, 0);
    for (u32 i = 0; i < uiCount; ++i) {
        if (!NWCompressMgr::ReadFieldFromBuffer(block.data() + offsets[i], &descs[i], buffer.get()))
            return;
    }
    // The block belongs to this call, so the logic must copy whatever it wants to keep after
    // Notify returns.
    NWNetworkData data{message.getConnection().get(), uiType, block.data()};
    Notify(NWLogicManager::Session, kNWMsg_NetworkData, &data);
}

// ---------------------------------------------------------------------------------------------
// Game information

bool NWSession::SetGameInfo(const void* pData)
{
    if (!mbIsHost || !mpGameInfo || !pData)
        return false;
    mpGameInfo->SetGameInfo(pData);
    mbGameInfoChanged = true;
    return true;
}

void NWSession::BroadcastGameInfo()
{
    if (!mpGameInfo)
        return;
    zrBitBuffer buffer;
    mpGameInfo->serializeInfo(buffer);
    const zrReference<zrMessage> message = MessageOf(kNWKitMsg_GameInfoChanged, buffer);
    const auto& peers = getSessionData();
    for (u32 i = 0; i < peers.size(); ++i) {
        if (i != getLocalPeerIndex())
            (void)peers[i]->getConnection()->send(message, true);
    }
}

void NWSession::Receive_GameInfo(const zrReceivedMessage& message)
{
    // Only the host speaks for the game, and a message cut short changes nothing.
    if (!mpGameInfo || !getHost() || message.getConnection() != getHost() || mbIsHost)
        return;
    // Decoding starts from a copy of the present information, so whatever deserializeInfo does not
    // read keeps its value, and a failed read leaves the original as it was.
    NWGameInfo copy(*mpGameInfo);
    if (!copy.deserializeInfo(*message.getMessage()->getBitBuffer()))
        return;
    *mpGameInfo = copy;
    Notify(NWLogicManager::Session, kNWMsg_GameInfoChanged);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool NWSession::accept(const zrReceivedMessage& message)
{
    const u16 uiType = message.getMessage()->getType();
    // Lower numbers belong to the peer layer, so a new message of this class needs a number from
    // kNWKitMsg_Logic upwards to reach the switch below.
    if (uiType < kNWKitMsg_Logic)
        return zrSession::accept(message);
    // Everything from here on is for the session's members alone.
    if (!isPeer(message.getConnection().get()))
        return true;
    switch (uiType) {
    case kNWKitMsg_Logic: Receive_LogicMessage(message); break;
    case kNWKitMsg_FullReplicaFrame: Receive_FullReplicaFrame(message); break;
    case kNWKitMsg_CreationPending: Receive_CreationPendingReplicas(message); break;
    case kNWKitMsg_DirtyNonReliable: Receive_DirtyReplicas(message, false); break;
    case kNWKitMsg_DirtyReliable: Receive_DirtyReplicas(message, true); break;
    case kNWKitMsg_DestructionPending: Receive_DestructionPendingReplicas(message); break;
    case kNWKitMsg_GameInfoChanged: Receive_GameInfo(message); break;
    case kNWKitMsg_ReplicaRequest: Receive_ReplicaRequest(message); break;
    default: break;
    }
    return true;
}

bool NWSession::acceptOutOfOrder(const zrReceivedMessage& message)
{
    // Non-reliable replica updates are taken even out of order; other types are left to the base
    // class. The membership test is repeated here because this path does not go through accept.
    if (message.getMessage()->getType() != kNWKitMsg_DirtyNonReliable)
        return zrSession::acceptOutOfOrder(message);
    if (isPeer(message.getConnection().get()))
        Receive_DirtyReplicas(message, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Peer-layer news

bool NWSession::onSessionConnectRequest(zrBitBuffer*, zrBitBuffer* pReply)
{
    NWReplicaCollection* pCollection = Collection();
    const u32 uiPeers = getNumPeers();
    if (!mpPeerToPeer || !pCollection || !mpPeerToPeer->CanAcceptJoins() ||
        uiPeers > kMaxPlayers - 1 || uiPeers >= muiNbMaxPlayers)
        return false;
    u32 uiUsed = 0;
    for (const zrReference<zrSessionData>& peer : getSessionData()) {
        const auto* pData = dynamic_cast<const NWSessionData*>(peer.get());
        // The range test also keeps the shift within the bits of the mask, as the identity may
        // have come from another peer's data.
        if (pData && pData->muiLocalReplicaId < NWReplicaCollection::kNbIdentities)
            uiUsed |= 1u << pData->muiLocalReplicaId;
    }
    u8 uiId = 0;
    // With identities 0, 1 and 3 in use the mask is binary 1011; bits 0 and 1 are set, bit 2 is
    // clear, and the newcomer gets 2.
    while (uiId < NWReplicaCollection::kNbIdentities && (uiUsed >> uiId & 1))
        ++uiId;
    if (uiId == NWReplicaCollection::kNbIdentities)
        return false;
    pReply->writeUChar8(uiId);
    // An identity may be reused after its holder has left, so the newcomer's counter starts past
    // the one kept here: if 41 is stored, it receives 42.
    pReply->writeUInt32(pCollection->mpuiMaxReplicaUID[uiId] + 1);
    return true;
}

void NWSession::onSessionJoinAccepted(zrBitBuffer* pReply)
{
    u8 uiId = 0;
    u32 uiNext = 0;
    NWReplicaCollection* pCollection = Collection();
    // An identity beyond the eight would index past the collection's counters.
    if (!pCollection || !pReply->readUChar8(uiId) || !pReply->readUInt32(uiNext) ||
        uiId >= NWReplicaCollection::kNbIdentities) {
        Leave();
        return;
    }
    SetLocalReplicaId(uiId);
    pCollection->mpuiMaxReplicaUID[uiId] = uiNext;
    Notify(NWLogicManager::Session, kNWMsg_JoinAccepted);
}

void NWSession::onSessionJoinRefused(zrBitBuffer*)
{
    // The logic is told first, while the game information is still held.
    Notify(NWLogicManager::Session, kNWMsg_JoinRefused);
    // A refused join ends without the shutdown steps, so the game's key is given back here: the
    // console would otherwise go on accepting links under a game it never joined.
    SessionTerminated();
}

void NWSession::onSessionConnectFail()
{
    Leave();
}

void NWSession::onSessionConnectSuccess()
{
    // The logic gets a pointer to this local value, which is valid only during the call.
    u32 uiMatchmade = mpGameInfo && mpGameInfo->muiGameMode == 1 ? 1 : 0;
    Notify(NWLogicManager::Session, kNWMsg_ConnectedToPeers, &uiMatchmade);
    if (NWReplicaCollection* pCollection = Collection())
        pCollection->mLocalReplicaOwner = getLocalConnection().get();
    const zrArray<zrReference<zrConnection>> others = OtherPeers();
    if (!others.empty())
        Send_AllLocalReplicas(others);
    // Asks just the peers with a lower index for their replicas: at index 2 these are 0 and 1.
    // Peers with a higher index send theirs when their own connection succeeds.
    zrArray<zrReference<zrConnection>> earlier;
    for (u32 i = 0; i < getLocalPeerIndex(); ++i)
        earlier.push_back(getConnection(i));
    if (!earlier.empty())
        send(earlier, zrReference<zrMessage>(new zrMessage(kNWKitMsg_ReplicaRequest, false)), true);
}

void NWSession::onSessionConnect(zrReference<zrConnection>) {}

// A member that had not yet taken this console in dropped its replicas and its request for the
// member's own: both go again, behind the announcement that now lets the member take it in.
void NWSession::onAnnouncedAgain(const zrArray<zrReference<zrConnection>>& members)
{
    Send_AllLocalReplicas(members);
    send(members, zrReference<zrMessage>(new zrMessage(kNWKitMsg_ReplicaRequest, false)), true);
}

// Tries to hand the leaver's replicas to a peer that stays before deleting them. The order
// matters: migration must come before DeleteRemoteReplicas, which then takes what still belongs to
// the leaver. Without a host or a usable candidate nothing migrates.
void NWSession::onSessionDisconnect(zrReference<zrConnection> connection)
{
    // Done first, so that a departing host cannot be picked as its own successor.
    std::erase(mHostCandidates, connection);
    NWReplicaCollection* pCollection = Collection();
    const auto owns = [&](const zrConnection* p) {
        return pCollection &&
               pCollection->GetLocalIndexFromRemoteOwner(p) != NWReplicaCollection::kNoSlot;
    };
    const zrReference<zrConnection> host = getHost();
    if (connection != host) {
        // Replicas that pass to this console are put under mLocalReplicaOwner, the owner noted
        // when the connection succeeded; those that pass to another peer go under its connection.
        if (owns(connection.get()) && host)
            pCollection->MigrateReplicas(connection.get(), host == getLocalConnection()
                                                               ? pCollection->mLocalReplicaOwner
                                                               : host.get());
    } else if (!mHostCandidates.empty()) {
        const zrReference<zrConnection> next = mHostCandidates.front();
        u32 uiIndex;
        // A front candidate that is no longer a peer gives neither a migration nor a new host; the
        // next in the list is not tried.
        if (getPeerIndex(next.get(), uiIndex)) {
            if (owns(connection.get()))
                pCollection->MigrateReplicas(connection.get(), next == getLocalConnection()
                                                                   ? pCollection->mLocalReplicaOwner
                                                                   : next.get());
            setHost(uiIndex);
        }
    }
    DeleteRemoteReplicas(connection);
}

void NWSession::onSessionStatusChange(zrSessionStatus eOld, zrSessionStatus eNew)
{
    if (eNew == ZR_SESSION_READY && eOld != ZR_SESSION_READY) {
        mJoinedPeerArray = OtherPeers();
        mHostCandidates.clear();
        // Peers with an open NAT come first, then those with a moderate one, and others are left
        // out. If peers 0 to 3 are moderate, open, neither and open, the list is 1, 3, 0. The
        // local console can be in it too, unlike in mJoinedPeerArray.
        for (const zrNATType eNAT : {ZR_NAT_OPEN, ZR_NAT_MODERATE}) {
            for (const zrReference<zrSessionData>& peer : getSessionData()) {
                if (peer->getConnection() &&
                    peer->getConnection()->getAddress()->getNATType() == eNAT)
                    mHostCandidates.push_back(peer->getConnection());
            }
        }
        Notify(NWLogicManager::Session, kNWMsg_SessionReady);
        if (getRole() == ZR_SESSION_HOST) {
            Send_AllLocalReplicas(mJoinedPeerArray);
        } else {
            // Both timers are set as if a whole period had passed, so the next check in Update
            // sends at once instead of waiting.
            mfElapsedSinceUpdate = kReplicaPeriod;
            mfElapsedSinceNonReliableUpdate = kReplicaPeriod;
        }
    } else if ((eOld == ZR_SESSION_READY) || (eNew == ZR_SESSION_NOT_READY && eOld != eNew)) {
        Notify(NWLogicManager::Session, kNWMsg_SessionNotReady);
    } else if (eNew == ZR_SESSION_CONNECTING_TO_PEERS && getRole() == ZR_SESSION_HOST) {
        // The host takes identity 0 itself; the others receive theirs through
        // onSessionJoinAccepted.
        SetLocalReplicaId(0);
    } else if (eOld == ZR_SESSION_SHUTTING_DOWN && eNew == ZR_SESSION_NOT_CONNECTED) {
        if (mpPeerToPeer)
            mpPeerToPeer->SessionTerminated();
        Notify(NWLogicManager::Session, kNWMsg_SessionEnded);
    }
}

void NWSession::onSessionRoleUpdate(zrSessionRole eOld, zrSessionRole eNew)
{
    if (eOld == ZR_SESSION_PEER && eNew == ZR_SESSION_HOST) {
        // The address is replaced before the logic is told, so the logic already finds this
        // console as the host in the game information.
        if (mpGameInfo && getNet().getLocalCommonAddr())
            mpGameInfo->m_hostAddress = *getNet().getLocalCommonAddr();
        Notify(NWLogicManager::Session, kNWMsg_BecameHost);
        mbIsHost = true;
    } else if (eOld == ZR_SESSION_HOST && eNew == ZR_SESSION_PEER) {
        Notify(NWLogicManager::Session, kNWMsg_StoppedBeingHost);
        mbIsHost = false;
    }
}
