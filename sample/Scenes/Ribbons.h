#pragma once

#include "BaseUtils/Math/BUVector3.h"
#include "DiscWriter/DWPictureResources.h"

#include <array>
#include <optional>

class DWPackage;

/// A trail that lasts that many seconds, whose colour goes through the four given from its head
/// to its end; the same across its width.
[[nodiscard]] DWMotionTrailDesc FadingTrail(float fDuration,
                                            const std::array<BUVector4, 4>& colors);

/// The two ends of a rope, in metres in the world.
struct RopeEnds {
    BUVector3 vStart;
    BUVector3 vEnd;
};

/// A ribbon that follows the ball, and a rope slung between two things of the scene, if it names
/// them.
void AddRibbons(DWPackage& package, const std::optional<RopeEnds>& rope = std::nullopt);
