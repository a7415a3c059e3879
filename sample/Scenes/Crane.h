#pragma once

#include "BaseUtils/Math/BUVector3.h"

class DWPackage;

/// A crane without a body whose one bone carries the camera round the courtyard as the scene
/// starts, from high over the far corner down to `vEye`, looking at `vAim` by then, and widens
/// and narrows its view on the way. The camera's object hangs on the bone "Eye" of "Crane".
void AddCrane(DWPackage& package, const BUVector3& vEye, const BUVector3& vAim);
