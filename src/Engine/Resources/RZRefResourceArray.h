#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"

#include <span>

class BUCriticalSection;
class BUStream;
class LDChunk;
class RZRefResourceArray;
class RZRefResourceArrayRef;
class RZResource;

/// The name CRC of a resource without a name, and of a reference to nothing.
inline constexpr u32 kRZNoCRC = 0xFFFFFFFF;

/// The threads on whose behalf a load walk can run. The main thread counts as the last of them.
enum RefRequestableThreads_e : u32 {
    kRefRequestableThreads_RefRezRequest,
    kRefRequestableThreads_Loading,
    kRefRequestableThreads_DiscardableData,
    kRefRequestableThreads_Count,
};

/// One edge of the reference graph. It leads to a resource, or to the holder of what a game object
/// or a HUD window uses.
struct RZRefResource {
    /// Values of `uiType` for holders. Any other is a CMResourceTypes_e.
    static constexpr u16 kType_HUDWindow = 42;
    static constexpr u16 kType_GameObj = kGameObjectType_Any;

    enum Flags_e : u16 {
        kFlag_Counted = 0x1,         ///< Has added one to the target's load count.
        kFlag_CountedCircular = 0x2, ///< And one to its circular load count.
        kFlag_Circular = 0x4,
        kFlag_LoadedTarget = 0x8,
        kFlag_Resolved = 0x10,
    };

    RZRefResource() = default;

    /// References made on the fly, to start a walk with.
    explicit RZRefResource(RZResource* pTarget) : pResource(pTarget) {}
    explicit RZRefResource(RZRefResourceArrayRef* pTarget, u16 uiHolderType = kType_GameObj)
        : uiType(uiHolderType), pArrayPtr(pTarget)
    {
    }

    [[nodiscard]] bool IsHolder() const
    {
        return uiType == kType_GameObj || uiType == kType_HUDWindow;
    }

    /// Null for a holder.
    [[nodiscard]] RZResource* GetResource() const { return IsHolder() ? nullptr : pResource; }

    /// What the target uses; null without a target.
    [[nodiscard]] RZRefResourceArray* GetArray() const;

    void SetCircular() { uiFlags |= kFlag_Circular | kFlag_LoadedTarget; }

    u16 uiType = kCMResourceType_Invalid;
    u16 uiFlags = 0;
    u32 uiCRC = kRZNoCRC;
    union { // Null until resolved, and after that if the name is unknown.
        RZResource* pResource = nullptr;
        RZRefResourceArrayRef* pArrayPtr;
    };
};

/// A node of the reference graph: what its owner uses, and how often the owner has been asked for.
///
/// The first request for an owner loads the second-stage data of all that it reaches, and the last
/// release drops it again. Requests that arrive through a cycle are counted apart, so that a group
/// kept only by itself is dropped too. Any thread may walk the graph; walks take turns.
///
/// The operations that take an `arrayRef` are called on that reference's own GetArray().
class RZRefResourceArray {
public:
    RZRefResourceArray() = default;
    RZRefResourceArray(const RZRefResourceArray&) = delete;
    RZRefResourceArray& operator=(const RZRefResourceArray&) = delete;
    ~RZRefResourceArray() { Unload(); }

    /// Reads the entries. One that names the owner is blanked; pass kRZNoCRC twice for no owner.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream, u32 uiOwnerType, u32 uiOwnerCRC);
    void Unload();

    /// Finds each entry's target and keeps it alive until UnresolveCRC.
    void ResolveCRC();
    void UnresolveCRC(bool bResetLoadCount);

    /// Leaves the walk to the request thread. True if nobody had asked for the owner just now.
    bool RequestLoad(RZRefResource& arrayRef, RZResDiscardablePriority_e ePriority);
    void RequestUnload(RZRefResource& arrayRef);

    /// Walks at once; the data still arrives later. True if this was the owner's first load.
    bool RequestLoadImmediate(RZRefResource& arrayRef, RZResDiscardablePriority_e ePriority);
    void RequestUnloadImmediate(RZRefResource& arrayRef);

