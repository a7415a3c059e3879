#pragma once

#include "BaseUtils/Math/BUVector3.h"

struct DWMesh;
class DWPackage;

/// The middle of the lantern's glass, in metres.
inline constexpr BUVector3 kLanternGlass = {-1.2f, 1.8f, -1.5f};

/// A glowing lantern on a post, whose logic turns on the camera's bloom and halos.
void AddLantern(DWPackage& package);

/// The post and the glass where they stand, for the yard's collision.
DWMesh LanternSolid();
