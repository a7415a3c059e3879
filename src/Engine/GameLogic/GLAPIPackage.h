#pragma once

#include "Engine/Package/PKPackageMgr.h"

/// The logic's way to the packages. No logic runs yet, so no load has a requester.
class GLAPIPackage {
public:
    static void Load(u32 uiPackageID, u32 uiLoadFlags, LoadingPriorities_e ePriority)
    {
        gpPackageMgrPtr->LoadPackage(uiPackageID, kGameObjHandleInvalid, uiLoadFlags, ePriority);
    }
};
