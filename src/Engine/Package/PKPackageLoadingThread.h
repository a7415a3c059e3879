#pragma once

#include "BaseUtils/Multithread/BUThread.h"

class PKPackage;

/// Loads one package and ends. Owned by that package.
class PKPackageLoadingThread final : public BUThread {
public:
    explicit PKPackageLoadingThread(PKPackage* pPackage) : mpPackage(pPackage) {}

    u32 MainThreadEntryFn() override;

    PKPackage* const mpPackage;
    bool mbOwningPackageMgrCriticalSection = false;
};
