// What other consoles send is never trusted beyond what they own: forged, misdirected and broken
// messages change nothing.

#include "BaseUtils/Math/BUMatrix3.h"
#include "Engine/Network/NWCompressMgr.h"
#include "SessionConsoles.h"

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

TEST_F(SessionConsoles, ForgedAndBrokenMessagesChangeNothing)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& host = *consoles[0];
    TestConsole& a = *consoles[1];
    TestConsole& victim = *consoles[2];
    const Ball ball{{1, 2, 3}, 4, 5};
    const ReplicaDataHandle hOfA = a.collection.CreateLocalReplica(kBallClass, &ball, 0);
    const ReplicaDataHandle hOfVictim = victim.collection.CreateLocalReplica(kBallClass, &ball, 0);
    const ReplicaDataHandle hOfHost = host.collection.CreateLocalReplica(kBallClass, &ball, 0);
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
        {"a join reply replayed by the host outside a join", fromHost, kZrMsg_JoinReply,
         [&](zrBitBuffer& b) {
             b.writeBool(true);
             b.writeBits(forgedID.bytes.data(), 64);
             b.writeBits(mGameKey.bytes.data(), 128);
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
    const auto reply = Message(kZrMsg_JoinReply, [&](zrBitBuffer& b) {
        b.writeBool(true);
        b.writeBits(mGameID.bytes.data(), 64);
        b.writeBits(mGameKey.bytes.data(), 128);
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

TEST_F(SessionConsoles, AJoinReplyCountsOnlyFromTheHostDuringTheJoin)
{
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    TestConsole& joiner = Add();
    ReachTheHost(host, joiner, [&](int i) { Run(i); });

    const zrReference<zrConnection> stranger = joiner.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, 9)), mGameID);
    const zrSecurityID forgedID{{6, 6, 6, 6, 6, 6, 6, 6}};
    const auto reply = Message(kZrMsg_JoinReply, [&](zrBitBuffer& b) {
        b.writeBool(true);
        b.writeBits(forgedID.bytes.data(), 64);
        b.writeBits(mGameKey.bytes.data(), 128);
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
        EXPECT_TRUE(
            link->send(zrReference<zrMessage>(new zrMessage(kZrMsg_JoinRequest, false)), true));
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

TEST_F(SessionConsoles, AStrangerThatAnnouncesItselfToAPeerIsLetGoInTime)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& peer = *consoles[1];
    const zrReference<zrConnection> stranger = peer.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, 9)), mGameID);
    const auto announce = [&] {
        return Message(kZrMsg_Consistency, [](zrBitBuffer& b) {
            b.writeUChar8(5);
            b.writeUInt32(0);
        });
    };
    peer.session->accept(zrReceivedMessage(announce(), stranger, false));
    EXPECT_EQ(peer.session->getNumPeers(), 3u);
    EXPECT_EQ(peer.session->getStatus(), ZR_SESSION_NOT_READY);
    // A second newcomer waits its turn: one at a time.
    const zrReference<zrConnection> another = peer.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, 10)), mGameID);
    peer.session->accept(zrReceivedMessage(announce(), another, false));
    EXPECT_EQ(peer.session->getNumPeers(), 3u);

    ASSERT_TRUE(RunUntil([&] { return peer.session->getNumPeers() == 2 && AllReady(); },
                         int(zrSession::kJoinTimeoutMs / 16) + 120));
    EXPECT_TRUE(peer.errors.empty()); // let go before the session's own limit
}

TEST_F(SessionConsoles, AReplicaMadeAndUnmadeInOnePeriodIsNeverAnnounced)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& owner = *consoles[0];
    TestConsole& peer = *consoles[1];
    const Ball ball{{1, 2, 3}, 4, 5};
    const ReplicaDataHandle hData = owner.collection.CreateLocalReplica(kBallClass, &ball, 0);
    owner.collection.DestroyLocalReplica(hData);
    peer.messages.clear();
    Run(30);
    EXPECT_EQ(peer.collection.FindReplica(hData), nullptr);
    EXPECT_TRUE(peer.messages.empty());
    EXPECT_EQ(owner.collection.FindReplica(hData), nullptr);
}

