#include "EndToEnd/PairRun.h"
#include "EndToEnd/Tarrow.h"
#include "LobbyProcess.h"
#include "Platform/Online/zrConnection.h"
#include "Platform/Online/zrGameInfo.h"
#include "Platform/Online/zrLANDiscovery.h"
#include "Platform/Online/zrMessage.h"
#include "Platform/Online/zrNetImpl.h"
#include "Support/FreePort.h"
#include "Support/JSONReader.h"
#include "Support/ReadPNG.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct Place {
    float x = NAN, y = NAN, z = NAN;
};

/// The two places of the first line that begins so: "... (x, y, z) ... (x, y, z).".
std::pair<Place, Place> PlacesIn(const std::string& out, const std::string& start)
{
    const size_t uiAt = out.find(start);
    if (uiAt == std::string::npos)
        return {};
    const std::string line = out.substr(uiAt, out.find('\n', uiAt) - uiAt);
    std::pair<Place, Place> places;
    const std::regex number(R"(\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\))");
    auto it = std::sregex_iterator(line.begin(), line.end(), number);
    for (Place* pPlace : {&places.first, &places.second}) {
        if (it == std::sregex_iterator())
            break;
        *pPlace = {std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3])};
        ++it;
    }
    return places;
}

void ExpectSamePlace(const Place& a, const Place& b, const char* pszWhat)
{
    EXPECT_NEAR(a.x, b.x, 0.05f) << pszWhat;
    EXPECT_NEAR(a.y, b.y, 0.05f) << pszWhat;
    EXPECT_NEAR(a.z, b.z, 0.05f) << pszWhat;
}

