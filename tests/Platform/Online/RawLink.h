#pragma once

#include "Platform/Online/zrByteBuffer.h"
#include "Platform/Online/zrLobbyProtocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

/// A link to the lobby spoken by hand, as a stranger would: requests go out when flushed, and
/// replies are taken only when asked for.
class RawLink {
    using Clock = std::chrono::steady_clock;
    static constexpr u32 kLoopback = 0x7F000001;

public:
    /// A link from the loopback address `uiFrom` (any when 0).
    explicit RawLink(u16 uiPort, u32 uiFrom = 0)
    {
        ENetAddress from{};
        from.host = SwapBytes(uiFrom);
        mpHost = enet_host_create(uiFrom ? &from : nullptr, 1, zrLobbyProtocol::kNumChannels, 0, 0);
        ENetAddress address{};
        address.host = SwapBytes(kLoopback);
        address.port = uiPort;
        mpPeer = enet_host_connect(mpHost, &address, zrLobbyProtocol::kNumChannels,
                                   zrLobbyProtocol::kConnectMagic);
        ENetEvent event;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        while (!mbOpen && Clock::now() < end) {
            if (enet_host_service(mpHost, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                mbOpen = true;
        }
    }
    ~RawLink() { enet_host_destroy(mpHost); }
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    [[nodiscard]] bool IsOpen() const { return mbOpen; }

    /// Sends `uiPackets` requests of `uiBytes` each, in fragments as the network library would,
    /// but for the last fragment of each: the lobby's side holds them, never complete.
    void SendAllButTheLastFragments(u32 uiBytes, u32 uiPackets, u32 uiLeftOut = 1)
    {
        constexpr u32 kFragment = 1'200;
        const u32 uiCount = (uiBytes + kFragment - 1) / kFragment;
        const std::vector<u8> data(kFragment, 0x5A);
        for (u32 k = 0; k < uiPackets; ++k) {
            const u16 uiStart = u16(1 + k * uiCount);
            for (u32 n = 0; n + uiLeftOut < uiCount; ++n) {
                // A reliable command is taken only from a datagram that says when it was sent.
                struct [[gnu::packed]] {
                    ENetProtocolHeader header;
                    ENetProtocolSendFragment fragment;
                } datagram{};
                datagram.header.peerID =
                    htons(u16(mpPeer->outgoingPeerID |
                              mpPeer->outgoingSessionID << ENET_PROTOCOL_HEADER_SESSION_SHIFT |
                              ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
                datagram.header.sentTime = htons(u16(enet_time_get()));
                ENetProtocolSendFragment& f = datagram.fragment;
                f.header.command = u8(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT) |
                                   u8(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
                f.header.channelID = 0;
                f.header.reliableSequenceNumber = htons(u16(uiStart + n));
                f.startSequenceNumber = htons(uiStart);
                f.dataLength = htons(u16(kFragment));
                f.fragmentCount = htonl(uiCount);
                f.fragmentNumber = htonl(n);
                f.totalLength = htonl(uiBytes);
                f.fragmentOffset = htonl(n * kFragment);
                const ENetBuffer buffers[2] = {{&datagram, sizeof(datagram)},
                                               {const_cast<u8*>(data.data()), kFragment}};
                (void)enet_socket_send(mpHost->socket, &mpPeer->address, buffers, 2);
            }
        }
    }

    void Send(u32 uiKind, const zrByteBuffer& body)
    {
        zrByteBuffer frame;
        frame.writeUInt32(uiKind);
        frame.writeUInt32(++muiNumber);
        std::vector<u8> bytes(frame.getData().begin(), frame.getData().end());
        bytes.insert(bytes.end(), body.getData().begin(), body.getData().end());
        enet_peer_send(mpPeer, 0,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    void Flush() { enet_host_flush(mpHost); }
    /// Sends and resends what is queued, and throws away what came.
    void Pump()
    {
        ENetEvent event;
        while (enet_host_service(mpHost, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }

    /// The next reply's result, its fields in `fields`; false when none comes in five seconds.
    bool Take(s32& iResult, zrByteBuffer& fields)
    {
        ENetEvent event;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            if (enet_host_service(mpHost, &event, 10) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                return false;
            if (event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            fields = zrByteBuffer({event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            (void)fields.readUInt32();
            (void)fields.readUInt32();
            iResult = fields.readInt32();
            return fields.ok();
        }
        return false;
    }
    s32 Ask(u32 uiKind, const zrByteBuffer& body, zrByteBuffer* pFields = nullptr)
    {
        Send(uiKind, body);
        s32 iResult = 1;
        zrByteBuffer fields;
        EXPECT_TRUE(Take(iResult, fields));
        if (pFields)
            *pFields = std::move(fields);
        return iResult;
    }

    /// Authenticates `uiCount` new ids from `uiFirst` on, a few hundred at a time; how many the
    /// lobby took, until a reply fails to come.
    int AuthenticateMany(u64 uiFirst, u64 uiCount)
    {
        int iTaken = 0;
        for (u64 uiDone = 0; uiDone < uiCount;) {
            const u64 uiBatch = std::min<u64>(500, uiCount - uiDone);
            for (u64 i = 0; i < uiBatch; ++i)
                Send(zrLobbyProtocol::kAuthenticate, Authentication(uiFirst + uiDone++));
            Flush();
            for (u64 i = 0; i < uiBatch; ++i) {
                s32 iResult = 1;
                zrByteBuffer fields;
                if (!Take(iResult, fields))
                    return iTaken;
                iTaken += iResult == zrLobbyProtocol::kResultOk;
            }
        }
        return iTaken;
    }

    static zrByteBuffer Authentication(u64 uiConsoleId)
    {
        zrByteBuffer body;
        body.writeUInt32(7);
        body.writeUInt64(uiConsoleId);
        body.writeString("T0");
        body.writeBlob(std::array<u8, zrLobbyProtocol::kSecretSize>{u8(uiConsoleId), 1});
        return body;
    }
    void SignIn(u64 uiConsoleId)
    {
        zrByteBuffer auth;
        ASSERT_EQ(Ask(zrLobbyProtocol::kAuthenticate, Authentication(uiConsoleId), &auth),
                  zrLobbyProtocol::kResultOk);
        (void)auth.readInt32();
        zrByteBuffer login;
        login.writeUInt64(auth.readUInt64());
        login.writeBlob(auth.readBlob(zrLobbyProtocol::kTicketSize));
        ASSERT_EQ(Ask(zrLobbyProtocol::kLogin, login), zrLobbyProtocol::kResultOk);
    }

private:
    ENetHost* mpHost = nullptr;
    ENetPeer* mpPeer = nullptr;
    u32 muiNumber = 0;
    bool mbOpen = false;
};