TEST_F(SessionConsoles, APeerListFromTheHostThatNamesAStrangerForcesALeaveAndDropsNobody)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& peer = *consoles[2];
    struct Counter : zrSessionListener {
        int iForced = 0;
        void onForceLeave() override { ++iForced; }
    } counter;
    peer.session->registerListener(&counter);
    const auto list = [&](bool bWithStranger) {
        return Message(kZrMsg_PeerList, [&](zrBitBuffer& b) {
            b.writeUInt32(bWithStranger ? 2 : 1);
            peer.session->getConnection(0)->getAddress()->serialize(&b);
            if (bWithStranger)
                zrCommonAddr(0x7F000001, 9).serialize(&b);
        });
    };
    const zrReference<zrConnection> fromHost = peer.session->getHost();
    peer.session->accept(zrReceivedMessage(list(true), fromHost, false));
    EXPECT_EQ(counter.iForced, 1);
    Run(30);
    EXPECT_EQ(peer.session->getNumPeers(), 3u);
    // From anyone but the host a list counts for nothing; from the host it drops who it omits.
    peer.session->accept(zrReceivedMessage(list(false), peer.session->getConnection(1), false));
    Run(30);
    EXPECT_EQ(peer.session->getNumPeers(), 3u);
    peer.session->accept(zrReceivedMessage(list(false), fromHost, false));
    ASSERT_TRUE(RunUntil([&] { return peer.session->getNumPeers() == 2; }));
    EXPECT_EQ(counter.iForced, 1);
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
    const ReplicaDataHandle hOfA = a.collection.CreateLocalReplica(kBallClass, &ball, 0);
    const ReplicaDataHandle hOfVictim = victim.collection.CreateLocalReplica(kBallClass, &ball, 0);
    (void)host.collection.CreateLocalReplica(kBallClass, &ball, 0);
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
    const auto seed = [](const std::function<void(zrBitBuffer&)>& write) {
        zrBitBuffer b;
        write(b);
        const auto bytes = b.getData();
        return std::vector<u8>(bytes.begin(), bytes.end());
    };
    const auto entry = [&](zrBitBuffer& b, ReplicaDataHandle hData) {
        b.writeUInt32(kBallClass);
        b.writeUInt32(hData);
        b.writeUInt32(0);
        for (int i = 0; i < 3; ++i)
            b.writeRangedFloat32(1.0f, -100.0f, 100.0f, 0.01f);
        b.writeUInt32(7);
        b.writeUInt32(8);
    };
    const std::pair<u16, std::vector<u8>> seeds[] = {
        {kZrMsg_Consistency, seed([&](zrBitBuffer& b) {
             b.writeUChar8(1);
             b.writeUInt32(1);
             fromA->getAddress()->serialize(&b);
             b.writeBool(true);
         })},
        {kNWKitMsg_Logic, seed([](zrBitBuffer& b) {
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
        {kNWKitMsg_FullReplicaFrame, seed([&](zrBitBuffer& b) {
             b.writeUInt16(2);
             b.writeUInt32(hOfA);
             b.writeUInt32(0x20000555);
             b.writeUInt16(2);
             entry(b, hOfA);
             entry(b, 0x20000555);
         })},
        {kNWKitMsg_CreationPending, seed([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             entry(b, 0x20000556);
         })},
        {kNWKitMsg_DirtyNonReliable, seed([&](zrBitBuffer& b) {
             b.writeUInt16(1);
             b.writeUInt32(kBallClass);
             b.writeUInt32(hOfA);
             b.writeUInt32(1000);
             const u8 uiSet = 0b110;
             b.writeBits(&uiSet, 3);
             for (int i = 0; i < 3; ++i)
                 b.writeRangedFloat32(5.0f, -100.0f, 100.0f, 0.01f);
             b.writeUInt32(1);
             b.writeUInt32(2);
         })},
        {kNWKitMsg_DestructionPending, seed([&](zrBitBuffer& b) {
             b.writeUInt16(2);
             b.writeUInt32(0x20000555);
             b.writeUInt32(0x20000556);
         })},
        {kNWKitMsg_GameInfoChanged, seed([](zrBitBuffer& b) { NWGameInfo().serializeInfo(b); })},
        {kNWKitMsg_ReplicaRequest, {0}},
        {kZrMsg_JoinReply, seed([](zrBitBuffer& b) { b.writeBool(false); })},
    };

    const std::vector<u8> theirs = SnapshotOf(victim, fromHost.get());
    const std::vector<u8> gameBefore =
        seed([&](zrBitBuffer& b) { victim.session->GetGameInfo()->serializeInfo(b); });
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
    EXPECT_EQ(seed([&](zrBitBuffer& b) { victim.session->GetGameInfo()->serializeInfo(b); }),
              gameBefore);
    EXPECT_EQ(victim.session->getNumPeers(), 3u);
    // The session goes on, and agrees again once the peer's honest account arrives.
    zrBitBuffer honest;
    a.session->getSessionData()[a.session->getLocalPeerIndex()]->serialize(&honest);
    const auto bytes = honest.getData();
    victim.session->accept(zrReceivedMessage(
        zrReference<zrMessage>(new zrMessage(kZrMsg_Consistency, bytes.data(), u32(bytes.size()))),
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
            zrReceivedMessage(zrReference<zrMessage>(new zrMessage(kZrMsg_Consistency, bytes.data(),
                                                                   u32(bytes.size()))),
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
    (void)peer.collection.CreateLocalReplica(kBallClass, &ball, 0);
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
    // A newcomer announces itself to the peer, which lists it last.
    const zrReference<zrConnection> newcomer = peer.net.getConnectionStore().create(
        zrReference<zrCommonAddr>(new zrCommonAddr(0x7F000001, 9)), mGameID);
    peer.session->accept(zrReceivedMessage(Message(kZrMsg_Consistency,
                                                   [](zrBitBuffer& b) {
                                                       b.writeUChar8(3);
                                                       b.writeUInt32(0);
                                                   }),
                                           newcomer, false));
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
