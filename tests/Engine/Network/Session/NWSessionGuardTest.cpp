// What other consoles send is never trusted beyond what they own: forged, misdirected and broken
// messages change nothing.

#include "BaseUtils/Math/BUMatrix3.h"
#include "Engine/Network/NWCompressMgr.h"
#include "SessionConsoles.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

zrReference<zrMessage> Message(u16 uiType, const std::function<void(zrBitBuffer&)>& write)
{
    zrBitBuffer buffer;
    write(buffer);
    const auto bytes = buffer.getData();
    return zrReference<zrMessage>(new zrMessage(uiType, bytes.data(), u32(bytes.size())));
}

std::vector<u8> Snapshot(const TestConsole& console)
{
    std::vector<u8> bytes;
    const auto add = [&](const BUHash<NWReplica>& set) {
        for (const NWReplica* p : set) {
            const u32 uiSize = std::max(p->mpReplicaClass->muiLocalReplicaDataSize,
                                        p->mpReplicaClass->muiRemoteReplicaDataSize);
            bytes.insert(bytes.end(), p->mpReplicaData, p->mpReplicaData + uiSize);
            const u32 hData = p->GetKey();
            bytes.insert(bytes.end(), reinterpret_cast<const u8*>(&hData),
                         reinterpret_cast<const u8*>(&hData) + 4);
        }
    };
    add(console.collection.mLocalReplicaHash);
    for (const NWRemoteReplicaOwner& owner : console.collection.mpRemoteOwners)
        add(owner.replicaHash);
    return bytes;
}

} // namespace

namespace {

std::vector<u8> BytesOf(const std::function<void(zrBitBuffer&)>& write)
{
    zrBitBuffer b;
    write(b);
    const auto bytes = b.getData();
    return {bytes.begin(), bytes.end()};
}

/// A ball's entry of a full frame or a creation: class, handle, no user flags, every field, the
/// position's three coordinates all `fPos`.
void WriteBallEntry(zrBitBuffer& b, ReplicaDataHandle hData, float fPos, u32 uiColour,
                    u32 uiCounter)
{
    b.writeUInt32(TestBallReplica::kClass);
    b.writeUInt32(hData);
    b.writeUInt32(0);
    for (int i = 0; i < 3; ++i)
        b.writeRangedFloat32(fPos, -100.0f, 100.0f, 0.01f);
    b.writeUInt32(uiColour);
    b.writeUInt32(uiCounter);
}

/// A ball's entry of an unreliable update that changes the colour and the counter too.
void WriteBallUpdate(zrBitBuffer& b, ReplicaDataHandle hData, u32 uiSeq, float fPos, u32 uiColour,
                     u32 uiCounter)
{
    b.writeUInt32(TestBallReplica::kClass);
    b.writeUInt32(hData);
    b.writeUInt32(uiSeq);
    const u8 uiSet = 0b110;
    b.writeBits(&uiSet, 3);
    for (int i = 0; i < 3; ++i)
        b.writeRangedFloat32(fPos, -100.0f, 100.0f, 0.01f);
    b.writeUInt32(uiColour);
    b.writeUInt32(uiCounter);
}

} // namespace

