#pragma once

#include "Engine/Resources/RZRefResourceArray.h"

class GLParamBlockArray;
class STIOStream;

/// One package's hold on one resource.
struct RZRef {
    RZResource* pRez = nullptr;
    u32 uiPakID = 0;      ///< The package whose file has the resource's second-stage data.
    u64 uiDataOffset = 0; ///< Where in that file; 0 if it has none.
    RZRef* pNext = nullptr;
};

/// The bits of RZResource::miResFlags.
enum RZResFlags_e : s32 {
    kRZFlag_Loaded = 0x1, ///< Asked for, and usable.
    kRZFlag_NoData = 0x4, ///< The package held no second-stage data for it.
    kRZFlag_OnDeleteQueue = 0x10,
    kRZFlag_Postponed = 0x40,   ///< A request waits for a walk to end.
    kRZFlag_DataPresent = 0x80, ///< Also after a read that failed.
    kRZFlag_LoadsSubResources = 0x100,
    kRZFlag_Resolved = 0x200,
    kRZFlag_QueuedLoad = 0x1000,
    kRZFlag_QueuedUnload = 0x2000,
    kRZFlag_QueuedRefresh = 0x4000,
    kRZFlag_Processing = 0x8000,
    kRZFlag_ProcessingUnload = 0x10000,
    kRZFlag_MaterialsUnloaded = 0x40000,
    kRZFlag_Reading = 0x100000, ///< Some thread is filling the second-stage data right now.

    kRZFlags_Queued = kRZFlag_QueuedLoad | kRZFlag_QueuedUnload | kRZFlag_QueuedRefresh,
    kRZFlags_InBatch = kRZFlag_Processing | kRZFlag_ProcessingUnload,
    /// What goes with the second-stage data; 0x400 and 0x20000 are free for a type's own use.
    kRZFlags_OfData = kRZFlag_Loaded | kRZFlag_DataPresent | 0x400 | 0x20000,
};

/// The delete delay of resources that the GPU may still be reading after their last use.
inline constexpr s16 kRZGPUDeleteDelay = 3;

/// A piece of game data, known by its type and the CRC of its name, and shared by all packages that
/// contain it. Owned by the resource manager; counts and flags may be changed from any thread.
///
/// A new type is a class with a `kType` and a constructor `(u32 uiCRC, bool bRegister)`, and one
/// line in RZResourceClasses.cpp.
class RZResource {
public:
    /// `bRegister` is for resources made outside the manager: one without a name gets a handle, any
    /// other enters the manager's table.
    RZResource(u32 uiType, u32 uiCRC, bool bRegister);
    RZResource(const RZResource&) = delete;
    RZResource& operator=(const RZResource&) = delete;
    virtual ~RZResource();

    /// Reads the data chunk, on the loading thread. False, with a reason, fails the package.
    [[nodiscard]] virtual bool Load(LDChunk& chunk, BUStream& stream) = 0;

    /// Frees what Load built. Also follows a Load that failed half-way, and may come twice.
    virtual void Unload() = 0;

    /// For what the resource uses beside its reference array, such as a font's textures.
    virtual void RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e /*ePriority*/) {}
    virtual void RequestSpecificSubResourcesUnload() {}
    [[nodiscard]] virtual bool IsSpecificSubResourcesLoaded(bool /*bRecursive*/) const
    {
        return true;
    }

    [[nodiscard]] virtual bool MustLoad() const { return mRefResourceArray.GetLoadCount() > 0; }
    [[nodiscard]] virtual bool MustUnload() const { return mRefResourceArray.GetLoadCount() <= 0; }
    virtual void RequestGPULoad(bool /*bImmediate*/) {}
    virtual void RequestGPUUnLoad() {}

    /// Turns names into counted references, once all resources of the package exist.
    virtual void ResolveCRC(u32 /*uiPackageId*/) { mRefResourceArray.ResolveCRC(); }
    virtual void UnresolveCRC() { mRefResourceArray.UnresolveCRC(false); }

    /// Called when the last package lets go, so that its materials can no longer be shared.
    virtual void UnloadMaterials_HACK_UNTIL_RZMaterial() {}

    /// Takes and gives back a usage, which keeps the object alive. Both return the new count.
    s32 Get();
    s32 Release();

    /// With its last package reference the resource loses its handle and goes to the delete queue.
    void AddRef(RZRef* pRef);
    void RemoveRef(RZRef* pRef);

    /// Whether it has been acquired and is ready; if asked, with all that it reaches.
    [[nodiscard]] bool IsResLoaded(bool bWithSubResources) const;

    /// False, having read nothing, for another kind of chunk. A malformed one fails the stream.
    bool LoadRefResourceArray(LDChunk& chunk, BUStream& stream);
    void LoadParamBlock(LDChunk& chunk, BUStream& stream);

    /// This resource as a T; null if it is of another type.
    template <class T>
    [[nodiscard]] T* As()
    {
        return muiType == T::kType ? static_cast<T*>(this) : nullptr;
    }

    /// Both return the flags before.
    s32 AddResFlags(s32 iFlags);
    s32 RemoveResFlags(s32 iFlags);
    [[nodiscard]] bool HasResFlag(s32 iAnyOfFlags) const { return miResFlags & iAnyOfFlags; }

    /// Notes the current frame as that of the last use, from which the delete delay runs.
    void StampLastUse();
    [[nodiscard]] bool IsDeleteDelayOver() const;

    [[nodiscard]] u32 GetCRC() const { return muiCRC; }
    [[nodiscard]] u32 GetType() const { return muiType; } ///< A CMResourceTypes_e.
    [[nodiscard]] ResourceHandle GetHandle() const { return muiHandle; }
    void SetHandle(ResourceHandle hResource) { muiHandle = hResource; }

    /// False, leaving the handle invalid, if all are taken.
    bool TakeHandle();

    [[nodiscard]] RZRefResourceArray* GetResRefArray() { return &mRefResourceArray; }

    // For the manager's table.
    [[nodiscard]] u32 GetKey() const { return muiCRC + muiType; }
    [[nodiscard]] u32 GetSubKey() const { return muiType; }
    [[nodiscard]] RZResource* GetNext() const { return mpNext; }
    void SetNext(RZResource* pNext) { mpNext = pNext; }

    // What a look-up reads comes first, to share a cache line.
    u32 muiCRC;
    u16 muiType;           ///< A CMResourceTypes_e.
    s16 miDeleteDelay = 0; ///< Rendered frames for which the resource outlives its last use.
    RZResource* mpNext = nullptr;
    ResourceHandle muiHandle = kResourceHandleInvalid;
    s32 miRefCount = 0;
    s32 miResFlags = kRZFlag_LoadsSubResources;
    u32 muiLastFrameUsed = 0;
    s32 miLocked = 0;           ///< Guards changes of `mpRefList`.
    RZRef* mpRefList = nullptr; ///< Newest first.
    GLParamBlockArray* mpParamBlocks = nullptr;
    RZRefResourceArray mRefResourceArray;

