#include "Lobby/LobbyCore.h"

#include "Lobby/LobbyJson.h"
#include "Platform/Assert.h"
#include "Platform/Online/zrLobbyProtocol.h"
#include "Platform/Online/zrUtility.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

using namespace zrLobbyProtocol;

namespace {

/// Everybody sees the publisher's files, and no user owns them.
constexpr u32 kPublicFile = 0;
constexpr u64 kPublisherOwner = 0;

struct ListedFile {
    std::string name;
    u32 uiCreated = 0;
    u32 uiModified = 0;
    u32 uiSize = 0;
};

/// A file's id, from its name alone (FNV-1a): the same in every listing and after every restart,
/// also when the file is written anew, since consoles fetch files by name.
u64 FileId(std::string_view name)
{
    u64 uiHash = 0xCBF29CE484222325;
    for (const char c : name)
        uiHash = (uiHash ^ u8(c)) * 0x100000001B3;
    return uiHash;
}

/// Seconds since 1970 as a listing gives them: before 1970 as 0, past 2106 as the last second.
u32 Seconds(const struct statx_timestamp& time)
{
    return u32(std::clamp<s64>(time.tv_sec, 0, s64(~0u)));
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

/// Compares every byte whatever the first difference, so that the time taken tells nothing of
/// how much of a guess was right.
bool SameSecret(const LobbyCore::Secret& kept, std::span<const u8> given)
{
    if (given.size() != kept.size())
        return false;
    u8 uiDifference = 0;
    for (size_t i = 0; i < kept.size(); ++i)
        uiDifference |= u8(kept[i] ^ given[i]);
    return uiDifference == 0;
}

} // namespace

LobbyCore::LobbyCore(Options options) : mOptions(std::move(options))
{
    if (!mOptions.random) {
        mOptions.random = [entropy = std::make_shared<std::random_device>()] {
            return u64((*entropy)()) << 32 | (*entropy)();
        };
    }
}

u64 LobbyCore::Draw()
{
    return mOptions.random();
}

bool LobbyCore::IsSignedIn(LinkId link) const
{
    return mSignedIn.contains(link);
}

void LobbyCore::Forget(LinkId link)
{
    mSignedIn.erase(link);
    // A host that has gone takes its sessions with it.
    std::erase_if(mSessions, [link](const auto& entry) { return entry.second.owner == link; });
}

std::vector<u8> LobbyCore::Answer(LinkId link, std::span<const u8> frame, u64 uiNowMs)
{
    zrByteBuffer in(frame);
    const u32 uiKind = in.readUInt32();
    const u32 uiNumber = in.readUInt32();
    if (!in.ok())
        return {};
    DropExpiredTickets(uiNowMs);
    zrByteBuffer out;
    s32 iResult = kResultRefused;
    if (IsSignedIn(link) || uiKind == kAuthenticate || uiKind == kLogin) {
        switch (uiKind) {
        case kAuthenticate: iResult = Authenticate(in, out, uiNowMs); break;
        case kLogin: iResult = Login(link, in, out, uiNowMs); break;
        case kServerTime:
            out.writeUInt32(u32(std::time(nullptr)));
            iResult = kResultOk;
            break;
        case kCreateSession: iResult = CreateSession(link, in, out); break;
        case kUpdateSession: iResult = UpdateSession(link, in); break;
        case kDeleteSession: iResult = DeleteSession(link, in); break;
        case kFindSessions: iResult = FindSessions(in, out); break;
        case kLogEvent: iResult = LogEvent(link, in); break;
        case kListPublisherFiles: iResult = ListFiles(in, out); break;
        case kGetPublisherFile: iResult = GetFile(in, out); break;
        default: iResult = kResultMalformed;
        }
    }
    zrByteBuffer reply;
    reply.writeUInt32(uiKind);
    reply.writeUInt32(uiNumber);
    reply.writeInt32(iResult);
    std::vector<u8> bytes(reply.getData().begin(), reply.getData().end());
    if (iResult == kResultOk)
        bytes.insert(bytes.end(), out.getData().begin(), out.getData().end());
    return bytes;
}

void LobbyCore::DropExpiredTickets(u64 uiNowMs)
{
    // Tickets expire in the order they were issued; one that served or was replaced is gone.
    while (!mExpiry.empty() && mExpiry.front().first <= uiNowMs) {
        const TicketBytes& ticket = mExpiry.front().second;
        if (const auto it = mTickets.find(ticket);
            it != mTickets.end() && it->second.uiExpiresMs <= uiNowMs) {
            if (const auto issued = mIssued.find(it->second.uiUserId);
                issued != mIssued.end() && issued->second == ticket)
                mIssued.erase(issued);
            mTickets.erase(it);
        }
        mExpiry.pop_front();
    }
}

s32 LobbyCore::Authenticate(zrByteBuffer& in, zrByteBuffer& out, u64 uiNowMs)
{
    (void)in.readUInt32(); // the title: every title is served
    const u64 uiConsoleId = in.readUInt64();
    (void)in.readString(64);
    const auto secret = in.readBlob(kSecretSize);
    if (!in.ok() || secret.size() != kSecretSize)
        return kResultMalformed;
    // The first console to name an id keeps it; later on only the same secret names it.
    auto it = mAccounts.find(uiConsoleId);
    const bool bNew = it == mAccounts.end();
    if (bNew) {
        if (mAccounts.size() >= kMaxAccounts)
            ForgetLeastRecentAccount();
        Account account{muiNextUserId++, {}, {}};
        std::copy(secret.begin(), secret.end(), account.secret.begin());
        mAccountsByUse.push_back(uiConsoleId);
        account.used = std::prev(mAccountsByUse.end());
        it = mAccounts.emplace(uiConsoleId, account).first;
    } else if (!SameSecret(it->second.secret, secret)) {
        return kResultWrongSecret;
    } else {
        mAccountsByUse.splice(mAccountsByUse.end(), mAccountsByUse, it->second.used);
    }
    const u64 uiUserId = it->second.uiUserId;
    // One live ticket for each console: a new one replaces the last.
    if (const auto issued = mIssued.find(uiUserId); issued != mIssued.end())
        mTickets.erase(issued->second);
    TicketBytes ticket{};
    // Drawn eight bytes at a time.
    static_assert(std::tuple_size_v<TicketBytes> % sizeof(u64) == 0);
    do {
        for (size_t i = 0; i < ticket.size(); i += 8) {
            const u64 uiBits = Draw();
            for (size_t k = 0; k < 8; ++k)
                ticket[i + k] = u8(uiBits >> (8 * k));
        }
    } while (mTickets.contains(ticket));
    mTickets[ticket] = {uiUserId, uiNowMs + kTicketLifetimeMs};
    mExpiry.emplace_back(uiNowMs + kTicketLifetimeMs, ticket);
    mIssued[uiUserId] = ticket;
    // Each account has its place in the order of use, and a console one live ticket at most.
    BUAssert(mAccountsByUse.size() == mAccounts.size() && mIssued.size() <= mTickets.size());
    out.writeInt32(bNew ? kResultAuthNoError : kResultAuthNameExists);
    out.writeUInt64(uiUserId);
    out.writeBlob(ticket);
    return kResultOk;
}

// An account in use, one that some link has signed in under, is never forgotten: it moves to the
// back as if just used. A forgotten console that comes back is taken as new, under its own secret
// again; its id is random and never shown, so nobody else can claim it meanwhile. When every
// account is in use, none is forgotten.
void LobbyCore::ForgetLeastRecentAccount()
{
    for (size_t uiLeft = mAccountsByUse.size(); uiLeft > 0; --uiLeft) {
        const auto oldest = mAccountsByUse.begin();
        const auto account = mAccounts.find(*oldest);
        BUAssert(account != mAccounts.end());
        const u64 uiUserId = account->second.uiUserId;
        if (std::ranges::any_of(mSignedIn,
                                [&](const auto& link) { return link.second == uiUserId; })) {
            mAccountsByUse.splice(mAccountsByUse.end(), mAccountsByUse, oldest);
            continue;
        }
        if (const auto issued = mIssued.find(uiUserId); issued != mIssued.end()) {
            mTickets.erase(issued->second);
            mIssued.erase(issued);
        }
        mAccounts.erase(account);
        mAccountsByUse.erase(oldest);
        return;
    }
}

s32 LobbyCore::Login(LinkId link, zrByteBuffer& in, zrByteBuffer& out, u64 uiNowMs)
{
    const u64 uiUserId = in.readUInt64();
    const auto ticketBytes = in.readBlob(kTicketSize);
    if (!in.ok() || ticketBytes.size() != kTicketSize)
        return kResultMalformed;
    TicketBytes ticket{};
    std::copy(ticketBytes.begin(), ticketBytes.end(), ticket.begin());
    const auto it = mTickets.find(ticket);
    if (it == mTickets.end() || it->second.uiUserId != uiUserId ||
        it->second.uiExpiresMs <= uiNowMs)
        return kResultRefused;
    mTickets.erase(it); // a ticket serves once
    mIssued.erase(uiUserId);
    mSignedIn[link] = uiUserId;
    out.writeUInt32(muiNextConnectionId++);
    return kResultOk;
}

s32 LobbyCore::CreateSession(LinkId link, zrByteBuffer& in, zrByteBuffer& out)
{
    Session session;
    session.uiVersion = in.readUInt32();
    u64 uiId = in.readUInt64();
    const auto address = in.readBlob(zrCommonAddr::kRecordSize);
    const auto record = in.readBlob(kMaxRecordSize);
    if (!in.ok() || address.size() != zrCommonAddr::kRecordSize)
        return kResultMalformed;
    session.owner = link;
    session.uiOwnerUser = mSignedIn.at(link);
    const auto kept = mSessions.find(uiId);
    if (kept != mSessions.end() && kept->second.owner != link)
        return kResultRefused;
    if (kept == mSessions.end()) {
        // A link may sign in again under another console id: what it holds counts as well, so
        // that a fresh id for every few sessions does not let one link advertise without end.
        const auto uiHeld = std::ranges::count_if(mSessions, [&session](const auto& entry) {
            return entry.second.uiOwnerUser == session.uiOwnerUser ||
                   entry.second.owner == session.owner;
        });
        if (uiHeld >= kMaxSessionsPerConsole)
            return kResultRefused;
    }
    std::copy(address.begin(), address.end(), session.hostAddress.begin());
    session.record.assign(record.begin(), record.end());
    while (uiId == 0 || (kept == mSessions.end() && mSessions.contains(uiId)))
        uiId = Draw();
    mSessions[uiId] = std::move(session);
    out.writeUInt64(uiId);
    return kResultOk;
}

s32 LobbyCore::UpdateSession(LinkId link, zrByteBuffer& in)
{
    const u64 uiId = in.readUInt64();
    const u32 uiPlayers = in.readUInt32();
    const auto record = in.readBlob(kMaxRecordSize);
    if (!in.ok())
        return kResultMalformed;
    const auto it = mSessions.find(uiId);
    if (it == mSessions.end() || it->second.owner != link)
        return kResultNotFound;
    it->second.uiPlayers = uiPlayers;
    it->second.record.assign(record.begin(), record.end());
    return kResultOk;
}

s32 LobbyCore::DeleteSession(LinkId link, zrByteBuffer& in)
{
    const u64 uiId = in.readUInt64();
    if (!in.ok())
        return kResultMalformed;
    const auto it = mSessions.find(uiId);
    if (it == mSessions.end() || it->second.owner != link)
        return kResultNotFound;
    mSessions.erase(it);
    return kResultOk;
}

s32 LobbyCore::FindSessions(zrByteBuffer& in, zrByteBuffer& out) const
{
    const u32 uiVersion = in.readUInt32();
    const u32 uiMost = std::min(in.readUInt32(), kMaxResults);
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

s32 LobbyCore::LogEvent(LinkId link, zrByteBuffer& in)
{
    const u32 uiCategory = in.readUInt32();
    const auto deflated = in.readBlob(kMaxEventSize);
    if (!in.ok())
        return kResultMalformed;
    std::vector<char> text(kMaxEventSize);
    u32 uiSize = u32(text.size());
    if (zrCompression::decompress(deflated.data(), u32(deflated.size()), text.data(), uiSize) != 1)
        return kResultMalformed;
    // The line is written anew, so that it is JSON whatever came, and the lobby adds who sent it:
    // the user that the link signed in as, and the session that user hosts, if any. An event
    // names a session only when one of its members sent it, and the only member that the lobby
    // can vouch for is the host that advertised it.
    std::string line = "{\"category\": " + std::to_string(uiCategory) + ", \"event\": ";
    if (!LobbyJson::Rewrite({text.data(), uiSize}, line))
        return kResultMalformed;
    const u64 uiUserId = mSignedIn.at(link);
    line += ", \"user\": " + std::to_string(uiUserId) + ", \"session\": ";
    const auto hosted = std::ranges::find_if(
        mSessions, [uiUserId](const auto& entry) { return entry.second.uiOwnerUser == uiUserId; });
    line += hosted == mSessions.end() ? std::string("null") : std::to_string(hosted->first);
    line += '}';
    if (mOptions.eventLine)
        mOptions.eventLine(line);
    return kResultOk;
}

s32 LobbyCore::ListFiles(zrByteBuffer& in, zrByteBuffer& out) const
{
    const std::string wanted = in.readString(kMaxNameSize);
    const u32 uiFirst = in.readUInt32();
    const u32 uiMost = std::min(in.readUInt32(), kMaxResults);
    if (!in.ok())
        return kResultMalformed;
    std::vector<ListedFile> files;
    std::error_code error;
    if (!mOptions.publisherFiles.empty()) {
        for (const auto& entry :
             std::filesystem::directory_iterator(mOptions.publisherFiles, error)) {
            std::string name = entry.path().filename().string();
            // A name that a console could not keep whole is not listed, so that it spoils no
            // listing of the others.
            if ((!wanted.empty() && name != wanted) || name.size() > kMaxListedNameSize)
                continue;
            // Regular files only, and none through a link.
            struct statx status {};
            if (statx(AT_FDCWD, entry.path().c_str(), AT_SYMLINK_NOFOLLOW,
                      STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &status) != 0 ||
                !S_ISREG(status.stx_mode) || status.stx_size > kMaxFileSize)
                continue;
            // A file system that keeps no birth time gives the last change of the contents,
            // the latest that the file can have been made.
            const bool bBorn = (status.stx_mask & STATX_BTIME) != 0;
            files.push_back({.name = std::move(name),
                             .uiCreated = Seconds(bBorn ? status.stx_btime : status.stx_mtime),
                             .uiModified = Seconds(status.stx_mtime),
                             .uiSize = u32(status.stx_size)});
        }
    }
    std::ranges::sort(files, {}, &ListedFile::name);
    // Never more than the caller has room for, from the first it asked for.
    const size_t uiBegin = std::min<size_t>(uiFirst, files.size());
    const size_t uiEnd = uiBegin + std::min<size_t>(uiMost, files.size() - uiBegin);
    out.writeUInt32(u32(uiEnd - uiBegin));
    for (size_t i = uiBegin; i < uiEnd; ++i) {
        const ListedFile& file = files[i];
        out.writeUInt64(FileId(file.name));
        out.writeUInt32(file.uiCreated);
        out.writeUInt32(file.uiModified);
        out.writeUInt32(kPublicFile);
        out.writeUInt64(kPublisherOwner);
        out.writeString(file.name);
        out.writeUInt32(file.uiSize);
    }
    return kResultOk;
}

s32 LobbyCore::GetFile(zrByteBuffer& in, zrByteBuffer& out) const
{
    const std::string name = in.readString(kMaxNameSize);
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
