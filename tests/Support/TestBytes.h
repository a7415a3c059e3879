#pragma once

#include "Platform/Types.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

/// The same random bytes for the same arguments. With 4 bits each they compress to about a half,
/// with 8 not at all.
[[nodiscard]] std::vector<u8> RandomBytes(size_t uiSize, u32 uiBitsPerByte = 4, u32 uiSeed = 1);

/// The whole of a file, or nothing if it cannot be read.
[[nodiscard]] std::vector<u8> ReadBytes(const std::filesystem::path& path);
[[nodiscard]] std::string ReadText(const std::filesystem::path& path);
