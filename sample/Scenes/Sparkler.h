#pragma once

#include "BaseUtils/Math/BUVector3.h"

class DWPackage;

/// A brazier just outside the circling ball's round, on the right, and its twin on the left.
inline constexpr BUVector3 kSparklerBowl = {0.75f, 0.0f, -3.6f};
inline constexpr BUVector3 kSparklerTwinBowl = {-4.75f, 0.0f, -3.6f};

/// Two braziers, the ball's round between them. Sparks rise from the right one in a swirl, a
/// breeze that veers and gusts blowing them over the ball's way, with embers glowing low; the left
/// one shows the same fire. When the ball rolls through the sparks it snuffs them to smoke, and
/// the fire bursts up again once it has gone. `pszBall` names the ball.
void AddSparkler(DWPackage& package, const char* pszBall);
