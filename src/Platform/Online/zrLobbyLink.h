#pragma once

#include "Platform/Online/zrCommonAddr.h"
#include "Platform/Online/zrRemoteTask.h"

#include <map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

/// One link to the lobby service, with its own port, and the requests waiting on it. Opening and
/// closing never wait: `close` ends the link at once, pumped or not. Main thread only.
class zrLobbyLink {
public:
    enum class State_e : u8 { kClosed, kConnecting, kOpen, kLost };

    zrLobbyLink() = default;
    ~zrLobbyLink() { close(); }
    zrLobbyLink(const zrLobbyLink&) = delete;
    zrLobbyLink& operator=(const zrLobbyLink&) = delete;

    /// False when the address is unusable or no port could be opened.
    [[nodiscard]] bool open(const zrCommonAddr& lobby);
    void close();
    /// Takes what has arrived: replies complete their tasks; a link gone silent becomes Lost. Under
    /// the virtual clock it first waits, a few real seconds at most, for the link to open and for
    /// the reply to every request sent, so that each reply is seen in the first pump after its
    /// request went out.
    void pump();
    [[nodiscard]] State_e getState() const { return meState; }

    /// Sends (or queues until open) a request whose reply completes `task`; the task fails when
    /// no reply comes within ten seconds or the link is lost.
    void request(u32 uiKind, const zrByteBuffer& body, const zrReference<zrRemoteTask>& task);

private:
    struct Pending {
        u32 uiKind = 0;
        std::vector<u8> frame;
        zrReference<zrRemoteTask> task;
        bool bLate = false; ///< the wire was waited for once in vain: no more waits for it
    };

    void drain();
    [[nodiscard]] bool isAwaiting() const;
    void onReply(std::span<const u8> frame);
    void failAll(zrTaskStatus eStatus);

    _ENetHost* mpHost = nullptr;
    _ENetPeer* mpPeer = nullptr;
    std::map<u32, Pending> mPending;
    u32 muiNextRequest = 1;
    State_e meState = State_e::kClosed;
    bool mbOpeningLate = false; ///< as `Pending::bLate`, for the link's opening
};
