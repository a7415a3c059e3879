#pragma once

#include "DiscWriter/DWPackage.h"

/// The courtyard's far side, where its gate opens on the garden: the sign of z there.
inline constexpr float kFarSide = 1.0f;

/// Where the garden lies beyond the far wall: from the wall's outer face out to its own far hedge,
/// as distances from the middle of the yard, and across.
inline constexpr float kGardenNear = 16.4f, kGardenFar = 28.0f, kGardenHalfWidth = 8.0f;

/// A small walled garden beyond the courtyard's far gate, in a package of its own: hedges along
/// its path, flower beds, a bench and two young trees. It comes and goes with the ball.
void AddGarden(DWPackage& package);
