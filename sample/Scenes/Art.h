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
/// For a rope, whose pictures go once round it across and a metre along it down: white stripes
/// that wind round it on a colour, teal unless told otherwise. Seen from any side it shows stripes
/// across it, where stripes along it would show a band split into lines.
[[nodiscard]] DWResource PaintRope(const std::string& name,
                                   const BUVector3& vColour = {0.05f, 0.55f, 0.6f});
