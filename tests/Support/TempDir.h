#pragma once

#include <filesystem>

/// An empty directory that goes away, with all that is in it, at the end of its scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};
