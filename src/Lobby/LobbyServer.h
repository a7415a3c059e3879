#pragma once

#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrCommonAddr.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

struct LobbyOptions {
    u32 uiBindAddress = 0x7F000001; ///< host order; loopback unless told otherwise
    u16 uiPort = 28910;
    std::filesystem::path eventLog;       ///< JSON lines; none when empty
    std::filesystem::path publisherFiles; ///< the one directory files are served from
};

/// The online services' stand-in: accounts, the lobby gateway, advertised sessions, server time,
/// the event log and the publisher's files, on one UDP port. Single-threaded.
class LobbyServer {
public:
    explicit LobbyServer(LobbyOptions options);
    ~LobbyServer();

    /// False, with the reason in `error`, when the port cannot be opened.
    [[nodiscard]] bool Open(std::string& error);
    /// Serves what arrives within `uiWaitMs`.
    void Serve(u32 uiWaitMs);
    [[nodiscard]] u16 GetPort() const { return muiBoundPort; }

private:
    struct Client {
        u64 uiUserId = 0;
        u32 uiConnectionId = 0;
        bool bLoggedIn = false;
    };
    struct Session {
        u32 uiVersion = 0;
        _ENetPeer* pOwner = nullptr;
        std::array<u8, zrCommonAddr::kRecordSize> hostAddress{};
        std::vector<u8> record;
        u32 uiPlayers = 0;
    };

    void OnRequest(_ENetPeer* pPeer, std::span<const u8> frame);
    void OnGone(_ENetPeer* pPeer);
    s32 Authenticate(zrByteBuffer& in, zrByteBuffer& out);
    s32 Login(Client& client, zrByteBuffer& in, zrByteBuffer& out);
    s32 CreateSession(_ENetPeer* pPeer, zrByteBuffer& in, zrByteBuffer& out);
    s32 UpdateSession(_ENetPeer* pPeer, zrByteBuffer& in);
    s32 DeleteSession(_ENetPeer* pPeer, zrByteBuffer& in);
    s32 FindSessions(zrByteBuffer& in, zrByteBuffer& out) const;
    s32 LogEvent(zrByteBuffer& in);
    s32 ListFiles(zrByteBuffer& in, zrByteBuffer& out) const;
    s32 GetFile(zrByteBuffer& in, zrByteBuffer& out) const;

    LobbyOptions mOptions;
    _ENetHost* mpHost = nullptr;
    std::map<_ENetPeer*, Client> mClients;
    std::map<u64, u64> mAccounts;               ///< console id -> user id
    std::map<std::array<u8, 16>, u64> mTickets; ///< ticket -> user id
    std::map<u64, Session> mSessions;
    std::FILE* mpEventLog = nullptr;
    std::random_device mEntropy;
    u64 muiNextUserId = 1;
    u32 muiNextConnectionId = 1;
    u16 muiBoundPort = 0;
};
