#pragma once

#include "Platform/Online/zrLobbyLink.h"
#include "Platform/Online/zrSecurityKeyMap.h"

#include <array>
#include <string>
#include <vector>

/// What a successful authentication gives: the lobby's ticket and this user's number.
struct zrAuthInfo {
    std::array<u8, 16> m_ticket{};
    u64 m_userId = 0;
};

enum zrAuthError : s32 {
    ZR_AUTH_NO_ERROR = 700,
    ZR_AUTH_CREATE_USERNAME_EXISTS = 707, ///< an account that existed already: success too
    ZR_AUTH_CONNECTION_FAILED = 710,
    ZR_AUTH_INVALID_CREDENTIALS = 711, ///< the console id is another console's
};

/// Signs this console in with the lobby under its stored id, proved by the secret kept beside it
/// (zrConsoleIdentity). `getStatus` polls: non-zero while busy, 0 when idle. Main thread only.
class zrAuthService {
public:
    zrAuthService(u32 uiTitleId, const zrCommonAddr& address);

    /// The token is the console's (it travels as it is); `uiConsoleId` is the stored random id
    /// that names this console to the lobby, and the console's stored secret goes with it. False
    /// when a request is already running or the lobby cannot be reached.
    [[nodiscard]] bool authorizeNASToken(const char* szToken, u64 uiConsoleId, u64 uiUserId,
                                         const char* szUserName);
    [[nodiscard]] s32 getStatus();
    [[nodiscard]] s32 getErrorCode() const { return miErrorCode; }
    [[nodiscard]] const zrAuthInfo* getAuthInfo() const { return mbHaveInfo ? &mInfo : nullptr; }

private:
    zrLobbyLink mLink;
    zrReference<zrRemoteTask> mTask;
    zrAuthInfo mInfo;
    zrCommonAddr mAddress;
    u32 muiTitleId = 0;
    s32 miErrorCode = 0;
    bool mbHaveInfo = false;
};

enum zrLobbyStatus : s32 {
    ZR_LOBBY_NOT_CONNECTED = 0,
    ZR_LOBBY_CONNECTING = 1,
    ZR_LOBBY_CONNECTED = 2,
    ZR_LOBBY_DISCONNECTING = 3,
    ZR_LOBBY_DISCONNECTED = 4,
};

using zrSessionID = u64;

/// Seconds since 1970, UTC, as the lobby gave them.
struct zrTimeStamp {
    u32 m_seconds = 0;
};

/// One advertised session as a search finds it.
struct zrSessionSearchResult {
    zrSessionID m_sessionId = 0;
    zrCommonAddr m_hostAddress;
    std::vector<u8> m_record;
};

/// Who may see a stored file. The publisher's files are seen by everybody.
enum zrFileVisibility : u32 {
    ZR_FILE_VISIBILITY_PUBLIC = 0,
};

/// One of the publisher's files as a listing names it. The times are seconds since 1970, UTC;
/// the owner is the user who stored the file, 0 for the publisher, whom no user stands for.
struct zrFileInfo {
    static constexpr u32 kMaxNameSize = 128; ///< with the terminator

    u64 m_fileID = 0; ///< the same for the same file in every listing
    u32 m_createTime = 0;
    u32 m_modifedTime = 0;
    zrFileVisibility m_visibility = ZR_FILE_VISIBILITY_PUBLIC;
    u64 m_ownerID = 0;
    char m_fileName[kMaxNameSize] = {}; ///< terminated; empty for no file
    u32 m_fileSize = 0;
};

/// A buffer of the caller's that a download fills: `m_fileSize` bytes of room at `m_fileData`,
/// and then the number of bytes that came.
struct zrFileData {
    void* m_fileData = nullptr;
    u32 m_fileSize = 0;
};

class zrLobbyService;

/// Sessions advertised through the lobby.
class zrMatchMaking {
public:
    explicit zrMatchMaking(zrLobbyService& lobby) : mLobby(lobby) {}
    /// Advertises a session hosted at `hostAddress`; `*pSessionId` holds the submitted id (0 asks
    /// the lobby for one) and receives the lobby's when done.
    zrReference<zrRemoteTask> createSession(u32 uiVersion, const zrCommonAddr& hostAddress,
                                            std::span<const u8> record, zrSessionID* pSessionId);
    zrReference<zrRemoteTask> updateSessionPlayers(zrSessionID uiSessionId, u32 uiPlayers,
                                                   std::span<const u8> record);
    zrReference<zrRemoteTask> deleteSession(zrSessionID uiSessionId);
    /// Sessions of `uiVersion`, at most `uiCapacity` of them, into `pResults`.
    zrReference<zrRemoteTask> findSessions(u32 uiVersion, zrSessionSearchResult* pResults,
                                           u32 uiCapacity);

private:
    zrLobbyService& mLobby;
};

