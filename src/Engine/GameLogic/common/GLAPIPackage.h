#pragma once

#include "API/APIPackage.h"
#include "BaseUtils/Multithread/BUSpinLock.h"
#include "Engine/GameLogic/GLBaseAPI.h"

/// The logic's way to the packages.
class GLAPIPackage : public GLBaseAPI_t<APIPackage> {
    GL_DECLARE_API(APIPackage);

public:
    /// Every entry holds it. Re-entrant, since logic that a package's deactivation runs may call
    /// these entries in its turn.
    static inline BUSpinLockRE mAPIPackageLock;
};
