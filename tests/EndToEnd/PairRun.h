#pragma once

// Two real engines that play the sample's courtyard together over loopback, and what the tests
// check of such a run.

#include "EndToEnd/Tarrow.h"
#include "LobbyProcess.h"
#include "Platform/Online/zrGameInfo.h"
#include "Platform/Online/zrLANDiscovery.h"
#include "Support/FreePort.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

/// Waits, in real time, until the console has printed this.
inline bool Prints(const Tarrow& console, const std::string& text, int iSeconds = 120)
{
    for (int i = 0; i < iSeconds * 10; ++i) {
        if (console.Out().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

/// How the two consoles of a pair meet.
enum class Meeting {
    Lobby, ///< through a lobby of their own
    Lan, ///< on the local network, the guest asking the host's address on a port of the pair's own
};

/// One run of the courtyard by two engines, on loopback and the virtual clock. The host stands
/// still. The guest, started once the host is open for it, finds and joins the game, rolls into
/// the stack from beside the host's ball, comes back, lets its ball run out and leaves with −,
/// going off line a second later. Each console plays a fixed number of frames, the host enough to
/// see the guest go, and keeps its last picture and its sound.
class PairRun {
public:
    static constexpr int kHostFrames = 560, kGuestFrames = 520;

    /// Starts the lobby, if the pair meets there, and the host.
    explicit PairRun(Meeting eMeeting = Meeting::Lobby) : meMeeting(eMeeting)
    {
        if (meMeeting == Meeting::Lobby) {
            std::filesystem::create_directories(Path("files"));
            std::ofstream(Path("files") / "courtyard-notice.txt") << "Crates fall; balls roll.\n";
            mLobby = std::make_unique<LobbyProcess>(Path("events.jsonl"), Path("files"));
        }
        mHost = std::make_unique<Tarrow>(Arguments("host", kHostFrames, "", "-Host"));
    }

    /// Starts the guest once the host is open for it (the lobby lists its game, or it answers
    /// searches), so that the guest's first search finds it; false when the host never said so.
    [[nodiscard]] bool Join()
    {
        if (!Prints(*mHost, meMeeting == Meeting::Lobby
                                ? "The lobby lists the courtyard."
                                : "Hosting the courtyard; waiting for a second player."))
            return false;
        mGuest = std::make_unique<Tarrow>(Arguments("guest", kGuestFrames,
                                                    "150 0 stick 0 1\n225 0 stick 0 -1\n"
                                                    "300 0 stick 0 0\n"
                                                    "400 0 press minus\n405 0 release minus\n",
                                                    "-Join"));
        return true;
    }

    void Wait()
    {
        guest = mGuest->Wait();
        host = mHost->Wait();
    }

    [[nodiscard]] std::filesystem::path Path(const std::string& name) const
    {
        return mDir.Path() / name;
    }
    [[nodiscard]] std::string HostOut() const { return mHost->Out(); }
    [[nodiscard]] std::string GuestOut() const { return mGuest ? mGuest->Out() : std::string(); }
    [[nodiscard]] u16 LanPort() const { return muiLanPort; }
    /// The game ports of the host and the guest.
    [[nodiscard]] u16 GamePort(bool bHost) const { return bHost ? muiHostPort : muiGuestPort; }

    RunResult host, guest;

private:
    std::vector<std::string> Arguments(const std::string& who, int iFrames,
                                       const std::string& input, const char* pszRole) const
    {
        const std::filesystem::path inputPath = Path(who + ".input");
        std::ofstream(inputPath) << "0 0 press a\n10 0 release a\n" << input;
        std::vector<std::string> arguments = {
            "--headless",   "--virtual-clock",
            "--frames",     std::to_string(iFrames),
            "--input",      inputPath,
            "--sound",      Path(who + ".wav"),
            "--screenshot", Path(who + ".png"),
            "--net-port",   std::to_string(who == "host" ? muiHostPort : muiGuestPort),
            pszRole};
        if (meMeeting == Meeting::Lobby) {
            arguments.insert(arguments.end(),
                             {"--lobby", "127.0.0.1:" + std::to_string(mLobby->Port())});
        } else {
            arguments.insert(arguments.end(),
                             {"--lan", "--lan-port", std::to_string(muiLanPort), "-Lan"});
            if (pszRole == std::string_view("-Join"))
                arguments.insert(arguments.end(), {"-HostAddress", "127.0.0.1"});
        }
        return arguments;
    }

    Meeting meMeeting;
    u16 muiLanPort = FreePort(); ///< the pair's own, so that other pairs do not hear its searches
    u16 muiHostPort = FreePort(), muiGuestPort = FreePort();
    TempDir mDir;
    std::unique_ptr<LobbyProcess> mLobby;
    std::unique_ptr<Tarrow> mHost, mGuest;
};

/// What a console said that follows from the run alone: where and in which frame things
/// happened, not who the lobby said it was.
inline std::vector<std::string> TimedLines(const std::string& out)
{
    std::vector<std::string> lines;
    for (const char* pszStart : {"Joined the host's game", "The crate at", "The host says",
                                 "Leaving the game", "The other player has left", "Seen from"}) {
        const std::vector<std::string> found = LinesStarting(out, pszStart);
        lines.insert(lines.end(), found.begin(), found.end());
    }
    return lines;
}

/// The guest joined before its input began to roll its ball.
inline void ExpectJoinedBeforeItsInput(const RunResult& guest)
{
    const std::regex joined(R"(Joined the host's game in frame ([0-9]+))");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(guest.out, match, joined)) << guest.out;
    EXPECT_LT(std::stoi(match[1]), 150) << "the guest joined after its input began";
}

/// Two runs of one pair said the same of where and when things happened, and gave the same
/// pictures and sound, bit for bit.
inline void ExpectTheSameRun(const PairRun& run, const PairRun& again)
{
    ASSERT_EQ(again.guest.iStatus, 0) << again.guest.err;
    ASSERT_EQ(again.host.iStatus, 0) << again.host.err;
    EXPECT_EQ(TimedLines(again.host.out), TimedLines(run.host.out));
    EXPECT_EQ(TimedLines(again.guest.out), TimedLines(run.guest.out));
    for (const char* pszFile : {"host.png", "guest.png", "host.wav", "guest.wav"}) {
        const std::string first = ReadText(run.Path(pszFile));
        EXPECT_GT(first.size(), 1000u) << pszFile;
        EXPECT_TRUE(first == ReadText(again.Path(pszFile))) << pszFile << " differs";
    }
}

/// The game that the console on loopback answering searches on this port hosts, as anyone on the
/// network can learn it, key and all; null when no answer comes within a second.
inline zrReference<zrGameInfo> FindGameOnLan(u16 uiLanPort)
{
    constexpr u32 kLoopback = 0x7F000001;
    zrLANDiscoveryClient search;
    if (!search.search(kLoopback, uiLanPort))
        return {};
    for (int i = 0; i < 500 && search.getFound().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        search.pump();
    }
    return search.getFound().empty() ? zrReference<zrGameInfo>() : search.getFound()[0].gameInfo;
}
