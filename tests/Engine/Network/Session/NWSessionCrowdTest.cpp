// Strangers that know the game's key crowd a session's host and members with requests and
// announcements that never lead anywhere: a real newcomer still gets in.

#include "SessionConsoles.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr float kFramesPerSecond = 1000.0f / 16.0f; // the fixture's frames are 16 ms

/// Loopback addresses of strangers, apart from the consoles' own 127.0.0.1.
constexpr u32 StrangerAddress(u32 i)
{
    return 0x7F000002 + i;
}

zrReference<zrMessage> JoinRequest()
{
    return zrReference<zrMessage>(new zrMessage(ZR_SESSION_MSG_JOIN_REQUEST, false));
}

/// Put ahead of a console's session, it hands over every message but those it is told to take:
/// these it keeps, as a slow or busy path would.
struct Holdup : zrDispatchInterceptor {
    std::function<bool(const zrReceivedMessage&)> takes;
    std::vector<zrReceivedMessage> taken;

    bool accept(const zrReceivedMessage& message) override
    {
        if (!takes || !takes(message))
            return false;
        taken.push_back(message);
        return true;
    }
    /// Puts itself ahead of the console's session.
    void Install(TestConsole& console)
    {
        zrConnectionStore& store = console.net.getConnectionStore();
        store.unregisterDispatchInterceptor(console.session.get());
        store.registerDispatchInterceptor(this);
        store.registerDispatchInterceptor(console.session.get());
    }
};

} // namespace

// Nine connections from one stranger's address ask the host to join, again and again, and never
// finish; each one the host lets go is replaced at once. A guest from another address still gets
// in, within the time the host gives one joiner that does not finish.
TEST_F(SessionConsoles, AGuestJoinsWhileAStrangerKeepsNineRequestsWaiting)
{
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    constexpr size_t kStrangers = 9;
    struct Asker {
        std::unique_ptr<Stranger> stranger;
        zrReference<zrConnection> link;
        int iFramesToAsk = 0;
    };
    std::vector<Asker> askers(kStrangers);
    u32 uiReplaced = 0;
    const auto pump = [&] {
        Run(1);
        for (Asker& asker : askers) {
            if (!asker.stranger || asker.link->getStatus() == ZR_DISCONNECTED) {
                uiReplaced += asker.stranger != nullptr;
                asker.link.release();
                asker.stranger = std::make_unique<Stranger>(mGameID, mGameKey, StrangerAddress(0));
                asker.link = asker.stranger->Link(host);
                asker.iFramesToAsk = 0;
            }
            asker.stranger->Pump();
            if (asker.link->getStatus() == ZR_CONNECTED && --asker.iFramesToAsk <= 0) {
                EXPECT_TRUE(asker.link->send(JoinRequest(), true));
                asker.iFramesToAsk = int(kFramesPerSecond);
            }
        }
    };
    for (int i = 0; i < 60; ++i)
        pump();

    TestConsole& guest = Add();
    ASSERT_TRUE(guest.session->Join(host.Game()));
    int iFrames = 0;
    const int iLimit = int(100 * kFramesPerSecond);
    while (iFrames < iLimit && !(AllReady() && host.session->getNumPeers() == 2)) {
        pump();
        ++iFrames;
    }
    const float fSeconds = float(iFrames) / kFramesPerSecond;
    EXPECT_LT(fSeconds, float(zrSession::kJoinTimeoutMs) / 1000.0f + 2.0f)
        << "the guest joined after " << fSeconds << " s, if at all";
    EXPECT_GE(uiReplaced, 1u); // the host let a stranger go, and it came back
    EXPECT_TRUE(host.errors.empty());
}

// A host that drops a guest's request (its queue was full) is asked again, and the guest joins.
TEST_F(SessionConsoles, AGuestWhoseRequestIsDroppedAsksAgain)
{
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    Holdup dropped;
    dropped.takes = [&](const zrReceivedMessage& message) {
        return message.getMessage()->getType() == ZR_SESSION_MSG_JOIN_REQUEST &&
               dropped.taken.empty();
    };
    dropped.Install(host);
    TestConsole& guest = Add();
    ASSERT_TRUE(guest.session->Join(host.Game()));
    const int iAskAgain = int(float(zrSession::kJoinAskAgainMs) / 1000.0f * kFramesPerSecond);
    Run(iAskAgain - 10);
    EXPECT_EQ(dropped.taken.size(), 1u);
    EXPECT_EQ(guest.session->getStatus(), ZR_SESSION_CONNECTED_TO_HOST);
    EXPECT_TRUE(RunUntil([&] { return AllReady() && host.session->getNumPeers() == 2; }, 60));
    host.net.getConnectionStore().unregisterDispatchInterceptor(&dropped);
}

// A host that takes a guest's connection but never answers its requests: the guest asks again
// every little while, then gives up as on a host it cannot reach, and its session ends.
TEST_F(SessionConsoles, AGuestWhoseRequestsAreNeverAnsweredGivesUp)
{
    ASSERT_TRUE(FormSession(1));
    TestConsole& host = *consoles[0];
    Holdup mute;
    mute.takes = [](const zrReceivedMessage& message) {
        return message.getMessage()->getType() == ZR_SESSION_MSG_JOIN_REQUEST;
    };
    mute.Install(host);
    TestConsole& guest = Add();
    ASSERT_TRUE(guest.session->Join(host.Game()));
    const auto ended = [&] {
        return std::ranges::count(guest.SessionMessages(), u32(kNWMsg_SessionEnded)) > 0;
    };
    const int iGiveUp = int(float(zrSession::kJoinGiveUpMs) / 1000.0f * kFramesPerSecond);
    ASSERT_TRUE(
        RunUntil([&] { return guest.session->getStatus() == ZR_SESSION_CONNECTED_TO_HOST; }, 60));
    Run(iGiveUp - 30);
    EXPECT_FALSE(ended());
    EXPECT_EQ(mute.taken.size(), zrSession::kJoinGiveUpMs / zrSession::kJoinAskAgainMs);
    EXPECT_TRUE(RunUntil(ended, 60));
    EXPECT_EQ(guest.session->getStatus(), ZR_SESSION_NOT_CONNECTED);
    EXPECT_EQ(host.session->getNumPeers(), 1u);
    host.net.getConnectionStore().unregisterDispatchInterceptor(&mute);
}

