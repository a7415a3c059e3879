#pragma once

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUMTHash.h"
#include "BaseUtils/Math/BUVector4.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Loading/LDLoader.h"
#include "Engine/Package/PKPackageInfo.h"

#include <bitset>
#include <string>

class GOGameObj;

/// Owns the packages and their descriptions. Loads them one at a time, each after those it needs,
/// counts who wants them loaded and active, and destroys them when nobody does.
///
/// Owned by the engine root. Main thread only, except where noted. An ID that is out of range or
/// unknown changes nothing, and gives null or false.
class PKPackageMgrBC : public LDLoader {
public:
    PKPackageMgrBC();
    ~PKPackageMgrBC() override;

    void Init() {}

    /// With the flag set, a load may start while another package's resources are being freed.
    void Update(float fDeltaT, bool bIgnorePackageKillingProcessForLoad);
    void ProcessLoadQueue(bool bIgnorePackageKillingProcess);

    /// Destroys all packages, at shutdown.
    void Free();
    void ForceEndLoadingTread();

    /// Takes a load reference. The requester is told of each package that the call creates.
    PKPackage* LoadPackage(u32 uiPackageID, GameObjHandle hNotifyHandle, u32 uiLoadFlags,
                           LoadingPriorities_e uiPriority, const void* pPakDataInMem = nullptr,
                           u32 uiPakDataInMemSize = 0);
    /// Gives a load reference back. The last one kills the package, and a later update destroys it.
    void UnloadPackage(u32 uiPackageID);
    void ReloadPackage(u32 uiPackageID, GameObjHandle, u32 uiLoadFlags,
                       LoadingPriorities_e uiPriority);
    void KillPackage(u32 uiPackageID);
    void UnkillPackage(u32 uiPackageID);

    bool ActivatePackage(u32 uiPackageID);
    bool DeactivatePackage(u32 uiPackageID, bool bKeepLogicStates);

    void SetPackageCachePriority(u32 uiPackageID, u32 uiCachePriority);
    void AddPackageLoadFlags(u32 uiPackageID, u32 uiLoadFlags);
    void SetPackageLoadFlags(u32 uiPackageID, u32 uiLoadFlags);
    void GlobalPause(u32 uiMask);

    /// Has every package choose its language anew. Any thread.
    ///
    /// With the flag set, it does nothing and returns false while a package is loading. The caller
    /// tries again later: waiting here would starve a load that needs the caller's own work.
    bool UpdateActiveLanguage(bool bWaitForLoading);

    /// Takes over an object that cannot be deleted yet.
    void AddGOToDelete(GOGameObj* pObj);
    void KillPendingGameObjects(bool bForce);

    /// Forgets the names of a package's environments.
    void RemoveCRCFromPak(u32 uiPackageID);

    /// Reads package descriptions, on the loading thread.
    bool LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage) override;

    // Any thread.
    [[nodiscard]] PKPackage* GetPackage(u32 uiPackageID) const
    {
        return uiPackageID < kMaxPackages ? mpPackageArray[uiPackageID] : nullptr;
    }
    /// The package that holds an environment.
    [[nodiscard]] PKPackage* GetEnvironmentPackage(EnvironmentHandle hEnv) const
    {
        return GetPackage(EnvironmentHandleGetPak(hEnv));
    }
    [[nodiscard]] PKPackageInfo* GetPackageInformation(u32 uiPackageID) const
    {
        return uiPackageID < kMaxPackages ? mpPackagesInfo[uiPackageID] : nullptr;
    }
    /// Whether a load was asked for, since its last unload, of a package the disc does not list.
    [[nodiscard]] bool WasUnlistedPackageRequested(u32 uiPackageID) const
    {
        return uiPackageID < kMaxPackages && mUnlistedRequests.test(uiPackageID);
    }
    /// True also for a package that does not exist.
    [[nodiscard]] bool IsPackageKilled(u32 uiPackageID) const;
    /// Killed, or to be killed when its load ends.
    [[nodiscard]] bool IsPackageUnloading(u32 uiPackageID) const;
    /// Whether the first package needs the second, directly or not, by their descriptions.
    [[nodiscard]] bool IsChildOf(u32 uiPackageID, u32 uiParentPakId) const;
    /// No package is loading, and none is queued.
    [[nodiscard]] bool IsIdle() const { return !mpLoadingPackage && mPackageLoadQueue.IsEmpty(); }

    BUList<PKPackage> mPackageList;        ///< In the order of creation.
    PKPackage* mpLoadingPackage = nullptr; ///< Started last, and not collected yet.
    bool mbKillLoadingPackage = false;
    u32 muiGlobalPausedMask = 0;
    BUVector4 mvCityEmissiveFactor{5.0f, 5.0f, 5.0f, 7.0f};
    float mfCityPropEmissiveFactor = 1.0f;
    BUMTHash<u32, EnvironmentHandle, 4096> mEnvCRCHash;
    BUCriticalSection mDeletionCS; ///< Orders a package's destruction against its stream's users.
    BUCriticalSection mCriticalPackageCS; ///< Held by the loading thread while it reads the file.

private:
    static constexpr u32 kLoadQueueStep = 64;

    void AppendToList(PKPackage* pPackage);
    void CollectLoadingPackage();
    void DestroyKilledPackages();
    bool PrepareToDestroy(PKPackage& package);
    void WaitAndUnlink(PKPackage& package);
    void DestroyAndNotify(PKPackage* pPackage);
    void Delete(PKPackage* pPackage);

    // PKPackageMgr_Info.cpp
    void CreateBuiltInInfos();
    bool LoadPackagesInfo(LDChunk& chunk, BUStream& stream, const PKPackage& holder);
    bool StoreInfo(u32 uiPackageID, PKPackageInfo info);
    PKPackageInfo* NewInfo();

    /// Which packages' lists were read, for the answer to a package that none of them names.
    [[nodiscard]] std::string DescribeListings() const;

    std::bitset<kMaxPackages> mUnlistedRequests;
    std::bitset<kMaxPackages> mListingPackages; ///< Those whose packages info was read.
    PKPackage* mpPackageArray[kMaxPackages] = {};
    PKPackageInfo* mpPackagesInfo[kMaxPackages] = {};
    PKPackageInfo mEmbeddedPackageInfo;
    BUHeapArray<PKPackageInfo> mPackageInfoPool;
    u32 muiPackagePoolAllocIndex = 0;
    BUArray<PKPackage*> mPackageLoadQueue{kLoadQueueStep, kLoadQueueStep};
    BUList<GOGameObj> mToDeleteGameObjects;
};

class PKPackageMgrImp : public PKPackageMgrBC {};
class PKPackageMgr final : public PKPackageMgrImp {};

inline PKPackageMgr* gpPackageMgrPtr = nullptr;
