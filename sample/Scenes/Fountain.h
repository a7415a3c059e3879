#pragma once

#include "BaseUtils/Math/BUVector3.h"

class DWPackage;

/// A jet of water that rises from a point and falls back around it. Its droplet texture and type
/// go into the same package, ahead of the emitter.
void AddFountain(DWPackage& package, const BUVector3& vNozzle);
