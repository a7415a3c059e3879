#include "Platform/Module/RSO.h"

#include "Platform/Module/RSOImageCheck.h"

#include "Platform/Assert.h"
#include "Platform/Host/HostCrash.h"
#include "Platform/OS/OSHostCall.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool WriteAll(int iFile, std::span<const u8> bytes)
{
    while (!bytes.empty()) {
        const ssize_t iWritten = write(iFile, bytes.data(), bytes.size());
        if (iWritten >= 0)
            bytes = bytes.subspan(iWritten);
        else if (errno != EINTR)
            return false;
    }
    return true;
}

/// A missing symbol by the name its author wrote, with the linker's name beside it.
std::string Demangle(const std::string& message)
{
    static constexpr std::string_view kMissing = "undefined symbol: ";
    const std::size_t at = message.find(kMissing);
    if (at == std::string::npos)
        return message;
    const std::size_t start = at + kMissing.size();
    const std::string symbol = message.substr(start, message.find_first_of(" \t,", start) - start);
    int iStatus = -1;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &iStatus), &std::free);
    if (iStatus != 0 || !readable)
        return message;
    return message.substr(0, start) + readable.get() + " (" + symbol + ")" +
           message.substr(start + symbol.size());
}

/// The message as printable text: it may quote names from a damaged file, whose bytes must not
/// reach the terminal as they are.
std::string Printable(std::string_view text)
{
    std::string printable;
    for (const char c : text) {
        const auto uc = static_cast<unsigned char>(c);
        if (uc >= 0x20 && uc <= 0x7E) {
            printable += c;
            continue;
        }
        char szEscape[5];
        std::snprintf(szEscape, sizeof(szEscape), "\\x%02X", uc);
        printable += szEscape;
    }
    return printable;
}

/// The linker's message, without the made-up path with which it begins. Valid until the next link.
const char* GetLinkError(const std::string& path)
{
    static std::string sError;
    const char* pszError = dlerror();
    const std::string_view error = pszError ? pszError : "the linker gave no reason";
    const std::string prefix = path + ": ";
    sError = Printable(
        Demangle(std::string(error.starts_with(prefix) ? error.substr(prefix.size()) : error)));
    return sError.c_str();
}

} // namespace

RSOLinkResult RSOLink(std::span<const u8> image, const char* pszStartFunction, const char* pszName)
{
    const OSPlatformCall call;
    BUAssert(pszStartFunction);
    // The host's linker trusts the file's headers, and would crash on damaged ones.
    if (const char* pszFlaw = RSOFindImageFlaw(image))
        return {.pszError = pszFlaw};

    // The file stays open: the linker knows a module by its path, which must not be used again.
    const int iFile = memfd_create("module", MFD_CLOEXEC);
    if (iFile < 0 || !WriteAll(iFile, image))
        return {.pszError = std::strerror(errno)};

    const std::string path = "/proc/self/fd/" + std::to_string(iFile);
    const HostScopedModuleLink linking(pszName, path.c_str());
    void* pModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* pStart = pModule ? dlsym(pModule, pszStartFunction) : nullptr;
    return {pStart, pStart ? nullptr : GetLinkError(path)};
}
