#pragma once

#include "BaseUtils/Math/BUVector3.h"

class DWPackage;

/// A basin of rippling water, 4 by 3 metres, centred on that place on the ground, with a float
/// that rides its waves.
void AddPool(DWPackage& package, const BUVector3& vPlace);
