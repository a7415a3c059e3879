// Consoles leave a session while a guest is still joining it: the guest either goes on with those
// who stay or gives its join up, and is never left waiting on one who has gone.

#include "SessionConsoles.h"

#include <algorithm>

namespace {

constexpr int kFramesPerSecond = 1000 / 16; // the fixture's frames are 16 ms

bool HasLiveLinkTo(TestConsole& from, const TestConsole& to)
{
    const zrReference<zrConnection> link =
        from.net.getConnectionStore().find(*to.net.getLocalCommonAddr());
    return link && (link->getStatus() == ZR_CONNECTED || link->getStatus() == ZR_CONNECTING);
}

} // namespace

// The host names a member to the guest just as that member leaves: as the guest is accepted, or
// once its link to the member is up. The guest links to it while its session is shutting down. Once
// the member's session has ended the link goes too, and the guest makes the session whole with the
// two that stay, well before the host would let it go.
TEST_F(SessionConsoles, AGuestGoesOnWithoutAMemberThatLeavesWhileItJoins)
{
    for (const bool bLinkUp : {false, true}) {
        consoles.clear();
        ASSERT_TRUE(FormSession(3));
        TestConsole& host = *consoles[0];
        TestConsole& member = *consoles[1];
        TestConsole& leaver = *consoles[2];
        TestConsole& guest = Add();
        ASSERT_TRUE(guest.session->Join(host.Game()));
        ASSERT_TRUE(RunUntil([&] {
            const zrReference<zrConnection> link =
                guest.net.getConnectionStore().find(*leaver.net.getLocalCommonAddr());
            return link && link->getStatus() == (bLinkUp ? ZR_CONNECTED : ZR_CONNECTING);
        }));
        leaver.session->Leave();

        const int iBefore = zrSession::kJoinTimeoutMs / 1000 * kFramesPerSecond / 2;
        EXPECT_TRUE(RunUntil(
            [&] {
                return leaver.session->getStatus() == ZR_SESSION_NOT_CONNECTED &&
                       guest.session->getStatus() == ZR_SESSION_READY &&
                       host.session->getStatus() == ZR_SESSION_READY &&
                       member.session->getStatus() == ZR_SESSION_READY &&
                       guest.session->getNumPeers() == 3 && host.session->getNumPeers() == 3 &&
                       member.session->getNumPeers() == 3;
            },
            iBefore))
            << bLinkUp << ": guest " << int(guest.session->getStatus()) << " with "
            << guest.session->getNumPeers() << " peers";
        // Nothing is left of the link on either side, and nobody disagrees long enough to fail.
        Run(30 * kFramesPerSecond);
        EXPECT_FALSE(HasLiveLinkTo(leaver, guest)) << bLinkUp;
        EXPECT_FALSE(HasLiveLinkTo(guest, leaver)) << bLinkUp;
        EXPECT_EQ(int(guest.session->getStatus()), int(ZR_SESSION_READY)) << bLinkUp;
        EXPECT_EQ(guest.session->getHost(), guest.session->getConnection(0)) << bLinkUp;
        for (const auto& pConsole : consoles)
            EXPECT_TRUE(pConsole->errors.empty()) << bLinkUp << ": " << pConsole->errors.front();
    }
}
// The host leaves while the guest is still joining, at each step of the join once it has been
// accepted. The guest has never been in the session, so no host of its choosing follows: it gives
// its join up as a failed connect, while the member takes over; the guest can then join the new
// host.
TEST_F(SessionConsoles, AGuestWhoseHostLeavesBeforeItIsInGivesUpAndCanJoinTheHeir)
{
    struct Row {
        zrSessionStatus eMoment;
        std::vector<u32> told; ///< what the guest's logic hears, its failed join ending it
    };
    const Row rows[] = {
        {ZR_SESSION_CONNECTING_TO_PEERS,
         {kNWMsg_JoinAccepted, kNWMsg_SessionNotReady, kNWMsg_SessionEnded}},
        {ZR_SESSION_NOT_READY,
         {kNWMsg_JoinAccepted, kNWMsg_SessionNotReady, kNWMsg_ConnectedToPeers,
          kNWMsg_SessionNotReady, kNWMsg_SessionEnded}},
    };
    for (const auto& [eMoment, told] : rows) {
        consoles.clear();
        ASSERT_TRUE(FormSession(2));
        TestConsole& host = *consoles[0];
        TestConsole& heir = *consoles[1];
        TestConsole& guest = Add();
        ASSERT_TRUE(guest.session->Join(host.Game()));
        ASSERT_TRUE(RunUntil([&] { return guest.session->getStatus() == eMoment; }, 600));
        host.session->Leave();

        ASSERT_TRUE(RunUntil([&] {
            return guest.session->getStatus() == ZR_SESSION_NOT_CONNECTED &&
                   heir.session->IsHost() && heir.session->getStatus() == ZR_SESSION_READY &&
                   heir.session->getNumPeers() == 1;
        })) << int(eMoment)
            << ": guest " << int(guest.session->getStatus()) << " with "
            << guest.session->getNumPeers() << " peers, its host one of them "
            << guest.session->isPeer(guest.session->getHost().get());
        EXPECT_EQ(guest.SessionMessages(), told) << int(eMoment);
        EXPECT_TRUE(guest.errors.empty()) << int(eMoment);

        ASSERT_TRUE(guest.session->Join(heir.Game()));
        ASSERT_TRUE(RunUntil([&] {
            return guest.session->getStatus() == ZR_SESSION_READY &&
                   heir.session->getStatus() == ZR_SESSION_READY &&
                   guest.session->getNumPeers() == 2 && heir.session->getNumPeers() == 2;
        })) << int(eMoment);
        EXPECT_EQ(guest.session->getHost(), guest.session->getConnection(0));
        EXPECT_EQ(*guest.session->getHost()->getAddress(), *heir.net.getLocalCommonAddr());
    }
}

