#include "Engine/GEEngineMgrBC.h"

#include "Platform/Disc/DVD.h"
#include "Platform/Host/HostExit.h"

#include <cstring>
#include <string>
#include <strings.h>

// A disc may say which values its own options take, so that a mistaken one is refused as wrong
// usage before anything runs. The logic could only switch the console off, which is an orderly
// end, and the logic tables have no entry that ends with another status; the disc's data, which
// the engine reads anyway, needs none.
//
// The file has one line for each option: the option, then the values it takes, separated by
// spaces. "-Scene courtyard materials". Values are compared exactly, names in any case.

namespace {

constexpr const char* kChoicesPath = "L:/Options.txt";
constexpr const char* kChoicesDiscPath = "/Data/Options.txt"; ///< Where the drive finds it.
constexpr u32 kMaxChoicesSize = 4096;

/// The words of a line, split at spaces.
class Words {
public:
    explicit Words(std::string_view line) : mLine(line) {}

    [[nodiscard]] std::string_view Next()
    {
        const size_t uiStart = std::min(mLine.find_first_not_of(' '), mLine.size());
        const size_t uiEnd = std::min(mLine.find(' ', uiStart), mLine.size());
        const std::string_view word = mLine.substr(uiStart, uiEnd - uiStart);
        mLine.remove_prefix(uiEnd);
        return word;
    }

private:
    std::string_view mLine;
};

/// "a, b or c", for the answer to a wrong value.
std::string ListValues(std::string_view values)
{
    Words words(values);
    std::string list(words.Next());
    for (std::string_view word = words.Next(), next; !word.empty(); word = next) {
        next = words.Next();
        list.append(next.empty() ? " or " : ", ").append(word);
    }
    return list;
}

/// Whether the value that follows the option at that place is one of the values; if not, says so.
bool CheckValue(const char* pszName, std::string_view values, u32 uiOption)
{
    char szGiven[GEEngineMgrBC::kCmdLineArgumentSize] = {};
    GEEngineMgrBC::GetCmdLineArgument(uiOption + 1, szGiven);
    const bool bNoValue = szGiven[0] == '\0' || szGiven[0] == '-';
    Words words(values);
    for (std::string_view word = words.Next(); !bNoValue && !word.empty(); word = words.Next()) {
        if (word == szGiven)
            return true;
    }
    const std::string list = ListValues(values);
    if (bNoValue)
        HostReportUsage("-%s takes %s, and needs one", pszName, list.c_str());
    else
        HostReportUsage("-%s takes %s, not \"%s\"", pszName, list.c_str(), szGiven);
    return false;
}

/// Whether a line of the file is an option followed by its values; if not, says which line.
bool IsOptionLine(std::string_view line, const char* pszFile, u32 uiLine)
{
    if (line.size() < 2 || line[0] != '-' || line[1] == ' ') {
        HostReportFailure("%s, line %u: a line names an option, such as -Name, then its values",
                          pszFile, uiLine);
        return false;
    }
    const size_t uiNameEnd = std::min(line.find(' '), line.size());
    const std::string_view name = line.substr(1, uiNameEnd - 1);
    if (line.find_first_not_of(' ', uiNameEnd) == line.npos) {
        HostReportFailure("%s, line %u: -%.*s has no values", pszFile, uiLine,
                          static_cast<int>(name.size()), name.data());
        return false;
    }
    if (name.size() >= GEEngineMgrBC::kCmdLineArgumentSize) {
        HostReportFailure("%s, line %u: the option's name is too long", pszFile, uiLine);
        return false;
    }
    return true;
}

/// Whether the command line gives the line's option only with one of its values, each time it
/// gives it. The line is one that IsOptionLine passed.
bool CheckLine(std::string_view line)
{
    const size_t uiNameEnd = std::min(line.find(' '), line.size());
    char szName[GEEngineMgrBC::kCmdLineArgumentSize] = {};
    line.substr(1, uiNameEnd - 1).copy(szName, sizeof(szName) - 1);
    const std::string_view values = line.substr(uiNameEnd);
    // The logic reads the first, but a second one that is wrong is a mistake all the same.
    char szArgument[GEEngineMgrBC::kCmdLineArgumentSize] = {};
    for (u32 i = 1; i < GEEngineMgrBC::GetCmdLineArgumentCount(); ++i) {
        GEEngineMgrBC::GetCmdLineArgument(i, szArgument);
        if (szArgument[0] == '-' && strcasecmp(szArgument + 1, szName) == 0 &&
            !CheckValue(szName, values, i))
            return false;
    }
    return true;
}

/// Calls visit(line, number) for each line that is not empty, without its line end, until one
/// returns false; returns whether none did.
template <class Visit>
bool EachLine(std::string_view text, Visit visit)
{
    u32 uiLine = 0;
    while (!text.empty()) {
        const size_t uiEnd = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, uiEnd);
        text.remove_prefix(std::min(uiEnd + 1, text.size()));
        ++uiLine;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty() && !visit(line, uiLine))
            return false;
    }
    return true;
}

/// The file holds lines of printable ASCII, each ending in a line feed: a damaged or cut file
/// would pass for one that allows other values, and the user would be told that he mistyped.
bool IsWholeText(std::string_view text, const char* pszFile)
{
    u32 uiLine = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool bLineEnd =
            c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        if (!bLineEnd && (c < 0x20 || c > 0x7E)) {
            HostReportFailure("%s is damaged: line %u holds byte 0x%02X, which is not text",
                              pszFile, uiLine, c);
            return false;
        }
        uiLine += c == '\n' ? 1 : 0;
    }
    if (!text.empty() && !text.ends_with('\n')) {
        HostReportFailure("%s is cut short: line %u does not end", pszFile, uiLine);
        return false;
    }
    return true;
}

} // namespace

bool GEEngineMgrBC::CheckCmdLineChoices(std::string_view text, const char* pszFile)
{
    // The whole file first: a damaged line further down must not let an earlier one refuse a
    // right value as wrong usage.
    return EachLine(text, [pszFile](std::string_view line,
                                    u32 uiLine) { return IsOptionLine(line, pszFile, uiLine); }) &&
           EachLine(text, [](std::string_view line, u32) { return CheckLine(line); });
}

bool GEEngineMgrBC::CheckDiscOptionValues()
{
    // Read past the drive: on the virtual clock a read through it would move the game's own reads
    // and with them everything that runs after.
    char text[kMaxChoicesSize];
    const s32 iSize = DVDReadBeforeStart(kChoicesDiscPath, text, kMaxChoicesSize);
    if (iSize == -1)
        return true;
    if (iSize < 0) {
        HostReportFailure("cannot read %s: it cannot be read or is larger than %u bytes",
                          kChoicesPath, kMaxChoicesSize);
        return false;
    }
    const std::string_view choices(text, static_cast<u32>(iSize));
    return IsWholeText(choices, kChoicesPath) && CheckCmdLineChoices(choices, kChoicesPath);
}
