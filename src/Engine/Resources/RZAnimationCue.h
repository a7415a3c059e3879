#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Resources/RZResource.h"

struct CMChunkAnimationCueAnimRef {
    enum Type_e : u32 {
        kType_HAnim = 1,
        kType_Tree = 2,
        kType_Procedural = 3,
    };

    enum Flags_e : u32 {
        kFlag_NotTwiceInARow = 0x1,
    };

    u32 uiCRC;
    u32 uiType;
    float fProbability; ///< Its share of 1.
    u32 uiFlags;
};

struct RZCueAnimRef : CMChunkAnimationCueAnimRef {
    [[nodiscard]] ResourceHandle GetHandle() const
    {
        return pResource ? pResource->GetHandle() : kResourceHandleInvalid;
    }

    RZResource* pResource; ///< Holds a usage. Null while unresolved.
};

/// Animations of which one is picked by chance. Owned by the resource manager; picks on the main
/// thread. Acquiring it acquires them all.
class RZAnimationCue final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_AnimCue;
    static constexpr u32 kAnyIndex = 0xFFFFFFFF;
    BU_POOLED(RZAnimationCue, 16, 512, 128, kMemoryHeap_Custom);

    RZAnimationCue(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    void ResolveCRC(u32 uiPackageId) override;
    void UnresolveCRC() override;
    void RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority) override;
    void RequestSpecificSubResourcesUnload() override;
    [[nodiscard]] bool IsSpecificSubResourcesLoaded(bool bRecursive) const override;

    [[nodiscard]] u32 GetAnimationCount() const { return static_cast<u32>(mRefs.size()); }

    /// The animation at that index if there is one, else one by chance. `uiPreviousCRC` names the
    /// last one played. Invalid if none can be had.
    [[nodiscard]] ResourceHandle AnimationGetRandom(u32 uiIndex, u32 uiPreviousCRC) const;

    /// -1 if it is not one of them.
    [[nodiscard]] s32 AnimationGetIndex(ResourceHandle hAnimation) const;

    /// Returns the number written, which includes an invalid one for each that is unresolved.
    u32 AnimationGetHandles(u32 uiMaxCount, ResourceHandle* phOut) const;

private:
    std::span<RZCueAnimRef> mRefs;
    RZCueAnimRef mOnlyRef = {}; ///< Most cues have one animation, and so allocate nothing.
    BUHeapArray<RZCueAnimRef> mSeveralRefs;
    bool mbAnimationsAcquired = false;
};
