#pragma once

#include "BaseUtils/Math/BUVector3.h"

// What the courtyard's objects share with the match, the object that plays the yard with a second
// console. Main thread only.

/// A crate has been knocked over where it stood; the host records it.
void NetPlayCrateDown(const BUVector3& vStood);
