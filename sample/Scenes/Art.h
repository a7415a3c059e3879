#pragma once

#include "DiscWriter/DWTexture.h"

// The sample's pictures, painted by code. All of them tile.

[[nodiscard]] DWResource PaintFlagstones(const std::string& name);
[[nodiscard]] DWResource PaintBricks(const std::string& name);
[[nodiscard]] DWResource PaintMarble(const std::string& name);
[[nodiscard]] DWResource PaintLeaves(const std::string& name);
[[nodiscard]] DWResource PaintPlanks(const std::string& name);
[[nodiscard]] DWResource PaintStripes(const std::string& name);
