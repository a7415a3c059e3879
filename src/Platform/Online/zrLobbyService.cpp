/*
 * Turns each lobby call into one request, its body written in the field order of the protocol, and
 * a reader that takes the reply's fields in order. Authentication comes first, on a link of its
 * own, and yields the user id and ticket with which the lobby service then logs in on a second
 * link. Once that login is done, the smaller services send through the lobby's `request`, which
 * hands back a task at once. Readers write through pointers captured from the caller, so what
 * these point at must stay until the task ends.
 */
#include "Platform/Online/zrLobbyService.h"

#include "Platform/Online/zrConsoleIdentity.h"
#include "Platform/Online/zrLobbyProtocol.h"

#include <algorithm>
#include <cstring>

using namespace zrLobbyProtocol;

namespace {

// A task that has failed already, so that a caller without a connection polls it like any other.
zrReference<zrRemoteTask> Failed()
{
    zrReference<zrRemoteTask> task(new zrRemoteTask);
    task->fail(ZR_TASK_FAILED, kResultRefused);
    return task;
}

} // namespace

zrAuthService::zrAuthService(u32 uiTitleId, const zrCommonAddr& address)
    : mAddress(address), muiTitleId(uiTitleId)
{
}

bool zrAuthService::authorizeNASToken(const char*, u64 uiConsoleId, u64, const char* szUserName)
{
    // A held task means busy, even when its reply has come, until `getStatus` collects it. It is
    // tested first, so that a running request's link is not opened again.
    if (mTask || !mLink.open(mAddress))
        return false;
    zrByteBuffer body;
    body.writeUInt32(muiTitleId);
    body.writeUInt64(uiConsoleId);
    body.writeString(szUserName ? szUserName : "");
    body.writeBlob(zrConsoleIdentity::getStoredSecret());
    // The reader overwrites `mInfo` in place, so the old ticket is withdrawn before a new attempt
    // starts.
    mbHaveInfo = false;
    mTask = zrReference<zrRemoteTask>(new zrRemoteTask([this](zrByteBuffer& reply, u32&) {
        miErrorCode = reply.readInt32();
        mInfo.m_userId = reply.readUInt64();
        const auto ticket = reply.readBlob(kTicketSize);
        // The copy below takes 16 bytes whatever came, so a ticket of 15 must fail here.
        if (!reply.ok() || ticket.size() != kTicketSize)
            return false;
        std::memcpy(mInfo.m_ticket.data(), ticket.data(), kTicketSize);
        return true;
    }));
    mLink.request(kAuthenticate, body, mTask);
    return true;
}

// Each poll pumps the link, so the caller must go on polling until 0. That 0 tells only that the
// attempt is over: `getErrorCode` and `getAuthInfo` tell how. A reply with code 707 makes the info
// available; one with any code but 700 or 707 keeps that code and leaves the info null.
s32 zrAuthService::getStatus()
{
    if (!mTask)
        return 0;
    mLink.pump();
    if (mTask->getStatus() == ZR_TASK_PENDING)
        return 1;
    // The lobby answers with its code, 700 or 707 with a ticket; a lost link is an error too.
    if (mTask->getStatus() == ZR_TASK_DONE)
        mbHaveInfo =
            miErrorCode == ZR_AUTH_NO_ERROR || miErrorCode == ZR_AUTH_CREATE_USERNAME_EXISTS;
    else if (mTask->getErrorCode() == kResultWrongSecret)
        miErrorCode = ZR_AUTH_INVALID_CREDENTIALS;
    else
        miErrorCode = ZR_AUTH_CONNECTION_FAILED;
    // Dropping the task makes the service idle again, so its status and error are read before
    // this.
    mTask.release();
    mLink.close();
    return 0;
}

zrLobbyService::zrLobbyService() = default;

void zrLobbyService::setStatus(zrLobbyStatus eStatus)
{
    if (meStatus == eStatus)
        return;
    // Stored before the handler is told, so that `getStatus` agrees when called from the callback.
    meStatus = eStatus;
    if (mpHandler)
        mpHandler->onLobbyStatus(eStatus);
}

bool zrLobbyService::connect(const zrCommonAddr& address, const zrAuthInfo* pAuth, bool)
{
    // The status is tested before the link is opened, so a live link is left alone. After a
    // disconnect a new connect is allowed.
    if (meStatus == ZR_LOBBY_CONNECTING || meStatus == ZR_LOBBY_CONNECTED || !pAuth ||
        !mLink.open(address))
        return false;
    miErrorCode = 0;
    zrByteBuffer body;
    body.writeUInt64(pAuth->m_userId);
    body.writeBlob(pAuth->m_ticket);
    mLogin = zrReference<zrRemoteTask>(new zrRemoteTask([this](zrByteBuffer& reply, u32&) {
        mTaskManager.muiConnectionId = reply.readUInt32();
        return reply.ok();
    }));
    mLink.request(kLogin, body, mLogin);
    // Set without `setStatus`: the handler hears of the outcome, not of the attempt.
    meStatus = ZR_LOBBY_CONNECTING;
    return true;
}

