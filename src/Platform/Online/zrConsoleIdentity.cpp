#include "Platform/Online/zrConsoleIdentity.h"

#include "Platform/Host/HostExit.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Online/zrUtility.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace {

constexpr const char* kIdFileName = "online-id";
constexpr const char* kSecretFileName = "online-secret";

/// Random bytes, not all zero.
void Draw(std::span<u8> bytes)
{
    do {
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const u32 uiBits = zrTrulyRandomImpl::getRandomUInt();
            for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k)
                bytes[i + k] = u8(uiBits >> (8 * k));
        }
    } while (std::ranges::all_of(bytes, [](u8 b) { return b == 0; }));
}

enum class Stored : u8 { kGood, kAbsent, kDamaged };

/// Reads `bytes` from `path`: good when it holds exactly that many and not all zero. What is wrong
/// with a damaged file goes to `why`.
Stored Read(const std::filesystem::path& path, std::span<u8> bytes, std::string& why)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return Stored::kAbsent;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return Stored::kDamaged;
    }
    std::array<char, 64> kept{};
    in.read(kept.data(), std::streamsize(std::min(kept.size(), bytes.size() + 1)));
    const size_t uiRead = size_t(in.gcount());
    if (in.bad() || uiRead != bytes.size()) {
        why = in.bad()
                  ? "cannot be read"
                  : "holds " + std::to_string(uiRead) + (uiRead > bytes.size() ? " or more" : "") +
                        " bytes, not " + std::to_string(bytes.size());
        return Stored::kDamaged;
    }
    std::copy_n(kept.begin(), bytes.size(), bytes.begin());
    if (std::ranges::all_of(bytes, [](u8 b) { return b == 0; })) {
        why = "is all zeros";
        return Stored::kDamaged;
    }
    return Stored::kGood;
}

/// Keeps `bytes` as `path`, whole or not at all: they go to a new file beside it, readable by the
/// console's own user alone from the start, reach the disc, and only then take the old one's name.
void Keep(const std::filesystem::path& path, std::span<const u8> bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int iFile = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    bool bKept = iFile >= 0;
    for (size_t uiDone = 0; bKept && uiDone < bytes.size();) {
        const ssize_t iWritten = ::write(iFile, bytes.data() + uiDone, bytes.size() - uiDone);
        bKept = iWritten > 0 || (iWritten < 0 && errno == EINTR);
        uiDone += size_t(std::max<ssize_t>(iWritten, 0));
    }
    bKept = bKept && ::fsync(iFile) == 0;
    if (iFile >= 0)
        bKept = ::close(iFile) == 0 && bKept;
    bKept = bKept && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!bKept) {
        const int iError = errno;
        if (iFile >= 0)
            ::unlink(temp.c_str());
        // The console goes on with what it drew, and draws anew next time.
        HostWarn("%s cannot be kept: %s", path.c_str(), std::strerror(iError));
        return;
    }
    if (const int iDir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        iDir >= 0) {
        (void)::fsync(iDir); // the new name reaches the disc too
        ::close(iDir);
    }
}

struct Identity {
    u8 id[8] = {};
    zrConsoleIdentity::Secret secret{};
};

std::filesystem::path StoragePath(const char* pszName)
{
    return std::filesystem::path(HostGetOptions().storageDir) / pszName;
}

/// Draws a new id and secret, and keeps them when there is storage.
void Redraw(Identity& identity)
{
    Draw(identity.id);
    Draw(identity.secret);
    if (HostGetOptions().storageDir.empty())
        return;
    Keep(StoragePath(kIdFileName), identity.id);
    Keep(StoragePath(kSecretFileName), identity.secret);
}

