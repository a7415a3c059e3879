#pragma once

#include "BaseUtils/Compression/BUCompress.h"
#include "DiscWriter/DWBytes.h"

#include <optional>

/// Turns a file's bytes into those of its sector-compressed twin. Gives nothing for data that
/// compresses too badly for the format, which then stays as it is. Sectors have at least 64 bytes.
[[nodiscard]] std::optional<DWBytes>
DWCompress(std::span<const u8> data, u32 uiSectorSize = BUCompressHeader::kMaxSectorSize);
