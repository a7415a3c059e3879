#pragma once

#include "API/APISaveGameTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"

/// The bytes of a saved game: see docs/formats/saves.md.
namespace SGSaveFile {

inline constexpr u32 kHeaderSize = 140;

/// A display name that is too long loses its last characters.
[[nodiscard]] BUHeapArray<u8> Build(const char16_t* pwszDisplayName, std::span<const u8> data);

[[nodiscard]] bool IsPossibleLength(u32 uiLength);

/// These take a file of a possible length; GetData takes only an intact one.
[[nodiscard]] bool IsIntact(std::span<const u8> file);
[[nodiscard]] std::span<const u8> GetData(std::span<const u8> file);
void GetDisplayName(std::span<const u8> file, SGSaveGameInfo& info);

} // namespace SGSaveFile