Place operator-(const Place& a, const Place& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const Place& a, const Place& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Place Cross(const Place& a, const Place& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Place Unit(const Place& a)
{
    const float fLength = std::sqrt(Dot(a, a));
    return {a.x / fLength, a.y / fLength, a.z / fLength};
}

/// Where a picture was taken from, as the sample tells it on the line after the one given.
struct View {
    Place eye, at, up;
    float fHeight = NAN; ///< The full vertical angle, in radians.
    float fAspect = NAN; ///< Width over height.
};

View ViewAfter(const std::string& out, const std::string& start)
{
    const std::regex line(
        R"(Seen from \((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\) along \((-?[0-9.]+), (-?[0-9.]+), )"
        R"((-?[0-9.]+)\) up \((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\), ([0-9.]+) radians high, )"
        R"(([0-9.]+) wide to high\.)");
    const size_t uiAt = out.find(start);
    std::smatch match;
    if (uiAt == std::string::npos ||
        !std::regex_search(out.begin() + std::ptrdiff_t(uiAt), out.end(), match, line))
        return {};
    const auto F = [&](int i) { return std::stof(match[i]); };
    return {{F(1), F(2), F(3)}, {F(4), F(5), F(6)}, {F(7), F(8), F(9)}, F(10), F(11)};
}

/// A ball as a picture shows it: its centre in pixels from the top left, and its radius.
struct Disc {
    float fX = NAN, fY = NAN, fRadius = NAN;
};

/// Where a pinhole camera that looks along `at`, with `up` above and the world's x to the right
/// when it looks along z, puts a ball of this radius, on a picture of the given size.
Disc Project(const View& view, const Place& centre, float fRadius, u32 uiWidth, u32 uiHeight)
{
    const Place forward = Unit(view.at);
    const Place right = Unit(Cross(view.up, forward));
    const Place up = Cross(forward, right);
    const Place d = centre - view.eye;
    const float fDepth = Dot(d, forward);
    const float fHalfHeight = fDepth * std::tan(0.5f * view.fHeight); // metres, at that depth
    const float fPixelsPerMetre = 0.5f * float(uiHeight) / fHalfHeight;
    return {0.5f * float(uiWidth) +
                Dot(d, right) * fPixelsPerMetre * float(uiHeight) / float(uiWidth) * view.fAspect,
            0.5f * float(uiHeight) - Dot(d, up) * fPixelsPerMetre, fRadius * fPixelsPerMetre};
}

// By hue, so that the shaded side counts too.
bool IsTeal(GXColor c)
{
    return c.r * 100 < 45 * c.g && c.g > 40 && std::abs(c.g - c.b) * 100 < 35 * c.g;
}

bool IsMagenta(GXColor c)
{
    return c.g * 100 < 40 * c.r && c.b * 100 > 50 * c.r && c.r > 50;
}

/// The ball's colour is in the picture where the camera puts the ball, and nowhere else. Where the
/// other ball stands nearer the camera, it hides what lies behind it. The camera follows the
/// console's own ball.
void ExpectBallInPicture(const GXImage& image, bool (*pIsColour)(GXColor), const View& view,
                         const Place& centre, const Place& other, bool bFollowed,
                         const char* pszWhat)
{
    constexpr float kBallRadius = 0.5f;
    ASSERT_GT(image.uiWidth, 0u) << pszWhat;
    const Disc ball = Project(view, centre, kBallRadius, image.uiWidth, image.uiHeight);
    const Disc front = Project(view, other, kBallRadius, image.uiWidth, image.uiHeight);
    ASSERT_TRUE(std::isfinite(ball.fX) && std::isfinite(ball.fY) && std::isfinite(ball.fRadius))
        << pszWhat << ": the console did not say where its camera stood";
    const bool bHidden = front.fRadius > ball.fRadius; // the nearer looks larger
    u32 uiInside = 0, uiInsideOfColour = 0, uiAway = 0;
    for (u32 y = 0; y < image.uiHeight; ++y) {
        for (u32 x = 0; x < image.uiWidth; ++x) {
            const float fX = float(x) + 0.5f, fY = float(y) + 0.5f;
            const float fDistance = std::hypot(fX - ball.fX, fY - ball.fY);
            const bool bOfColour = pIsColour(image.At(x, y));
            if (fDistance < 0.9f * ball.fRadius &&
                !(bHidden && std::hypot(fX - front.fX, fY - front.fY) < 1.1f * front.fRadius)) {
                ++uiInside;
                uiInsideOfColour += bOfColour;
            }
            uiAway += bOfColour && fDistance > 1.3f * ball.fRadius;
        }
    }
    // A run may end with one ball out of the picture or wholly behind the other: then it must show
    // nowhere else. So too where the guest, coming back, has
    // knocked the host's ball towards the camera: the crates and planters that stand between the
    // camera and the ball it follows may hide it there.
    if (uiInside == 0 || (!bFollowed && ball.fRadius > 1.15f * front.fRadius)) {
        EXPECT_LT(uiAway, 20u) << pszWhat << " may be hidden, and shows nowhere else";
        return;
    }
    // A quarter of it shows at least. Its stripes are half white, and the crates and urns that the
    // guest has knocked about may stand before it, so a tenth of it at least shows its colour: a
    // ball drawn elsewhere or not at all shows none. The picture is the run's last, taken a few
    // seconds after the console told where the balls rest, and a ball may have settled a little
    // since: a rim of its colour may show beyond where it was told to stand.
    EXPECT_GT(float(uiInside), 0.25f * std::numbers::pi_v<float> * ball.fRadius * ball.fRadius)
        << pszWhat;
    EXPECT_GT(float(uiInsideOfColour), 0.1f * float(uiInside)) << pszWhat;
    EXPECT_LT(uiAway, uiInside / 20) << pszWhat;
}

} // namespace

// The host advertises the courtyard through the lobby, the guest finds and joins it, rolls its
// ball into the stack and leaves. The host waits for its first guest, and from then on each
// console hands over what the other sent in the frame after the other sent it, so that a run
// repeats frame for frame: a second pair, played at the same time, shows the same pictures and
// plays the same sound. The first run's pictures show both balls where the consoles agree they
// stand.
TEST(TwoPlayers, EachSeesTheOtherBallWhereItIsAndTheCratesThatTheGuestKnocksOver)
{
    PairRun run, again;
    ASSERT_TRUE(run.Join()) << run.HostOut();
    ASSERT_TRUE(again.Join()) << again.HostOut();
    run.Wait();
    again.Wait();
    const RunResult& hostRun = run.host;
    const RunResult& guestRun = run.guest;
    ASSERT_EQ(guestRun.iStatus, 0) << guestRun.err;
    ASSERT_EQ(hostRun.iStatus, 0) << hostRun.err;
    ExpectJoinedBeforeItsInput(guestRun);
    EXPECT_THAT(hostRun.out, testing::HasSubstr("The other player has left")) << hostRun.out;

    ExpectTheSameRun(run, again);

    // The host shows the lobby's notice; each console learns the other's seat from its player
    // record; the guest greets the host, which welcomes it and tells it of each crate that falls.
    EXPECT_THAT(hostRun.out, testing::HasSubstr("The lobby's notice: Crates fall; balls roll.\n"));
    EXPECT_THAT(hostRun.out, testing::HasSubstr("Player 2 plays on the other console."));
    EXPECT_THAT(guestRun.out, testing::HasSubstr("Player 1 plays on the other console."));
    EXPECT_THAT(hostRun.out,
                testing::HasSubstr("The guest speaks version 3; this console speaks 3."));
    EXPECT_THAT(guestRun.out,
                testing::HasSubstr("The host welcomes this console: 6 crates stand."));
    EXPECT_THAT(guestRun.out, testing::HasSubstr("This console is off line."));
    const std::regex told(R"(The host says ([0-9]+) crates still stand\.)");
    int iStanding = 6;
    for (auto it = std::sregex_iterator(guestRun.out.begin(), guestRun.out.end(), told);
         it != std::sregex_iterator(); ++it)
        EXPECT_EQ(std::stoi((*it)[1]), --iStanding) << guestRun.out;
    EXPECT_LT(iStanding, 6) << guestRun.out;
    const std::regex signedIn(R"(On the online services as user ([1-9][0-9]*) of console [1-9])");
    EXPECT_TRUE(std::regex_search(hostRun.out, signedIn)) << hostRun.out;
    EXPECT_TRUE(std::regex_search(guestRun.out, signedIn)) << guestRun.out;

    // Where each console saw both balls: the guest as it left, the host once it had gone.
    const auto [guestOwn, guestSawHost] = PlacesIn(guestRun.out, "Leaving the game");
    const auto [hostSawGuest, hostOwn] = PlacesIn(hostRun.out, "The other player has left");
    ExpectSamePlace(guestOwn, hostSawGuest, "the guest's ball");
    ExpectSamePlace(guestSawHost, hostOwn, "the host's ball");

    // The guest's ball alone knocks crates over, on the host too, and each that falls at the
    // guest's is one that fell at the host's: the host keeps the crates.
    const auto Fallen = [](const std::string& out) {
        std::set<std::string> stood;
        const std::regex crate(R"(The crate at (\([^)]*\)) is knocked over)");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), crate);
             it != std::sregex_iterator(); ++it)
            stood.insert((*it)[1]);
        return stood;
    };
    const std::set<std::string> fallenAtHost = Fallen(hostRun.out);
    const std::set<std::string> fallenAtGuest = Fallen(guestRun.out);
    EXPECT_FALSE(fallenAtHost.empty()) << hostRun.out;
    EXPECT_FALSE(fallenAtGuest.empty()) << guestRun.out;
    EXPECT_TRUE(std::ranges::includes(fallenAtHost, fallenAtGuest)) << guestRun.out << hostRun.out;

    // Each picture shows both balls where the two consoles agree they stand: its own teal one
    // and the other's magenta one, each where that console's camera puts it.
    const View hostView = ViewAfter(hostRun.out, "The other player has left");
    const View guestView = ViewAfter(guestRun.out, "Leaving the game");
    const GXImage hostPicture = ReadPNG(run.Path("host.png"));
    const GXImage guestPicture = ReadPNG(run.Path("guest.png"));
    ExpectBallInPicture(hostPicture, IsTeal, hostView, hostOwn, guestOwn, true,
                        "the host's, at the host");
    ExpectBallInPicture(hostPicture, IsMagenta, hostView, guestOwn, hostOwn, false,
                        "the guest's, at the host");
    ExpectBallInPicture(guestPicture, IsTeal, guestView, guestOwn, hostOwn, true,
                        "the guest's, at the guest");
    ExpectBallInPicture(guestPicture, IsMagenta, guestView, hostOwn, guestOwn, false,
                        "the host's, at the guest");

    // The lobby's log has the three events, one JSON object a line, stamped with the lobby's
    // clock; each crate that falls leaves one standing fewer.
    std::string log;
    for (int i = 0; i < 50 && log.find("session_end") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = ReadText(run.Path("events.jsonl"));
    }
    std::istringstream lines(log);
    std::vector<std::string> seen;
    int iLogged = 6;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(JSONReader(line).IsOneValue()) << line;
        EXPECT_THAT(line, testing::StartsWith(R"({"category": 1, "event": {)"));
        std::smatch name;
        if (std::regex_search(line, name, std::regex(R"x("event": "([a-z_]+)")x")))
            seen.push_back(name[1]);
        if (seen.empty() || seen.back() == "session_start")
            continue; // it may come before the lobby has told the time
        std::smatch utc;
        ASSERT_TRUE(std::regex_search(line, utc, std::regex(R"x("utc": ([0-9]+))x"))) << line;
        EXPECT_NEAR(std::stod(utc[1]), double(std::time(nullptr)), 600.0) << line;
        std::smatch standing;
        if (seen.back() == "crate_down" &&
            std::regex_search(line, standing, std::regex(R"x("crates_standing": ([0-9]+))x"))) {
            EXPECT_EQ(std::stoi(standing[1]), --iLogged) << line;
        }
    }
    EXPECT_THAT(seen, testing::IsSupersetOf({"session_start", "crate_down", "session_end"}));
}

