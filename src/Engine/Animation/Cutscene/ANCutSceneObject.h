#pragma once

#include "API/APICutsceneTypes.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUMatrix.h"

struct ANAnimKFData;
class ANCutScene;
class GO3dObj;
class RZCutScene;
struct ANAnimBuffer;
struct RZCutSceneObj;

enum ANCutObjStates_e : u32 {
    kANCutObjState_Ready = 0, ///< Not taken; waits for its time range.
    kANCutObjState_Playing = 1,
    kANCutObjState_Paused = 2,
    kANCutObjState_Stopping = 3, ///< Released, still moving or blending out.
    kANCutObjState_Stopped = 4,
    kANCutObjState_PausedLastFrame = 5, ///< Holds its last frame until the logic animates it.
};

/// The engine's copy of an object-stop record, kept while the object holds its last frame.
struct CutSceneObjectStop_MsgDataIntern {
    BU_POOLED(CutSceneObjectStop_MsgDataIntern, 16, 16, 8, kMemoryHeap_Main);

    CutSceneObjectStop_MsgData mMessage;
};

/// One actor of a playing cutscene: a 3D object of the world that the cutscene takes for the time
/// range of its record, animates from the streamed keys and hands back. Owned by its cutscene;
/// main thread only, inside the cutscene update and the animation handler's calls. Times are
/// seconds of cutscene time.
class ANCutSceneObject {
public:
    BU_POOLED(ANCutSceneObject, 16, 32, 32, kMemoryHeap_Main);

    ANCutSceneObject() = default;
    ANCutSceneObject(const ANCutSceneObject&) = delete;
    ANCutSceneObject& operator=(const ANCutSceneObject&) = delete;
    ~ANCutSceneObject();

    /// Refuses a record without an animation.
    bool Init(ANCutScene* pOwner, RZCutSceneObj* pInfo);
    /// Before and after the objects' animation update, with the cutscene clock.
    void Update(float fTime);
    void PostUpdate(float fTime);
    /// Takes the object over; false when it cannot be bound.
    bool Play(float fTime);
    /// Hands it back; false when there was nothing to hand back.
    bool Stop(float fTime, bool bAllowPausedLastFrame);
    bool Pause(bool bPause);
    /// Sends the keyframe reader to the end pose.
    bool Skip(RZCutScene* pResource);

    // For the animation handler.

    /// Binds another 3D object; the invalid handle unbinds it and marks it Stopped.
    bool SetObject(GameObjHandle hObj);
    /// Its 3D object's handler is going away.
    void Terminate();
    bool PauseLastFrame(bool bPause);

    // For the keyframe reader.

    /// This object's keys in its cutscene's `uiBuffer`-th chunk of animation, with their size
    /// in bytes: those of its own record, whichever 3D object it took. Null and 0 when that chunk
    /// is not in memory, past the last one, once the object is released, or without a resource.
    /// While the cutscene is skipped, the object's end pose instead, whatever the buffer.
    [[nodiscard]] const u8* AnimGetData(u32& uiSize, u32 uiBuffer) const;
    /// The cutscene's number of chunks of animation; 0 without a resource.
    [[nodiscard]] u32 AnimGetBufferCount() const;
    void SetKFData(ANAnimKFData* pData) { mpKFData = pData; }
    [[nodiscard]] bool IsSkipped() const;
    /// The step of its animation this frame: the lateness when it was taken, else the clock's.
    [[nodiscard]] float GetDeltaT() const;
    [[nodiscard]] ResourceHandle GetPlayingID() const;
    [[nodiscard]] ANCutObjStates_e GetState() const { return muiState; }
    [[nodiscard]] ANCutScene* GetOwner() const { return mpOwner; }
    [[nodiscard]] RZCutScene* GetResource() const;
    [[nodiscard]] GO3dObj* GetObj() const { return mpObj3d; }
    [[nodiscard]] const RZCutSceneObj* GetInfo() const { return mpObjInfo; }

    ANCutSceneObject* mpNext = nullptr;

    // Public for the handler's placement and for tests.
    BUMatrix mMatObjStartPos = BUMatrix::Identity();
    BUMatrix mMatInterpolationBegin = BUMatrix::Identity();
    BUMatrix mMatInterpolationEnd = BUMatrix::Identity();
    float mfPosInterpolationDuration = 0.0f;
    float mfPosInterpolationTime = 0.0f;
    float mfAnimInterpolationDuration = 0.0f;
    float mfAnimInterpolationTime = 0.0f;
    float mfStartDeltaT = 0.0f;

    /// The weight of the kept pose after `fTime` of a blend-out of `fDuration`: a smoothstep
    /// from 1 down to 0.
    [[nodiscard]] static float BlendOutWeight(float fTime, float fDuration);

private:
    enum Flags_e : u32 {
        kFlag_EndPositionPending = 0x1, ///< The animation drives the root until it is released.
    };

    [[nodiscard]] float EndTime() const;
    /// The reader that last told this object of itself, while the slot that owns it still plays
    /// this object's keys; null once that slot is gone.
    [[nodiscard]] ANAnimKFData* KFDataInUse() const;
    /// The index of its record in the resource; the record count when it is none of them.
    [[nodiscard]] u32 RecordIndex(const RZCutScene& resource) const;
    void Remember(GO3dObj& obj);
    void Apply(const CutSceneObjectStart_MsgData& record);
    void SetStartPosition(CutSceneObjectStart_MsgData& record);
    void PlayAnimation(const CutSceneObjectStart_MsgData& record);
    void ProposeStop(CutSceneObjectStop_MsgData& record, float fTime) const;
    void ApplyStop(const CutSceneObjectStop_MsgData& record);
    void SetEndPosition(const CutSceneObjectStop_MsgData& record);
    void StopAnimation(const CutSceneObjectStop_MsgData* pRecord);
    void UpdatePosition();
    void UpdateAnimTransition();
    void PlaceLocally(const BUMatrix& mat);

    ANCutObjStates_e muiState = kANCutObjState_Ready;
    Flags_e muiFlags = {};
    ANAnimKFData* mpKFData = nullptr;
    ANCutScene* mpOwner = nullptr;
    GO3dObj* mpObj3d = nullptr;
    RZCutSceneObj* mpObjInfo = nullptr;
    ANAnimBuffer* mpCutsceneBuffer = nullptr;
    BUMatrix mMatPreviousPos = BUMatrix::Identity();
    GameObjHandle mhPreviousParent = kGameObjHandleInvalid;
    BoneID muiPreviousParentBoneIndex = kBoneIDNone;
    GODeactivableDistances mPreviousDeactivableDistances = {};
    PSActivationState_e muiPreviousPhysicActivationState = kPSActivationState_Disabled;
    float mfPreviousClipDistance = 0.0f;
    CutSceneObjectStop_MsgDataIntern* mpCutSceneEndMsgData = nullptr;
};
