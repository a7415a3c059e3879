#pragma once

#include "Engine/Animation/ANBoneKF.h"
#include "Engine/Animation/ANCamera.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"

class RZAnimMap;
class RZCutScene;
class RZHAnim;
struct ANMoveByAnim;
struct AnimCueParams;

/// Where a read of keys stands, and what its end asks for next.
enum ANJobReadKStates_e : u32 {
    kANJobReadKState_NoJobNeeded = 0,
    kANJobReadKState_BufferAllIncluded = 1,
    kANJobReadKState_BufferSplit_ExecuteImmediately = 2,
    kANJobReadKState_ExecuteImmediately = 3,
    kANJobReadKState_ChangeBuffer = 4,
    kANJobReadKState_Pending = 5,
};

/// The read cursor of a keyframe slot: which buffer of its stream, and where in it. The stream is
/// the animation's own key buffers; for an actor of a cutscene, its keys in the cutscene's chunks,
/// which the handler's cutscene object hands out; or, read directly, an object's keys in a
/// cutscene resource.
struct ANAnimKFData {
    static constexpr u8 kNotInCutscene = 255;

    /// False if there are no keys to read yet. Keys read from a resource without the actor are
    /// those of record `uiRecord`, or with kNotInCutscene of the record that names the object.
    bool Init(ANAnimationHandler& handler, RZHAnim* pAnim, bool bFromCutscene,
              RZCutScene* pCutscene, u8 uiRecord = kNotInCutscene);
    /// On to the next buffer; false if there is none with keys.
    bool ChangeBuffer(ANAnimationHandler& handler, RZHAnim* pAnim);
    /// The current buffer's keys; empty without.
    [[nodiscard]] std::span<const u8> GetStartData(ANAnimationHandler& handler,
                                                   RZHAnim* pAnim) const;
    /// Straight to the start of a buffer, as skipping a cutscene does.
    void Skip(u32 uiSize, u8 uiIndex);
    /// A cutscene's chunk that had not come in when the cursor reached it is asked for again, so
    /// that the object plays on once it is there.
    void RefreshCutsceneBuffer(ANAnimationHandler& handler);

    u32 muiCurBufferOffset = 0;
    u32 muiCurBufferAnimDataSize = 0;
    u8 muiAnimCurBufferIndex = 0;
    u8 muiAnimBuffersCount = 0;
    u8 muiFromCutscene = 0;
    u8 muiCutSceneObjIndexInsideCut = kNotInCutscene;
    RZCutScene* mpCutSceneQuery = nullptr;

private:
    /// Whether the keys are those that the handler's cutscene object hands out.
    [[nodiscard]] bool FromActor() const { return muiFromCutscene && !mpCutSceneQuery; }
    [[nodiscard]] u32 CutsceneBufferSize(ANAnimationHandler& handler, u32 uiAnimChunk) const;
};

/// One interpolation state for each of an animation's bones. From the calling thread's work
/// buffer, the pool for a single bone, or the heap; given back the way it came.
struct ANBoneKFArray {
    void Init(const RZAnimMap* pMap, bool bWorkBuffer);
    void Free(bool bWorkBuffer);
    void ResetBonesValues();

    ANBoneKF* mpCurBoneKF = nullptr;
    u32 muiAnimBoneCount = 0;
};

struct ANMorphKFArray {
    void Init(const RZAnimMap* pMap, bool bWorkBuffer);
    void Free(bool bWorkBuffer);
    void ResetMorphValues();

    ANMorphKF* mpCurMorphKF = nullptr;
    u32 muiMorphCount = 0;
};

/// Plays one keyframed animation on a 3D object: reads the keys whose time has come into its
/// states, evaluates them into the node's pose, and feeds the sphere, the camera, the events and
/// root motion. From a pool; made by the cue, main thread only. Times are seconds.
class ANAnimationKF : public ANAnimSlot {
public:
    BU_POOLED(ANAnimationKF, 16, 128, 32, kMemoryHeap_Main);