TEST_F(SessionConsoles, ForgedAndBrokenMessagesChangeNothing)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& host = *consoles[0];
    TestConsole& a = *consoles[1];
    TestConsole& victim = *consoles[2];
    const Ball ball{{1, 2, 3}, 4, 5};
    const ReplicaDataHandle hOfA =
        a.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    const ReplicaDataHandle hOfVictim =
        victim.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    const ReplicaDataHandle hOfHost =
        host.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    // A second class, to lie about classes with.
    static const ReplicaFieldDesc other[1] = {{{kCompressibleField_UInt32, {}, {}}, 0, 0}};
    static const ReplicaGroupReplicationMethods_e methods[1] = {
        kReplicaGroupReplicationMethods_Reliable};
    NWReplicaClass::Register(new NWReplicaClass(0x07E4, {other, methods, 1, 1}));
    Run(30);
    ASSERT_NE(victim.collection.FindReplica(hOfA), nullptr);

    // A stranger: a connection of the victim's network that is no peer of its session.
    const zrReference<zrConnection> stranger = victim.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, 9)), mGameID);
    u32 uiFromA = 0, uiFromHost = 0;
    ASSERT_TRUE(victim.session->getPeerIndex(victim.session->getConnection(0).get(), uiFromHost));
    for (u32 i = 0; i < victim.session->getNumPeers(); ++i) {
        if (victim.session->getConnection(i)->getAddress()->getPublicPort() ==
            a.net.getLocalCommonAddr()->getPublicPort())
            uiFromA = i;
    }
    const zrReference<zrConnection> fromA = victim.session->getConnection(uiFromA);
    const zrReference<zrConnection> fromHost = victim.session->getConnection(uiFromHost);
    ASSERT_NE(fromA, fromHost);

    const auto dirty = [](u32 uiClass, ReplicaDataHandle hData, u32 uiColour) {
        return [=](zrBitBuffer& b) {
            b.writeUInt16(1);
            b.writeUInt32(uiClass);
            b.writeUInt32(hData);
            // Ball: group set of three bits (the colour's group), then the position, then the
            // colour.
            const u8 uiSet = 0b010;
            b.writeBits(&uiSet, 3);
            for (int i = 0; i < 3; ++i)
                b.writeRangedFloat32(50.0f, -100.0f, 100.0f, 0.01f);
            b.writeUInt32(uiColour);
        };
    };
    const auto logic = [](u8 uiCount, const std::function<void(zrBitBuffer&)>& body) {
        return [=](zrBitBuffer& b) {
            b.writeUInt32(5);
            b.writeUChar8(uiCount);
            body(b);
        };
    };
    struct Forgery {
        const char* szWhat;
        zrReference<zrConnection> from;
        u16 uiType;
        std::function<void(zrBitBuffer&)> write;
        u32 uiError = 0; ///< the one error it may raise
    };
    const auto gameInfo = [](u8 uiMode) {
        return [=](zrBitBuffer& b) {
            NWGameInfo forged;
            forged.muiGameMode = uiMode;
            forged.muiGameLogicNetworkVersion = 0x4242;
            forged.serializeInfo(b);
        };
    };
    const zrSecurityID forgedID{{6, 6, 6, 6, 6, 6, 6, 6}};
    const Forgery forgeries[] = {
        {"a stranger's update", stranger, kNWKitMsg_DirtyReliable, dirty(kBallClass, hOfA, 666)},
        {"a stranger's destruction", stranger, kNWKitMsg_DestructionPending,
         [&](zrBitBuffer& b) {
             b.writeUInt16(1);
             b.writeUInt32(hOfA);
         }},
        {"a stranger's logic message", stranger, kNWKitMsg_Logic, logic(0, [](zrBitBuffer&) {})},
        {"a stranger's replica request", stranger, kNWKitMsg_ReplicaRequest, [](zrBitBuffer&) {}},
        {"a peer updating another's replica", fromHost, kNWKitMsg_DirtyReliable,
         dirty(kBallClass, hOfA, 666)},
        {"a peer updating the victim's own", fromA, kNWKitMsg_DirtyReliable,
         dirty(kBallClass, hOfVictim, 666)},
        {"a peer destroying another's", fromHost, kNWKitMsg_DestructionPending,
         [&](zrBitBuffer& b) {
             b.writeUInt16(1);
             b.writeUInt32(hOfA);
         }},
        {"an update under the wrong class", fromA, kNWKitMsg_DirtyReliable,
         dirty(0x07E4, hOfA, 666)},
        {"an update of an unknown class", fromA, kNWKitMsg_DirtyReliable, dirty(0xBAD, hOfA, 666)},
        {"a creation that repeats a handle", fromA, kNWKitMsg_CreationPending,
         [&](zrBitBuffer& b) {
             b.writeUInt16(1);
             b.writeUInt32(0x07E4);
             b.writeUInt32(hOfHost);
             b.writeUInt32(0);
             b.writeUInt32(1);
         }},
        {"a creation of an unknown class", fromA, kNWKitMsg_CreationPending,
         [&](zrBitBuffer& b) {
             b.writeUInt16(1);
             b.writeUInt32(0xBAD);
             b.writeUInt32(0x20000999);
             b.writeUInt32(0);
         },
         kNWSessionError_UnknownReplicaClass},
        {"a creation cut short", fromA, kNWKitMsg_CreationPending,
         [&](zrBitBuffer& b) {
             b.writeUInt16(3);
             b.writeUInt32(kBallClass);
             b.writeUInt32(0x20000777);
             b.writeUInt32(0);
             b.writeRangedFloat32(1.0f, -100.0f, 100.0f, 0.01f);
         }},
        {"a full frame that lies about its count", fromA, kNWKitMsg_FullReplicaFrame,
         [&](zrBitBuffer& b) {
             b.writeUInt16(60000);
             b.writeUInt32(0x12345678);
         }},
        {"an empty full frame from the owner", fromA, kNWKitMsg_FullReplicaFrame,
         [](zrBitBuffer& b) {
             b.writeUInt16(0);
             b.writeUInt16(0);
         }},
        {"game information cut short, from the host", fromHost, kNWKitMsg_GameInfoChanged,
         [](zrBitBuffer& b) { b.writeUInt16(NWGameInfo::kEngineNetworkVersion); }},
        {"game information from a non-host", fromA, kNWKitMsg_GameInfoChanged, gameInfo(7)},
        {"a logic message whose lengths sum past any block", fromA, kNWKitMsg_Logic,
         logic(3,
               [](zrBitBuffer& b) {
                   for (int i = 0; i < 3; ++i) {
                       CompressibleFieldDesc d{};
                       d.uiType = kCompressibleField_Binary;
                       d.binaryDesc.uiSize = 0x7FFFFFF0;
                       NWCompressMgr::WriteDescriptorToBuffer(&d, &b);
                   }
               })},
        {"a logic message with a precision of zero", fromA, kNWKitMsg_Logic,
         logic(1,
               [](zrBitBuffer& b) {
                   CompressibleFieldDesc d{};
                   d.uiType = kCompressibleField_RangedFloat32;
                   d.rangedFloatDesc = {0.0f, 1.0f, 0.0f};
                   NWCompressMgr::WriteDescriptorToBuffer(&d, &b);
               })},
        {"a logic message of an unknown kind", fromA, kNWKitMsg_Logic,
         logic(1, [](zrBitBuffer& b) { b.writeInt32(77); })},
        {"a logic message of a kind that passes for another in eight bits", fromA, kNWKitMsg_Logic,
         logic(1, [](zrBitBuffer& b) { b.writeInt32(256 + 5); })},
        {"a logic message cut short", fromA, kNWKitMsg_Logic,
         logic(1,
               [](zrBitBuffer& b) {
                   b.writeInt32(kCompressibleField_UInt64);
                   b.writeUInt32(1);
               })},
        {"a join reply replayed by the host outside a join", fromHost, ZR_SESSION_MSG_JOIN_REPLY,
         [&](zrBitBuffer& b) {
             b.writeBool(true);
             b.writeBits(forgedID.m_bytes.data(), 64);
             b.writeBits(mGameKey.m_bytes.data(), 128);
             b.writeUChar8(1);
             fromHost->getAddress()->serialize(&b);
             b.writeUChar8(6);
             b.writeUInt32(0);
         }},
    };
    const auto infoBytes = [&] {
        zrBitBuffer b;
        victim.session->GetGameInfo()->serializeInfo(b);
        const auto bytes = b.getData();
        return std::vector<u8>(bytes.begin(), bytes.end());
    };

    const std::vector<u8> before = Snapshot(victim);
    const u32 uiPeers = victim.session->getNumPeers();
    const zrReference<NWGameInfo> game = victim.session->GetGameInfo();
    const std::vector<u8> gameBefore = infoBytes();
    const u32 uiIdentity = victim.collection.muiLocalUID;
    for (const Forgery& forgery : forgeries) {
        victim.messages.clear();
        victim.errors.clear();
        const zrReceivedMessage received(Message(forgery.uiType, forgery.write), forgery.from,
                                         false);
        EXPECT_TRUE(victim.session->accept(received)) << forgery.szWhat;
        EXPECT_EQ(Snapshot(victim), before) << forgery.szWhat;
        EXPECT_TRUE(victim.messages.empty()) << forgery.szWhat;
        EXPECT_EQ(victim.session->getNumPeers(), uiPeers) << forgery.szWhat;
        EXPECT_EQ(victim.session->getStatus(), ZR_SESSION_READY) << forgery.szWhat;
        EXPECT_EQ(infoBytes(), gameBefore) << forgery.szWhat;
        EXPECT_EQ(victim.collection.muiLocalUID, uiIdentity) << forgery.szWhat;
        EXPECT_EQ(victim.errors,
                  forgery.uiError ? std::vector<u32>{forgery.uiError} : std::vector<u32>{})
            << forgery.szWhat;
    }
    EXPECT_EQ(victim.session->GetGameInfo(), game);
    EXPECT_EQ(victim.net.getSocketRouter().getKeyMap().find(forgedID), nullptr);

    // The same update from its owner is applied: the forgeries failed for their sender alone.
    const zrReceivedMessage honest(Message(kNWKitMsg_DirtyReliable, dirty(kBallClass, hOfA, 123)),
                                   fromA, false);
    victim.session->accept(honest);
    u32 uiColour = 0;
    EXPECT_EQ(victim.collection.GetReplicaField(hOfA, 1, &uiColour), 1u);
    EXPECT_EQ(uiColour, 123u);
    // And whole game information from the host is taken.
    victim.messages.clear();
    victim.session->accept(
        zrReceivedMessage(Message(kNWKitMsg_GameInfoChanged, gameInfo(7)), fromHost, false));
    EXPECT_EQ(victim.session->GetGameInfo()->muiGameMode, 7u);
    EXPECT_EQ(victim.SessionMessages(), (std::vector<u32>{kNWMsg_GameInfoChanged}));
}