// Two engines on the local network, without a lobby: the guest asks the host's address for its
// game, hears how many crates stand there, joins, is welcomed, leaves and goes off line. The host
// answers the search and takes the guest while it waits for it, so that a second pair, played at
// the same time on a port of its own, shows the same pictures and plays the same sound.
TEST(TwoPlayers, FindEachOtherOnTheLocalNetworkByAddressTheSameWayEachTime)
{
    PairRun run(Meeting::Lan), again(Meeting::Lan);
    ASSERT_TRUE(run.Join()) << run.HostOut();
    ASSERT_TRUE(again.Join()) << again.HostOut();
    run.Wait();
    again.Wait();
    const RunResult& hostRun = run.host;
    const RunResult& guestRun = run.guest;
    ASSERT_EQ(guestRun.iStatus, 0) << guestRun.err;
    ASSERT_EQ(hostRun.iStatus, 0) << hostRun.err;

    EXPECT_THAT(guestRun.out, testing::HasSubstr("On the local network at "));
    EXPECT_THAT(
        guestRun.out,
        testing::HasSubstr("Found a courtyard on the local network with 6 crates standing."));
    EXPECT_THAT(guestRun.out,
                testing::HasSubstr("The host welcomes this console: 6 crates stand."));
    EXPECT_THAT(guestRun.out, testing::HasSubstr("This console is off line."));
    EXPECT_THAT(hostRun.out,
                testing::HasSubstr("The guest speaks version 3; this console speaks 3."));
    EXPECT_THAT(hostRun.out, testing::HasSubstr("Player 2 plays on the other console."));
    EXPECT_THAT(hostRun.out, testing::HasSubstr("The other player has left")) << hostRun.out;
    ExpectJoinedBeforeItsInput(guestRun);

    ExpectTheSameRun(run, again);
}

