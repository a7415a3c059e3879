#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APILanguage.h"
#include "API/APIMessages.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Package/PKEnvironment.h"
#include "Engine/Package/PKPackageInfo.h"
#include "Engine/Package/PKStringTable.h"

#include <string>

class BUStream;
class GLPostedMessage;
class GOGameObj;
class GRProjectedDecal;
class HUD3DObj;
class HUDWindow;
class LDChunk;
class PKPackage;
class PKPackageLoadingThread;
class PKPackageSet;
class STIOStream;

enum PKFlags_e : int {
    kPKFlag_Active = 0x1,
    kPKFlag_Killed = 0x2,
    kPKFlag_Loading = 0x4, ///< Queued, or on its loading thread.
    kPKFlag_ActivateRequested = 0x8,
    kPKFlag_LoadThreadRunning = 0x10,
    kPKFlag_KeepLogicStates = 0x40,
    kPKFlag_LoadFailed = 0x100,
    kPKFlag_WaitingSecondStage = 0x400, ///< Other threads may use the stream now.
    kPKFlag_InitialisingObjects = 0x1000,
    kPKFlag_Loaded = 0x4000, ///< The loading thread ended well, and was released.
    kPKFlag_SecondStageStarted = 0x8000,
    kPKFlag_Finished = 0x10000, ///< The main thread has done its share of the load.
    kPKFlag_RenderCamMaskPending = 0x20000,
    kPKFlag_ReloadRequested = 0x40000,
    kPKFlag_StreamedFilesHeaderRead = 0x80000,
    kPKFlag_LanguageMapLoaded = 0x100000,
};

/// A link to a parent that may not have been loaded yet.
struct PKParentInfoForGO {
    GameObjHandle uiObjHandle;
    u32 uiParentCRC;
    u32 uiBoneCRC; ///< All ones: no bone.
};

/// One file of game data and all that was made from it. Owned by the package manager.
///
/// A thread of its own loads it; the main thread then finishes, activates and destroys it.
/// Operations are for the main thread unless they say otherwise.
class PKPackageBC {
public:
    static constexpr u32 kMaxLanguages = 32;
    static constexpr u32 kNotFound = 0xFFFFFFFF;

    PKPackageBC(const PKPackageBC&) = delete;
    PKPackageBC& operator=(const PKPackageBC&) = delete;

    // Any thread.
    [[nodiscard]] u32 GetID() const { return muiPackageID; }
    [[nodiscard]] const PKPackageInfo* GetPackageInfo() const;
    [[nodiscard]] const char* GetName() const;
    /// The file that the package's stream has open, by its name on the disc: the compressed
    /// twin's, when that is what the disc holds. The package's own name while no file is open.
    /// The thread that holds the stream.
    [[nodiscard]] std::string GetFileName() const;
    [[nodiscard]] std::span<const u16> GetDependencies() const;
    /// The bytes of a package read from memory, its second-stage data included; empty for one
    /// read from a file.
    [[nodiscard]] std::span<const u8> GetMemSource() const;
    [[nodiscard]] int GetFlags() const { return miFlags; }
    /// Whether any of these flags is set.
    [[nodiscard]] bool HasFlag(int iFlags) const { return (miFlags & iFlags) != 0; }

    /// Libraries choose their resources by language, so the map must come before any of them.
    /// Fails with a reason when it has not been read.
    [[nodiscard]] bool RequireLanguageMap() const;
    void AddFlags(int iFlags);
    void RemoveFlags(int iFlags);

    /// Whether another package names this one as a dependency.
    [[nodiscard]] bool HasDependentPackage() const;
    /// Whether this package needs that one, directly or through packages that exist.
    [[nodiscard]] bool HasDependenceWith(u32 uiID) const;

