#pragma once

#include "BaseUtils/Multithread/BUSemaphore.h"
#include "Platform/Storage/NAND.h"

// What the services that use the console's storage have in common.

/// Held from the start of an operation to its end. Nobody waits for it.
inline BUSemaphore gNANDCritical{1};

/// Files are written here, and moved home once they are whole.
inline constexpr const char* kNANDTempDir = "/tmp";

/// True for the name of one entry, which cannot lead out of its directory.
[[nodiscard]] bool GENANDIsValidName(const char* pszName, u32 uiMaxLength);

/// The path of an entry in a directory. Neither may be longer than kNANDMaxPath.
class GENANDPath {
public:
    GENANDPath(const char* pszDirectory, const char* pszName);
    operator const char*() const { return mszPath; }

private:
    char mszPath[2 * kNANDMaxPath + 2];
};