namespace {

/// A console that learnt the game's key from the host's answer to a LAN search, as anyone on the
/// network can, and speaks to both consoles of a pair as if it were joining them: it announces
/// itself, names itself in a peer list, and sends replicas' news and logic messages of its own.
class Intruder {
public:
    static constexpr u16 kConsistency = 12, kPeerList = 13, kLogic = 29, kFullFrame = 30,
                         kCreations = 31, kChanges = 33, kDestructions = 34, kGameInfo = 35;

    /// Asks the pair's host for its game; false when no answer comes.
    bool LearnTheKey(u16 uiLanPort)
    {
        mGame = FindGameOnLan(uiLanPort);
        if (!mGame)
            return false;
        zrNetStartParams params;
        params.m_gamePort = 0;
        return mNet.start(params) && (mNet.pump(), true) &&
               mNet.getSocketRouter().getKeyMap().registerKey(mGame->m_secID, mGame->m_secKey);
    }
    void Link(u16 uiGamePort)
    {
        const zrReference<zrConnection> link = mNet.getConnectionStore().create(
            zrReference<zrCommonAddr>(new zrCommonAddr(kLoopback, uiGamePort)), mGame->m_secID);
        if (link->connect())
            mLinks.push_back(link);
    }
    /// One round of words to every console linked, and a pump of the network.
    void Speak()
    {
        (void)mNet.receiveAll();
        mNet.dispatchAll();
        ++muiRound;
        for (const zrReference<zrConnection>& link : mLinks) {
            if (link->getStatus() != ZR_CONNECTED)
                continue;
            muiConnected |= 1;
            for (const u16 uiType : {kConsistency, kPeerList, kLogic, kFullFrame, kCreations,
                                     kChanges, kDestructions, kGameInfo})
                (void)link->send(Junk(uiType), true);
        }
        (void)mNet.sendAll();
    }
    [[nodiscard]] bool WasHeard() const { return muiConnected != 0; }
    ~Intruder() { mNet.stop(); }

private:
    static constexpr u32 kLoopback = 0x7F000001;

