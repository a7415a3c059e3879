/*
 * Carries out the storage's operations with host file calls and folds their outcomes into one s32:
 * negative for an error, otherwise a count, a descriptor or a type. Resolve builds the paths that
 * the others take; one that it refuses is empty, which the host reports as not found. Move, Delete
 * and a MakeDirectory that creates something flush the parent folder, so that the changed entry
 * lasts, while a file's contents are flushed separately through Sync. Move also enforces the
 * quota, using what Measure adds up.
 */
#include "Platform/Storage/NANDFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace NANDFiles {
namespace {

constexpr mode_t kFileMode = 0640;
// With O_NOFOLLOW, a symbolic link as the last part of a path fails with ELOOP, which FromError
// reports as kNANDResult_Access.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK; // A pipe must not hang the device.

s32 FromError(int iError)
{
    switch (iError) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP: return kNANDResult_Access;
    case EEXIST: return kNANDResult_Exists;
    case ENOENT: return kNANDResult_NotFound;
    case ENOSPC:
    case EDQUOT: return kNANDResult_MaxBlocks;
    case EIO: return kNANDResult_Unreadable;
    default: return kNANDResult_Unknown;
    }
}

// Must wrap the system call directly, because a later call may overwrite errno.
s32 Checked(ssize_t iResult)
{
    return iResult < 0 ? FromError(errno) : static_cast<s32>(iResult);
}

s32 SyncDirectory(const Path& path)
{
    const s32 iDirectory = Checked(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (iDirectory < 0)
        return iDirectory;
    const s32 iResult = Sync(iDirectory);
    close(iDirectory);
    return iResult;
}

u32 CountBlocks(const Path& path)
{
    struct stat status = {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    // Rounds up: 16384 bytes take 1 block, 16385 take 2 and an empty file none. The cap makes any
    // oversized file count as 1025 blocks, one more than the default quota, and keeps the result
    // within u32.
    return (std::min<u64>(status.st_size, kNANDMaxFileSize + 1) + kNANDBlockSize - 1) /
           kNANDBlockSize;
}

/// Host files whose names the console could not have made are not part of the storage.
s32 ReadNames(const Path& directory, std::set<std::string>& names)
{
    std::error_code error;
    // An error turns the iterator into the end one, so the loop stops and the names read so far
    // remain in the set.
    for (std::filesystem::directory_iterator it(directory, error), end; it != end;
         it.increment(error)) {
        if (const std::string name = it->path().filename(); name.size() <= kNANDMaxName)
            names.insert(name);
    }
    return error ? FromError(error.value()) : kNANDResult_Ok;
}

} // namespace

Path Resolve(const Path& root, std::string_view path)
{
    // An empty root would turn the result into a path relative to the working directory.
    if (root.empty() || !path.starts_with('/'))
        return {};
    Path resolved = root;
    for (const Path& name : Path(path).relative_path()) {
        // A trailing slash yields an empty last name, so "/home/" is refused, while "/" alone
        // gives the root itself.
        if (name.empty() || name == "." || name == ".." || name.native().size() > kNANDMaxName)
            return {};
        resolved /= name;
    }
    return resolved;
}

s32 MakeDirectory(const Path& path)
{
    std::error_code error;
    // True only if something was created; a directory that already exists needs no flush and gives
    // kNANDResult_Ok.
    if (std::filesystem::create_directories(path, error))
        return SyncDirectory(path.parent_path());
    return error ? FromError(error.value()) : kNANDResult_Ok;
}

s32 Create(const Path& path)
{
    // O_EXCL makes an existing name fail with kNANDResult_Exists instead of reusing the file.
    const s32 iFile = Checked(open(path.c_str(), O_CREAT | O_EXCL | kOpenFlags, kFileMode));
    return iFile < 0 ? iFile : Checked(close(iFile));
}

s32 Open(const Path& path, NANDAccess_e eAccess)
{
    const int iMode = eAccess == kNANDAccess_Write ? O_WRONLY | O_TRUNC : O_RDONLY;
    return Checked(open(path.c_str(), iMode | kOpenFlags));
}

s32 Read(int iFile, std::span<u8> dest)
{
    return Checked(read(iFile, dest.data(), dest.size()));
}

s32 Write(int iFile, std::span<const u8> data)
{
    // The host names its reason for a short write only at the next attempt.
    for (std::span rest = data; !rest.empty();) {
        const s32 iWritten = Checked(write(iFile, rest.data(), rest.size()));
        if (iWritten <= 0)
            return iWritten;
        rest = rest.subspan(iWritten);
    }
    return static_cast<s32>(data.size());
}

s32 GetLength(int iFile)
{
    struct stat status = {};
    if (fstat(iFile, &status) != 0)
        return FromError(errno);
    // The limit also ensures that the length fits in s32.
    return status.st_size > kNANDMaxFileSize ? kNANDResult_Unreadable : Checked(status.st_size);
}

namespace {
// Atomic because Sync reads it in work given to the device, while FailFlushes sets it from the
// caller's side.
std::atomic<bool> sbFlushesFail = false;
} // namespace

s32 Sync(int iFile)
{
    return sbFlushesFail ? FromError(EIO) : Checked(fsync(iFile));
}

void FailFlushes(bool bFail)
{
    sbFlushesFail = bFail;
}

s32 Move(const Path& path, const Path& directory, NANDArea quota)
{
    NANDArea used = {};
    // The file about to be replaced is left out, so a full folder still accepts a new version:
    // with 32 files of 32, one of the same name, 31 are counted.
    if (const s32 iResult = Measure(directory, path.filename(), used); iResult < 0)
        return iResult;
    if (used.uiBlocks + CountBlocks(path) > quota.uiBlocks)
        return kNANDResult_MaxBlocks;
    if (used.uiFiles >= quota.uiFiles)
        return kNANDResult_MaxFiles;

    // The rename comes before the flush, so an error from SyncDirectory means that the file has
    // moved but may not last.
    const s32 iResult = Checked(rename(path.c_str(), (directory / path.filename()).c_str()));
    return iResult < 0 ? iResult : SyncDirectory(directory);
}

s32 Delete(const Path& path)
{
    const s32 iResult = Checked(unlink(path.c_str()));
    return iResult < 0 ? iResult : SyncDirectory(path.parent_path());
}

s32 GetType(const Path& path)
{
    struct stat status = {};
    // lstat does not follow links, so a link to a directory is reported as a file.
    if (lstat(path.c_str(), &status) != 0)
        return FromError(errno);
    return S_ISDIR(status.st_mode) ? kNANDType_Directory : kNANDType_File;
}

s32 List(const Path& directory, NANDListing& listing)
{
    std::set<std::string> names;
    const s32 iResult = ReadNames(directory, names);
    // Zeroing supplies the terminators, which copy() does not write: a 12-character name leaves
    // the 13th byte 0. Names past the 32nd are dropped.
    listing = {};
    for (const std::string& name : names) {
        if (listing.uiCount < kNANDQuotaFiles)
            name.copy(listing.szNames[listing.uiCount++], kNANDMaxName);
    }
    return iResult;
}

s32 Measure(const Path& directory, const Path& except, NANDArea& used)
{
    std::set<std::string> names;
    const s32 iResult = ReadNames(directory, names);
    // An empty `except` matches no entry, so everything is counted. Subdirectories count as files
    // but add no blocks.
    names.erase(except);
    used = {0, static_cast<u32>(names.size())};
    for (const std::string& name : names)
        used.uiBlocks += CountBlocks(directory / name);
    return iResult;
}

} // namespace NANDFiles
