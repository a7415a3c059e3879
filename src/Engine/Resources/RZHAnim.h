#pragma once

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUTransform.h"
#include "Engine/Resources/RZAnimMap.h"
#include "Engine/Resources/RZResource.h"

class ANKFSeekIndex;
class GLParamBlock;
class RZCutScene;

struct RZAnimInfo {
    enum Flags_e : u16 {
        kFlag_Additive = 0x1,
        kFlag_RootMotion = 0x2,
        kFlag_RootMotionWithRotation = 0x4,
        kFlags_NotFromFile = 0x1C0,
    };

    RZHierarchy* pHierarchyOfAnim = nullptr; ///< The skeleton it was made for. Holds a usage.
    u32 uiCRCHierarchyOfAnim = kRZNoCRC;     ///< Its name, as long as it has not been found.
    float fDuration = 0.0f;                  ///< In seconds.
    float fFrameTime = 0.0f;
    u32 uiDispBone = kBoneIDNone; ///< The bone that moves the object; none from 255 up.
    CMTransforms dispFinalPos = {};
    u16 uiFlags = 0;
    u16 uiMaxBoneIndex = 0; ///< The number of bones that it moves.
    u16 uiMaxMorphTargetIndex = 0;
    u8 uiBufferCount = 0;
};

struct RZBoneKFInfo {
    BUVector3 position;
    BUVector3 velocity;
};

struct RZAnimEvent {
    float fTime;
    u32 uiType;
    u32 uiFlags;
    GLParamBlock* pParamBlock; ///< Holds a reference. May be null.
};

/// A run of keys, as stored. The animation jobs decode and check them.
class RZAnimBuffer {
public:
    BU_POOLED(RZAnimBuffer, 16, 1536, 256, kMemoryHeap_Main);

    [[nodiscard]] const u8* GetAnimData() const { return mpAnimData.data(); }
    [[nodiscard]] u32 GetBufferSize() const { return mpAnimData.GetCount(); }

    BUOwned<RZAnimBuffer> mpNext;
    BUHeapArray<u8> mpAnimData;
};

/// A keyframed animation of bones and morph targets. Owned by the resource manager. All but
/// `mAnimInfo` is second-stage data, which readers touch only while the resource is loaded.
class RZHAnim final : public RZResourceDiscardable {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_HAnim;
    BU_POOLED(RZHAnim, 16, 512, 256, kMemoryHeap_Custom);

    RZHAnim(u32 uiCRC, bool bRegister);
    ~RZHAnim() override;

    /// The hierarchy is looked up at once, so its library has to come first.
    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    bool LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset) override;
    bool UnloadDiscardableData() override;

    [[nodiscard]] float GetDuration() const { return mAnimInfo.fDuration; }

    /// With the frames at both ends. An animation without a frame time has one.
    [[nodiscard]] u32 GetFrameCount() const;

    /// Null past the last.
    [[nodiscard]] RZAnimBuffer* GetBufferFromIndex(u32 uiIndex) const;

    /// Where the animation's own bone or morph target is in another resource; kBoneIDNone or
    /// RZGeometry::kNoIndex if it is not there.
    [[nodiscard]] BoneID BoneGetHierarchyIndex(const RZHierarchy* pHierarchy, u32 uiBone) const;
    [[nodiscard]] u32 MorphGetGeoIndex(const RZGeometry* pGeometry, u32 uiMorph) const;

    [[nodiscard]] RZAnimMap* GetBonesMap(const RZHierarchy* pHierarchy)
    {
        return mAnimMaps.GetMap(this, pHierarchy);
    }
    [[nodiscard]] RZAnimMap* GetMorphsMap(const GO3dObjBC* pObj)
    {
        return mAnimMaps.GetMap(this, pObj);
    }

    /// False, writing nothing, if no bone moves the object. Either pointer may be null.
    bool GetMoveBoneFinalPosition(BUVector3* pPosition, BUVector4* pRotation) const;

    void SetAsCutsceneAnim(RZCutScene*) {}

    /// Where a read of the keys may start for a given time, built on the first call and kept
    /// with the keys; null for keys in more than one buffer, or that no index serves.
    [[nodiscard]] const ANKFSeekIndex* GetSeekIndex();
    /// The index if a call above has built it; the slots consult it only then, so that an
    /// animation that is never played backwards keeps none.
    [[nodiscard]] const ANKFSeekIndex* FindSeekIndex() const { return mpSeekIndex.Get(); }

    RZAnimInfo mAnimInfo;
    BUOwned<RZAnimBuffer> mpFirstBuffer;
    BUHeapArray<RZBoneKFInfo> mpBoneKFInfo; ///< The same number for each frame.
    BUHeapArray<RZAnimEvent> mpAnimEvents;

    /// Entry i names the animation's morph target or bone i, so they need not be sorted.
    BUCRCTable<> mMorphsCRCTable;
    BUCRCTable<BoneID, kBoneIDNone> mBonesCRCTable;

private:
    [[nodiscard]] bool LoadAnimEvent(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadBuffers(LDChunk& parent, LDChunk& first, BUStream& stream);
    [[nodiscard]] bool LoadBoneKFInfo(LDChunk& chunk, BUStream& stream);
    void FreeAnimEvents();

    RZAnimMapHandler mAnimMaps;
    BUOwned<ANKFSeekIndex> mpSeekIndex;
    bool mbSeekIndexTried = false;
};
