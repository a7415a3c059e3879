#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "Engine/Loading/LDLoader.h"
#include "Engine/Resources/RZDiscardableDataLoadingThread.h"
#include "Engine/Resources/RZRefResourceProcessRequestThread.h"

class RZResChunkHeader;
class RZAudioBankBase;
struct ADWwiseAudioEvent;

/// Owns all resources and the two threads that serve them. Owned by the engine root.
///
/// It loads the resource libraries of packages, shares a resource among all packages that contain
/// it, and destroys it some frames after the last of them and the last user have let go.
class RZResourceMgrBC : public LDLoader {
public:
    static constexpr u32 kMaxResources = 24576;

    RZResourceMgrBC();
    ~RZResourceMgrBC() override;

    // Life, on the main thread.

    bool Init() { return true; }
    bool StartResourceThreads();
    void Update(float fDeltaT);
    void StopThreads();
    void Terminate();

    /// Has the second-stage thread bring packages and sounds to the engine's active language.
    void RequestLanguageUpdate();
    [[nodiscard]] bool IsUpdatingLanguage() const
    {
        return mDiscardableDataLoadingThread.NeedUpdateActiveLanguage();
    }

    // Look-up, on any thread. A resource comes with a usage, which the caller releases.

    [[nodiscard]] RZResource* GetResourceByCRC(u32 uiType, u32 uiCRC, bool = false);
    template <class T>
    [[nodiscard]] T* GetResourceByCRC(u32 uiCRC)
    {
        return static_cast<T*>(GetResourceByCRC(T::kType, uiCRC));
    }
    [[nodiscard]] ResourceHandle GetResourceHandleByCRC(u32 uiType, u32 uiCRC, bool = false);
    [[nodiscard]] RZResource* GetRes(ResourceHandle hResource, bool = false);

    /// Both take kResourceTypeAny. The second returns the number of handles written.
    [[nodiscard]] u32 GetResourceCount(u32 uiType);
    u32 GetResourcesHandle(ResourceHandle* phResArray, u32 uiResSize, u32 uiType);

    /// Lists a package's resources of one type, beginning at its reference `uiStartIndex`. Returns
    /// the number written; `puiRefsLeft`, if given, gets the number of references not reached.
    u32 GetResourcesByPackage(u32 uiPackageId, ResourceHandle* phResArray, CMResourceTypes_e eType,
                              u32 uiStartIndex, u32 uiMaxCount, u32* puiRefsLeft);

    // Second-stage data, on any thread. Each acquisition needs its release.

    /// Asks for the data of a resource and of all that it reaches. True for the first to ask.
    bool AcquireDiscardableData(RZResource* pRez, RZResDiscardablePriority_e ePriority,
                                bool bImmediateProcess);
    bool AcquireDiscardableData(ResourceHandle hResource, bool bAPICall,
                                RZResDiscardablePriority_e ePriority, bool bImmediateProcess);
    void ReleaseDiscardableData(RZResource* pRez, bool bImmediateProcess);
    void ReleaseDiscardableData(ResourceHandle hResource, bool);

    /// Has the second-stage thread call RefreshData. False if no package holds the resource.
    bool AddResToRefresh(RZResourceDiscardable* pRez, RZResDiscardablePriority_e ePriority);

    /// For the walks: a resource's load count has left zero, or has come back to it.
    void LoadDiscardableData(RZResource* pRez, RZResDiscardablePriority_e ePriority);
    void UnloadDiscardableData(RZResource* pRez);
    void AddUpdatePostPonedRezToken(RefRequestableThreads_e eThread, s32 iToken);

    // A package's load, on its loading thread. False comes with a reason.