protected:
    void ReleaseParamBlocks();

private:
    [[nodiscard]] bool LockRefList();
    void UnlockRefList();
    void FreeHandle();
};

/// Gives back the usage that a pointer holds, if any, and clears the pointer.
template <class T>
void RZSafeRelease(T*& pResource)
{
    if (pResource)
        pResource->Release();
    pResource = nullptr;
}

/// Whether resources of a type are RZResourceDiscardable.
constexpr bool RZIsDiscardableType(u32 uiType)
{
    switch (uiType) {
    case kCMResourceType_Geometry:
    case kCMResourceType_Texture:
    case kCMResourceType_HAnim:
    case kCMResourceType_BinaryData:
    case kCMResourceType_CutScene:
    case kCMResourceType_AudioSample:
    case kCMResourceType_HeightMap: return true;
    default: return false;
    }
}

/// A resource whose bulk is in memory only while somebody has acquired it. The operations on that
/// second-stage data run on the second-stage thread, or on the thread that loads the package.
class RZResourceDiscardable : public RZResource {
public:
    using RZResource::RZResource;

    /// Null for a resource of a type without second-stage data.
    [[nodiscard]] static RZResourceDiscardable* From(RZResource* pRez)
    {
        const bool bDiscardable = pRez && RZIsDiscardableType(pRez->muiType);
        return bDiscardable ? static_cast<RZResourceDiscardable*>(pRez) : nullptr;
    }

    [[nodiscard]] bool IsSpecificSubResourcesLoaded(bool /*bRecursive*/) const override
    {
        return HasResFlag(kRZFlag_DataPresent);
    }
    [[nodiscard]] bool MustLoad() const override
    {
        return RZResource::MustLoad() && !HasResFlag(kRZFlag_DataPresent);
    }
    [[nodiscard]] bool MustUnload() const override
    {
        return RZResource::MustUnload() && HasResFlag(kRZFlag_DataPresent);
    }

    /// Reads the data from the next sub-chunks of `chunk`, which begins at `uiDataOffset`.
    /// False, with a reason, if it is malformed or cannot be read.
    [[nodiscard]] virtual bool LoadDiscardableData(LDChunk& chunk, BUStream& stream,
                                                   u64 uiDataOffset) = 0;

    /// Frees the data. Also follows a load that failed half-way, and may come twice.
    virtual bool UnloadDiscardableData() = 0;

    /// Answers RZResourceMgrBC::AddResToRefresh, while the data is present.
    virtual void RefreshData(STIOStream& /*stream*/, u64 /*uiDataOffset*/, u32 /*uiPackageId*/) {}
    virtual void CancelRefresh() {}

    /// Whether the second-stage thread has work to do for it.
    [[nodiscard]] virtual bool IsPending() const
    {
        return HasResFlag(kRZFlag_Postponed | kRZFlags_Queued | kRZFlag_Processing);
    }

    u32 muiPostLoadDataCRC = kRZNoCRC; ///< Identifies the data that goes with the first stage.
    u32 muiPostponedCount = 0;         ///< Its records in the second-stage thread's waiting lists.
};