void zrLobbyService::pump()
{
    mLink.pump();
    if (meStatus == ZR_LOBBY_CONNECTING && mLogin->getStatus() != ZR_TASK_PENDING) {
        if (mLogin->getStatus() == ZR_TASK_DONE) {
            setStatus(ZR_LOBBY_CONNECTED);
        } else {
            // Taken before the handler is told, so that it can ask for the reason.
            miErrorCode = mLogin->getErrorCode();
            mLink.close();
            setStatus(ZR_LOBBY_DISCONNECTED);
        }
        mLogin.release();
    }
    // Tested after the login step, so a link that closed just behind the login's reply is noticed
    // in this same pump: the handler hears connected, then disconnected.
    if (meStatus == ZR_LOBBY_CONNECTED && mLink.getState() != zrLobbyLink::State_e::kOpen) {
        miErrorCode = kResultRefused;
        mLink.close();
        setStatus(ZR_LOBBY_DISCONNECTED);
    }
}

// Also gives up a login still under way. The error code stays at the 0 that `connect` set, which
// tells a wanted end from a lost link (-1).
void zrLobbyService::disconnect()
{
    if (meStatus == ZR_LOBBY_NOT_CONNECTED || meStatus == ZR_LOBBY_DISCONNECTED)
        return;
    mLink.close();
    mLogin.release();
    mTaskManager.muiConnectionId = 0;
    setStatus(ZR_LOBBY_DISCONNECTED);
}

zrReference<zrRemoteTask> zrLobbyService::request(u32 uiKind, const zrByteBuffer& body,
                                                  zrRemoteTask::Reader reader)
{
    // The login itself goes straight to the link, since this test would refuse it.
    if (meStatus != ZR_LOBBY_CONNECTED)
        return Failed();
    zrReference<zrRemoteTask> task(new zrRemoteTask(std::move(reader)));
    mLink.request(uiKind, body, task);
    return task;
}

zrReference<zrRemoteTask> zrMatchMaking::createSession(u32 uiVersion,
                                                       const zrCommonAddr& hostAddress,
                                                       std::span<const u8> record,
                                                       zrSessionID* pSessionId)
{
    zrByteBuffer body;
    body.writeUInt32(uiVersion);
    // The id is read now and written when the reply is read, so the caller's variable serves both
    // ways. Without one, 0 is sent.
    body.writeUInt64(pSessionId ? *pSessionId : 0);
    body.writeBlob(hostAddress.toRecord());
    body.writeBlob(record);
    return mLobby.request(kCreateSession, body, [pSessionId](zrByteBuffer& reply, u32& n) {
        const u64 uiId = reply.readUInt64();
        if (!reply.ok())
            return false;
        if (pSessionId)
            *pSessionId = uiId;
        n = 1;
        return true;
    });
}

zrReference<zrRemoteTask> zrMatchMaking::updateSessionPlayers(zrSessionID uiSessionId,
                                                              u32 uiPlayers,
                                                              std::span<const u8> record)
{
    zrByteBuffer body;
    body.writeUInt64(uiSessionId);
    body.writeUInt32(uiPlayers);
    body.writeBlob(record);
    // The reply carries no fields beyond its result, so there is no reader.
    return mLobby.request(kUpdateSession, body, nullptr);
}

zrReference<zrRemoteTask> zrMatchMaking::deleteSession(zrSessionID uiSessionId)
{
    zrByteBuffer body;
    body.writeUInt64(uiSessionId);
    return mLobby.request(kDeleteSession, body, nullptr);
}

zrReference<zrRemoteTask>
zrMatchMaking::findSessions(u32 uiVersion, zrSessionSearchResult* pResults, u32 uiCapacity)
{
    zrByteBuffer body;
    body.writeUInt32(uiVersion);
    body.writeUInt32(uiCapacity);
    return mLobby.request(
        kFindSessions, body, [pResults, uiCapacity](zrByteBuffer& reply, u32& uiNumResults) {
            const u32 uiCount = reply.readUInt32();
            // The lobby promises no more than asked for; a longer answer is not trusted.
            if (!reply.ok() || uiCount > uiCapacity)
                return false;
            // Results are filled in place: if the third entry is malformed, the first two are
            // already overwritten, but the count is not set.
            for (u32 i = 0; i < uiCount; ++i) {
                zrSessionSearchResult& result = pResults[i];
                result.m_sessionId = reply.readUInt64();
                const auto address = reply.readBlob(zrCommonAddr::kRecordSize);
                const auto record = reply.readBlob(kMaxRecordSize);
                // The length is tested before `first`, which requires that many bytes to be there.
                if (!reply.ok() || address.size() != zrCommonAddr::kRecordSize ||
                    !result.m_hostAddress.fromRecord(address.first<zrCommonAddr::kRecordSize>()))
                    return false;
                result.m_record.assign(record.begin(), record.end());
            }
            uiNumResults = uiCount;
            return true;
        });
}

