#pragma once

#include "BaseUtils/Math/BUVector3.h"

class DWPackage;

/// Where the signboard stands, on the floor at the back on the left, facing the camera (-z).
inline constexpr BUVector3 kSignboardFoot = {-4.6f, 0.0f, 0.6f};

/// A signboard in a yard of its own: the yard is an environment whose scenery holds the board,
/// a clock and a line of text on it, a lamp that blinks and pulses, and a row of bollards near the
/// camera; its walkable ground lies under the circling ball, the mat's part of it a group of its
/// own; a light grid lights a globe on the board and an occluder stands behind it. The board's
/// logic tells the time, says what ground the ball rolls on and pulses its lamp the faster on the
/// mat; the bollards fade when they hide the watchman. `pszBall` and `pszWatchman` name the two.
void AddSignboard(DWPackage& package, const char* pszBall, const char* pszWatchman);
