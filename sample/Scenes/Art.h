#pragma once

#include "DiscWriter/DWTexture.h"

// The sample's pictures, painted by code. All of them tile.

[[nodiscard]] DWResource PaintFlagstones(const std::string& name);
[[nodiscard]] DWResource PaintBricks(const std::string& name);
[[nodiscard]] DWResource PaintMarble(const std::string& name);
[[nodiscard]] DWResource PaintLeaves(const std::string& name);
[[nodiscard]] DWResource PaintPlanks(const std::string& name);
/// White stripes, up and down, on a colour: teal unless told otherwise.
[[nodiscard]] DWResource PaintStripes(const std::string& name,
                                      const BUVector3& vColour = {0.05f, 0.55f, 0.6f});