zrReference<zrRemoteTask> zrStorage::listAllPublisherFiles(zrFileInfo* pFiles, u32 uiCapacity,
                                                           u32 uiFirst, const char* szName)
{
    zrByteBuffer body;
    body.writeString(szName ? szName : "");
    body.writeUInt32(uiFirst);
    // Without an array nothing is asked for, and `readFileListing` then accepts a count of 0 only.
    body.writeUInt32(pFiles ? uiCapacity : 0);
    return mLobby.request(kListPublisherFiles, body,
                          [pFiles, uiCapacity](zrByteBuffer& reply, u32& n) {
                              return readFileListing(reply, pFiles, uiCapacity, n);
                          });
}

// 127 bytes of name and the terminator fill the record's 128.
static_assert(zrFileInfo::kMaxNameSize == kMaxListedNameSize + 1);

bool zrStorage::readFileListing(zrByteBuffer& reply, zrFileInfo* pFiles, u32 uiCapacity,
                                u32& uiNumResults)
{
    const u32 uiCount = reply.readUInt32();
    // The lobby promises no more than asked for; a longer answer is not trusted.
    if (!reply.ok() || uiCount > (pFiles ? uiCapacity : 0))
        return false;
    // Entries are built aside, so that a bad one late in the reply leaves `pFiles` untouched. The
    // count has been bounded before this allocates.
    std::vector<zrFileInfo> files(uiCount);
    for (zrFileInfo& info : files) {
        info.m_fileID = reply.readUInt64();
        info.m_createTime = reply.readUInt32();
        info.m_modifedTime = reply.readUInt32();
        const u32 uiVisibility = reply.readUInt32();
        info.m_ownerID = reply.readUInt64();
        const std::string name = reply.readString(zrLobbyProtocol::kMaxNameSize);
        info.m_fileSize = reply.readUInt32();
        // A name is kept whole with its terminator or not at all: cut short, or cut at a zero
        // byte inside it, it would name another file.
        if (!reply.ok() || uiVisibility != ZR_FILE_VISIBILITY_PUBLIC ||
            name.size() >= zrFileInfo::kMaxNameSize || name.find('\0') != std::string::npos)
            return false;
        info.m_visibility = zrFileVisibility(uiVisibility);
        // The record starts zeroed and the name has at most 127 bytes, so a terminator is left
        // behind it.
        std::memcpy(info.m_fileName, name.data(), name.size());
    }
    std::ranges::copy(files, pFiles);
    uiNumResults = uiCount;
    return true;
}

zrReference<zrRemoteTask> zrStorage::getPublisherFile(const char* szName, std::vector<u8>* pData,
                                                      u32 uiLimit)
{
    zrByteBuffer body;
    body.writeString(szName ? szName : "");
    return mLobby.request(kGetPublisherFile, body, [pData, uiLimit](zrByteBuffer& reply, u32& n) {
        // The limit is not sent to the lobby; it is applied here, to the reply.
        const auto bytes = reply.readBlob(uiLimit);
        if (!reply.ok())
            return false;
        if (pData)
            pData->assign(bytes.begin(), bytes.end());
        n = 1;
        return true;
    });
}

zrReference<zrRemoteTask> zrStorage::getPublisherFile(const char* szName, zrFileData* pFile)
{
    zrByteBuffer body;
    body.writeString(szName ? szName : "");
    return mLobby.request(kGetPublisherFile, body, [pFile](zrByteBuffer& reply, u32& n) {
        // Tested when the reply is read, so the request goes out even without a buffer and its
        // task then fails.
        if (!pFile || !pFile->m_fileData)
            return false;
        const auto bytes = reply.readBlob(pFile->m_fileSize);
        if (!reply.ok())
            return false;
        if (!bytes.empty())
            std::memcpy(pFile->m_fileData, bytes.data(), bytes.size());
        // Room becomes length: a 100-byte file in a 4096-byte buffer leaves 100 here, so the
        // caller must set the room again before reusing the struct.
        pFile->m_fileSize = u32(bytes.size());
        n = 1;
        return true;
    });
}

zrReference<zrRemoteTask> zrTitleUtilities::getServerTime(zrTimeStamp* pTime)
{
    return mLobby.request(kServerTime, {}, [pTime](zrByteBuffer& reply, u32& n) {
        const u32 uiSeconds = reply.readUInt32();
        if (!reply.ok())
            return false;
        // Written after the check, so a short reply leaves the caller's time as it was.
        if (pTime)
            pTime->m_seconds = uiSeconds;
        n = 1;
        return true;
    });
}

zrReference<zrRemoteTask> zrEventLog::logEvent(u32 uiCategory, std::span<const u8> deflated)
{
    zrByteBuffer body;
    body.writeUInt32(uiCategory);
    // Sent as given: the caller has deflated the event already.
    body.writeBlob(deflated);
    return mLobby.request(kLogEvent, body, nullptr);
}