    // Life.
    void Preload(u32 uiPackageID, GameObjHandle hNotifyHandle, u32 uiLoadFlags,
                 LoadingPriorities_e uiPriority, u32 uiCachePriority, const void* pPakDataInMem,
                 u32 uiPakDataInMemSize);
    void StartLoad();
    /// Takes effect in the first update in which the package has finished loading.
    void Activate(bool bActivate);
    /// Deactivates the package now.
    void CleanUp();
    /// Replaces the load flags, but for a request to cache the file.
    void SetLoadFlags(u32 uiLoadFlags);
    void Pause(u32 uiMask);
    void ApplyPauseMasks();
    /// Not zero: the package is paused.
    [[nodiscard]] u32 GetEffectivePausedMask() const;
    /// Chooses the package's language anew and reloads its strings. Any thread.
    void UpdateActiveLanguage();

    // For the game-object manager, on the loading thread.
    void AddGameObj(GOGameObj* pObj);
    void AddParentInfoForGO(GameObjHandle uiObjHandle, u32 uiParentCRC, u32 uiBoneCRC);
    void PostGameObjLoadChunk();

    // A thread that reads from mpLoadingStream counts itself, under the manager's mDeletionCS, to
    // keep the package alive, and locks the stream around each use.
    void IncLockStreamUsageCount() { CountStreamUser(1); }
    void DecLockStreamUsageCount() { CountStreamUser(-1); }
    void LockStream() { mDiscardableLoadCrit.Enter(); }
    void UnlockStream() { mDiscardableLoadCrit.Leave(); }

    // Environments. With an index out of range, nothing happens and nothing is found.
    void ActivateEnvironment(u32 uiIndex, u32 uiActiveEnvType);
    void UpdateEnvironment(float fDeltaT);
    void SetGlobalRenderCamMask(u32 uiCamMask);
    void SetEnvRenderCamMask(u32 uiIndex, u32 uiCamMask);
    [[nodiscard]] u32 GetEnvRenderCamMask(u32 uiIndex) const;
    void RegisterOccluder(u32 uiIndex, u32 uiOccluder);
    void UnregisterOccluder(u32 uiIndex, u32 uiOccluder);
    [[nodiscard]] u32 GetEnvCount() const { return mEnvironments.GetCount(); }
    [[nodiscard]] GROctree* GetRenderOctree(u32 uiIndex) const;
    [[nodiscard]] PSCollisionMap* GetCollisionMap(u32 uiIndex) const;
    [[nodiscard]] ADOcclusionMap* GetAudioOcclusionMap(u32 uiIndex) const;
    [[nodiscard]] NMNavMeshMap* GetNavMeshMap(u32 uiIndex) const;
    [[nodiscard]] u32 GetNavMeshCount(u32 uiIndex) const;
    [[nodiscard]] GRLightGrid* GetLightGrid(u32 uiIndex, u32 uiGrid) const;
    [[nodiscard]] u32 FindOccluderIndexFromCRC(u32 uiIndex, u32 uiCRC) const;
    [[nodiscard]] u32 FindLightGridIndexFromCRC(u32 uiIndex, u32 uiCRC) const;
    [[nodiscard]] u32 FindColMatIndexFromCRC(u32 uiIndex, u32 uiCRC) const;
    [[nodiscard]] u32 FindAudioOcclusionMatIndexFromCRC(u32 uiIndex, u32 uiCRC) const;
    [[nodiscard]] u32 FindNavMeshIndexFromCRC(u32 uiIndex, u32 uiCRC) const;

    // Strings. Indices out of range give an empty text, 0 or false. A text lasts until the next
    // change of language.
    [[nodiscard]] const char16_t* GetLocalizedString(u32 uiTable, u32 uiString, u32 uiSub) const;
    [[nodiscard]] u32 GetSubStringCount(u32 uiTable, u32 uiString) const;
    bool GetSubStringTimes(u32 uiTable, u32 uiString, u32 uiSub, float& fStart, float& fEnd) const;

    // The HUD. Null for an index out of range, or when there is no room for another object.
    [[nodiscard]] HUDWindow* GetHUDWindow(u32 uiIndex) const;
    [[nodiscard]] HUD3DObj* GetHUD3DObj(u32 uiIndex) const;
    HUD3DObj* CreateHUD3DObj();

