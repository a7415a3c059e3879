#pragma once

#include "Platform/Online/zrAnswerBudget.h"
#include "Platform/Online/zrGameInfo.h"

#include <vector>

/// Answers searches on the local network with the hosted game's information: a UDP port of its
/// own (50000 unless told otherwise), read without waiting in `pump`, and also while the kit waits
/// for the wire (zrWire.h). It answers only a question at least as long as its answer, and a few
/// a second at most to one address. Main thread only.
class zrLANDiscoveryServer {
public:
    static constexpr u16 kDefaultPort = 50000;

    zrLANDiscoveryServer() = default;
    ~zrLANDiscoveryServer() { stop(); }
    zrLANDiscoveryServer(const zrLANDiscoveryServer&) = delete;
    zrLANDiscoveryServer& operator=(const zrLANDiscoveryServer&) = delete;

    /// Opens `uiPort` on `uiAddress` (host order; 0 is any address). False when it cannot.
    [[nodiscard]] bool start(const zrReference<zrGameInfo>& gameInfo, u32 uiAddress, u16 uiPort);
    void setGameInfo(const zrReference<zrGameInfo>& gameInfo) { mGameInfo = gameInfo; }
    void pump();
    void stop();
    [[nodiscard]] bool isRunning() const { return miSocket >= 0; }

private:
    zrReference<zrGameInfo> mGameInfo;
    zrAnswerBudget mAnswers;
    int miSocket = -1;
};

/// Searches the local network for hosted games: sends a question to a port and collects the
/// answers as game infos of the game's class. Main thread only.
class zrLANDiscoveryClient {
public:
    struct Found {
        zrReference<zrGameInfo> gameInfo;
        u32 uiAddress = 0; ///< who answered, host order
    };

    zrLANDiscoveryClient() = default;
    ~zrLANDiscoveryClient() { stop(); }
    zrLANDiscoveryClient(const zrLANDiscoveryClient&) = delete;
    zrLANDiscoveryClient& operator=(const zrLANDiscoveryClient&) = delete;

    /// Reads dotted IPv4 text ("192.168.1.20") into `uiAddress`, host order; false for other text.
    [[nodiscard]] static bool parseAddress(const char* szText, u32& uiAddress);
    /// Asks `uiAddress` (host order: the broadcast address, or one console) on `uiPort`. With
    /// `bAwaitAnswer`, the next pump waits for the first answer as the kit waits for the wire: on
    /// the virtual clock only, for a console alone in its process, a few real seconds at most
    /// (zrWire.h), so that the search is answered in the same frame run after run.
    [[nodiscard]] bool search(u32 uiAddress, u16 uiPort, bool bAwaitAnswer = false);
    /// Takes the answers that have come; each console once.
    void pump();
    void stop();
    [[nodiscard]] const std::vector<Found>& getFound() const { return mFound; }
    /// The first answer was waited for in vain.
    [[nodiscard]] bool isLate() const { return mbLate; }

private:
    void take();

    std::vector<Found> mFound;
    int miSocket = -1;
    bool mbAwaiting = false; ///< the next pump waits for the first answer
    bool mbLate = false;
};
