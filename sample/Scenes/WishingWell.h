#pragma once

#include "BaseUtils/Math/BUVector3.h"

class DWPackage;

/// Where the wishing well stands on the floor: the middle of its shaft.
inline constexpr BUVector3 kWishingWellFoot = {-4.0f, 0.0f, 5.0f};

/// A ring of stones round a dark shaft, with a plank lid on a hinge, and a ball that its logic
/// drops onto the lid, round after round, until the lid opens and lets it fall into the well. The
/// lid that the ball lands on is a collision material of an environment of its own.
void AddWishingWell(DWPackage& package);
