#include "Lobby/LobbyServer.h"

#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrUtility.h"

#include <enet/enet.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>

using namespace zrLobbyProtocol;

namespace {

constexpr size_t kMaxClients = 256;
// A console may run on a simulated clock and pump its link only every thirty frames, which on a
// busy machine can be seconds apart: it counts as gone only after a long silence.
constexpr u32 kClientTimeoutMinMs = 30'000;
constexpr u32 kClientTimeoutMaxMs = 60'000;

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

LobbyServer::LobbyServer(LobbyOptions options) : mOptions(std::move(options)) {}

LobbyServer::~LobbyServer()
{
    if (mpHost)
        enet_host_destroy(mpHost);
    if (mpEventLog)
        std::fclose(mpEventLog);
}

bool LobbyServer::Open(std::string& error)
{
    if (enet_initialize() != 0) {
        error = "the network library did not start";
        return false;
    }
    ENetAddress address{};
    address.host = SwapBytes(mOptions.uiBindAddress);
    address.port = mOptions.uiPort;
    mpHost = enet_host_create(&address, kMaxClients, kNumChannels, 0, 0);
    if (!mpHost) {
        error = "port " + std::to_string(mOptions.uiPort) + " cannot be opened";
        return false;
    }
    ENetAddress bound{};
    enet_socket_get_address(mpHost->socket, &bound);
    muiBoundPort = bound.port;
    if (!mOptions.eventLog.empty()) {
        mpEventLog = std::fopen(mOptions.eventLog.c_str(), "a");
        if (!mpEventLog) {
            error = mOptions.eventLog.string() + " cannot be written";
            return false;
        }
    }
    return true;
}

void LobbyServer::Serve(u32 uiWaitMs)
{
    ENetEvent event;
    int iResult = enet_host_service(mpHost, &event, uiWaitMs);
    while (iResult > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (event.data != kConnectMagic)
                enet_peer_reset(event.peer);
            else {
                enet_peer_timeout(event.peer, 0, kClientTimeoutMinMs, kClientTimeoutMaxMs);
                mClients[event.peer] = Client{};
            }
            break;
        case ENET_EVENT_TYPE_DISCONNECT: OnGone(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnRequest(event.peer, {event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
        iResult = enet_host_service(mpHost, &event, 0);
    }
    enet_host_flush(mpHost);
}

void LobbyServer::OnGone(ENetPeer* pPeer)
{
    mClients.erase(pPeer);
    // A host that has gone takes its sessions with it.
    std::erase_if(mSessions, [pPeer](const auto& entry) { return entry.second.pOwner == pPeer; });
}

void LobbyServer::OnRequest(ENetPeer* pPeer, std::span<const u8> frame)
{
    const auto it = mClients.find(pPeer);
    if (it == mClients.end())
        return;
    Client& client = it->second;
    zrByteBuffer in(frame);
    const u32 uiKind = in.readUInt32();
    const u32 uiNumber = in.readUInt32();
    if (!in.ok())
        return;
    zrByteBuffer out;
    s32 iResult = kResultRefused;
    const bool bOpen = uiKind == kAuthenticate || uiKind == kLogin;
    if (client.bLoggedIn || bOpen) {
        switch (uiKind) {
        case kAuthenticate: iResult = Authenticate(in, out); break;
        case kLogin: iResult = Login(client, in, out); break;
        case kServerTime:
            out.writeUInt32(u32(std::time(nullptr)));
            iResult = kResultOk;
            break;
        case kCreateSession: iResult = CreateSession(pPeer, in, out); break;
        case kUpdateSession: iResult = UpdateSession(pPeer, in); break;
        case kDeleteSession: iResult = DeleteSession(pPeer, in); break;
        case kFindSessions: iResult = FindSessions(in, out); break;
        case kLogEvent: iResult = LogEvent(in); break;
        case kListPublisherFiles: iResult = ListFiles(in, out); break;
        case kGetPublisherFile: iResult = GetFile(in, out); break;
        default: iResult = kResultMalformed;
        }
    }
    if (iResult != kResultOk)
        out = zrByteBuffer();
    zrByteBuffer reply;
    reply.writeUInt32(uiKind);
    reply.writeUInt32(uiNumber);
    reply.writeInt32(iResult);
    std::vector<u8> bytes(reply.getData().begin(), reply.getData().end());
    bytes.insert(bytes.end(), out.getData().begin(), out.getData().end());
    enet_peer_send(pPeer, 0,
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

s32 LobbyServer::Authenticate(zrByteBuffer& in, zrByteBuffer& out)
{
    (void)in.readUInt32(); // the title: every title is served
    const u64 uiConsoleId = in.readUInt64();
    (void)in.readString(64);
    if (!in.ok())
        return kResultMalformed;
    const auto [it, bNew] = mAccounts.try_emplace(uiConsoleId, muiNextUserId);
    if (bNew)
        ++muiNextUserId;
    std::array<u8, kTicketSize> ticket{};
    for (u8& b : ticket)
        b = u8(mEntropy());
    mTickets[ticket] = it->second;
    out.writeInt32(bNew ? kResultAuthNoError : kResultAuthNameExists);
    out.writeUInt64(it->second);
    out.writeBlob(ticket);
    return kResultOk;
}

s32 LobbyServer::Login(Client& client, zrByteBuffer& in, zrByteBuffer& out)
{
    const u64 uiUserId = in.readUInt64();
    const auto ticketBytes = in.readBlob(kTicketSize);
    std::array<u8, kTicketSize> ticket{};
    if (!in.ok() || ticketBytes.size() != kTicketSize)
        return kResultMalformed;
    std::copy(ticketBytes.begin(), ticketBytes.end(), ticket.begin());
    const auto it = mTickets.find(ticket);
    if (it == mTickets.end() || it->second != uiUserId)
        return kResultRefused;
    mTickets.erase(it); // a ticket serves once
    client.uiUserId = uiUserId;
    client.uiConnectionId = muiNextConnectionId++;
    client.bLoggedIn = true;
    out.writeUInt32(client.uiConnectionId);
    return kResultOk;
}

s32 LobbyServer::CreateSession(ENetPeer* pPeer, zrByteBuffer& in, zrByteBuffer& out)
{
    Session session;
    session.uiVersion = in.readUInt32();
    u64 uiId = in.readUInt64();
    const auto address = in.readBlob(zrCommonAddr::kRecordSize);
    const auto record = in.readBlob(kMaxRecordSize);
    if (!in.ok() || address.size() != zrCommonAddr::kRecordSize)
        return kResultMalformed;
    std::copy(address.begin(), address.end(), session.hostAddress.begin());
    session.record.assign(record.begin(), record.end());
    session.pOwner = pPeer;
    if (uiId == 0) {
        do
            uiId = u64(mEntropy()) << 32 | mEntropy();
        while (uiId == 0 || mSessions.contains(uiId));
    } else if (const auto it = mSessions.find(uiId);
               it != mSessions.end() && it->second.pOwner != pPeer) {
        return kResultRefused;
    }
    mSessions[uiId] = std::move(session);
    out.writeUInt64(uiId);
    return kResultOk;
}

s32 LobbyServer::UpdateSession(ENetPeer* pPeer, zrByteBuffer& in)
{
    const u64 uiId = in.readUInt64();
    const u32 uiPlayers = in.readUInt32();
    const auto record = in.readBlob(kMaxRecordSize);
    if (!in.ok())
        return kResultMalformed;
    const auto it = mSessions.find(uiId);
    if (it == mSessions.end() || it->second.pOwner != pPeer)
        return kResultNotFound;
    it->second.uiPlayers = uiPlayers;
    it->second.record.assign(record.begin(), record.end());
    return kResultOk;
}

s32 LobbyServer::DeleteSession(ENetPeer* pPeer, zrByteBuffer& in)
{
    const u64 uiId = in.readUInt64();
    const auto it = mSessions.find(uiId);
    if (!in.ok())
        return kResultMalformed;
    if (it == mSessions.end() || it->second.pOwner != pPeer)
        return kResultNotFound;
    mSessions.erase(it);
    return kResultOk;
}

s32 LobbyServer::FindSessions(zrByteBuffer& in, zrByteBuffer& out) const
{
    const u32 uiVersion = in.readUInt32();
    const u32 uiMost = in.readUInt32();
    if (!in.ok())
        return kResultMalformed;
    std::vector<const std::pair<const u64, Session>*> found;
    for (const auto& entry : mSessions) {
        if (found.size() < uiMost && entry.second.uiVersion == uiVersion)
            found.push_back(&entry);
    }
    out.writeUInt32(u32(found.size()));
    for (const auto* pEntry : found) {
        out.writeUInt64(pEntry->first);
        out.writeBlob(pEntry->second.hostAddress);
        out.writeBlob(pEntry->second.record);
    }
    return kResultOk;
}

s32 LobbyServer::LogEvent(zrByteBuffer& in)
{
    const u32 uiCategory = in.readUInt32();
    const auto deflated = in.readBlob(kMaxEventSize);
    if (!in.ok())
        return kResultMalformed;
    std::vector<char> text(kMaxEventSize);
    u32 uiSize = u32(text.size());
    if (zrCompression::decompress(deflated.data(), u32(deflated.size()), text.data(), uiSize) != 1)
        return kResultMalformed;
    if (mpEventLog) {
        // One event a line; a line break inside it would split the record, so it goes as a space.
        std::replace(text.begin(), text.begin() + uiSize, '\n', ' ');
        std::fprintf(mpEventLog, "{\"category\": %u, \"event\": %.*s}\n", uiCategory, int(uiSize),
                     text.data());
        std::fflush(mpEventLog);
    }
    return kResultOk;
}

s32 LobbyServer::ListFiles(zrByteBuffer& in, zrByteBuffer& out) const
{
    const std::string wanted = in.readString(255);
    const u32 uiFirst = in.readUInt32();
    const u32 uiMost = in.readUInt32();
    if (!in.ok())
        return kResultMalformed;
    std::vector<std::pair<std::string, u32>> files;
    std::error_code error;
    if (!mOptions.publisherFiles.empty()) {
        for (const auto& entry :
             std::filesystem::directory_iterator(mOptions.publisherFiles, error)) {
            std::string name = entry.path().filename().string();
            if ((wanted.empty() || name == wanted) && entry.is_regular_file(error) &&
                !entry.is_symlink(error) && entry.file_size(error) <= kMaxFileSize)
                files.emplace_back(std::move(name), u32(entry.file_size(error)));
        }
    }
    std::sort(files.begin(), files.end());
    // Never more than the caller has room for, from the first it asked for.
    const size_t uiBegin = std::min<size_t>(uiFirst, files.size());
    const size_t uiEnd = uiBegin + std::min<size_t>(uiMost, files.size() - uiBegin);
    out.writeUInt32(u32(uiEnd - uiBegin));
    for (size_t i = uiBegin; i < uiEnd; ++i) {
        out.writeString(files[i].first);
        out.writeUInt32(files[i].second);
    }
    return kResultOk;
}

s32 LobbyServer::GetFile(zrByteBuffer& in, zrByteBuffer& out) const
{
    const std::string name = in.readString(255);
    if (!in.ok())
        return kResultMalformed;
    // Only a plain name inside the one directory: no separators, no way up, no links out.
    if (mOptions.publisherFiles.empty() || !IsPlainName(name))
        return kResultNotFound;
    const std::filesystem::path path = mOptions.publisherFiles / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        return kResultNotFound;
    if (std::filesystem::file_size(path, error) > kMaxFileSize || error)
        return kResultTooLarge;
    std::ifstream file(path, std::ios::binary);
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(file)), {});
    if (!file.good() && !file.eof())
        return kResultNotFound;
    out.writeBlob(bytes);
    return kResultOk;
}
