#pragma once

#include "DiscWriter/DWDisc.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Support/HeapBaseline.h"
#include "Support/MessageLog.h"
#include "Support/TestEngine.h"

#include <gmock/gmock.h>

enum : u16 { kA = 2, kB, kC, kD };

inline MessageLog::Entry Loaded(u32 uiID)
{
    return {8, uiID};
}
inline MessageLog::Entry Activated(u32 uiID)
{
    return {174, uiID};
}
inline MessageLog::Entry Unloaded(u32 uiID)
{
    return {179, uiID};
}

/// A running engine, and an object that asks it for packages.
class PackageRig : public TestEngine {
public:
    explicit PackageRig(const DWDisc& disc, HostOptions options = {}) : TestEngine(disc, options)
    {
        // The main package's file is closed after a while, which must not happen within a test.
        RunFrames(90);
    }

    PKPackage* Request(u32 uiID, u32 uiLoadFlags = 0)
    {
        return gpPackageMgrPtr->LoadPackage(uiID, log.GetHandle(), uiLoadFlags,
                                            kLoadingPriority_Medium);
    }

    /// Runs frames until all loading, unloading and freeing is over.
    void Settle();

    PKPackage& Load(u32 uiID, u32 uiLoadFlags = 0)
    {
        PKPackage* pPackage = Request(uiID, uiLoadFlags);
        Settle();
        return *pPackage;
    }

    void Unload(u32 uiID)
    {
        gpPackageMgrPtr->UnloadPackage(uiID);
        Settle();
    }

    MessageLog log;
};

/// Bytes that a package loads in its second stage. They compress to about a half.
DWResource PreloadedData(const std::string& name, size_t uiSize);

/// Something of each kind that a package reads by itself, and a resource.
void FillPackage(DWPackage& package, const std::string& name, size_t uiDataSize = 100);
