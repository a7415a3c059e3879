#include "Lobby/LobbyCore.h"

#include "Lobby/LobbyJson.h"
#include "Platform/Assert.h"
#include "Platform/BigEndian.h"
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
/// Where an address record holds its public IPv4 address, most significant byte first.
constexpr size_t kPublicIPOffset = 2;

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

void LobbyCore::Admit(LinkId link, u32 uiAddress)
{
    mLinks[link] = {.uiAddress = uiAddress, .uiNewAccounts = 0};
}

void LobbyCore::Forget(LinkId link)
{
    mSignedIn.erase(link);
    mLinks.erase(link);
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
        case kAuthenticate: iResult = Authenticate(link, in, out, uiNowMs); break;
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
    while (!mExpiry.empty() && mExpiry.begin()->first <= uiNowMs)
        DropTicket(mTickets.find(mExpiry.begin()->second));
}

// A ticket leaves every book at once, so that none of them outgrows the live tickets.
void LobbyCore::DropTicket(std::map<TicketBytes, Ticket>::iterator ticket)
{
    BUAssert(ticket != mTickets.end());
    if (const auto issued = mIssued.find(ticket->second.uiUserId);
        issued != mIssued.end() && issued->second == ticket->first)
        mIssued.erase(issued);
    mExpiry.erase({ticket->second.uiExpiresMs, ticket->first});
    mTickets.erase(ticket);
}

bool LobbyCore::MayMakeAccount(LinkId link, u64 uiNowMs)
{
    LinkInfo& from = mLinks[link];
    // Windows that have ended count nothing: they go, so that the book keeps only the addresses
    // that made accounts within the last window.
    if (mNewAccounts.size() >= kMaxAccounts) {
        std::erase_if(mNewAccounts, [uiNowMs](const auto& entry) {
            return uiNowMs - entry.second.uiStartMs >= kNewAccountWindowMs;
        });
    }
    Window& window = mNewAccounts[from.uiAddress];
    if (uiNowMs - window.uiStartMs >= kNewAccountWindowMs)
        window = {.uiStartMs = uiNowMs, .uiCount = 0};
    if (from.uiNewAccounts >= kMaxNewAccountsPerLink || window.uiCount >= kMaxNewAccountsPerAddress)
        return false;
    ++from.uiNewAccounts;
    ++window.uiCount;
    return true;
}

s32 LobbyCore::Authenticate(LinkId link, zrByteBuffer& in, zrByteBuffer& out, u64 uiNowMs)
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
        // New accounts come only so fast from one link and one address, so that a flood of
        // them cannot push out the accounts of consoles elsewhere.
        if (!MayMakeAccount(link, uiNowMs))
            return kResultRefused;
        if (mAccounts.size() >= kMaxAccounts)
            ForgetAnAccount();
        Account account{.uiUserId = muiNextUserId++, .uiAddress = mLinks[link].uiAddress};
        std::copy(secret.begin(), secret.end(), account.secret.begin());
        std::list<u64>& byUse = mAccountsByUse[account.uiAddress];
        byUse.push_back(uiConsoleId);
        account.used = std::prev(byUse.end());
        CountAccount(account.uiAddress, +1);
        it = mAccounts.emplace(uiConsoleId, account).first;
    } else if (!SameSecret(it->second.secret, secret)) {
        return kResultWrongSecret;
    } else {
        std::list<u64>& byUse = mAccountsByUse.at(it->second.uiAddress);
        byUse.splice(byUse.end(), byUse, it->second.used);
    }
    const u64 uiUserId = it->second.uiUserId;
    // One live ticket for each console: a new one replaces the last.
    if (const auto issued = mIssued.find(uiUserId); issued != mIssued.end())
        DropTicket(mTickets.find(issued->second));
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
    mExpiry.emplace(uiNowMs + kTicketLifetimeMs, ticket);
    mIssued[uiUserId] = ticket;
    // A console has one live ticket at most, each in the expiry book once.
    BUAssert(mIssued.size() <= mTickets.size() && mExpiry.size() == mTickets.size());
    out.writeInt32(bNew ? kResultAuthNoError : kResultAuthNameExists);
    out.writeUInt64(uiUserId);
    out.writeBlob(ticket);
    return kResultOk;
}