    [[nodiscard]] PKPackage* GetNext() const { return mpNext; }
    void SetNext(PKPackage* pNext) { mpNext = pNext; }

    BUHeapArray<PKEnvironment> mEnvironments;
    GRFoliageInfo* mpGlobalFoliage = nullptr;
    float mpfLODDistance[4] = {};
    Languages_e muiLanguageMap[kMaxLanguages] = {};
    u32 muiActiveLanguageMask = 0; ///< One bit: the place of the chosen language in the map.
    u32 muiRenderCamMask = kPKDefaultRenderCamMask;
    int miFlags = 0;
    u32 muiLoadFlags = 0;
    u32 muiCachePriority = PKPackageInfo::kDefaultCachePriority;
    u32 muiMemSourceSize = 0;
    LoadingPriorities_e muiLoadingPriority = kLoadingPriority_Medium;
    STIOStream* mpLoadingStream;
    const void* mpMemSource = nullptr;
    u32 muiPackageID = kPackageID_Invalid;
    char mzPakUserTime[128] = {};
    char mzPakBuildInfo[128] = {};
    BUList<GOGameObj> mGameObjList; ///< Those not registered with the game-object manager.
    GameObjHandle mhNotifyHandle = kGameObjHandleInvalid; ///< Who asked for the load.
    u32 muiPausedMask = 0;
    u32 muiPackagePausableMask = 0xFFFFFFFF;
    float mfUnusedStreamTime = 0.0f; ///< Seconds since the stream was last read.
    int miLoadRefCount = 1;
    int miActivateRefCount = 0;
    int miLockStreamUsageCount = 0;
    int miLockStreamUsageCountFromLoadingThread = 0;
    int miLockStreamUsageCountFromDiscardableDataLoadingThread = 0;
    float mfTimeScale = 1.0f;
    u32 muiPakNbLangs = 0;
    u32 muiCurrentLanguageIndex = 0;
    float mfLoadTime = 0.0f; ///< Seconds.
    PKPackageLoadingThread* mpLoadingThread = nullptr;
    GRProjectedDecal* mpGlobalProjectedDecals = nullptr;
    u32 muiNumProjectedDecals = 0;

protected:
    PKPackageBC();
    ~PKPackageBC();

    void Update();
    void ReleaseLoadingThread();

private:
    friend class PKPackageLoadingThread;

    static constexpr u64 kNoStringTableLib = ~u64{0};
    static constexpr u32 kParentInfoStep = 1024;

    PKPackage* Self();

    // PKPackage.cpp
    void Finish();
    void RegisterContents();
    void SendMessage(MessageIds_e message);
    void SendPostedDelayedMessages();
    void CountStreamUser(int iChange);

    // PKPackage_Load.cpp
    void Load();
    bool LoadFromMemory();
    bool LoadFromFile();
    void ReportFailure();
    bool WaitForSecondStage();
    bool IsAllDiscardableDataLoaded(PKPackageSet& visited) const;

    // PKPackage_Chunks.cpp
    bool LoadChunks(BUStream& stream);
    bool WalkChunks(BUStream& stream);
    bool LoadChunk(LDChunk& chunk, BUStream& stream);
    bool LoadLevelHeader(LDChunk& chunk, BUStream& stream);
    bool LoadExportContext(LDChunk& chunk, BUStream& stream);
    bool LoadLODDistances(LDChunk& chunk, BUStream& stream);
    bool LoadGlobalFoliage(LDChunk& chunk, BUStream& stream);

    // PKPackage_Objects.cpp
    void ResolveCRC();
    void ProcessParentInfoForGO();
    void ConstructGamelogics();
    void InitObjects();
    void PostInitObjects();
    void RegisterGameObjs();
    void DeleteGameObjs();