namespace {

// Runs a new joiner until it has reached the host but heard nothing back.
void ReachTheHost(TestConsole& host, TestConsole& joiner, const std::function<void(int)>& run)
{
    ASSERT_TRUE(joiner.session->Join(host.Game()));
    for (int i = 0; i < 200 && joiner.session->getStatus() != ZR_SESSION_CONNECTED_TO_HOST; ++i) {
        host.bAlive = joiner.session->getStatus() == ZR_SESSION_CONNECTING_TO_HOST;
        run(1);
    }
    host.bAlive = true;
    ASSERT_EQ(joiner.session->getStatus(), ZR_SESSION_CONNECTED_TO_HOST);
}

} // namespace

TEST_F(SessionConsoles, AReplyThatNamesAnIdentityBeyondEightEndsTheJoin)
{
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    TestConsole& joiner = Add();
    ReachTheHost(host, joiner, [&](int i) { Run(i); });
    const zrReference<zrConnection> fromHost = joiner.session->getHost();
    const auto reply = Message(ZR_SESSION_MSG_JOIN_REPLY, [&](zrBitBuffer& b) {
        b.writeBool(true);
        b.writeBits(mGameID.m_bytes.data(), 64);
        b.writeBits(mGameKey.m_bytes.data(), 128);
        b.writeUChar8(1);
        host.net.getLocalCommonAddr()->serialize(&b);
        b.writeUChar8(9);
        b.writeUInt32(0);
    });
    joiner.session->accept(zrReceivedMessage(reply, fromHost, false));
    EXPECT_EQ(joiner.session->getStatus(), ZR_SESSION_SHUTTING_DOWN);
    EXPECT_EQ(joiner.collection.muiLocalUID, 0u);
    ASSERT_TRUE(RunUntil([&] { return joiner.session->getStatus() == ZR_SESSION_NOT_CONNECTED; }));
}

// A reply from the host that does not read ends the join, and the game hears that its session
// ended, as after a host that never answers: it can then look elsewhere.
TEST_F(SessionConsoles, AJoinReplyThatDoesNotReadEndsTheSessionAndTheGameHearsIt)
{
    const std::vector<std::pair<const char*, std::function<void(zrBitBuffer&)>>> replies = {
        {"cut in the key",
         [&](zrBitBuffer& b) {
             b.writeBool(true);
             b.writeBits(mGameID.m_bytes.data(), 64);
         }},
        {"no peers",
         [&](zrBitBuffer& b) {
             b.writeBool(true);
             b.writeBits(mGameID.m_bytes.data(), 64);
             b.writeBits(mGameKey.m_bytes.data(), 128);
             b.writeUChar8(0);
         }},
    };
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    for (const auto& [pszReply, write] : replies) {
        TestConsole& joiner = Add();
        ReachTheHost(host, joiner, [&](int i) { Run(i); });
        joiner.messages.clear();
        joiner.session->accept(zrReceivedMessage(Message(ZR_SESSION_MSG_JOIN_REPLY, write),
                                                 joiner.session->getHost(), false));
        EXPECT_EQ(joiner.session->getStatus(), ZR_SESSION_NOT_CONNECTED) << pszReply;
        EXPECT_EQ(std::ranges::count(joiner.SessionMessages(), u32(kNWMsg_SessionEnded)), 1)
            << pszReply;
        joiner.Kill();
        joiner.bAlive = false;
        Run(30);
    }
}

TEST_F(SessionConsoles, AJoinReplyCountsOnlyFromTheHostDuringTheJoin)
{
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    TestConsole& joiner = Add();
    ReachTheHost(host, joiner, [&](int i) { Run(i); });

    const zrReference<zrConnection> stranger = joiner.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, 9)), mGameID);
    const zrSecurityID forgedID{{6, 6, 6, 6, 6, 6, 6, 6}};
    const auto reply = Message(ZR_SESSION_MSG_JOIN_REPLY, [&](zrBitBuffer& b) {
        b.writeBool(true);
        b.writeBits(forgedID.m_bytes.data(), 64);
        b.writeBits(mGameKey.m_bytes.data(), 128);
        b.writeUChar8(1);
        zrCommonAddr(0x7F000001, 9).serialize(&b);
        b.writeUChar8(0);
        b.writeUInt32(0);
    });
    joiner.session->accept(zrReceivedMessage(reply, stranger, false));
    EXPECT_EQ(joiner.session->getStatus(), ZR_SESSION_CONNECTED_TO_HOST);
    EXPECT_EQ(joiner.net.getSocketRouter().getKeyMap().find(forgedID), nullptr);
    EXPECT_TRUE(joiner.messages.empty());

    ASSERT_TRUE(RunUntil([&] { return AllReady() && host.session->getNumPeers() == 2; }));
}

TEST_F(SessionConsoles, ASilentJoinerIsLetGoAndRepeatedRequestsWaitOnce)
{
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    // A console that knows the key, asks to join three times and then says nothing more.
    zrNetImpl silent;
    zrNetStartParams params;
    params.m_gamePort = 0;
    ASSERT_TRUE(silent.start(params));
    silent.pump();
    ASSERT_TRUE(silent.getSocketRouter().getKeyMap().registerKey(mGameID, mGameKey));
    const zrReference<zrConnection> link =
        silent.getConnectionStore().create(host.net.getLocalCommonAddr(), mGameID);
    ASSERT_TRUE(link->connect());
    const auto pump = [&](int iFrames) {
        for (int i = 0; i < iFrames; ++i) {
            Run(1);
            (void)silent.receiveAll();
            silent.dispatchAll();
            (void)silent.sendAll();
        }
    };
    pump(20);
    ASSERT_EQ(link->getStatus(), ZR_CONNECTED);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(link->send(
            zrReference<zrMessage>(new zrMessage(ZR_SESSION_MSG_JOIN_REQUEST, false)), true));
    pump(10);

    // An honest joiner waits behind the silent one, then gets in once it has been let go.
    TestConsole& joiner = Add();
    ASSERT_TRUE(joiner.session->Join(host.Game()));
    pump(int(zrSession::kJoinTimeoutMs / 16) - 60);
    EXPECT_NE(joiner.session->getStatus(), ZR_SESSION_READY);
    EXPECT_EQ(host.session->getNumPeers(), 1u);
    for (int i = 0; i < 400 && !(AllReady() && host.session->getNumPeers() == 2); ++i)
        pump(1);
    EXPECT_EQ(host.session->getNumPeers(), 2u);
    EXPECT_EQ(joiner.session->getStatus(), ZR_SESSION_READY);
    pump(60);
    EXPECT_EQ(host.session->getNumPeers(), 2u); // the repeats were dropped, not queued
    silent.stop();
}

