#pragma once

#include "BaseUtils/Math/BUVector3.h"

class GROctree;

/// A mirror of an environment, which owns it. It keeps nothing and reflects nothing yet.
class GRReflectionPlane {
public:
    void Init(const GROctree*, const BUVector3* /*pPoints*/, u32 /*uiTextureCRC*/) {}
};
