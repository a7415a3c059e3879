/*
 * Composes paths in buffers of fixed size, with both joins relying on BUConcatPath for the
 * overflow check.
 */
#include "BaseUtils/Stream/BUDrivePath.h"

#include <cstdio>
#include <string_view>
#include <utility>

void BUConcatPath(std::span<char> out, const char* pszFirst, const char* pszSecond)
{
    const int iLength = std::snprintf(out.data(), out.size(), "%s%s", pszFirst, pszSecond);
    // snprintf returns the full length wanted without the terminator, so 16 characters in 16 bytes
    // have already been cut.
    if (std::cmp_greater_equal(iLength, out.size()))
        out[0] = '\0';
}

void BUStoreDirectory(std::span<char> out, const char* pszDirectory)
{
    BUConcatPath(out, pszDirectory, std::string_view(pszDirectory).ends_with('/') ? "" : "/");
}

void BUJoinPath(std::span<char> out, const char* pszDirectory, const char* pszPath)
{
    BUConcatPath(out, pszDirectory, pszPath + (*pszPath == '/' || *pszPath == '\\'));
}