namespace {

/// The account a console gives of itself in its consistency message.
std::vector<u8> AccountOf(const TestConsole& console)
{
    zrBitBuffer b;
    console.session->getSessionData()[console.session->getLocalPeerIndex()]->serialize(&b);
    const auto bytes = b.getData();
    return {bytes.begin(), bytes.end()};
}

zrReference<zrMessage> RawMessage(u16 uiType, const std::vector<u8>& bytes)
{
    return zrReference<zrMessage>(new zrMessage(uiType, bytes.data(), u32(bytes.size())));
}

} // namespace

// A stranger announces itself to a guest in the words of a member that holds every replica, then
// speaks to it as one: the guest takes in nobody its host has not named, and hears nothing of it.
// A console that joins through the host is still taken in by everyone.
TEST_F(SessionConsoles, AGuestTakesInOnlyTheNewcomersItsHostHasNamed)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& guest = *consoles[1];
    const Ball ball{{1, 2, 3}, 4, 5};
    (void)guest.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    Run(30);
    Stranger stranger(mGameID, mGameKey);
    const zrReference<zrConnection> link = stranger.Link(guest);
    const auto pump = [&](int iFrames) {
        for (int i = 0; i < iFrames; ++i) {
            Run(1);
            stranger.Pump();
        }
    };
    pump(20);
    ASSERT_EQ(link->getStatus(), ZR_CONNECTED);

    // Its account: the guest, the host and itself, every set of replicas held.
    zrBitBuffer account;
    account.writeUChar8(5);
    account.writeUInt32(3);
    for (const zrCommonAddr* pAddr :
         {guest.net.getLocalCommonAddr().get(), consoles[0]->net.getLocalCommonAddr().get(),
          stranger.net.getLocalCommonAddr().get()}) {
        pAddr->serialize(&account);
        account.writeBool(true);
    }
    zrBitBuffer logic;
    logic.writeUInt32(5);
    logic.writeUChar8(0);
    zrBitBuffer crate;
    crate.writeUInt16(0);
    crate.writeUInt16(1);
    crate.writeUInt32(kBallClass);
    crate.writeUInt32(0xA0000001);
    crate.writeUInt32(0);
    for (int i = 0; i < 3; ++i)
        crate.writeRangedFloat32(1.0f, -100.0f, 100.0f, 0.01f);
    crate.writeUInt32(7);
    crate.writeUInt32(8);
    guest.messages.clear();
    for (int i = 0; i < 3; ++i) {
        for (const auto& [uiType, buffer] : {std::pair{u16(ZR_SESSION_MSG_CONSISTENCY), &account},
                                             {u16(kNWKitMsg_Logic), &logic},
                                             {u16(kNWKitMsg_FullReplicaFrame), &crate}}) {
            const auto bytes = buffer->getData();
            EXPECT_TRUE(link->send(RawMessage(uiType, {bytes.begin(), bytes.end()}), true));
        }
        pump(20);
    }
    EXPECT_EQ(guest.session->getNumPeers(), 2u);
    EXPECT_EQ(guest.session->getStatus(), ZR_SESSION_READY);
    EXPECT_TRUE(guest.messages.empty());
    EXPECT_EQ(guest.collection.FindReplica(0xA0000001), nullptr);
    EXPECT_TRUE(stranger.heard.types.empty());

    // A third console joins through the host, which names it to the guest.
    TestConsole& third = Add();
    ASSERT_TRUE(third.session->Join(consoles[0]->Game()));
    EXPECT_TRUE(RunUntil([&] {
        stranger.Pump();
        return AllReady() && guest.session->getNumPeers() == 3 && third.session->getNumPeers() == 3;
    }));
    EXPECT_TRUE(guest.errors.empty());
}

TEST_F(SessionConsoles, AReplicaMadeAndUnmadeInOnePeriodIsNeverAnnounced)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& owner = *consoles[0];
    TestConsole& peer = *consoles[1];
    const Ball ball{{1, 2, 3}, 4, 5};
    const ReplicaDataHandle hData =
        owner.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    owner.collection.DestroyLocalReplica(hData);
    peer.messages.clear();
    Run(30);
    EXPECT_EQ(peer.collection.FindReplica(hData), nullptr);
    EXPECT_TRUE(peer.messages.empty());
    EXPECT_EQ(owner.collection.FindReplica(hData), nullptr);
}

namespace {

/// The host's peer list as a peer receives it: the addresses of the peer's peers but those left
/// out, then the newcomers.
zrReceivedMessage PeerList(const TestConsole& peer, const std::vector<zrCommonAddr>& newcomers,
                           const zrConnection* pLeftOut = nullptr,
                           zrReference<zrConnection> from = nullptr)
{
    zrBitBuffer b;
    std::vector<zrReference<zrCommonAddr>> named;
    for (u32 i = 0; i < peer.session->getNumPeers(); ++i) {
        if (peer.session->getConnection(i).get() != pLeftOut)
            named.push_back(peer.session->getConnection(i)->getAddress());
    }
    b.writeUInt32(u32(named.size() + newcomers.size()));
    for (const auto& addr : named)
        addr->serialize(&b);
    for (const zrCommonAddr& addr : newcomers)
        addr.serialize(&b);
    const auto bytes = b.getData();
    return zrReceivedMessage(RawMessage(ZR_SESSION_MSG_PEER_LIST, {bytes.begin(), bytes.end()}),
                             from ? from : peer.session->getHost(), false);
}

zrReceivedMessage Announcement(const zrReference<zrConnection>& from)
{
    zrBitBuffer b;
    b.writeUChar8(3);
    b.writeUInt32(0);
    const auto bytes = b.getData();
    return zrReceivedMessage(RawMessage(ZR_SESSION_MSG_CONSISTENCY, {bytes.begin(), bytes.end()}),
                             from, false);
}

} // namespace

