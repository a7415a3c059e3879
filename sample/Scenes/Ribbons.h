#pragma once

#include "BaseUtils/Math/BUVector3.h"

#include <optional>

class DWPackage;

/// The two ends of a rope, in metres in the world.
struct RopeEnds {
    BUVector3 vStart;
    BUVector3 vEnd;
};

/// A ribbon that follows the ball, and a rope slung between two things of the scene, if it names
/// them.
void AddRibbons(DWPackage& package, const std::optional<RopeEnds>& rope = std::nullopt);
