#pragma once

#include "Platform/Storage/NAND.h"

#include <filesystem>
#include <span>

/// The storage's work on the host's files. Every operation blocks, and returns a NANDResult_e or a
/// count.
namespace NANDFiles {

using Path = std::filesystem::path;

/// The host's path for one of the console's; if that breaks a rule, an empty one, which names
/// nothing.
[[nodiscard]] Path Resolve(const Path& root, std::string_view path);

[[nodiscard]] s32 MakeDirectory(const Path& path);
[[nodiscard]] s32 Create(const Path& path);
/// Returns the host's descriptor.
[[nodiscard]] s32 Open(const Path& path, NANDAccess_e eAccess);
[[nodiscard]] s32 Read(int iFile, std::span<u8> dest);
[[nodiscard]] s32 Write(int iFile, std::span<const u8> data);
[[nodiscard]] s32 GetLength(int iFile);
[[nodiscard]] s32 Sync(int iFile);

/// From now on every flush fails with EIO, or none does.
void FailFlushes(bool bFail);
[[nodiscard]] s32 Move(const Path& path, const Path& directory, NANDArea quota);
[[nodiscard]] s32 Delete(const Path& path);
/// Returns a NANDType_e.
[[nodiscard]] s32 GetType(const Path& path);
[[nodiscard]] s32 List(const Path& directory, NANDListing& listing);
/// Leaves out the entry that `except` names.
[[nodiscard]] s32 Measure(const Path& directory, const Path& except, NANDArea& used);

} // namespace NANDFiles
