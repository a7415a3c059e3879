#include "Engine/Network/Session/zrSession.h"

#include <algorithm>
#include <cstdio>

namespace {

u32 IPOf(const zrConnection& connection)
{
    return connection.getAddress()->getPublicIP();
}

bool IsDue(u32 uiNow, u32 uiDeadline)
{
    return s32(uiNow - uiDeadline) >= 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Session data, factories

void zrSessionData::serialize(zrBitBuffer* pBuffer)
{
    pBuffer->writeUInt32(m_hash);
}

bool zrSessionData::deserialize(zrBitBuffer* pBuffer)
{
    return pBuffer->readUInt32(m_hash);
}

bool zrSessionData::equals(zrReference<zrSessionData> other) const
{
    return other && other->m_hash == m_hash;
}

// hash = Σ (i + 1) × addressHash(peer i), wrapping.
void zrSessionData::calculateLocalHash(zrArray<zrReference<zrSessionData>> peers)
{
    m_hash = 0;
    for (u32 i = 0; i < peers.size(); ++i) {
        const zrReference<zrConnection>& connection = peers[i]->getConnection();
        if (connection)
            m_hash += (i + 1) * connection->getAddress()->getHash();
    }
}

zrPlayerFactoryImpl& zrPlayerFactoryImpl::getInstance()
{
    static zrPlayerFactoryImpl factory;
    return factory;
}

void zrPlayerFactoryImpl::setClass(zrCreatorBase<zrPlayer>* pCreator)
{
    zrFactory::setClass(pCreator, "playerFactory",
                        "Player class already set, ZR_REGISTER_PLAYER_CLASS should only be called "
                        "once otherwise memory is leaked.");
}

zrSessionDataFactoryImpl& zrSessionDataFactoryImpl::getInstance()
{
    static zrSessionDataFactoryImpl factory;
    return factory;
}

void zrSessionDataFactoryImpl::setClass(zrCreatorBase<zrSessionData>* pCreator)
{
    zrFactory::setClass(pCreator, "sessionDataFactory",
                        "Player class already set, ZR_REGISTER_SESSION_DATA_CLASS  should only be "
                        "called once otherwise memory is leaked.");
}

// ---------------------------------------------------------------------------------------------
// Set-up and queries

zrSession::zrSession(zrSessionHandler* pHandler, zrNetImpl& net) : m_net(net), m_handler(pHandler)
{
}

zrSession::~zrSession()
{
    // The derived parts of the listeners may already be gone: nobody is told of this end.
    m_listeners.clear();
    cleanup();
}

void zrSession::registerListener(zrSessionListener* pListener)
{
    m_listeners.push_back(pListener);
}

void zrSession::registerInterceptor(zrSessionInterceptor* pInterceptor)
{
    m_interceptors.push_back(pInterceptor);
}

template <class Fn>
void zrSession::tell(Fn fn)
{
    const std::vector<zrSessionListener*> listeners = m_listeners;
    for (zrSessionListener* pListener : listeners)
        fn(*pListener);
}

zrReference<zrConnection> zrSession::getConnection(u32 uiIndex) const
{
    return uiIndex < m_peers.size() ? m_peers[uiIndex]->getConnection() : nullptr;
}

bool zrSession::getPeerIndex(const zrConnection* pConnection, u32& uiIndex) const
{
    if (!pConnection)
        return false;
    for (u32 i = 0; i < m_peers.size(); ++i) {
        if (m_peers[i]->getConnection().get() == pConnection) {
            uiIndex = i;
            return true;
        }
    }
    return false;
}

zrSessionData* zrSession::getLocalData() const
{
    return m_localPeerIndex < m_peers.size() && m_localConnection &&
                   m_peers[m_localPeerIndex]->getConnection() == m_localConnection
               ? m_peers[m_localPeerIndex].get()
               : nullptr;
}

void zrSession::setStatus(zrSessionStatus eStatus)
{
    if (eStatus == m_status)
        return;
    const zrSessionStatus eOld = m_status;
    tell([&](zrSessionListener& l) { l.onSessionStatusChange(eOld, eStatus); });
    m_status = eStatus;
    if (eStatus == ZR_SESSION_READY)
        m_bIn = true;
    else if (eStatus == ZR_SESSION_NOT_CONNECTED)
        m_bIn = false;
}

void zrSession::setRole(zrSessionRole eRole)
{
    if (eRole == m_role)
        return;
    const zrSessionRole eOld = m_role;
    tell([&](zrSessionListener& l) { l.onSessionRoleUpdate(eOld, eRole); });
    m_role = eRole;
}

void zrSession::setHost(u32 uiIndex)
{
    if (uiIndex >= m_peers.size())
        return;
    m_hostConnection = m_peers[uiIndex]->getConnection();
    if (uiIndex == m_localPeerIndex && m_role != ZR_SESSION_HOST)
        setRole(ZR_SESSION_HOST);
}

bool zrSession::send(const zrArray<zrReference<zrConnection>>& connections,
                     const zrReference<zrMessage>& message, bool bReliable)
{
    bool bAll = true;
    for (const zrReference<zrConnection>& connection : connections)
        bAll &= connection && connection->send(message, bReliable);
    return bAll;
}

bool zrSession::sendHost(const zrReference<zrMessage>& message, bool bReliable)
{
    if (!m_hostConnection) {
        recordError(ZR_SESSION_ERROR_NO_HOST);
        return false;
    }
    return m_hostConnection->send(message, bReliable);
}

// ---------------------------------------------------------------------------------------------
// Joining

bool zrSession::startConnect(zrReference<zrConnection>& connection,
                             const zrReference<zrCommonAddr>& addr, const zrSecurityID& id)
{
    if (connection)
        return false;
    connection = m_net.getConnectionStore().create(addr, id);
    if (!connection)
        return false;
    return connection->getStatus() == ZR_CONNECTED || connection->getStatus() == ZR_CONNECTING ||
           connection->connect();
}

bool zrSession::join(const zrReference<zrCommonAddr>& hostAddr, const zrSecurityID& id,
                     const zrSecurityKey& key, zrBitBuffer* pJoinData)
{
    if (m_status != ZR_SESSION_NOT_CONNECTED || !hostAddr)
        return false;
    const zrReference<zrCommonAddr> local = m_net.getLocalCommonAddr();
    if (!local)
        return false;
    const bool bHost = *hostAddr == *local;
    bool bOk;
    if (bHost) {
        bOk = startConnect(m_hostConnection, local, id);
        m_localConnection = m_hostConnection;
        if (m_hostConnection)
            m_hostConnection->registerListener(this);
    } else {
        bOk = startConnect(m_hostConnection, hostAddr, id) &&
              startConnect(m_localConnection, local, id);
        if (bOk) {
            m_sessionJoinRequest =
                zrReference<zrMessage>(new zrMessage(ZR_SESSION_MSG_JOIN_REQUEST, false));
            if (!m_sessionJoinRequest) {
                recordError(ZR_SESSION_ERROR_NO_JOIN_REQUEST);
                bOk = false;
            } else if (pJoinData &&
                       !m_sessionJoinRequest->append(pJoinData->getData().data(),
                                                     u32(pJoinData->getData().size()))) {
                recordError(ZR_SESSION_ERROR_NO_JOIN_DATA);
                bOk = false;
            }
        }
        for (zrReference<zrConnection>* p : {&m_hostConnection, &m_localConnection}) {
            if (*p)
                (*p)->registerListener(this);
        }
    }
    if (!bOk) {
        cleanup();
        return false;
    }
    setRole(bHost ? ZR_SESSION_HOST : ZR_SESSION_PEER);
    setStatus(bHost ? ZR_SESSION_CONNECTING_TO_PEERS : ZR_SESSION_CONNECTING_TO_HOST);
    m_net.getConnectionStore().registerDispatchInterceptor(this);
    m_secID = m_gameSecID = id;
    m_secKey = m_gameSecKey = key;
    m_registeredKey = false;
    if (!bHost && m_hostConnection->getStatus() == ZR_CONNECTED)
        onHostConnected();
    return true;
}

void zrSession::onHostConnected()
{
    setStatus(ZR_SESSION_CONNECTED_TO_HOST);
    // The request is kept until the host answers: it is asked again if the answer is long in
    // coming (`update`).
    if (m_sessionJoinRequest)
        (void)m_hostConnection->send(m_sessionJoinRequest, true);
    m_joinAskedMs = zrNetImpl::nowMs();
    m_joinGiveUpMs = m_joinAskedMs + kJoinGiveUpMs;
}

void zrSession::onJoinRequest(const zrReceivedMessage& message)
{
    if (m_role != ZR_SESSION_HOST || m_status == ZR_SESSION_SHUTTING_DOWN)
        return;
    const zrReference<zrConnection>& from = message.getConnection();
    // One request a connection, a few an address, at most as many waiting as the session has
    // room for. A request that finds no room is dropped unanswered: its console asks again.
    if (isPeer(from.get()) || from == m_joiningPeer || from == m_localConnection)
        return;
    for (const zrReceivedMessage& queued : m_pendingJoinRequests) {
        if (queued.getConnection() == from)
            return;
    }
    if (!m_joiningPeer && m_status == ZR_SESSION_READY) {
        from->registerListener(this);
        processJoinRequest(message);
        return;
    }
    if (!makeRoomForRequest(IPOf(*from)))
        return;
    from->registerListener(this);
    m_pendingJoinRequests.push_back(message);
}

// A full queue gives up the newest request of the address that holds the most, if that address
// holds more than the asker's would with its request: a console asking from many connections then
// pushes out only its own requests.
bool zrSession::makeRoomForRequest(u32 uiIP)
{
    const auto countOf = [&](u32 uiOf) {
        return u32(std::ranges::count_if(m_pendingJoinRequests, [&](const zrReceivedMessage& m) {
            return IPOf(*m.getConnection()) == uiOf;
        }));
    };
    const u32 uiOwn = countOf(uiIP);
    if (uiOwn >= kMaxRequestsPerAddress)
        return false;
    if (m_pendingJoinRequests.size() < kMaxPeers)
        return true;
    auto victim = m_pendingJoinRequests.end();
    u32 uiMost = 0;
    for (auto it = m_pendingJoinRequests.begin(); it != m_pendingJoinRequests.end(); ++it) {
        const u32 uiCount = countOf(IPOf(*it->getConnection()));
        if (uiCount >= uiMost) {
            victim = it;
            uiMost = uiCount;
        }
    }
    if (uiMost <= uiOwn + 1)
        return false;
    victim->getConnection()->unregisterListener(this);
    m_pendingJoinRequests.erase(victim);
    return true;
}

u32 zrSession::lastAdmission(u32 uiIP) const
{
    const auto it = std::ranges::find(m_admissions, uiIP, &Admission::uiIP);
    return it == m_admissions.end() ? 0 : it->uiNumber;
}

void zrSession::noteAdmission(u32 uiIP)
{
    constexpr size_t kKept = 2 * kMaxPeers;
    const auto it = std::ranges::find(m_admissions, uiIP, &Admission::uiIP);
    if (it != m_admissions.end())
        it->uiNumber = ++m_admissionCount;
    else
        m_admissions.push_back({uiIP, ++m_admissionCount});
    if (m_admissions.size() > kKept)
        m_admissions.erase(std::ranges::min_element(m_admissions, {}, &Admission::uiNumber));
}

void zrSession::processJoinRequest(const zrReceivedMessage& message)
{
    const zrReference<zrConnection>& from = message.getConnection();
    const zrReference<zrBitBuffer> request = message.getMessage()->getBitBuffer();
    zrBitBuffer replyData;
    bool bAccepted =
        m_handler ? m_handler->onSessionConnectRequest(request.get(), &replyData) : true;
    if (m_peers.size() >= kMaxPeers)
        bAccepted = false;
    zrBitBuffer reply;
    reply.writeBool(bAccepted);
    if (bAccepted) {
        reply.writeBits(m_gameSecID.m_bytes.data(), 64);
        reply.writeBits(m_gameSecKey.m_bytes.data(), 128);
        reply.writeUChar8(u8(m_peers.size()));
        for (const zrReference<zrSessionData>& peer : m_peers)
            peer->getConnection()->getAddress()->serialize(&reply);
        m_joiningPeer = from;
        m_joinDeadlineMs = zrNetImpl::nowMs() + kJoinTimeoutMs;
        noteAdmission(IPOf(*from));
        sendPeerList(from);
    } else {
        from->unregisterListener(this);
    }
    // The handler's reply data follows bit for bit, without its own leading flag.
    zrBitBuffer data(replyData.getData());
    const u32 uiDataBits = replyData.getSizeInBits() > 0 ? replyData.getSizeInBits() - 1 : 0;
    for (u32 i = 0; i < uiDataBits; ++i) {
        u8 uiBit = 0;
        if (data.readBits(&uiBit, 1))
            reply.writeBits(&uiBit, 1);
    }
    const auto bytes = reply.getData();
    (void)from->send(zrReference<zrMessage>(
                         new zrMessage(ZR_SESSION_MSG_JOIN_REPLY, bytes.data(), u32(bytes.size()))),
                     true);
}

void zrSession::processNextJoinRequest()
{
    while (!m_joiningPeer && m_status == ZR_SESSION_READY && !m_pendingJoinRequests.empty()) {
        // The oldest request of the address admitted least long ago: one whose joiners are let
        // go time after time holds back no other address.
        const auto it =
            std::ranges::min_element(m_pendingJoinRequests, {}, [this](const zrReceivedMessage& m) {
                return lastAdmission(IPOf(*m.getConnection()));
            });
        const zrReceivedMessage next = *it;
        m_pendingJoinRequests.erase(it);
        if (next.getConnection()->getStatus() == ZR_CONNECTED)
            processJoinRequest(next);
    }
}

void zrSession::onJoinReply(const zrReceivedMessage& message)
{
    // Only the host may answer, and only the join that is waiting for it.
    if (m_status != ZR_SESSION_CONNECTED_TO_HOST || message.getConnection() != m_hostConnection)
        return;
    m_sessionJoinRequest.release();
    const zrReference<zrBitBuffer> reply = message.getMessage()->getBitBuffer();
    bool bAccepted = false;
    if (!reply->readBool(bAccepted))
        return failJoin();
    if (!bAccepted) {
        tell([&](zrSessionListener& l) { l.onSessionJoinRefused(reply.get()); });
        setStatus(ZR_SESSION_NOT_CONNECTED);
        cleanup();
        return;
    }
    zrSecurityID id;
    zrSecurityKey key;
    u8 uiCount = 0;
    const bool bRead = reply->readBits(id.m_bytes.data(), 64) &&
                       reply->readBits(key.m_bytes.data(), 128) && reply->readUChar8(uiCount) &&
                       uiCount > 0 && uiCount < kMaxPeers;
    // The addresses are read before anything changes, so that a short reply changes nothing.
    const zrReference<zrCommonAddr> local = m_net.getLocalCommonAddr();
    std::vector<zrReference<zrCommonAddr>> addresses;
    for (u32 i = 0; bRead && i < uiCount; ++i) {
        zrReference<zrCommonAddr> addr(new zrCommonAddr);
        if (!addr->deserialize(local, reply.get()))
            break;
        addresses.push_back(addr);
    }
    if (!bRead || addresses.size() != uiCount)
        return failJoin();
    if (id != m_secID || key != m_secKey) {
        if (m_net.getSocketRouter().getKeyMap().registerKey(id, key)) {
            m_registeredKey = true;
            m_gameSecID = id;
            m_gameSecKey = key;
        }
    }
    tell([&](zrSessionListener& l) { l.onSessionJoinAccepted(reply.get()); });
    if (m_status != ZR_SESSION_CONNECTED_TO_HOST)
        return; // a listener found the reply wanting and left
    setStatus(ZR_SESSION_CONNECTING_TO_PEERS);
    const zrReference<zrCommonAddr> hostAddr = m_hostConnection->getAddress();
    for (u32 i = 0; i < addresses.size(); ++i) {
        zrReference<zrSessionData> data = zrSessionDataFactoryImpl::getInstance().create();
        if (*addresses[i] == *hostAddr) {
            data->setConnection(m_hostConnection);
        } else {
            zrReference<zrConnection> connection;
            if (*addresses[i] == *local || !startConnect(connection, addresses[i], m_gameSecID)) {
                tell([](zrSessionListener& l) { l.onSessionConnectFail(); });
                setStatus(ZR_SESSION_NOT_CONNECTED);
                cleanup();
                return;
            }
            connection->registerListener(this);
            data->setConnection(connection);
            if (connection->getStatus() != ZR_CONNECTED)
                m_pendingConnections.push_back(connection);
        }
        m_peers.push_back(data);
    }
    onConnect(m_hostConnection);
}

// A join that comes to nothing without a refusal (a host that never answers, or whose answer does
// not read) fails as one whose host cannot be reached, so that the game hears of it and can look
// elsewhere.
void zrSession::failJoin()
{
    m_sessionJoinRequest.release();
    setStatus(ZR_SESSION_CONNECTING_TO_HOST_FAILED);
    tell([](zrSessionListener& l) { l.onSessionConnectFail(); });
    cleanup();
}

void zrSession::onConnect(zrReference<zrConnection> connection)
{
    if (m_status == ZR_SESSION_CONNECTING_TO_HOST) {
        if (connection == m_hostConnection)
            onHostConnected();
        return;
    }
    if (m_status != ZR_SESSION_CONNECTING_TO_PEERS)
        return;
    std::erase(m_pendingConnections, connection);
    if (!m_pendingConnections.empty() || getLocalData())
        return;
    if (m_role == ZR_SESSION_HOST && connection != m_localConnection)
        return;
    zrReference<zrSessionData> local = zrSessionDataFactoryImpl::getInstance().create();
    local->setConnection(m_localConnection);
    m_peers.push_back(local);
    m_localPeerIndex = u32(m_peers.size() - 1);
    if (m_role != ZR_SESSION_HOST) {
        for (const zrReference<zrSessionData>& peer : m_peers) {
            if (peer->getConnection() != m_hostConnection &&
                peer->getConnection() != m_localConnection)
                m_unanswered.push_back(peer->getConnection());
        }
        const u32 uiNow = zrNetImpl::nowMs();
        m_announceAgainMs = uiNow + kAnnounceAgainMs;
        m_announceUntilMs = uiNow + kJoinTimeoutMs;
    }
    doLocalHash();
    checkSessionConsistency();
    sendConsistencyUpdates();
    tell([](zrSessionListener& l) { l.onSessionConnectSuccess(); });
}

void zrSession::onConnectFailed(zrReference<zrConnection> connection)
{
    const bool bPending =
        std::ranges::find(m_pendingConnections, connection) != m_pendingConnections.end();
    if (connection != m_hostConnection && !bPending)
        return;
    switch (m_status) {
    case ZR_SESSION_CONNECTING_TO_HOST:
        m_sessionJoinRequest.release();
        setStatus(ZR_SESSION_CONNECTING_TO_HOST_FAILED);
        break;
    case ZR_SESSION_CONNECTING_TO_PEERS: setStatus(ZR_SESSION_CONNECTING_TO_PEERS_FAILED); break;
    default:
        setStatus(ZR_SESSION_NOT_CONNECTED);
        recordError(ZR_SESSION_ERROR_CONNECTION_FAILED);
        break;
    }
    tell([](zrSessionListener& l) { l.onSessionConnectFail(); });
    cleanup();
}

void zrSession::onDisconnect(zrReference<zrConnection> connection)
{
    // A joiner whose host goes before the joiner is in has nobody left to count it in, and no
    // heir to follow: it has never learnt who may take over. Its join fails as when a connection to
    // a member cannot be made.
    if (connection == m_hostConnection && m_role == ZR_SESSION_PEER && !m_bIn &&
        (m_status == ZR_SESSION_CONNECTING_TO_PEERS || m_status == ZR_SESSION_NOT_READY)) {
        setStatus(ZR_SESSION_CONNECTING_TO_PEERS_FAILED);
        tell([](zrSessionListener& l) { l.onSessionConnectFail(); });
        cleanup();
        return;
    }
    if (connection == m_hostConnection && m_status == ZR_SESSION_CONNECTED_TO_HOST)
        tell([](zrSessionListener& l) { l.onSessionConnectFail(); });
    u32 uiIndex;
    if (m_status == ZR_SESSION_CONNECTING_TO_PEERS && getPeerIndex(connection.get(), uiIndex)) {
        // A member gone while this joiner still links to the others is no longer waited for:
        // without an entry of its own yet, the joiner has nothing to rehash or tell, and its join
        // completes once the other links are up.
        m_peers.erase(m_peers.begin() + uiIndex);
        std::erase(m_pendingConnections, connection);
        connection->unregisterListener(this);
        tell([&](zrSessionListener& l) { l.onSessionDisconnect(connection); });
        if (m_status == ZR_SESSION_CONNECTING_TO_PEERS)
            onConnect(m_hostConnection);
        return;
    }
    if (m_status != ZR_SESSION_SHUTTING_DOWN && getPeerIndex(connection.get(), uiIndex)) {
        setStatus(ZR_SESSION_NOT_READY);
        m_peers.erase(m_peers.begin() + uiIndex);
        if (m_localPeerIndex > uiIndex)
            --m_localPeerIndex;
        doLocalHash();
        sendConsistencyUpdates();
        checkSessionConsistency();
        tell([&](zrSessionListener& l) { l.onSessionDisconnect(connection); });
    }
    std::erase(m_pendingConnections, connection);
    std::erase(m_unanswered, connection);
    std::erase_if(m_pendingJoinRequests,
                  [&](const zrReceivedMessage& m) { return m.getConnection() == connection; });
    if (connection == m_joiningPeer) {
        m_joiningPeer.release();
        processNextJoinRequest();
    }
    connection->unregisterListener(this);
}

void zrSession::update()
{
    const u32 uiNow = zrNetImpl::nowMs();
    const auto expired = [&](const auto& entry) { return s32(uiNow - entry.uiDeadlineMs) >= 0; };
    std::erase_if(m_namedNewcomers, expired);
    std::erase_if(m_heldAnnouncements, expired);
    if (m_status == ZR_SESSION_CONNECTED_TO_HOST && m_sessionJoinRequest) {
        // A host that connects but never answers would hold the joiner for ever: it fails as a
        // host that cannot be reached does.
        if (IsDue(uiNow, m_joinGiveUpMs))
            return failJoin();
        if (IsDue(uiNow, m_joinAskedMs + kJoinAskAgainMs)) {
            (void)m_hostConnection->send(m_sessionJoinRequest, true);
            m_joinAskedMs = uiNow;
        }
    }
    announceAgain(uiNow);
    // A newcomer that never makes the session whole would hold every later join back: on the host
    // the admitted joiner, on a peer the console that announced itself.
    if (!m_joiningPeer || m_status == ZR_SESSION_SHUTTING_DOWN || s32(uiNow - m_joinDeadlineMs) < 0)
        return;
    const zrReference<zrConnection> joiner = m_joiningPeer;
    joiner->disconnect();
    onDisconnect(joiner);
}

// A member takes in a newcomer only once the host has named it, and may have dropped a word that
// came before the name: the newcomer says it again to every member that has not answered it.
void zrSession::announceAgain(u32 uiNow)
{
    if (m_unanswered.empty() || !IsDue(uiNow, m_announceAgainMs))
        return;
    zrSessionData* pLocal = getLocalData();
    if (IsDue(uiNow, m_announceUntilMs) || !pLocal || m_status == ZR_SESSION_SHUTTING_DOWN) {
        m_unanswered.clear();
        return;
    }
    m_announceAgainMs = uiNow + kAnnounceAgainMs;
    zrBitBuffer buffer;
    pLocal->serialize(&buffer);
    const auto bytes = buffer.getData();
    (void)send(m_unanswered,
               zrReference<zrMessage>(
                   new zrMessage(ZR_SESSION_MSG_CONSISTENCY, bytes.data(), u32(bytes.size()))),
               true);
    onAnnouncedAgain(m_unanswered);
}

// ---------------------------------------------------------------------------------------------
// Consistency

void zrSession::doLocalHash()
{
    zrSessionData* pLocal = getLocalData();
    if (!pLocal) {
        recordError(ZR_SESSION_ERROR_NO_LOCAL_ENTRY_TO_HASH);
        return;
    }
    pLocal->calculateLocalHash(m_peers);
    onLocalHashed(*pLocal);
}

void zrSession::sendConsistencyUpdates()
{
    zrSessionData* pLocal = getLocalData();
    if (!pLocal) {
        recordError(ZR_SESSION_ERROR_NO_LOCAL_ENTRY_TO_SEND);
        return;
    }
    zrBitBuffer buffer;
    pLocal->serialize(&buffer);
    const auto bytes = buffer.getData();
    const zrReference<zrMessage> message(
        new zrMessage(ZR_SESSION_MSG_CONSISTENCY, bytes.data(), u32(bytes.size())));
    for (const zrReference<zrSessionData>& peer : m_peers) {
        if (peer.get() != pLocal)
            (void)peer->getConnection()->send(message, true);
    }
}

void zrSession::checkSessionConsistency()
{
    const bool bConsistent = std::ranges::all_of(
        m_peers, [&](const zrReference<zrSessionData>& p) { return p->equals(m_peers[0]); });
    if (!bConsistent) {
        setStatus(ZR_SESSION_NOT_READY);
        return;
    }
    setStatus(ZR_SESSION_READY);
    if (m_joiningPeer && isPeer(m_joiningPeer.get())) {
        const zrReference<zrConnection> joiner = std::exchange(m_joiningPeer, nullptr);
        tell([&](zrSessionListener& l) { l.onSessionConnect(joiner); });
    }
    processNextJoinRequest();
}

void zrSession::onConsistency(const zrReceivedMessage& message)
{
    if (!m_localConnection || !getLocalData())
        return;
    const zrReference<zrConnection>& from = message.getConnection();
    const zrReference<zrBitBuffer> buffer = message.getMessage()->getBitBuffer();
    u32 uiIndex;
    bool bRead;
    if (getPeerIndex(from.get(), uiIndex)) {
        std::erase(m_unanswered, from);
        bRead = m_peers[uiIndex]->deserialize(buffer.get());
    } else {
        // A newcomer: on the host only the admitted joiner; elsewhere only one that the host has
        // named, one at a time, and never more than the session holds. The key that lets a
        // console connect travels in every search result, so the host's word is the only proof.
        if (m_role == ZR_SESSION_HOST
                ? from != m_joiningPeer
                : (m_joiningPeer && from != m_joiningPeer) || m_peers.size() >= kMaxPeers ||
                      from == m_localConnection)
            return;
        if (m_role != ZR_SESSION_HOST && !isNamedNewcomer(*from->getAddress())) {
            holdAnnouncement(message);
            return;
        }
        std::erase_if(m_namedNewcomers,
                      [&](const auto& named) { return *named.value == *from->getAddress(); });
        if (from != m_joiningPeer)
            from->registerListener(this);
        zrReference<zrSessionData> data = zrSessionDataFactoryImpl::getInstance().create();
        data->setConnection(from);
        bRead = data->deserialize(buffer.get());
        if (bRead) {
            m_peers.push_back(data);
            doLocalHash();
            sendConsistencyUpdates();
            if (m_joiningPeer != from) {
                m_joiningPeer = from;
                m_joinDeadlineMs = zrNetImpl::nowMs() + kJoinTimeoutMs;
            }
        }
    }
    if (bRead)
        checkSessionConsistency();
    else
        zrLog::write("zrPeer/session", "Malformed consistency message.");
}

bool zrSession::isNamedNewcomer(const zrCommonAddr& addr) const
{
    return std::ranges::any_of(m_namedNewcomers,
                               [&](const auto& named) { return *named.value == addr; });
}

// Each connection keeps only its latest word. A full store gives up the oldest word of the IP
// address, whatever the port, that holds the most (the newcomer's own counted): a stranger, however
// many connections it opens, then pushes out only its own words, and a newcomer from any other
// address keeps its place until the host names it. Dropping the oldest overall would let eight
// words from one stranger push out a real newcomer; refusing the newest would let them keep every
// newcomer out for as long as they were repeated.
void zrSession::holdAnnouncement(const zrReceivedMessage& message)
{
    const auto ipOf = [](const zrReceivedMessage& m) {
        return m.getConnection()->getAddress()->getPublicIP();
    };
    std::erase_if(m_heldAnnouncements, [&](const auto& held) {
        return held.value.getConnection() == message.getConnection();
    });
    m_heldAnnouncements.push_back({message, zrNetImpl::nowMs() + kJoinTimeoutMs});
    if (m_heldAnnouncements.size() <= kMaxPeers)
        return;
    const auto countOf = [&](u32 uiIP) {
        return std::ranges::count_if(m_heldAnnouncements,
                                     [&](const auto& held) { return ipOf(held.value) == uiIP; });
    };
    // The list runs from the oldest word to the newest, so the first of the most crowded address
    // is its oldest.
    auto victim = m_heldAnnouncements.begin();
    auto iVictimCount = countOf(ipOf(victim->value));
    for (auto it = std::next(victim); it != m_heldAnnouncements.end(); ++it) {
        const auto iCount = countOf(ipOf(it->value));
        if (iCount > iVictimCount) {
            victim = it;
            iVictimCount = iCount;
        }
    }
    m_heldAnnouncements.erase(victim);
}

// The host names every member of its session, the joiner it has just admitted among them, to
// each member but the joiner: a member takes in no newcomer that its host has not named.
void zrSession::sendPeerList(const zrReference<zrConnection>& joiner)
{
    if (m_peers.size() < 2)
        return;
    zrBitBuffer list;
    list.writeUInt32(u32(m_peers.size() + 1));
    for (const zrReference<zrSessionData>& peer : m_peers)
        peer->getConnection()->getAddress()->serialize(&list);
    joiner->getAddress()->serialize(&list);
    const auto bytes = list.getData();
    const zrReference<zrMessage> message(
        new zrMessage(ZR_SESSION_MSG_PEER_LIST, bytes.data(), u32(bytes.size())));
    for (const zrReference<zrSessionData>& peer : m_peers) {
        if (peer->getConnection() != m_localConnection)
            (void)peer->getConnection()->send(message, true);
    }
}

// Who the host counts in: the addresses that are no peer here are newcomers this console may take
// in, and the peers it leaves out are let go.
void zrSession::onPeerList(const zrReceivedMessage& message)
{
    if (!m_hostConnection || message.getConnection() != m_hostConnection ||
        m_role == ZR_SESSION_HOST)
        return;
    const zrReference<zrBitBuffer> buffer = message.getMessage()->getBitBuffer();
    u32 uiCount = 0;
    if (!buffer->readUInt32(uiCount) || uiCount > kMaxPeers)
        return;
    const zrReference<zrCommonAddr> local = m_net.getLocalCommonAddr();
    std::vector<zrReference<zrCommonAddr>> named;
    for (u32 i = 0; i < uiCount; ++i) {
        zrReference<zrCommonAddr> addr(new zrCommonAddr);
        if (!addr->deserialize(local, buffer.get()))
            return;
        named.push_back(addr);
    }
    const auto isNamed = [&](const zrCommonAddr& addr) {
        return std::ranges::any_of(named, [&](const auto& a) { return *a == addr; });
    };
    m_namedNewcomers.clear();
    const u32 uiDeadline = zrNetImpl::nowMs() + kJoinTimeoutMs;
    for (const zrReference<zrCommonAddr>& addr : named) {
        const bool bPeer = std::ranges::any_of(m_peers, [&](const zrReference<zrSessionData>& p) {
            return *p->getConnection()->getAddress() == *addr;
        });
        if (!bPeer && !isNamedNewcomer(*addr))
            m_namedNewcomers.push_back({addr, uiDeadline});
    }
    const zrArray<zrReference<zrSessionData>> peers = m_peers;
    for (const zrReference<zrSessionData>& peer : peers) {
        if (!isNamed(*peer->getConnection()->getAddress()) &&
            peer->getConnection() != m_localConnection)
            peer->getConnection()->disconnect();
    }
    // A newcomer that spoke before the host named it is heard now.
    std::list<Expiring<zrReceivedMessage>> held;
    held.swap(m_heldAnnouncements);
    for (const auto& announcement : held) {
        if (isNamedNewcomer(*announcement.value.getConnection()->getAddress()))
            onConsistency(announcement.value);
        else
            m_heldAnnouncements.push_back(announcement);
    }
}

bool zrSession::accept(const zrReceivedMessage& message)
{
    switch (message.getMessage()->getType()) {
    case ZR_SESSION_MSG_JOIN_REQUEST: onJoinRequest(message); return true;
    case ZR_SESSION_MSG_JOIN_REPLY: onJoinReply(message); return true;
    case ZR_SESSION_MSG_CONSISTENCY: onConsistency(message); return true;
    case ZR_SESSION_MSG_PEER_LIST: onPeerList(message); return true;
    default: break;
    }
    if (!isPeer(message.getConnection().get()))
        return false;
    for (zrSessionInterceptor* pInterceptor : m_interceptors) {
        if (pInterceptor->accept(message))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Leaving

void zrSession::dropConnection(zrReference<zrConnection>& connection)
{
    if (!connection)
        return;
    connection->unregisterListener(this);
    connection->disconnect();
}

void zrSession::leaveGraceful()
{
    if (m_status == ZR_SESSION_NOT_CONNECTED || m_status == ZR_SESSION_SHUTTING_DOWN)
        return;
    setStatus(ZR_SESSION_NOT_READY);
    for (zrReference<zrConnection>* p : {&m_hostConnection, &m_localConnection, &m_joiningPeer})
        dropConnection(*p);
    for (zrReference<zrSessionData>& peer : m_peers)
        dropConnection(peer->m_connection);
    for (zrReference<zrConnection>& connection : m_pendingConnections)
        dropConnection(connection);
    m_pendingJoinRequests.clear();
    m_unanswered.clear();
    m_sessionJoinRequest.release();
    m_net.getConnectionStore().unregisterDispatchInterceptor(this);
    setStatus(ZR_SESSION_SHUTTING_DOWN);
}

void zrSession::pumpShutdown()
{
    const auto closed = [](const zrReference<zrConnection>& c) {
        return !c || c->getStatus() == ZR_DISCONNECTED || c->getStatus() == ZR_NOT_CONNECTED;
    };
    if (!closed(m_hostConnection) || !closed(m_localConnection) || !closed(m_joiningPeer) ||
        !std::ranges::all_of(m_pendingConnections, closed) ||
        !std::ranges::all_of(m_peers, [&](const zrReference<zrSessionData>& p) {
            return closed(p->getConnection());
        }))
        return;
    m_peers.clear();
    m_pendingConnections.clear();
    m_namedNewcomers.clear();
    m_heldAnnouncements.clear();
    m_hostConnection.release();
    m_localConnection.release();
    m_joiningPeer.release();
    setRole(ZR_SESSION_PEER);
    setStatus(ZR_SESSION_NOT_CONNECTED);
    m_localPeerIndex = 0;
    m_secID = {};
    m_secKey = {};
    releaseKeys();
}

void zrSession::releaseKeys()
{
    if (m_registeredKey)
        m_net.getSocketRouter().getKeyMap().unregisterKey(m_gameSecID);
    m_registeredKey = false;
    m_gameSecID = {};
    m_gameSecKey = {};
}

void zrSession::cleanup()
{
    for (zrReference<zrConnection>* p : {&m_hostConnection, &m_localConnection, &m_joiningPeer})
        dropConnection(*p);
    for (zrReference<zrSessionData>& peer : m_peers)
        dropConnection(peer->m_connection);
    for (zrReference<zrConnection>& connection : m_pendingConnections)
        dropConnection(connection);
    for (const zrReceivedMessage& queued : m_pendingJoinRequests)
        queued.getConnection()->unregisterListener(this);
    m_hostConnection.release();
    m_localConnection.release();
    m_joiningPeer.release();
    m_peers.clear();
    m_pendingConnections.clear();
    m_pendingJoinRequests.clear();
    m_namedNewcomers.clear();
    m_heldAnnouncements.clear();
    m_unanswered.clear();
    m_sessionJoinRequest.release();
    setRole(ZR_SESSION_PEER);
    setStatus(ZR_SESSION_NOT_CONNECTED);
    m_localPeerIndex = 0;
    m_secID = {};
    m_secKey = {};
    releaseKeys();
    m_net.getConnectionStore().unregisterDispatchInterceptor(this);
}
