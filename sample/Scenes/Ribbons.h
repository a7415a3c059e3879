#pragma once

#include "DiscWriter/DWPictureResources.h"

#include <array>

class DWPackage;

/// A trail that lasts that many seconds, whose colour goes through the four given from its head
/// to its end; the same across its width.
[[nodiscard]] DWMotionTrailDesc FadingTrail(float fDuration,
                                            const std::array<BUVector4, 4>& colors);

/// A ribbon that follows the ball, and a rope slung across the yard.
void AddRibbons(DWPackage& package);
