#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

/// The host file that a disc path names under `root`, matching names without regard to case.
/// Nothing if there is none, or if the path uses ".." or follows a link out of the root.
[[nodiscard]] std::optional<std::filesystem::path> DVDFindFile(const std::filesystem::path& root,
                                                               std::string_view discPath);