    ANAnimationKF() : ANAnimSlot(kAnimation_AnimationKF) {}
    ~ANAnimationKF() override;

    void Play(ANAnimationHandler& handler, AnimPlayInfo& info) override;
    void Stop(ANAnimationHandler& handler) override;
    bool Update(ANAnimationHandler& handler, ANUpdateNode& node) override;
    bool UpdateBSphere(ANAnimationHandler& handler, BUSphere& sphere) override;
    [[nodiscard]] float GetDuration() const override;
    void OnTimeApplied(ANAnimationHandler& handler, ANAnimBuffer* pBuffer, float fNew,
                       float fOld) override
    {
        SetKFTime(handler, pBuffer, fNew, fOld);
    }

    /// The part of stopping that needs no handler.
    void Stop();

    bool CreateJobs(ANAnimationHandler& handler, ANUpdateNode& node, ANAnimBuffer& buffer);
    ANJobReadKStates_e JobReadKFInit(ANAnimationHandler& handler, ANUpdateNode& node, float fTime,
                                     ANJobReadKF_IN& in);
    ANJobReadKStates_e JobReadKFTerminate(ANJobReadKF_OUT& out, ANJobReadKStates_e eState);

    /// With scratch states from the work buffer, or states that last.
    void InitializeKFData(ANAnimationHandler& handler, bool bWorkBuffer);
    /// Back to the stream's start; stops the slot and answers false if it has no keys.
    bool ResetAnimationData(ANAnimationHandler& handler);
    /// A step back reads the stream again from its start; a step forward needs nothing.
    void SetKFTime(ANAnimationHandler& handler, ANAnimBuffer* pBuffer, float fNew, float fOld);
    /// Moves the cursor and the states on to the point of the animation's seek index that a
    /// read to `fTime` reaches first, where that saves reading; `data` is the current buffer.
    void SeekKeys(const RZHAnim* pAnim, std::span<const u8> data, float fTime);

    /// The animation of the record at its start time, into any buffer. False, changing nothing,
    /// for a handle that names no animation.
    bool FillBuffer(ANAnimationHandler& handler, ANAnimBuffer& buffer, AnimCueParams& params,
                    RZCutScene* pCutscene, u8 uiRecord = ANAnimKFData::kNotInCutscene);

    // Root motion.
    void MoveByAnimInit(ANAnimationHandler& handler);
    [[nodiscard]] u8 FetchMoveBoneIndexFromCRCTable() const;
    /// kBoneIDNone while it tracks none.
    [[nodiscard]] BoneID GetMoveBoneID() const;
    /// The angular velocity that makes a turn in that many seconds; zero for a negligible turn.
    [[nodiscard]] static BUVector3 MoveByAnimGetAngularVelocity(const BUQuaternion& qTurn,
                                                                float fDeltaT);

    [[nodiscard]] RZHAnim* GetAnim() const;
    [[nodiscard]] const ANCamera& GetCamera() const { return mCamera; }

    ANAnimKFData mAnimData;
    ANBoneKFArray mCurBoneKF;
    ANBSphereKF mBSphereKF;
    ANMorphKFArray mCurMorphKF;
    ANCamera mCamera;
    RZAnimMap* mpBonesMap = nullptr; ///< The resource's.
    RZAnimMap* mpMorphsMap = nullptr;
    ANMoveByAnim* mpMoveByAnim = nullptr;

protected:
    explicit ANAnimationKF(AnimationType_e eType) : ANAnimSlot(eType) {}

private:
    void ReleaseResource();
    void FreeMoveByAnim();
    void PrepareScaledHierarchy(ANAnimationHandler& handler, ANJobReadKF_OUT& out);
    void CorrectScaledTranslations(ANJobReadKF_OUT& out) const;
};

/// Makes the keyframe slot that a cue asks for.
ANAnimSlot* ANNewKeyframeSlot(ANAnimationHandler& handler, bool bAdditive);

/// Prepares the keyframe code's pools and hands the tree its slots. Once, at start-up.
void ANKeyframesStaticInit();