// A newcomer that speaks before the host has named it is heard once the host does; a list counts
// only from the host, and the peers that the host's list leaves out are let go.
TEST_F(SessionConsoles, APeerListFromTheHostNamesNewcomersAndDropsWhomItLeavesOut)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& peer = *consoles[2];
    const zrCommonAddr newcomerAddr(0x7F000001, 9);
    const zrReference<zrConnection> newcomer = peer.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(newcomerAddr)), mGameID);
    peer.session->accept(Announcement(newcomer));
    EXPECT_EQ(peer.session->getNumPeers(), 3u);
    EXPECT_EQ(peer.session->getStatus(), ZR_SESSION_READY);
    const zrReference<zrConnection> other = peer.session->getConnection(1);
    ASSERT_NE(other, peer.session->getHost());
    peer.session->accept(PeerList(peer, {newcomerAddr}, nullptr, other));
    EXPECT_EQ(peer.session->getNumPeers(), 3u);

    peer.session->accept(PeerList(peer, {newcomerAddr}));
    EXPECT_EQ(peer.session->getNumPeers(), 4u);
    EXPECT_EQ(peer.session->getStatus(), ZR_SESSION_NOT_READY);
    Run(30);
    EXPECT_EQ(peer.session->getNumPeers(), 4u);

    peer.session->accept(PeerList(peer, {}, other.get()));
    ASSERT_TRUE(RunUntil([&] { return peer.session->getNumPeers() == 3; }, 300));
    EXPECT_FALSE(peer.session->isPeer(other.get()));
    EXPECT_TRUE(peer.session->isPeer(newcomer.get()));
}

// A newcomer named by the host but that never makes the session whole is let go before the
// session's own limit on disagreement, and its name is forgotten with it.
TEST_F(SessionConsoles, ANamedNewcomerThatNeverAgreesIsLetGoInTime)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& peer = *consoles[1];
    const zrCommonAddr first(0x7F000001, 9), second(0x7F000001, 10);
    const auto connect = [&](const zrCommonAddr& addr) {
        return peer.net.getConnectionStore().create(
            zrReference<zrCommonAddr>(new zrCommonAddr(addr)), mGameID);
    };
    peer.session->accept(PeerList(peer, {first, second}));
    peer.session->accept(Announcement(connect(first)));
    EXPECT_EQ(peer.session->getNumPeers(), 3u);
    // One at a time: the second waits.
    peer.session->accept(Announcement(connect(second)));
    EXPECT_EQ(peer.session->getNumPeers(), 3u);

    ASSERT_TRUE(RunUntil([&] { return peer.session->getNumPeers() == 2 && AllReady(); },
                         int(zrSession::kJoinTimeoutMs / 16) + 120));
    EXPECT_TRUE(peer.errors.empty());
    peer.session->accept(Announcement(connect(second)));
    EXPECT_EQ(peer.session->getNumPeers(), 2u);
}

namespace {

// The bytes of the replicas in the local set and in the slot of one owner.
std::vector<u8> SnapshotOf(const TestConsole& console, const void* pOwner)
{
    std::vector<u8> bytes;
    const auto add = [&](const BUHash<NWReplica>& set) {
        for (const NWReplica* p : set) {
            const u32 uiSize = std::max(p->mpReplicaClass->muiLocalReplicaDataSize,
                                        p->mpReplicaClass->muiRemoteReplicaDataSize);
            bytes.insert(bytes.end(), p->mpReplicaData, p->mpReplicaData + uiSize);
        }
    };
    add(console.collection.mLocalReplicaHash);
    const u32 uiSlot = console.collection.GetLocalIndexFromRemoteOwner(pOwner);
    if (uiSlot != NWReplicaCollection::kNoSlot)
        add(console.collection.mpRemoteOwners[uiSlot].replicaHash);
    return bytes;
}

} // namespace

TEST_F(SessionConsoles, FuzzedMessagesFromAPeerReachNothingButWhatItOwns)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& host = *consoles[0];
    TestConsole& a = *consoles[1];
    TestConsole& victim = *consoles[2];
    const Ball ball{{1, 2, 3}, 4, 5};
    const ReplicaDataHandle hOfA =
        a.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    const ReplicaDataHandle hOfVictim =
        victim.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    (void)host.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    Run(30);
    const zrReference<zrConnection> fromHost = victim.session->getHost();
    zrReference<zrConnection> fromA;
    for (u32 i = 0; i < victim.session->getNumPeers(); ++i) {
        const zrReference<zrConnection> c = victim.session->getConnection(i);
        if (c != fromHost && c != victim.session->getLocalConnection())
            fromA = c;
    }
    ASSERT_TRUE(fromA);

    // Well-formed seeds of every message, which the fuzzer then breaks.
    const auto entry = [](zrBitBuffer& b, ReplicaDataHandle hData) {
        WriteBallEntry(b, hData, 1.0f, 7, 8);
    };
    const std::pair<u16, std::vector<u8>> seeds[] = {
        {ZR_SESSION_MSG_CONSISTENCY, BytesOf([&](zrBitBuffer& b) {
             b.writeUChar8(1);
             b.writeUInt32(1);
             fromA->getAddress()->serialize(&b);
             b.writeBool(true);
         })},
        {kNWKitMsg_Logic, BytesOf([](zrBitBuffer& b) {
             b.writeUInt32(9);
             b.writeUChar8(3);
             CompressibleFieldDesc d[3] = {};
             d[0].uiType = kCompressibleField_String;
             d[0].stringDesc.uiLength = 12;
             d[1].uiType = kCompressibleField_RangedOrientation;
             d[1].rangedOrientationDesc = {0.5f, 2.0f, 0.01f, 0.01f};
             d[2].uiType = kCompressibleField_WideString;
             d[2].stringDesc.uiLength = 4;
             for (const CompressibleFieldDesc& desc : d)
                 NWCompressMgr::WriteDescriptorToBuffer(&desc, &b);
             b.writeString("hello");
             const BUMatrix3 m = BUMatrix3::Identity();
             NWCompressMgr::WriteOrientationToBuffer(&m, &d[1], &b);
             const char16_t wide[4] = {u'a', u'b', 0, 0};
             NWCompressMgr::WriteFieldToBuffer(wide, &d[2], &b);
         })},
        {kNWKitMsg_FullReplicaFrame, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(2);
             b.writeUInt32(hOfA);
             b.writeUInt32(0x20000555);
             b.writeUInt16(2);
             entry(b, hOfA);
             entry(b, 0x20000555);
         })},
        {kNWKitMsg_CreationPending, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             entry(b, 0x20000556);
         })},
        {kNWKitMsg_DirtyNonReliable, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             WriteBallUpdate(b, hOfA, 1000, 5.0f, 1, 2);
         })},
        {kNWKitMsg_DestructionPending, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(2);
             b.writeUInt32(0x20000555);
             b.writeUInt32(0x20000556);
         })},
        {kNWKitMsg_GameInfoChanged, BytesOf([](zrBitBuffer& b) { NWGameInfo().serializeInfo(b); })},
        {kNWKitMsg_ReplicaRequest, {0}},
        {ZR_SESSION_MSG_JOIN_REPLY, BytesOf([](zrBitBuffer& b) { b.writeBool(false); })},
    };

    const std::vector<u8> theirs = SnapshotOf(victim, fromHost.get());
    const std::vector<u8> gameBefore =
        BytesOf([&](zrBitBuffer& b) { victim.session->GetGameInfo()->serializeInfo(b); });
    std::mt19937 random(11);
    for (int i = 0; i < 3000; ++i) {
        const auto& [uiType, bytes] = seeds[random() % std::size(seeds)];
        std::vector<u8> fuzzed = bytes;
        for (u32 m = random() % 4; m-- > 0;) {
            switch (random() % 4) {
            case 0: fuzzed.resize(random() % (fuzzed.size() + 1)); break;
            case 1:
                if (!fuzzed.empty())
                    fuzzed[random() % fuzzed.size()] ^= u8(1u << (random() % 8));
                break;
            case 2:
                if (!fuzzed.empty())
                    fuzzed[random() % fuzzed.size()] = u8(random());
                break;
            default: fuzzed.push_back(u8(random())); break;
            }
        }
        if (!fuzzed.empty() && random() % 8 != 0)
            fuzzed[0] &= 0xFE; // mostly untyped, as the session's own
        const zrReceivedMessage received(
            zrReference<zrMessage>(new zrMessage(uiType, fuzzed.data(), u32(fuzzed.size()))), fromA,
            false);
        if (uiType == kNWKitMsg_DirtyNonReliable && random() % 2)
            victim.session->acceptOutOfOrder(received);
        else
            victim.session->accept(received);
        ASSERT_EQ(SnapshotOf(victim, fromHost.get()), theirs) << i;
    }
    EXPECT_EQ(BytesOf([&](zrBitBuffer& b) { victim.session->GetGameInfo()->serializeInfo(b); }),
              gameBefore);
    EXPECT_EQ(victim.session->getNumPeers(), 3u);
    // The session goes on, and agrees again once the peer's honest account arrives.
    zrBitBuffer honest;
    a.session->getSessionData()[a.session->getLocalPeerIndex()]->serialize(&honest);
    const auto bytes = honest.getData();
    victim.session->accept(
        zrReceivedMessage(zrReference<zrMessage>(new zrMessage(ZR_SESSION_MSG_CONSISTENCY,
                                                               bytes.data(), u32(bytes.size()))),
                          fromA, false));
    EXPECT_EQ(victim.session->getStatus(), ZR_SESSION_READY);
    victim.collection.DestroyLocalReplica(hOfVictim);
    Run(60);
    EXPECT_EQ(host.collection.FindReplica(hOfVictim), nullptr);
    EXPECT_EQ(victim.session->getNumPeers(), 3u);
}