    bool LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage) override;

    /// Resolves the names in the package's resources, except where that has been done.
    void ResolveCRC(u32 uiPackageId);

    /// Acquires what the package's libraries list for preloading.
    void ForcePrepareDiscardableLoad(u32 uiPackageId);

    /// Reads, in file order, the second-stage data that was acquired while the package loaded.
    [[nodiscard]] bool LoadDiscardableDataChunk(BUStream& stream, u32 uiPackageId);

    /// Whether data of the package's resources is still on its way. If so it wakes the second-stage
    /// thread, as no frames run to do that while the first packages load.
    [[nodiscard]] bool IsSecondStagePending(u32 uiPackageId);

    void UpdatePackageActivation(u32 /*uiPackageId*/, bool /*bActive*/) {}
    void UpdatePackageActiveLanguage(u32 /*uiPackageId*/) {}

    /// Takes back all of a package's references, on the main thread.
    void RemovePackageRef(u32 uiPackageId, bool = false);

    // Resources that do not come from a library.

    /// Makes an empty resource that no package holds, with one usage; its maker passes it to
    /// Unregister and AddResToDelete. An existing one gets two usages. Null if none can be made.
    RZResource* CreateRuntimeRessource(u32 uiPackageId, u32 uiRezTypeId, u32 uiRezCRC,
                                       u32 uiPostLoadDataCRC, const char* pszName);

    /// Makes room for the references to a package's streamed sounds, then says how many there are.
    void PrepareStreamingSamplesPackage(u32 uiPackageId, u32 uiNbSamples, u32& uiFirstIndex);
    void PostLoadStreamingSamplesPackage(u32 uiPackageId, u32 uiCount);
    /// Makes or shares the sample of one streamed file; `bAlreadyAdded` if it used no reference.
    void LoadStreamingSample(u32 uiPackageId, u32 uiSampleIdx, u32 uiFileCRC, u32 uiLanguageMask,
                             bool& bAlreadyAdded);

    /// Makes or shares the event resources of a bank that loads, and references them for the
    /// package. Loading thread.
    void LoadAudioWwiseEvent(u32 uiPackageId, u32 uiNbAudioEvents,
                             ADWwiseAudioEvent* pAudioEventsList, RZAudioBankBase* pAudioBankBase);

    /// Enters a resource in the table of names, and takes it out.
    void Register(RZResource* pRez);
    void Unregister(RZResource* pRez);

    /// The resource is destroyed once it is unused and its delete delay is over.
    void AddResToDelete(RZResource* pRez);
    [[nodiscard]] u32 GetNbResToDelete() const { return mResToDelete.GetCount(); }

    /// Tells the object that the logic has named, if any.
    void SendMessage(u32 uiMsgID, void* pMsgData) const;

    [[nodiscard]] bool IsDiscardableThread() const
    {
        return mDiscardableDataLoadingThread.IsCurrentThread();
    }
    [[nodiscard]] BUCriticalSection& GetRequestListLock()
    {
        return mRefResourceProcessRequestThread.mCSRequestList;
    }

    static BUHandle<RZResource, kMaxResources> sHandles;

    /// While either is set, the package manager starts no load.
    bool mbFreeingPackageResources = false;
    bool mbKillPackageProcessStarted = false;

    GameObjHandle mhLogicHandle = kGameObjHandleInvalid;
    RZDiscardableDataLoadingThread mDiscardableDataLoadingThread;
    RZRefResourceProcessRequestThread mRefResourceProcessRequestThread;

private:
    struct LibraryLoad;

    [[nodiscard]] RZPackageRez* GetPackageRez(u32 uiPackageId) const;
    RZPackageRez& GetOrCreatePackageRez(u32 uiPackageId);
    void AllocResType(u32 uiPackageId, u32 uiType, u32 uiNb);
    void AddRezRef(RZResource* pRez, u32 uiType, u32 uiPackageId, u32 uiIndex,
                   const RZResChunkHeader& header);

    [[nodiscard]] bool LoadRezLibrary(LDChunk& chunk, BUStream& stream, PKPackage& package);
    [[nodiscard]] bool LoadLibraryEntry(LDChunk& entry, BUStream& stream, LibraryLoad& library);
    [[nodiscard]] bool LoadNewResource(LDChunk& entry, BUStream& stream, LibraryLoad& library,
                                       const RZResChunkHeader& header);
    void RegisterAll(BUList<RZResource>& newestFirst);
    [[nodiscard]] bool LoadAutoPreloadRezList(LDChunk& chunk, BUStream& stream, u32 uiPackageId,
                                              u32 uiRezTypeId);
    [[nodiscard]] bool LoadPackageDiscardableData(BUStream& stream, const RZPackageRez& rez,
                                                  u32 uiPackageId);

    void RemoveRezRef(RZRef& ref);
    void RemoveAllPackagesRef();
    void UpdateResToDelete();
    [[nodiscard]] bool CheckResourceLeak();
    void UnloadAllRes();

    BUOwned<RZPackageRez> mppPackageRez[kMaxPackages];
    BUArray<RZResource*> mResToDelete;
    u32 muiLastNbResToDelete = 0;
    BUHash2Keys<RZResource> mResourceTable;
    BUCriticalSection mCSResTable;
    BUCriticalSection mCSResToDelete; ///< Where both are taken, this one comes first.
};

class RZResourceMgrImp : public RZResourceMgrBC {
public:
    /// Comes after the embedded package has loaded.
    bool PostInit() { return StartResourceThreads(); }
};

class RZResourceMgr final : public RZResourceMgrImp {};

inline RZResourceMgr* gpResourceMgrPtr = nullptr;

/// The resource that a handle names; null if the handle is stale or the resource is not a T.
/// It takes no usage. Resources are destroyed between the phases of a frame, so the pointer lasts
/// for the main thread's current call, and a caller that keeps it longer calls Get.
template <class T = RZResource>
[[nodiscard]] T* RZFromHandle(ResourceHandle hResource)
{
    RZResource* pRez = RZResourceMgrBC::sHandles.GetObj(hResource);
    if constexpr (std::is_same_v<T, RZResource>)
        return pRez;
    else
        return pRez ? pRez->As<T>() : nullptr;
}

/// Holds a usage of the resource that a handle names, for as long as one logic call runs; null if
/// the handle names none or something that is not a T.
template <class T = RZResource>
class RZHeld {
public:
    explicit RZHeld(ResourceHandle hResource) : mpResource(RZFromHandle<T>(hResource))
    {
        if (mpResource)
            mpResource->Get();
    }
    RZHeld(const RZHeld&) = delete;
    RZHeld& operator=(const RZHeld&) = delete;
    ~RZHeld() { RZSafeRelease(mpResource); }

    [[nodiscard]] T* Get() const { return mpResource; }
    T* operator->() const { return mpResource; }
    explicit operator bool() const { return mpResource != nullptr; }

private:
    T* mpResource;
};
