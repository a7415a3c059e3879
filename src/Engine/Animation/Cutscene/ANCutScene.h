#pragma once

#include "API/APICutsceneTypes.h"
#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUPool.h"

class ANCutSceneObject;
class GO3dObj;
class RZCutScene;
struct RZCutSceneObj;
struct BUVector3;

enum CutsceneStatus_e : u32 {
    kCutsceneStatus_Stopping = 0,
    kCutsceneStatus_Stopped = 1,
    kCutsceneStatus_Preparing = 2,
    kCutsceneStatus_Prepared = 3,
    kCutsceneStatus_Playing = 4,
    kCutsceneStatus_Paused = 5,
    kCutsceneStatus_Skipped = 6,
};

/// One cutscene: its status, its clock, the window of chunks it holds, its actors and the
/// soundtracks of its resource. Owned by the cutscene manager, which calls it on the main thread
/// under its lock; the sound kit's reader thread only grows mfStrmPreloadChunkDeltaT. Times are
/// seconds of cutscene time.
class ANCutScene : public BUDoubleListNode<ANCutScene> {
public:
    BU_POOLED(ANCutScene, 16, 16, 16, kMemoryHeap_Main);

    static constexpr float kfPreloadDeltaT = 2.5f;
    static constexpr float kfMaxPreloadDeltaT = 5.0f;
    static constexpr u32 kNoChunk = 0xFFFFFFFF;

    enum PrivateFlags_e : u32 {
        kPrivate_AllLoaded = 0x2,    ///< Every chunk asked for and the last one in memory.
        kPrivate_Waiting = 0x4,      ///< This frame the clock waited for a chunk.
        kPrivate_WaitReported = 0x8, ///< Message 57 sent, 58 due.
        kPrivate_HoldSoundClock = 0x20,
        kPrivate_StopAudio = 0x40, ///< Cut the sound at once when stopping.
        kPrivate_ToDelete = 0x80,  ///< In the manager's list of cutscenes to destroy.
        kPrivate_Released = 0x100, ///< Stopping: chunks, sound and data given back.
        kPrivate_StopDone = 0x200,
    };

    API_FRIEND_FLAG_OPERATORS(PrivateFlags_e)

    ANCutScene() = default;
    ANCutScene(const ANCutScene&) = delete;
    ANCutScene& operator=(const ANCutScene&) = delete;
    /// Stops it, with its sound, and gives back all that it holds.
    ~ANCutScene();

    bool Prepare(const CutscenePlayParams& params, CutsceneHandle hHandle);
    bool PlayPrepared();
    bool Play(const CutscenePlayParams& params, CutsceneHandle hHandle);
    void Update(float fDeltaT);
    void PostUpdate();
    /// From the sound update, with the frame time before clamping and scaling.
    void UpdateSoundtracks(float fDeltaT);
    void Pause(bool bPause, u32 uiMask);
    void SetSkip(const CutsceneSkipParams& params);
    void Skip();
    void Stop(const CutsceneStopParams& params);
    /// Skip data of a resource that is not played: see the manager's ExecuteSkipData.
    void ExecuteSkipData(RZCutScene* pResource, GameObjHandle hNotify);

    /// To its notify object; the cutscene's resource and handle go into the record first.
    void SendMessage(u32 uiMessage, Cutscene_MsgData& data) const;

    /// Where a bone of an object is in a resource's first frame, in object space, by the record
    /// that names the object.
    static bool GetBoneFirstFramePosition(GO3dObj* pObj, RZCutScene* pResource, BoneID uiBone,
                                          BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                                          BUVector3* pTrans);
    /// The same by one record of the resource, whichever object plays it.
    static bool GetBoneFirstFramePosition(GO3dObj* pObj, RZCutScene* pResource,
                                          const RZCutSceneObj& record, BoneID uiBone,
                                          BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                                          BUVector3* pTrans);
    static bool GetFirstFrameFOV(GO3dObj* pObj, RZCutScene* pResource, float& fFOV);

    [[nodiscard]] CutsceneStatus_e GetStatus() const { return muiCutSceneStatus; }
    [[nodiscard]] RZCutScene* GetResource() const { return mpResCutScene; }
    [[nodiscard]] ResourceHandle GetResourceHandle() const { return mhResCutSceneHandle; }
    [[nodiscard]] CutsceneHandle GetHandle() const { return mhHandle; }
    [[nodiscard]] ANCutSceneObject* GetFirstObject() const { return mpFirstObject; }
    [[nodiscard]] bool HasChunk(u32 uiChunk) const;
    [[nodiscard]] float GetDuration() const;

    float mfAccumulatedDelta = 0.0f;
    float mfCurrentTime = 0.0f;
    float mfCurrentDelta = 0.0f;
    float mfSpeed = 1.0f;
    float mfFadeTime = 0.0f;
    float mfFadeDuration = 0.0f;
    CutsceneStatus_e muiCutSceneStatus = kCutsceneStatus_Stopped;
    CutsceneFlags_e muiCutsceneFlags = kCutsceneFlag_None;
    PrivateFlags_e muiPrivateFlags{};
    u32 muiCurrentChunk = kNoChunk;
    u32 muiFirstLoadedChunk = kNoChunk;
    u32 muiLoadedChunkCount = 0;
    float mfSoundtrackTime = 0.0f;
    u32 muiPauseMask = 0;
    volatile float mfStrmPreloadChunkDeltaT = kfPreloadDeltaT; ///< Grown by the sound reader.

private:
    [[nodiscard]] bool IsLoaded() const;
    /// Whether the resource's sound is this cutscene's to stop and free: another one may own it.
    [[nodiscard]] bool OwnsSound() const;
    void SetFlag(PrivateFlags_e uiFlag, bool bSet);
    void DestroyObjects(bool bStopFirst);

    // ANCutScene_Stream.cpp
    void RequestFirstChunks();
    void UpdatePrepare();
    void UpdateStreaming(float fDeltaT);
    void UpdateSkip();
    [[nodiscard]] u32 UpdateChunkLoad(float fTime, u32 uiChunk);
    [[nodiscard]] u32 LoadChunksUpTo(u32 uiMinChunk, float fMinTime);
    [[nodiscard]] u32 FindCurrentChunk(float fTarget) const;
    [[nodiscard]] bool HoldAtLoadedData(float fTarget, float fDelta);
    void MoveWindow();
    void LoadChunk(u32 uiChunk);
    void UnloadChunk(u32 uiChunk);
    void UnloadAllChunk(bool bAnimsOnly);
    void UpdateStopping();
    [[nodiscard]] bool UpdateStoppingAudio();
    void FinishStop();

    ANCutSceneObject* mpFirstObject = nullptr;
    GameObjHandle mhNotifyObj = kGameObjHandleInvalid;
    RZCutScene* mpResCutScene = nullptr;
    ResourceHandle mhResCutSceneHandle = kResourceHandleInvalid;
    CutsceneHandle mhHandle = kCutsceneHandleInvalid;
    u8* mpResChunkLoaded = nullptr;
    bool mbHoldsData = false; ///< It asked for the resource's second-stage data.
};