/// The id and the secret that storage holds. Storage from before secrets existed keeps its id and
/// gains a secret. A damaged secret is lost for good, and the lobby knows the id only with it, so
/// the console takes a new id and secret, and says so, naming the file.
Identity& Loaded()
{
    static Identity sIdentity;
    static bool sbLoaded = false;
    if (sbLoaded)
        return sIdentity;
    sbLoaded = true;
    const std::string& dir = HostGetOptions().storageDir;
    if (dir.empty()) {
        Redraw(sIdentity);
        return sIdentity;
    }
    const std::filesystem::path idPath = StoragePath(kIdFileName);
    const std::filesystem::path secretPath = StoragePath(kSecretFileName);
    std::string why;
    Stored idState = Read(idPath, sIdentity.id, why);
    if (idState == Stored::kDamaged)
        HostWarn("%s %s: this console goes online under a new id", idPath.c_str(), why.c_str());
    Stored secretState =
        idState == Stored::kGood ? Read(secretPath, sIdentity.secret, why) : Stored::kAbsent;
    if (secretState == Stored::kDamaged) {
        HostWarn("%s %s: this console goes online under a new id and secret", secretPath.c_str(),
                 why.c_str());
        idState = Stored::kDamaged;
    }
    if (idState != Stored::kGood) {
        Draw(sIdentity.id);
        Keep(idPath, sIdentity.id);
    }
    if (secretState != Stored::kGood || idState != Stored::kGood) {
        Draw(sIdentity.secret);
        Keep(secretPath, sIdentity.secret);
    }
    return sIdentity;
}

} // namespace

u64 zrConsoleIdentity::getStoredId()
{
    u64 uiId = 0;
    for (const u8 uiByte : Loaded().id)
        uiId = uiId << 8 | uiByte;
    return uiId;
}

const zrConsoleIdentity::Secret& zrConsoleIdentity::getStoredSecret()
{
    return Loaded().secret;
}

namespace {

u64 Rotate(u64 uiValue, int iBits)
{
    return uiValue << iBits | uiValue >> (64 - iBits);
}

/// SipHash-2-4 of one 8-byte message under a 16-byte key, both read least significant byte first:
/// a keyed function whose value tells nothing of the key or the message to whoever lacks the key.
u64 KeyedHash(const zrConsoleIdentity::Secret& key, std::span<const u8, 8> message)
{
    const auto Word = [](const u8* pBytes) {
        u64 uiWord = 0;
        for (int i = 7; i >= 0; --i)
            uiWord = uiWord << 8 | pBytes[i];
        return uiWord;
    };
    const u64 k0 = Word(key.data()), k1 = Word(key.data() + 8), m = Word(message.data());
    u64 v0 = k0 ^ 0x736F6D6570736575, v1 = k1 ^ 0x646F72616E646F6D;
    u64 v2 = k0 ^ 0x6C7967656E657261, v3 = k1 ^ 0x7465646279746573;
    const auto Round = [&] {
        v0 += v1, v1 = Rotate(v1, 13), v1 ^= v0, v0 = Rotate(v0, 32);
        v2 += v3, v3 = Rotate(v3, 16), v3 ^= v2;
        v0 += v3, v3 = Rotate(v3, 21), v3 ^= v0;
        v2 += v1, v1 = Rotate(v1, 17), v1 ^= v2, v2 = Rotate(v2, 32);
    };
    const auto Absorb = [&](u64 uiWord) {
        v3 ^= uiWord;
        Round(), Round();
        v0 ^= uiWord;
    };
    Absorb(m);
    Absorb(u64(message.size()) << 56); // the last block: no bytes left, and the length
    v2 ^= 0xFF;
    Round(), Round(), Round(), Round();
    return v0 ^ v1 ^ v2 ^ v3;
}

} // namespace

u64 zrConsoleIdentity::getPublicId()
{
    const Identity& identity = Loaded();
    const u64 uiId = KeyedHash(identity.secret, identity.id);
    return uiId != 0 ? uiId : 1;
}

void zrConsoleIdentity::renew()
{
    Identity& identity = Loaded();
    if (!HostGetOptions().storageDir.empty()) {
        HostWarn("%s names another console at the lobby: this console goes online under a new id",
                 StoragePath(kIdFileName).c_str());
    }
    Redraw(identity);
}