// A member whose link to the guest is up goes while the guest still waits for its link to another
// member (that one is busy for a while): the guest stops waiting for the one that has gone, and
// makes the session whole with the others once the last link is up.
TEST_F(SessionConsoles, AGuestStillLinkingToMembersStopsWaitingForOneThatHasGone)
{
    ASSERT_TRUE(FormSession(3));
    TestConsole& host = *consoles[0];
    TestConsole& busy = *consoles[1];
    TestConsole& leaver = *consoles[2];
    TestConsole& guest = Add();
    ASSERT_TRUE(guest.session->Join(host.Game()));
    ASSERT_TRUE(
        RunUntil([&] { return guest.session->getStatus() == ZR_SESSION_CONNECTING_TO_PEERS; }));
    busy.bAlive = false;
    ASSERT_TRUE(RunUntil([&] {
        const zrReference<zrConnection> link =
            guest.net.getConnectionStore().find(*leaver.net.getLocalCommonAddr());
        return link && link->getStatus() == ZR_CONNECTED;
    }));
    leaver.session->Leave();
    ASSERT_TRUE(RunUntil([&] { return !HasLiveLinkTo(guest, leaver); }, 3 * kFramesPerSecond));
    EXPECT_EQ(int(guest.session->getStatus()), int(ZR_SESSION_CONNECTING_TO_PEERS));
    busy.bAlive = true;

    EXPECT_TRUE(RunUntil(
        [&] {
            return std::ranges::all_of(consoles, [&](const auto& p) {
                return p.get() == &leaver || (p->session->getStatus() == ZR_SESSION_READY &&
                                              p->session->getNumPeers() == 3);
            });
        },
        zrSession::kJoinTimeoutMs / 1000 * kFramesPerSecond / 2))
        << "guest " << int(guest.session->getStatus()) << " with " << guest.session->getNumPeers()
        << " peers";
    EXPECT_EQ(guest.session->getConnection(guest.session->getLocalPeerIndex()),
              guest.session->getLocalConnection());
    for (const auto& pConsole : consoles)
        EXPECT_TRUE(pConsole->errors.empty()) << pConsole->errors.front();
}