    /// Whether the owner is asked for, and it and all that it reaches are ready for use.
    [[nodiscard]] bool IsSubResourcesLoaded(const RZRefResource& arrayRef) const;

    /// The entries stay valid until UnlockRefResources.
    const RZRefResource* GetRefResourcesAndLock(u32* puiRefResourcesCount) const;
    void UnlockRefResources() const;

    [[nodiscard]] s32 GetLoadCount() const { return miLoadCount; }
    [[nodiscard]] s32 GetCircularLoadCount() const { return miCircularLoadCount; }

    /// Every walk holds it, so a holder sees counts that no walk is changing. Recursive.
    [[nodiscard]] static BUCriticalSection& GetWalkLock();

    /// The last id that each thread has given to a load walk, finished or not.
    static inline s32 spiLastLoadReqId[kRefRequestableThreads_Count] = {};

    /// The load walk in progress.
    static inline RefRequestableThreads_e seCurRequestThread = kRefRequestableThreads_Count;
    static inline s32 siCurLoadReqId = -1;

private:
    static constexpr u32 kNbStaticEntries = 2;
    static constexpr s32 kNotOnStack = -1;

    enum Flags_e : u8 {
        kFlag_AwaitsCycleCheck = 0x1,
        kFlag_ReleasingCycle = 0x2,
        kFlag_InCycleSet = 0x4,
        kFlag_Visited = 0x10,
        kFlag_Settled = 0x20, ///< The walk that loaded the owner first has ended.
    };

    [[nodiscard]] std::span<RZRefResource> Entries() const
    {
        return {mpRefResourceArray, muiRefResourceCount};
    }
    [[nodiscard]] bool IsSubResourcesLoadedInternal(const RZRefResource& arrayRef) const;

    bool StackPush(RZRefResource& arrayRef, bool bLoadOp);
    void StackPop(bool bRunPendingChecks = true);
    static void CountAsCircular(RZRefResource& ref);
    static void CountStackAsCircular(s32 iFirstLevel, s32 iLastLevel);
    static void FlagFirstIncrementedRefs();

    void LoadOwner(RZRefResource& arrayRef, RZResDiscardablePriority_e ePriority);
    void UnloadOwner(RZRefResource& arrayRef);
    void IncrementMultipleCycles(RZRefResource& arrayRef, s32 iTargetLevel);
    [[nodiscard]] static RZRefResourceArray* GetUnsettledTarget(const RZRefResource& entry);

    void AddRefToCheckForCircular(const RZRefResource& arrayRef);
    static void CheckForCircularRefs();
    void CheckCircularRelease(const RZRefResource& arrayRef);
    [[nodiscard]] static bool CanReleaseCycleSet();
    [[nodiscard]] bool CanReleaseCircular(RZRefResource& arrayRef, const RZRefResourceArray* pRoot);
    [[nodiscard]] static bool AddStackToCycleSet();
    void ReleaseCircular(RZRefResource& arrayRef);

    RZRefResource mpStaticArray[kNbStaticEntries];
    RZRefResource* mpRefResourceArray = mpStaticArray; ///< Owned when it points elsewhere.
    u16 muiRefResourceCount = 0;
    u8 muiFlags = 0;
    s32 miStackLevel = kNotOnStack;
    s32 miLoadCount = 0;
    s32 miCircularLoadCount = 0;
    mutable u32 muiIsLoadedRequestId = 0xFFFFFFFF; ///< The last readiness check that came by.
};

/// Holds the array of a game object or a HUD window, which its copies share. Destroys itself.
class RZRefResourceArrayRef {
public:
    [[nodiscard]] RZRefResourceArray* GetArray() { return &mArray; }

    /// For owners and for loads. With the last of them the array lets go of its targets.
    void AddRef();
    void ReleaseRef();

    /// For references from other arrays, which only keep the memory.
    void AddMemRef();
    void ReleaseMem();

private:
    ~RZRefResourceArrayRef() = default;

    s32 miRefCount = 1;
    s32 miMemRefCount = 1;
    RZRefResourceArray mArray;
};