/// The publisher's files, served by the lobby from one directory.
class zrStorage {
public:
    explicit zrStorage(zrLobbyService& lobby) : mLobby(lobby) {}
    /// The files named `szName` (every file when it is empty), in name order from the
    /// `uiFirst`-th, into `pFiles`: at most `uiCapacity` of them, which the task counts.
    zrReference<zrRemoteTask> listAllPublisherFiles(zrFileInfo* pFiles, u32 uiCapacity, u32 uiFirst,
                                                    const char* szName);
    /// Takes a listing's reply into `pFiles` and counts them in `uiNumResults`; false, with
    /// `pFiles` untouched, for a reply that lists more than `uiCapacity` files, is cut short, or
    /// gives a name that does not fit a record or a visibility that none has.
    [[nodiscard]] static bool readFileListing(zrByteBuffer& reply, zrFileInfo* pFiles,
                                              u32 uiCapacity, u32& uiNumResults);
    /// The file's bytes into `pData` (at most `uiLimit` of them, else the task fails).
    zrReference<zrRemoteTask> getPublisherFile(const char* szName, std::vector<u8>* pData,
                                               u32 uiLimit);
    /// The file's bytes into the caller's buffer, which must stay until the task ends or is
    /// cancelled; a file larger than the buffer fails the task.
    zrReference<zrRemoteTask> getPublisherFile(const char* szName, zrFileData* pFile);

private:
    zrLobbyService& mLobby;
};

class zrTitleUtilities {
public:
    explicit zrTitleUtilities(zrLobbyService& lobby) : mLobby(lobby) {}
    zrReference<zrRemoteTask> getServerTime(zrTimeStamp* pTime);

private:
    zrLobbyService& mLobby;
};

/// The lobby's log of analytics events; each event a deflated JSON object.
class zrEventLog {
public:
    explicit zrEventLog(zrLobbyService& lobby) : mLobby(lobby) {}
    zrReference<zrRemoteTask> logEvent(u32 uiCategory, std::span<const u8> deflated);

private:
    zrLobbyService& mLobby;
};

class zrTaskManager {
public:
    [[nodiscard]] u32 getConnectionId() const { return muiConnectionId; }

private:
    friend class zrLobbyService;
    u32 muiConnectionId = 0;
};

/// Told about the lobby link as a whole.
class zrLobbyEventHandler {
public:
    virtual ~zrLobbyEventHandler() = default;
    virtual void onLobbyStatus(zrLobbyStatus) {}
};

/// The link to the lobby gateway once authenticated. `pump` advances it; every request's task
/// completes in a later pump. `disconnect` ends the link at once, even when nobody pumps again.
/// Main thread only.
class zrLobbyService {
public:
    zrLobbyService();

    /// False when already connected or connecting, or when the lobby cannot be reached.
    [[nodiscard]] bool connect(const zrCommonAddr& address, const zrAuthInfo* pAuth, bool bRetry);
    void pump();
    [[nodiscard]] zrLobbyStatus getStatus() const { return meStatus; }
    [[nodiscard]] s32 getErrorCode() const { return miErrorCode; }
    void disconnect();
    void setEventHandler(zrLobbyEventHandler* pHandler) { mpHandler = pHandler; }

    [[nodiscard]] zrMatchMaking* getMatchMaking() { return &mMatchMaking; }
    [[nodiscard]] zrStorage* getStorage(const char* = "") { return &mStorage; }
    [[nodiscard]] zrTitleUtilities* getTitleUtilities() { return &mTitleUtilities; }
    [[nodiscard]] zrEventLog* getEventLog(bool = false) { return &mEventLog; }
    [[nodiscard]] zrTaskManager* getTaskManager() { return &mTaskManager; }

    /// For the services above: a request on the link, or a failed task when not connected.
    zrReference<zrRemoteTask> request(u32 uiKind, const zrByteBuffer& body,
                                      zrRemoteTask::Reader reader);

private:
    void setStatus(zrLobbyStatus eStatus);

    zrLobbyLink mLink;
    zrMatchMaking mMatchMaking{*this};
    zrStorage mStorage{*this};
    zrTitleUtilities mTitleUtilities{*this};
    zrEventLog mEventLog{*this};
    zrTaskManager mTaskManager;
    zrReference<zrRemoteTask> mLogin;
    zrLobbyEventHandler* mpHandler = nullptr;
    s32 miErrorCode = 0;
    zrLobbyStatus meStatus = ZR_LOBBY_NOT_CONNECTED;
};
