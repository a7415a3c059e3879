/*
 * Ties a uniquely named temporary directory to an object's lifetime.
 */
#include "Support/TempDir.h"

#include <cerrno>
#include <cstdlib>

TempDir::TempDir()
{
    std::string name = std::filesystem::temp_directory_path() / "tarrow-XXXXXX";
    // mkdtemp overwrites the X's in place, so name then holds the real path.
    if (!mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), name);
    mPath = name;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}