    // PKPackage_Language.cpp
    bool LoadLanguageMap(LDChunk& chunk, BUStream& stream);
    bool ChooseLastPlaceOf(Languages_e language);
    bool ChooseFirstPlaceOf(Languages_e language);
    void ChooseLanguage(u32 uiPlace);
    bool ReloadStringTables();
    bool ReloadStringTables(BUStream& stream);
    bool LoadStringTableLibrary(LDChunk& chunk, BUStream& stream);
    bool LoadStringTable(LDChunk& chunk, BUStream& stream, StringTable& table, u32 uiCRC);
    void RegisterStringNames() const;
    [[nodiscard]] std::span<const CMSubStringTableEntry> GetSubStrings(u32 uiTable,
                                                                       u32 uiString) const;

    // PKPackage_EnvironmentLoad.cpp
    bool LoadEnvironments(LDChunk& chunk, BUStream& stream);
    bool LoadEnvironment(LDChunk& chunk, BUStream& stream, u32 uiIndex);
    bool LoadComponent(LDChunk& chunk, BUStream& stream, u32 uiIndex, u32 uiCRC);
    bool LoadRenderOctree(LDChunk& chunk, BUStream& stream, u32 uiIndex, u32 uiCRC);
    bool LoadCollisionMap(LDChunk& chunk, BUStream& stream, u32 uiIndex, u32 uiCRC);
    bool LoadOcclusionPrims(LDChunk& chunk, BUStream& stream, u32 uiIndex);
    bool LoadAudioOcclusion(LDChunk& chunk, BUStream& stream, u32 uiIndex);
    bool LoadNavMeshMap(LDChunk& chunk, BUStream& stream, u32 uiIndex);
    bool LoadLightGridGroup(LDChunk& chunk, BUStream& stream, u32 uiIndex);
    bool LoadProbeSetGroup(LDChunk& chunk, BUStream& stream, u32 uiIndex);

    // PKPackage_Environment.cpp
    GROcclusionPrim* GetOccluder(u32 uiIndex, u32 uiOccluder);
    [[nodiscard]] std::span<GRProjectedDecal> GetProjectedDecals() const;

    // PKPackage_HUD.cpp
    bool LoadHUDWindowsLib(LDChunk& chunk, BUStream& stream);
    bool LoadHUDWindow(LDChunk& entry, BUStream& stream, u32 uiCRC);
    bool LoadHUD3DObjLib(LDChunk& chunk, BUStream& stream);
    bool LoadHUD3DObj(LDChunk& entry, BUStream& stream, u32 uiCRC);
    void ResolveHUD();
    void RequestHUDData();
    void SetHUDActive(bool bActive);
    void DestroyHUD();

    PKPackage* mpNext = nullptr;
    u64 muiStringTableLibOffset = kNoStringTableLib; ///< Of the chunk's header in the file.
    BUHeapArray<StringTable> mStringTables;
    BUArray<HUDWindow*> mHUDWins;     ///< Of fixed capacity; the HUD manager destroys them.
    BUArray<HUD3DObj*> mHUD3DObjects; ///< Of fixed capacity.
    bool mbHUDUnresolved = false;     ///< HUD elements were loaded since names were last resolved.
    BUArray<PKParentInfoForGO> mParentInfoForGO{0, kParentInfoStep};
    BUDoubleList<GLPostedMessage> mPostedDelayedMessages; ///< Posted while the package loaded.
    BUCriticalSection mDiscardableLoadCrit; ///< Guards the stream and the creation of HUD objects.
};

/// Adds the scratch memory of the one loading thread that runs at a time.
class PKPackageST : public PKPackageBC {
public:
    static void InitLoadingThread();
    static void DestroyLoadingThread();

private:
    static inline void* mpLoadingWorkBuf = nullptr;
};

class PKPackageImp : public PKPackageST {};

class PKPackage final : public PKPackageImp {
public:
    ~PKPackage();

    /// Collects the loading thread, then finishes, activates or deactivates the package as is due.
    void Update();
};

inline PKPackage* PKPackageBC::Self()
{
    return static_cast<PKPackage*>(this);
}