TEST_F(SessionConsoles, OnlyFifteenUnbrokenSecondsOfDisagreementRaiseAnError)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& host = *consoles[0];
    TestConsole& guest = *consoles[1];
    const zrReference<zrConnection> fromGuest = host.session->getConnection(1);
    ASSERT_NE(fromGuest, host.session->getLocalConnection());
    // The guest's own account of itself, honest or saying that it lacks the host's replicas.
    const auto account = [&](bool bAllReceived) {
        const auto& local = dynamic_cast<const NWSessionData&>(
            *guest.session->getSessionData()[guest.session->getLocalPeerIndex()]);
        zrBitBuffer b;
        b.writeUChar8(local.muiLocalReplicaId);
        b.writeUInt32(u32(local.m_connectedPeerAddrs.size()));
        for (size_t i = 0; i < local.m_connectedPeerAddrs.size(); ++i) {
            local.m_connectedPeerAddrs[i]->serialize(&b);
            b.writeBool(bAllReceived && local.m_replicasReceived[i]);
        }
        const auto bytes = b.getData();
        host.session->accept(
            zrReceivedMessage(zrReference<zrMessage>(new zrMessage(
                                  ZR_SESSION_MSG_CONSISTENCY, bytes.data(), u32(bytes.size()))),
                              fromGuest, false));
    };
    const int iSecond = 60; // frames

    account(false);
    ASSERT_EQ(host.session->getStatus(), ZR_SESSION_NOT_READY);
    Run(10 * iSecond);
    account(true);
    ASSERT_EQ(host.session->getStatus(), ZR_SESSION_READY);
    Run(1);
    account(false);
    Run(10 * iSecond);
    EXPECT_TRUE(host.errors.empty()); // twenty seconds, but not in one stretch
    Run(6 * iSecond);
    EXPECT_EQ(host.errors, (std::vector<u32>{kNWSessionError_InconsistentTooLong}));
    // The session carries on, and says so again after another fifteen seconds.
    EXPECT_EQ(host.session->getStatus(), ZR_SESSION_NOT_READY);
    EXPECT_EQ(host.session->getNumPeers(), 2u);
    Run(15 * iSecond);
    EXPECT_EQ(host.errors.size(), 2u);
    account(true);
    EXPECT_EQ(host.session->getStatus(), ZR_SESSION_READY);
}

TEST_F(SessionConsoles, AStrangerWithTheKeyIsToldNothingAndHeardByNobody)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& peer = *consoles[1];
    const Ball ball{{1, 2, 3}, 4, 5};
    (void)peer.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    Run(30);

    // A console that knows the game's key (it travels in search results) but never joined.
    zrNetImpl stranger;
    zrNetStartParams params;
    params.m_gamePort = 0;
    ASSERT_TRUE(stranger.start(params));
    stranger.pump();
    ASSERT_TRUE(stranger.getSocketRouter().getKeyMap().registerKey(mGameID, mGameKey));
    struct Heard : zrDispatchInterceptor {
        std::vector<u16> types;
        bool accept(const zrReceivedMessage& message) override
        {
            types.push_back(message.getMessage()->getType());
            return true;
        }
    } heard;
    stranger.getConnectionStore().registerDispatchInterceptor(&heard);
    const zrReference<zrConnection> link =
        stranger.getConnectionStore().create(peer.net.getLocalCommonAddr(), mGameID);
    ASSERT_TRUE(link->connect());
    const auto pump = [&](int iFrames) {
        for (int i = 0; i < iFrames; ++i) {
            Run(1);
            (void)stranger.receiveAll();
            stranger.dispatchAll();
            (void)stranger.sendAll();
        }
    };
    pump(20);
    ASSERT_EQ(link->getStatus(), ZR_CONNECTED);

    peer.messages.clear();
    zrBitBuffer logic;
    logic.writeUInt32(5);
    logic.writeUChar8(0);
    const auto bytes = logic.getData();
    EXPECT_TRUE(
        link->send(zrReference<zrMessage>(new zrMessage(kNWKitMsg_ReplicaRequest, false)), true));
    EXPECT_TRUE(link->send(
        zrReference<zrMessage>(new zrMessage(kNWKitMsg_Logic, bytes.data(), u32(bytes.size()))),
        true));
    pump(30);
    EXPECT_TRUE(heard.types.empty());
    EXPECT_TRUE(peer.messages.empty());
    EXPECT_EQ(peer.session->getNumPeers(), 2u);
    stranger.getConnectionStore().unregisterDispatchInterceptor(&heard);
    stranger.stop();
}

