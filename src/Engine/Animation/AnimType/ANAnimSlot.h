#pragma once

#include "API/APIAnimationTypes.h"

class ANAnimCue;
class ANAnimationHandler;
class RZResource;
struct ANAnimBuffer;
struct ANUpdateNode;
struct AnimPlayInfo;
struct BUSphere;

/// Something that plays in a cue: keyframes, a sub-tree, a transition, a frozen pose or a
/// procedural controller. The cue drives it; it lives on the main thread inside the update.
class ANAnimSlot {
public:
    explicit ANAnimSlot(AnimationType_e eType) : muiType(eType) {}
    ANAnimSlot(const ANAnimSlot&) = delete;
    ANAnimSlot& operator=(const ANAnimSlot&) = delete;
    virtual ~ANAnimSlot() = default;

    /// Each concrete Play ends by calling the base's, which starts the slot from the request.
    virtual void Play(ANAnimationHandler& handler, AnimPlayInfo& info) = 0;
    virtual void Stop(ANAnimationHandler& handler) = 0;
    /// True when a pose was made into the node's buffer.
    virtual bool Update(ANAnimationHandler& handler, ANUpdateNode& node) = 0;
    /// True when the sphere, in the object's space, was written.
    virtual bool UpdateBSphere(ANAnimationHandler& handler, BUSphere& sphere) = 0;
    /// Seconds.
    [[nodiscard]] virtual float GetDuration() const = 0;
    /// For slots that never end by themselves: clears the bool, returns the duration.
    virtual float WillFinish(float, bool& bWillFinish) const;
    [[nodiscard]] virtual const char* GetName() const { return ""; }

    // What the cue asks of some slot types; the others ignore it.

    /// The keyframe slots move their cursor when a pending jump is applied.
    virtual void OnTimeApplied(ANAnimationHandler&, ANAnimBuffer*, float /*fNew*/, float /*fOld*/)
    {
    }
    /// The additive keyframe slot fades its factor.
    virtual void SetAddFade(const AnimFade&, ANAnimCue&) {}
    /// The procedural controllers take new targets; false if they cannot.
    virtual bool UpdateTarget(ANAnimationHandler&, AnimCueParams*, u32) { return false; }

    void PlayProc(ANAnimationHandler& handler, const AnimCueParams& params);

    /// Plans a jump to `fTime`, clamped to the duration, for the next update.
    void SetTime(float fTime);
    /// Applies the planned jump; returns the time.
    float SetTimeApply(ANAnimationHandler& handler, ANAnimBuffer* pBuffer);
    /// The step in animation seconds for a frame step of `fDeltaT`; writes 1 / speed.
    [[nodiscard]] float GetDeltaT(float fDeltaT, bool bCanSync, float& fInvSpeed) const;

    [[nodiscard]] AnimationStatus_e GetStatus() const;
    void SetStatus(AnimationStatus_e eStatus) { muiStatus = eStatus; }
    [[nodiscard]] float GetTime() const { return mfTime; }
    [[nodiscard]] float GetSpeed() const { return mfSpeed; }
    [[nodiscard]] AnimationType_e GetType() const { return muiType; }
    /// The played resource's handle, or all ones.
    [[nodiscard]] ResourceHandle GetID() const;
    [[nodiscard]] bool IsAdditive() const;
    [[nodiscard]] bool IsAnimTree() const;
    [[nodiscard]] bool IsTransition() const;
    /// Neither keyframes, a frozen pose nor a tree.
    [[nodiscard]] bool IsProcedural() const;
    [[nodiscard]] bool HasFlag(u32 uiBits) const { return muiAnimFlags & uiBits; }

    void GetParams(AnimCueParams& out) const;

    RZResource* mpResource = nullptr; ///< Holds a usage.
    const AnimationType_e muiType;
    AnimationStatus_e muiStatus = kAnimationStatus_Stopped;
    AnimCueFlags_e muiAnimFlags{};
    BoneID muiRefBoneForInterpolation = kBoneIDNone;
    float mfTime = 0.0f;      ///< Seconds.
    float mfTimeDelta = 0.0f; ///< A jump for the next update.
    float mfSpeed = 1.0f;
    float mfAddFactor = 1.0f;
    u32 muiUserTag = 0; ///< The user procedural's tag, reported by GetParams.

protected:
    /// The last step of every concrete Play.
    void PlayBase(const AnimPlayInfo& info);
};

/// Replays a frozen pose, which it owns. From the general heap.
class ANAnimStatic final : public ANAnimSlot {
public:
    ANAnimStatic() : ANAnimSlot(kAnimation_AnimationStatic) {}
    ~ANAnimStatic() override;

    /// Copies the pose into a buffer of its own, made at the first call.
    void Init(ANAnimationHandler& handler, const ANAnimBuffer* pToCopy, RZResource* pResource);
    /// Adopts the buffer.
    void InitFromBuffer(ANAnimBuffer* pBuffer, RZResource* pResource);
    [[nodiscard]] ANAnimBuffer* GetBuffer() const { return mpAnimBuffer; }
    [[nodiscard]] bool IsBufferAdditive() const;

    void Play(ANAnimationHandler&, AnimPlayInfo&) override {}
    void Stop(ANAnimationHandler& handler) override;
    bool Update(ANAnimationHandler& handler, ANUpdateNode& node) override;
    bool UpdateBSphere(ANAnimationHandler&, BUSphere&) override { return false; }
    [[nodiscard]] float GetDuration() const override { return kfAnimDurationForever; }

private:
    void TakeResource(RZResource* pResource);

    ANAnimBuffer* mpAnimBuffer = nullptr;
};

// The keyframe slots come with the keyframe code, which binds them here from the handler's
// StaticsInit; until then keyframe animations do not play.

/// Makes a keyframe slot, additive or not. Null if there is none to make.
using ANNewKeyframeSlotFn = ANAnimSlot* (*)(ANAnimationHandler& handler, bool bAdditive);
inline ANNewKeyframeSlotFn gpfnNewKeyframeSlot = nullptr;
