/*
 * Finds the compressed twin of a package by its name alone, then asks the file system which of the
 * two to open.
 */
#include "BaseUtils/Compression/BUCompress.h"

#include "BaseUtils/Stream/BUFileStream.h"

#include <algorithm>
#include <cctype>
#include <string_view>

bool BUCompress::GetCompressedFileName(const char* pszName, std::span<char> out)
{
    constexpr std::string_view kPlain = ".pak";
    constexpr std::string_view kCompressed = ".pkz";

    const std::string_view name = pszName;
    if (name.size() <= kPlain.size() || name.size() >= out.size())
        return false;
    const size_t uiStem = name.size() - kPlain.size();
    if (!std::ranges::equal(name.substr(uiStem), kPlain, {}, [](u8 c) { return std::tolower(c); }))
        return false;

    BUConcatPath(out, pszName);
    // Both extensions have four characters, so this overwrites in place and the terminator stays:
    // "a.PAK" becomes "a.pkz".
    kCompressed.copy(&out[uiStem], kCompressed.size());
    return true;
}

void BUCompress::GetLastUpdatedFile(const char* pszName, std::span<char> out)
{
    const bool bOnlyTwin = GetCompressedFileName(pszName, out) &&
                           !BUFileStream::Exists(pszName, true) &&
                           BUFileStream::Exists(out.data(), true);
    // The test above may have left the twin's name in the buffer.
    if (!bOnlyTwin)
        BUConcatPath(out, pszName);
}
