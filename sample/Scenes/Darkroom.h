#pragma once

#include "BaseUtils/Math/BUVector3.h"

class DWPackage;

/// Where the darkroom's picture stands, at the back between the lantern and the fountain, facing
/// the camera (-z). It is placed a little above the floor, which the logic stands it on.
inline constexpr BUVector3 kDarkroomFoot = {-0.1f, 0.4f, 3.4f};

/// A picture on a stand under a lamp. Until its first picture
/// the card shows the grain of undeveloped film. While the card is in view the darkroom takes a
/// picture of the scene every few seconds, with a flash that is the brighter the darker the card
/// stands, and develops it on the card under a red safelight.
void AddDarkroom(DWPackage& package);