void LobbyCore::CountAccount(u32 uiAddress, int iChange)
{
    BUAssert(iChange == 1 || iChange == -1);
    const size_t uiHeld = mAccountsByUse[uiAddress].size();
    const size_t uiBefore = uiHeld - size_t(iChange > 0) + size_t(iChange < 0);
    mAddressesByAccounts.erase({uiBefore, uiAddress});
    if (uiHeld > 0)
        mAddressesByAccounts.emplace(uiHeld, uiAddress);
    else
        mAccountsByUse.erase(uiAddress);
}

bool LobbyCore::IsInUse(u64 uiUserId) const
{
    return std::ranges::any_of(mSignedIn,
                               [&](const auto& link) { return link.second == uiUserId; });
}

// The address that made the most accounts gives one up: a flood of new ids, from however many
// links, then pushes out its own accounts before those of any console elsewhere. Within that
// address the one that authenticated least recently goes. An account in use, one that some link
// has signed in under, is never forgotten: it moves to the back as if just used. A forgotten
// console that comes back is taken as new, under its own secret again; its id is random and
// never shown, so nobody else can claim it meanwhile. When every account is in use, none is
// forgotten.
void LobbyCore::ForgetAnAccount()
{
    for (auto crowded = mAddressesByAccounts.rbegin(); crowded != mAddressesByAccounts.rend();
         ++crowded) {
        const u32 uiAddress = crowded->second;
        std::list<u64>& byUse = mAccountsByUse.at(uiAddress);
        for (size_t uiLeft = byUse.size(); uiLeft > 0; --uiLeft) {
            const auto oldest = byUse.begin();
            const auto account = mAccounts.find(*oldest);
            BUAssert(account != mAccounts.end());
            const u64 uiUserId = account->second.uiUserId;
            if (IsInUse(uiUserId)) {
                byUse.splice(byUse.end(), byUse, oldest);
                continue;
            }
            if (const auto issued = mIssued.find(uiUserId); issued != mIssued.end())
                DropTicket(mTickets.find(issued->second));
            mAccounts.erase(account);
            byUse.erase(oldest);
            CountAccount(uiAddress, -1);
            return;
        }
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
    DropTicket(it); // a ticket serves once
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
    // The public address is where the lobby hears the host from, whatever the record says, so
    // that nobody advertises a session at another's address.
    zrCommonAddr host;
    if (!host.fromRecord(address.first<zrCommonAddr::kRecordSize>()))
        return kResultMalformed;
    std::copy(address.begin(), address.end(), session.hostAddress.begin());
    if (const u32 uiFrom = mLinks[link].uiAddress; uiFrom != 0)
        StoreBigEndian<u32>(&session.hostAddress[kPublicIPOffset], uiFrom);
    session.record.assign(record.begin(), record.end());
    session.uiSerial = kept == mSessions.end() ? muiNextSerial++ : kept->second.uiSerial;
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

// Each link's sessions take their turn: every link that advertises one of that version gives its
// oldest, then every one its second, and so on, so that one link's sessions cannot fill a find
// that others' would share. The link that goes first moves on with every find, so that however
// many links advertise, each is listed in turn.
s32 LobbyCore::FindSessions(zrByteBuffer& in, zrByteBuffer& out)
{
    const u32 uiVersion = in.readUInt32();
    const u32 uiMost = std::min(in.readUInt32(), kMaxResults);
    if (!in.ok())
        return kResultMalformed;
    using Entry = const std::pair<const u64, Session>*;
    std::map<LinkId, std::vector<Entry>> byLink;
    for (const auto& entry : mSessions) {
        if (entry.second.uiVersion == uiVersion)
            byLink[entry.second.owner].push_back(&entry);
    }
    std::vector<std::vector<Entry>*> turns;
    for (auto& [link, sessions] : byLink) {
        std::ranges::sort(sessions, {}, [](Entry pEntry) { return pEntry->second.uiSerial; });
        turns.push_back(&sessions);
    }
    // Links in the order of their first session, each find beginning one further on.
    std::ranges::sort(turns, {},
                      [](const auto* pSessions) { return pSessions->front()->second.uiSerial; });
    if (!turns.empty())
        std::ranges::rotate(turns, turns.begin() + std::ptrdiff_t(muiFinds++ % turns.size()));
    std::vector<Entry> found;
    for (size_t uiRound = 0; found.size() < uiMost; ++uiRound) {
        const size_t uiBefore = found.size();
        for (const auto* pSessions : turns) {
            if (uiRound < pSessions->size() && found.size() < uiMost)
                found.push_back((*pSessions)[uiRound]);
        }
        if (found.size() == uiBefore)
            break;
    }
    out.writeUInt32(u32(found.size()));
    for (const Entry pEntry : found) {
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