    /// Well-formed words where that is easy (an announcement that holds every console's
    /// replicas, a peer list that names the intruder), bytes of a simple generator otherwise.
    zrReference<zrMessage> Junk(u16 uiType)
    {
        zrBitBuffer bits;
        if (uiType == kConsistency) {
            bits.writeUChar8(u8(muiRound % 8));
            bits.writeUInt32(1);
            mNet.getLocalCommonAddr()->serialize(&bits);
            bits.writeBool(true);
        } else if (uiType == kPeerList) {
            bits.writeUInt32(1);
            mNet.getLocalCommonAddr()->serialize(&bits);
        } else {
            for (u32 i = 0; i < 16 + muiRound % 48; ++i)
                bits.writeUChar8(u8((muiRound * 2654435761u + i * 40503u) >> 13));
        }
        const auto bytes = bits.getData();
        return zrReference<zrMessage>(new zrMessage(uiType, bytes.data(), u32(bytes.size())));
    }

    zrNetImpl mNet;
    zrReference<zrGameInfo> mGame;
    std::vector<zrReference<zrConnection>> mLinks;
    u32 muiRound = 0;
    u32 muiConnected = 0;
};

} // namespace

// A third console that learnt the key from the host's answer to a search announces itself to
// both consoles of a pair and sends them junk while they play: neither takes it in, and they play
// the same game, frame for frame, as a pair that nobody disturbs.
TEST(TwoPlayers, PlayOnUndisturbedWhileAStrangerWithTheKeySendsJunkToBoth)
{
    PairRun quiet(Meeting::Lan), attacked(Meeting::Lan);
    ASSERT_TRUE(quiet.Join()) << quiet.HostOut();
    ASSERT_TRUE(attacked.Join()) << attacked.HostOut();
    const auto said = [&](const char* pszText) {
        return attacked.GuestOut().find(pszText) != std::string::npos;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!said("Joined the host's game") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(said("Joined the host's game")) << attacked.GuestOut();
    Intruder intruder;
    ASSERT_TRUE(intruder.LearnTheKey(attacked.LanPort()));
    intruder.Link(attacked.GamePort(false));
    intruder.Link(attacked.GamePort(true));
    while (!said("Leaving the game") && std::chrono::steady_clock::now() < until) {
        intruder.Speak();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    quiet.Wait();
    attacked.Wait();
    EXPECT_TRUE(intruder.WasHeard());
    ASSERT_EQ(attacked.guest.iStatus, 0) << attacked.guest.err;
    ASSERT_EQ(attacked.host.iStatus, 0) << attacked.host.err;
    EXPECT_THAT(attacked.host.out, testing::Not(testing::HasSubstr("Player 3")));
    EXPECT_THAT(attacked.guest.out, testing::Not(testing::HasSubstr("Player 3")));
    ExpectJoinedBeforeItsInput(attacked.guest);
    ExpectTheSameRun(quiet, attacked);
}

TEST(TwoPlayers, TheLogsReaderRefusesWhatIsNotOneJSONValue)
{
    for (const char* pszGood : {R"({"a": [1, -2.5, "x\"y", true, null], "b": {}})", "[]", "0"})
        EXPECT_TRUE(JSONReader(pszGood).IsOneValue()) << pszGood;
    for (const char* pszBad : {R"({"a": })", R"({"a" 1})", "[1,]", R"({"a": 1} {})", R"("\q")",
                               "{\"a\": \"\x01\"}", "01.", ""})
        EXPECT_FALSE(JSONReader(pszBad).IsOneValue()) << pszBad;
}
