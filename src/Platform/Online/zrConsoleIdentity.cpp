#include "Platform/Online/zrConsoleIdentity.h"

#include "Platform/Host/HostOptions.h"
#include "Platform/Online/zrUtility.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>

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

/// The stored bytes of `name` when there are exactly enough and not all zero; else new ones,
/// drawn and kept. Only the console's own user may read what is kept.
void Load(const char* szName, std::span<u8> bytes)
{
    const std::string& dir = HostGetOptions().storageDir;
    if (dir.empty())
        return Draw(bytes);
    const std::filesystem::path path = std::filesystem::path(dir) / szName;
    if (std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())) &&
        std::ranges::any_of(bytes, [](u8 b) { return b != 0; }))
        return;
    Draw(bytes);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // Made anew with the mode it keeps, so that it is never readable by others, not even for a
    // moment.
    std::filesystem::remove(path, error);
    const int iFile = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (iFile < 0)
        return;
    const ssize_t iWritten = ::write(iFile, bytes.data(), bytes.size());
    (void)iWritten; // a console that cannot keep them draws new ones next time
    ::close(iFile);
}

} // namespace

u64 zrConsoleIdentity::getStoredId()
{
    static u64 suiId = 0;
    if (suiId != 0)
        return suiId;
    u8 bytes[8] = {};
    Load(kIdFileName, bytes);
    for (const u8 uiByte : bytes)
        suiId = suiId << 8 | uiByte;
    return suiId;
}

const zrConsoleIdentity::Secret& zrConsoleIdentity::getStoredSecret()
{
    static Secret sSecret{};
    static bool sbLoaded = false;
    if (!sbLoaded) {
        Load(kSecretFileName, sSecret);
        sbLoaded = true;
    }
    return sSecret;
}