TEST_F(SessionConsoles, ReplicasReceivedAreMarkedForTheirSenderWhenThePeerOrderHasMoved)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& leaver = *consoles[1];
    TestConsole& peer = *consoles[2];
    // A newcomer that the host names announces itself to the peer, which lists it last.
    const zrCommonAddr newcomerAddr(0x7F000001, 9);
    const zrReference<zrConnection> newcomer = peer.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(newcomerAddr)), mGameID);
    peer.session->accept(PeerList(peer, {newcomerAddr}));
    peer.session->accept(Announcement(newcomer));
    ASSERT_EQ(peer.session->getNumPeers(), 4u);

    // A console listed before it leaves: the last address fills the gap, so that the list of
    // addresses is no longer in peer order.
    leaver.session->Leave();
    ASSERT_TRUE(RunUntil([&] { return peer.session->getNumPeers() == 3; }, 300));
    const auto& local = dynamic_cast<const NWSessionData&>(
        *peer.session->getSessionData()[peer.session->getLocalPeerIndex()]);
    u32 uiPeerIndex = 0;
    ASSERT_TRUE(peer.session->getPeerIndex(newcomer.get(), uiPeerIndex));
    const auto it = std::ranges::find_if(local.m_connectedPeerAddrs, [&](const auto& addr) {
        return *addr == *newcomer->getAddress();
    });
    ASSERT_NE(it, local.m_connectedPeerAddrs.end());
    ASSERT_NE(u32(it - local.m_connectedPeerAddrs.begin()), uiPeerIndex);

    // The newcomer's first full frame marks the newcomer, not whoever now stands at its index.
    peer.session->accept(zrReceivedMessage(Message(kNWKitMsg_FullReplicaFrame,
                                                   [](zrBitBuffer& b) {
                                                       b.writeUInt16(0);
                                                       b.writeUInt16(0);
                                                   }),
                                           newcomer, false));
    EXPECT_TRUE(std::ranges::all_of(local.m_replicasReceived, std::identity()));
}

TEST_F(SessionConsoles, ALogicMessageWithABrokenHeaderStillArrivesWithoutFields)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& guest = *consoles[1];
    const zrReference<zrConnection> fromHost = guest.session->getConnection(0);
    ASSERT_EQ(fromHost, guest.session->getHost());
    struct Case {
        const char* szWhat;
        std::function<void(zrBitBuffer&)> write;
        u32 uiDeliveredType; ///< 0xFFFFFFFF: nothing reaches the logic
    };
    const Case cases[] = {
        {"no type", [](zrBitBuffer&) {}, 0},
        {"a type cut short", [](zrBitBuffer& b) { b.writeUInt16(0x1234); }, 0},
        {"a type and no count", [](zrBitBuffer& b) { b.writeUInt32(0x4242); }, 0x4242},
        {"a count whose descriptor is cut short",
         [](zrBitBuffer& b) {
             b.writeUInt32(0x4343);
             b.writeUChar8(1);
         },
         0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        guest.messages.clear();
        guest.session->accept(
            zrReceivedMessage(Message(kNWKitMsg_Logic, c.write), fromHost, false));
        if (c.uiDeliveredType == 0xFFFFFFFF) {
            EXPECT_TRUE(guest.messages.empty()) << c.szWhat;
            continue;
        }
        ASSERT_EQ(guest.SessionMessages(), std::vector<u32>{kNWMsg_NetworkData}) << c.szWhat;
        const TestConsole::LogicMessage& got = guest.messages[0];
        EXPECT_EQ(got.uiNetworkType, c.uiDeliveredType) << c.szWhat;
        EXPECT_EQ(got.pFrom, fromHost.get()) << c.szWhat;
        EXPECT_TRUE(std::ranges::all_of(got.networkData, [](u8 b) { return b == 0; })) << c.szWhat;
    }
}