// A host that holds every request of a guest and answers one just before the guest would give up
// still gets it; one that answers just after finds it gone.
TEST_F(SessionConsoles, AGuestTakesAnAnswerJustBeforeItWouldGiveUpAndNoneAfter)
{
    for (const int iMs :
         {int(zrSession::kJoinGiveUpMs) - 100, int(zrSession::kJoinGiveUpMs) + 100}) {
        ASSERT_TRUE(FormSession(1));
        TestConsole& host = *consoles[0];
        Holdup held;
        held.takes = [](const zrReceivedMessage& message) {
            return message.getMessage()->getType() == ZR_SESSION_MSG_JOIN_REQUEST;
        };
        held.Install(host);
        TestConsole& guest = Add();
        ASSERT_TRUE(guest.session->Join(host.Game()));
        ASSERT_TRUE(RunUntil(
            [&] { return guest.session->getStatus() == ZR_SESSION_CONNECTED_TO_HOST; }, 60));
        Run(int(float(iMs) / 1000.0f * kFramesPerSecond));
        host.net.getConnectionStore().unregisterDispatchInterceptor(&held);
        ASSERT_FALSE(held.taken.empty());
        // The host hears the first request only now, and answers it at once.
        (void)host.session->accept(held.taken.front());
        const bool bInTime = iMs < int(zrSession::kJoinGiveUpMs);
        EXPECT_EQ(RunUntil([&] { return AllReady() && host.session->getNumPeers() == 2; }, 120),
                  bInTime)
            << iMs;
        EXPECT_EQ(std::ranges::count(guest.SessionMessages(), u32(kNWMsg_SessionEnded)),
                  bInTime ? 0 : 1)
            << iMs;
        EXPECT_TRUE(RunUntil([&] { return host.session->getNumPeers() == (bInTime ? 2u : 1u); }))
            << iMs;
        consoles.clear();
    }
}

// Strangers on nine addresses of their own announce themselves to a member, one word each, after
// a newcomer's word and before the host's list has named the newcomer: the store of held words
// then has lost the newcomer's. The newcomer says it again, and every console takes it in.
TEST_F(SessionConsoles, ANewcomerIsTakenInByAMemberThatStrangersOnManyAddressesCrowd)
{
    ASSERT_TRUE(FormSession(2));
    TestConsole& host = *consoles[0];
    TestConsole& member = *consoles[1];
    std::vector<std::unique_ptr<Stranger>> strangers;
    std::vector<zrReference<zrConnection>> links;
    for (u32 i = 0; i < zrSession::kMaxPeers + 1; ++i) {
        strangers.push_back(std::make_unique<Stranger>(mGameID, mGameKey, StrangerAddress(i)));
        links.push_back(strangers.back()->Link(member));
    }
    const auto pump = [&](int iFrames) {
        for (int i = 0; i < iFrames; ++i) {
            Run(1);
            for (const auto& stranger : strangers)
                stranger->Pump();
        }
    };
    pump(20);
    for (const zrReference<zrConnection>& link : links)
        ASSERT_EQ(link->getStatus(), ZR_CONNECTED);

    // The host's list is held up on its way to the member until the strangers have spoken.
    Holdup late;
    late.takes = [&](const zrReceivedMessage& message) {
        return message.getMessage()->getType() == ZR_SESSION_MSG_PEER_LIST;
    };
    late.Install(member);
    TestConsole& newcomer = Add();
    ASSERT_TRUE(newcomer.session->Join(host.Game()));
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& stranger : strangers)
            stranger->Pump();
        return !late.taken.empty() && newcomer.session->getNumPeers() == 3;
    }));
    pump(3); // the newcomer's word reaches the member, which holds it
    EXPECT_EQ(member.session->getNumPeers(), 2u);

    zrBitBuffer account;
    member.session->getSessionData()[member.session->getLocalPeerIndex()]->serialize(&account);
    const auto bytes = account.getData();
    for (const zrReference<zrConnection>& link : links)
        EXPECT_TRUE(link->send(zrReference<zrMessage>(new zrMessage(
                                   ZR_SESSION_MSG_CONSISTENCY, bytes.data(), u32(bytes.size()))),
                               true));
    pump(3);
    member.net.getConnectionStore().unregisterDispatchInterceptor(&late);
    for (const zrReceivedMessage& list : late.taken)
        (void)member.session->accept(list);

    EXPECT_TRUE(RunUntil(
        [&] {
            for (const auto& stranger : strangers)
                stranger->Pump();
            return AllReady() && host.session->getNumPeers() == 3 &&
                   member.session->getNumPeers() == 3 && newcomer.session->getNumPeers() == 3;
        },
        int(3 * kFramesPerSecond)));
    for (const auto& console : consoles)
        EXPECT_TRUE(console->errors.empty());
}
