#pragma once

#include "BaseUtils/Math/BUQuaternion.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"

#include <limits>

/// Where a procedural update runs: the bits of ANProcUpdate::uiFlags.
enum ANProcUpdateFlags_e : u32 {
    kANProcUpdate_PostPhysic = 0x1,
    kANProcUpdate_Tree = 0x2,
    kANProcUpdate_PrePhysic = 0x4,
    kANProcUpdate_InTree = kANProcUpdate_Tree,
    kANProcUpdate_InPrePhysic = kANProcUpdate_Tree | kANProcUpdate_PrePhysic,
    kANProcUpdate_InPostPhysic = kANProcUpdate_Tree | kANProcUpdate_PostPhysic,
};

/// What every update of a controller is handed.
struct ANProcUpdate {
    ANProcUpdateFlags_e uiFlags = kANProcUpdate_InTree;
    float fDeltaT = 0.0f; ///< Seconds of the pass.
    float fAnimWeight = 0.0f;
    ANAnimBuffer* pLeftBuffer = nullptr; ///< The pose coming in, to read.
    ANAnimBuffer* pAnimBuffer = nullptr; ///< The pose to write.
};

/// Which of the handler's chains holds a controller.
enum class ANProcChain : u8 { None, PrePhysic, PostPhysic };

/// The base of the procedural controllers: slots whose pose code computes each frame. A
/// controller plays in a cue like any animation, and runs either in the tree pass, reading the
/// pose to its left, or in one of the handler's two chains around the physics step, reading the
/// finished pose of the tree. The cue owns it (through the animation manager, which deletes it);
/// main thread only.
///
/// Each kind overrides PlayProc (ending with the base's), UpdateProc and, for those that take
/// new targets, UpdateTarget.
class ANProcedural : public ANAnimSlot {
public:
    explicit ANProcedural(AnimationType_e eType);
    ~ANProcedural() override;

    /// Makes, starts and places the controller that the records ask for, or null: for a record
    /// that is not a controller's, of the wrong size, more records than its kind keeps, or a
    /// target or bone that does not check. Nothing is left allocated on failure. The records are
    /// the caller's and are copied.
    [[nodiscard]] static ANProcedural* Create(ANAnimationHandler& handler, ANAnimCue& cue,
                                              AnimCueParams* pParams, u32 uiParamsCount);

    /// The start of every kind: takes the shared resource of its type and begins to play with
    /// the first record's flags. Each kind's own PlayProc ends by calling this.
    virtual void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiParamsCount);

    /// Controllers start through PlayProc, never through the keyframe path.
    void Play(ANAnimationHandler&, AnimPlayInfo&) override {}
    /// Leaves its chain, then lets go of its resource and buffer.
    void Stop(ANAnimationHandler& handler) override;
    /// The tree pass. A chained controller only notes the frame and the weight here.
    bool Update(ANAnimationHandler& handler, ANUpdateNode& node) override;
    bool UpdateBSphere(ANAnimationHandler&, BUSphere&) override { return false; }
    /// A controller never ends by itself.
    [[nodiscard]] float GetDuration() const override { return std::numeric_limits<float>::max(); }

    /// One step of a chain, after (or before) the physics step; true when the object's pose
    /// changed. It runs only in frames in which the tree updated its cue.
    bool UpdatePrePhysic(ANAnimationHandler& handler, float fDeltaT);
    bool UpdatePostPhysic(ANAnimationHandler& handler, float fDeltaT);

    /// Empties the output, then runs the kind's update.
    bool UpdateAnim(ANAnimationHandler& handler, ANProcUpdate& update);
    /// The kind's computation; true when it wrote a pose into update.pAnimBuffer.
    virtual bool UpdateProc(ANAnimationHandler&, ANProcUpdate&) { return false; }

    /// The controller's own pose, made at the first call and kept until Free.
    ANAnimBuffer* GetBufferProc(ANAnimationHandler& handler);
    /// Lets go of the resource and the own pose; kinds with more to let go extend it.
    virtual void Free();

    /// Takes the controller out of its chain, if it is in one; the object leaves the manager's
    /// list when its chain empties.
    void Unchain(ANAnimationHandler& handler);
    [[nodiscard]] ANProcChain GetChain() const { return meChain; }

    /// The slot as a controller, or null for a slot of another type.
    [[nodiscard]] static ANProcedural* FromSlot(ANAnimSlot* pSlot);

    /// Radians, in [0, 2π], of the turn that takes a to b, the long way round if it is.
    [[nodiscard]] static float GetAngle(const BUQuaternion& a, const BUQuaternion& b);

    void SetNextPrePhysicAnim(ANProcedural* pNext) { mpNextPrePhysicAnim = pNext; }
    [[nodiscard]] ANProcedural* GetNextPrePhysicAnim() const { return mpNextPrePhysicAnim; }
    void SetNextPostPhysicAnim(ANProcedural* pNext) { mpNextPostPhysicAnim = pNext; }
    [[nodiscard]] ANProcedural* GetNextPostPhysicAnim() const { return mpNextPostPhysicAnim; }

    /// The pose that the chains read and write: the voice-over tree's, else the cutscene tree's,
    /// else the blend tree's.
    static ANAnimBuffer* GetChainPose(ANAnimationHandler& handler);

    float mfAnimWeight = 0.0f; ///< Of the tree node that last updated it.
    u32 muiLastFrameCount = 0; ///< The engine's frame count at that update.
    ANAnimBuffer* mpBufferProc = nullptr;
    ANProcedural* mpNextPrePhysicAnim = nullptr;
    ANProcedural* mpNextPostPhysicAnim = nullptr;

private:
    void Place(ANAnimationHandler& handler, ANProcChain eChain);
    bool UpdateChained(ANAnimationHandler& handler, float fDeltaT, ANProcChain eChain);

    /// Remembered at placement, since the logic may change the flags that chose it.
    ANProcChain meChain = ANProcChain::None;
};
