#include "Platform/Online/zrConsoleIdentity.h"

#include "Platform/Host/HostOptions.h"
#include "Platform/Online/zrUtility.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kFileName = "online-id";

u64 Draw()
{
    u64 uiId = 0;
    while (uiId == 0)
        uiId = u64(zrTrulyRandomImpl::getRandomUInt()) << 32 | zrTrulyRandomImpl::getRandomUInt();
    return uiId;
}

} // namespace

u64 zrConsoleIdentity::getStoredId()
{
    static u64 suiId = 0;
    if (suiId != 0)
        return suiId;
    const std::string& dir = HostGetOptions().storageDir;
    if (dir.empty())
        return suiId = Draw();
    const std::filesystem::path path = std::filesystem::path(dir) / kFileName;
    u8 bytes[8] = {};
    if (std::ifstream in(path, std::ios::binary); in.read(reinterpret_cast<char*>(bytes), 8)) {
        for (const u8 uiByte : bytes)
            suiId = suiId << 8 | uiByte;
        if (suiId != 0)
            return suiId;
    }
    suiId = Draw();
    for (int i = 0; i < 8; ++i)
        bytes[i] = u8(suiId >> (56 - 8 * i));
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), 8);
    return suiId;
}
