#pragma once

#include "API/APIMaterialAnimTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Animation/ANMaterialAnimResult.h"

class GRMaterial;
class GRMaterialAnimation;
struct GetObjParams;
struct MaterialAnimChannel;
struct OctreeMaterialInfo;

/// Plays the keyframed animations of one material, one at a time. Owned by the object or
/// environment that draws the material; main thread only. Times are in seconds.
class ANMaterialAnim : public BUDoubleListNode<ANMaterialAnim> {
public:
    BU_POOLED(ANMaterialAnim, 16, 128, 64, kMemoryHeap_Main);

    /// Takes MaterialAnimPlayFlags_e. Called by the receiver of the end message, it always chains.
    void Play(MaterialAnimHandle hAnim, u32 uiFlags, GameObjHandle hNotify,
              GetObjParams* pNotifyParams);

    /// If it stays active, the material keeps showing the last result.
    void Stop(bool bKeepNext, bool bActive);

    void SetPaused(bool bPaused);

    /// Shows at the next update, even while paused.
    void SetTime(float fTime);

    /// The materials are all those of the owner.
    void Update(float fDeltaT, GRMaterial* const* ppMaterials, u32 uiCount, GameObjHandle hOwner);

    /// The one that is playing; null if there is none, or the materials do not have it.
    [[nodiscard]] const GRMaterialAnimation* GetMaterialAnimation(GRMaterial* const* ppMaterials,
                                                                  u32 uiCount) const;

    /// Where its farthest channel stands, in seconds.
    [[nodiscard]] float GetTime() const;

    /// Whether the material is to be drawn with the result.
    [[nodiscard]] bool HasResult() const { return muiAnimFlags & kFlag_Playing; }
    [[nodiscard]] const ANMaterialAnimResult& GetAnimResult() const { return mAnimResult; }

    OctreeMaterialInfo* mpOctreeMatInfo = nullptr; ///< Null unless an environment owns it.
    float mfSpeedScale = 1.0f;                     ///< Below zero it plays backwards.
    MaterialAnimHandle muiMaterialAnimId = kMaterialAnimHandleInvalid;

private:
    enum Flags_e : u32 {
        kFlag_Playing = 0x1,
        kFlag_Paused = 0x2,
        kFlag_Loop = 0x4,
        kFlag_ApplyOnce = 0x8,
        kFlag_ClearResult = 0x10,
        kFlag_InEndMessage = 0x80000000,
    };

    /// Where a channel stands. Channels of one type and index share it.
    struct Cursor {
        float fTime = 0.0f;
        u32 uiLastPrev = 0; ///< The next search for keys begins here.
    };

    struct Next {
        MaterialAnimHandle hAnim = kMaterialAnimHandleInvalid;
        u32 uiFlags = kFlag_Playing;
        GameObjHandle hNotify = kGameObjHandleInvalid;
    };

    static constexpr u32 kUVCount = ANMaterialAnimResult::kUVCount;
    static constexpr u32 kColorCount = ANMaterialAnimResult::kColorCount;
    static constexpr u32 kSingleCount = 8; ///< The types that have no index.

    /// Null for a type or an index that does not exist.
    [[nodiscard]] Cursor* GetCursor(const MaterialAnimChannel& channel);

    /// False once it has run past its end.
    bool UpdateChannel(const MaterialAnimChannel& channel, float fDeltaT);
    void Finish(GameObjHandle hOwner);

    u32 muiAnimFlags = kFlag_ClearResult;
    GameObjHandle mhNotifyObjHandle = kGameObjHandleInvalid;
    ANMaterialAnimResult mAnimResult{};
    Next mNext;
    Cursor mCursors[kUVCount + kColorCount + kSingleCount];
};