// For a minute, a console that holds the key sends the host and the guest of a game in play a
// stream of messages of every kind, well-formed or broken: accounts of itself, join requests,
// peer lists, replica traffic, logic messages. The pair stays together and in agreement, and the
// host's ball still reaches the guest as it moves.
TEST_F(SessionConsoles, APairPlaysOnWhileAThirdPartySendsJunkToBoth)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& host = *consoles[0];
    TestConsole& guest = *consoles[1];
    host.bCanAcceptJoins = false; // a game in play takes nobody else
    Ball ball{{1, 2, 3}, 4, 5};
    const ReplicaDataHandle hBall =
        host.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None);
    Run(30);
    ASSERT_NE(guest.collection.FindReplica(hBall), nullptr);
    Stranger stranger(mGameID, mGameKey);
    const zrReference<zrConnection> links[] = {stranger.Link(host), stranger.Link(guest)};
    for (int i = 0; i < 20; ++i) {
        Run(1);
        stranger.Pump();
    }
    for (const auto& link : links)
        ASSERT_EQ(link->getStatus(), ZR_CONNECTED);

    const auto addresses = [&](zrBitBuffer& b, bool bFlags) {
        for (const TestConsole* pConsole : {&host, &guest}) {
            pConsole->net.getLocalCommonAddr()->serialize(&b);
            if (bFlags)
                b.writeBool(true);
        }
        stranger.net.getLocalCommonAddr()->serialize(&b);
        if (bFlags)
            b.writeBool(true);
    };
    const auto entry = [](zrBitBuffer& b, ReplicaDataHandle hData) {
        WriteBallEntry(b, hData, 9.0f, 6, 6);
    };
    const std::pair<u16, std::vector<u8>> seeds[] = {
        {ZR_SESSION_MSG_CONSISTENCY, BytesOf([&](zrBitBuffer& b) {
             b.writeUChar8(2);
             b.writeUInt32(3);
             addresses(b, true);
         })},
        {ZR_SESSION_MSG_CONSISTENCY, AccountOf(guest)},
        {ZR_SESSION_MSG_JOIN_REQUEST, {0}},
        {ZR_SESSION_MSG_JOIN_REPLY, BytesOf([&](zrBitBuffer& b) {
             b.writeBool(true);
             b.writeBits(mGameID.m_bytes.data(), 64);
             b.writeBits(mGameKey.m_bytes.data(), 128);
             b.writeUChar8(1);
             stranger.net.getLocalCommonAddr()->serialize(&b);
             b.writeUChar8(1);
             b.writeUInt32(0);
         })},
        {ZR_SESSION_MSG_PEER_LIST, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt32(3);
             addresses(b, false);
         })},
        {kNWKitMsg_Logic, BytesOf([](zrBitBuffer& b) {
             b.writeUInt32(2);
             b.writeUChar8(0);
         })},
        {kNWKitMsg_FullReplicaFrame, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             b.writeUInt32(0x60000001);
             b.writeUInt16(1);
             entry(b, 0x60000001);
         })},
        {kNWKitMsg_CreationPending, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             entry(b, 0x60000002);
         })},
        {kNWKitMsg_DirtyNonReliable, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             WriteBallUpdate(b, hBall, 0xFFFFFFF0, -9.0f, 6, 6);
         })},
        {kNWKitMsg_DestructionPending, BytesOf([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             b.writeUInt32(hBall);
         })},
        {kNWKitMsg_GameInfoChanged, BytesOf([](zrBitBuffer& b) { NWGameInfo().serializeInfo(b); })},
        {kNWKitMsg_ReplicaRequest, {0}},
    };

    host.messages.clear();
    guest.messages.clear();
    std::mt19937 random(5);
    for (int iFrame = 0; iFrame < 60 * 60; ++iFrame) {
        for (const auto& link : links) {
            for (u32 n = random() % 3; n-- > 0;) {
                const auto& [uiSeedType, bytes] = seeds[random() % std::size(seeds)];
                std::vector<u8> junk = bytes;
                for (u32 m = random() % 3; m-- > 0;) {
                    if (junk.empty())
                        break;
                    if (random() % 2)
                        junk[random() % junk.size()] ^= u8(1u << (random() % 8));
                    else
                        junk.resize(random() % (junk.size() + 1));
                }
                const u16 uiType = random() % 16 ? uiSeedType : u16(random() % 48);
                (void)link->send(RawMessage(uiType, junk), random() % 2);
            }
        }
        ball.afPos[0] = float(iFrame % 100) * 0.5f;
        host.collection.SetLocalReplicaField(hBall, 0, ball.afPos);
        Run(1);
        stranger.Pump();
        ASSERT_EQ(host.session->getNumPeers(), 2u) << iFrame;
        ASSERT_EQ(guest.session->getNumPeers(), 2u) << iFrame;
    }
    Run(30);
    EXPECT_EQ(host.session->getStatus(), ZR_SESSION_READY);
    EXPECT_EQ(guest.session->getStatus(), ZR_SESSION_READY);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(guest.errors.empty());
    for (const TestConsole* pConsole : {&host, &guest}) {
        for (const TestConsole::LogicMessage& message : pConsole->messages) {
            EXPECT_NE(message.uiMessage, kNWMsg_ReplicasDestroyed);
            EXPECT_NE(message.uiMessage, kNWMsg_SessionNotReady);
            EXPECT_NE(message.uiMessage, kNWMsg_NetworkData);
            EXPECT_NE(message.uiMessage, kNWMsg_ReplicasCreated);
        }
    }
    float afSeen[3] = {};
    guest.collection.GetReplicaField(hBall, 0, afSeen);
    EXPECT_NEAR(afSeen[0], ball.afPos[0], 0.01f);
}

// A peer announces replicas under the guest's own identity: one with a number the guest has yet to
// give is ignored, so that the guest's next replica takes a handle of its own; one below its
// counter (as a replica that a console of that identity left behind may be) is taken.
TEST_F(SessionConsoles, ACreationUnderThisConsolesIdentityNeverTakesAHandleItWillGive)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& guest = *consoles[1];
    const u32 uiIdentity = guest.collection.muiLocalUID;
    ASSERT_EQ(uiIdentity, 1u);
    const u32 uiNext = guest.collection.mpuiMaxReplicaUID[uiIdentity];
    ASSERT_GT(uiNext, 0u);
    const ReplicaDataHandle hAhead = uiIdentity << 29 | (uiNext + 2);
    const ReplicaDataHandle hBehind = uiIdentity << 29 | (uiNext - 1);
    const zrReference<zrConnection> fromHost = guest.session->getHost();
    guest.messages.clear();
    guest.session->accept(
        zrReceivedMessage(Message(kNWKitMsg_CreationPending,
                                  [&](zrBitBuffer& b) {
                                      b.writeUInt16(2);
                                      for (const ReplicaDataHandle h : {hAhead, hBehind}) {
                                          b.writeUInt32(kBallClass);
                                          b.writeUInt32(h);
                                          b.writeUInt32(0);
                                          for (int i = 0; i < 3; ++i)
                                              b.writeRangedFloat32(1.0f, -100.0f, 100.0f, 0.01f);
                                          b.writeUInt32(2);
                                          b.writeUInt32(3);
                                      }
                                  }),
                          fromHost, false));
    EXPECT_EQ(guest.collection.FindReplica(hAhead), nullptr);
    EXPECT_NE(guest.collection.FindOwnerFromHandle(hBehind), nullptr);
    ASSERT_EQ(guest.messages.size(), 1u);
    EXPECT_EQ(guest.messages[0].handles, std::vector<ReplicaDataHandle>{hBehind});

    const Ball ball{{1, 2, 3}, 4, 5};
    std::vector<ReplicaDataHandle> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(
            guest.collection.CreateLocalReplica(kBallClass, &ball, kReplicaUserFlag_None));
    EXPECT_EQ(made.front(), uiIdentity << 29 | uiNext);
    for (const ReplicaDataHandle hData : made) {
        EXPECT_EQ(guest.collection.FindOwnerFromHandle(hData), nullptr) << hData;
        EXPECT_NE(guest.collection.FindLocalReplica(hData), nullptr) << hData;
    }
}

// A stranger that holds the key and floods a peer with announcements from many connections of its
// own, between a newcomer's word and the host's list, gives up only its own words.
TEST_F(SessionConsoles, AStrangersAnnouncementsNeverPushOutANewcomersHeldWord)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& peer = *consoles[1];
    const auto connect = [&](const zrCommonAddr& addr) {
        return peer.net.getConnectionStore().create(
            zrReference<zrCommonAddr>(new zrCommonAddr(addr)), mGameID);
    };
    const zrCommonAddr real(0x7F000001, 9);
    const zrReference<zrConnection> newcomer = connect(real);
    peer.session->accept(Announcement(newcomer));
    for (u16 i = 0; i < 2 * zrSession::kMaxPeers; ++i)
        peer.session->accept(Announcement(connect(zrCommonAddr(0x7F000002, u16(100 + i)))));
    peer.session->accept(PeerList(peer, {real}));
    EXPECT_EQ(peer.session->getNumPeers(), 3u);
    EXPECT_TRUE(peer.session->isPeer(newcomer.get()));
}
