#pragma once

#include "Platform/GX/GXInspect.h"

#include <filesystem>

/// An empty image if the file cannot be read.
[[nodiscard]] GXImage ReadPNG(const std::filesystem::path& path);
