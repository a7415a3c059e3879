#include "Platform/Disc/DVDDirectory.h"

#include <algorithm>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

/// Of names that differ only in case, the exact one wins, and otherwise the first in byte order:
/// the order in which the host lists a directory must not matter.
std::optional<fs::path> FindChild(const fs::path& directory, const fs::path& name)
{
    std::error_code error;
    if (fs::exists(directory / name, error))
        return directory / name;

    std::optional<fs::path> best;
    for (fs::directory_iterator it(directory, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const fs::path& candidate = it->path();
        if (strcasecmp(candidate.filename().c_str(), name.c_str()) == 0 &&
            (!best || candidate < *best))
            best = candidate;
    }
    return best;
}

bool IsInside(const fs::path& root, const fs::path& path)
{
    return std::ranges::mismatch(root, path).in1 == root.end();
}

} // namespace

std::optional<fs::path> DVDFindFile(const fs::path& root, std::string_view discPath)
{
    std::error_code error;
    const fs::path realRoot = fs::canonical(root, error);
    if (error)
        return std::nullopt;

    fs::path found = realRoot;
    for (const fs::path& name : fs::path(discPath).relative_path()) {
        const std::optional<fs::path> child = name == ".." ? std::nullopt : FindChild(found, name);
        if (!child)
            return std::nullopt;
        found = fs::canonical(*child, error);
        if (error || !IsInside(realRoot, found))
            return std::nullopt;
    }
    return fs::is_regular_file(found, error) ? std::optional(found) : std::nullopt;
}
