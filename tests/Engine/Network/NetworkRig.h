#pragma once

#include "API/APIComScore.h"
#include "API/APINetwork.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "LobbyProcess.h"
#include "Support/FreePort.h"
#include "Support/TestEngine.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

/// A game object that keeps every network message it gets, payloads copied, and answers the
/// advertising request with the session it was given.
class SessionManager final : private GOGameObj {
public:
    struct Received {
        u32 uiMessage = 0;
        std::vector<u8> payload;
    };

    using GOGameObj::GetHandle;

    /// Kept apart: a game object must fit its pool.
    struct Settings {
        NetAdvertiseSessionRequest_MsgData advertise{"courtyard", 8, 2};
        std::function<void(u32 uiMessage, const void* pData)> onMessage;
        std::vector<Received> received;
    };
    [[nodiscard]] Settings& Configure() { return *mpSettings; }

    [[nodiscard]] std::vector<Received> Of(u32 uiMessage) const
    {
        std::vector<Received> found;
        for (const Received& received : mpSettings->received) {
            if (received.uiMessage == uiMessage)
                found.push_back(received);
        }
        return found;
    }
    template <class T>
    [[nodiscard]] static T As(const Received& received)
    {
        T value{};
        std::memcpy(&value, received.payload.data(), std::min(sizeof(T), received.payload.size()));
        return value;
    }
    [[nodiscard]] u32 Count(u32 uiMessage) const { return u32(Of(uiMessage).size()); }

private:
    u32 SendMessage(u32 uiMessage, void* pData) const override
    {
        Received received{uiMessage, {}};
        const auto Copy = [&](const void* p, size_t n) {
            received.payload.assign(static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
        };
        if (pData) {
            switch (uiMessage) {
            case kMessage_NetLostConnection:
                Copy(pData, sizeof(NetLostConnectionError_MsgData));
                break;
            case kMessage_NetAdvertiseSessionRequest:
                std::memcpy(pData, &mpSettings->advertise, sizeof(mpSettings->advertise));
                break;
            case kMessage_NetMatchMakingTaskNotification:
                Copy(pData, sizeof(NetMatchMakingTaskNotification_MsgData));
                break;
            case kMessage_NetMatchMakingQOSResults: {
                const auto* pResults = static_cast<const NetMatchMakingQOSResults_MsgData*>(pData);
                Copy(pResults->pResults, pResults->uiNbResults * sizeof(NWMMQOSResult));
                break;
            }
            case kMessage_NetMatchMakingCommitmentRequest:
                Copy(pData, sizeof(NetMatchMaking_CommitmentRequest_MsgData));
                break;
            case kMessage_PublisherStorageFileDownloaded: {
                const auto* pFile = static_cast<const PublisherStorageFileData*>(pData);
                Copy(pFile->pData, pFile->uiDataSize);
                break;
            }
            default: break;
            }
        }
        mpSettings->received.push_back(received);
        if (mpSettings->onMessage)
            mpSettings->onMessage(uiMessage, pData);
        return 0;
    }

    std::unique_ptr<Settings> mpSettings = std::make_unique<Settings>();
};

/// An engine on loopback, on the virtual clock, that reaches the lobby given (if any) and has a
/// session manager. Frames leave the lobby, which runs on the real clock, a moment to answer.
class NetEngine {
public:
    static HostOptions Options(u16 uiLobbyPort)
    {
        HostOptions options;
        if (uiLobbyPort != 0) {
            options.lobbyHost = "127.0.0.1";
            options.uiLobbyPort = uiLobbyPort;
        }
        options.uiNetPort = 0; // any free port: several engines share the machine
        return options;
    }

    explicit NetEngine(u16 uiLobbyPort) : engine(Options(uiLobbyPort)) { NewManager(); }

    void Frame()
    {
        engine.RunFrames();
        if (onFrame)
            onFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(muiRealMicrosecondsPerFrame));
    }
    bool FramesUntil(const std::function<bool()>& condition, u32 uiMaxFrames = 3000)
    {
        for (u32 i = 0; !condition(); ++i) {
            if (i == uiMaxFrames)
                return false;
            Frame();
        }
        return true;
    }
    static NWConnectionTask_e Step() { return gpNetworkMgrPtr->mConnectionStateMachine.mTask; }
    bool Connect()
    {
        gpAPINetwork->StartNetwork(true);
        return FramesUntil([] { return Step() == kNWConnectionTask_Connected; });
    }

    /// Forgets what the last manager got.
    void NewManager()
    {
        manager.reset();
        manager.emplace();
        gpAPINetwork->SessionSetManager(manager->GetHandle(), nullptr);
    }

    /// Real time left to the other processes each frame; engines that talk to each other need
    /// more than one that only talks to the lobby.
    u32 muiRealMicrosecondsPerFrame = 300;
    std::function<void()> onFrame; ///< after each frame

    TestEngine engine;
    std::optional<SessionManager> manager; // not pooled: made in place
};

/// Starts this executable again with other arguments, without waiting; its id, or -1.
inline pid_t SpawnSelf(const std::vector<std::string>& arguments)
{
    std::string program = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    return posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : -1;
}
