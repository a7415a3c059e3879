#pragma once

#include "API/APICutsceneTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Animation/ANAnimationMgr.h"

class ANCutScene;

/// Owns every cutscene and hands out their handles. The logic's calls come here; while the
/// objects are animated, those that change something are queued and replayed at the end of the
/// animation update. The animation manager calls Update and PostUpdate around that update, the
/// sound manager UpdateSoundtracks from its own. Made by the engine; main thread only, under its
/// own recursive lock.
class ANCutsceneMgr {
public:
    static constexpr u32 kMaxCutscenes = 32;
    static constexpr u32 kOperationCount = 32;
    static constexpr u32 kOperationDataSize = kOperationCount * sizeof(CutscenePlayParams);

    ANCutsceneMgr();
    ANCutsceneMgr(const ANCutsceneMgr&) = delete;
    ANCutsceneMgr& operator=(const ANCutsceneMgr&) = delete;
    ~ANCutsceneMgr();

    /// Starts loading; kCutsceneHandleInvalid for a bad record, a bad resource or no free slot.
    CutsceneHandle Prepare(const CutscenePlayParams* pParams);
    /// As Prepare, and plays at once, which needs the first data in memory.
    CutsceneHandle Play(const CutscenePlayParams* pParams);
    [[nodiscard]] bool IsPrepared(CutsceneHandle hHandle);
    bool PlayPrepared(const CutscenePlayPreparedParams* pParams);
    void Pause(CutsceneHandle hHandle, bool bPause, u32 uiMask);
    void PauseAll(bool bPause, u32 uiMask);
    void Stop(const CutsceneStopParams& params);
    void StopAll();
    /// At the engine's end, before the packages go: stops every cutscene and destroys it at once,
    /// without waiting for the loader.
    void Terminate();
    void Skip(const CutsceneSkipParams* pParams);
    bool ExecuteSkipData(const CutscenePlayParams* pParams);
    /// 0 for no cutscene; the speed is 1 then. Both 0 when they would have to wait for the lock.
    [[nodiscard]] float GetTime(CutsceneHandle hHandle);
    void SetSpeed(CutsceneHandle hHandle, float fSpeed);
    [[nodiscard]] float GetSpeed(CutsceneHandle hHandle);

    /// Around the animation update, with the clamped frame time.
    void Update(float fDeltaT);
    void PostUpdate();
    /// From the sound manager's update, with the frame time before clamping.
    void UpdateSoundtracks(float fDeltaT);

    [[nodiscard]] ANCutScene* Find(CutsceneHandle hHandle) const
    {
        return msHandles.GetObj(hHandle);
    }
    [[nodiscard]] u32 GetCount() const
    {
        return mCutsceneList.GetCount() + mCutsceneListToDelete.GetCount();
    }

private:
    enum class Query { kTime, kSpeed, kPrepared };

    CutsceneHandle Create(const CutscenePlayParams* pParams, bool bPlay);
    [[nodiscard]] bool Queue(ANOperations_e eOperation, CutsceneHandle hHandle, const void* pRecord,
                             u32 uiValue1 = 0, u32 uiValue2 = 0, float fValue = 0.0f);
    [[nodiscard]] float Ask(CutsceneHandle hHandle, Query eQuery);
    void Destroy(ANCutScene* pCutscene);
    void StopLocked(const CutsceneStopParams& params);
    static void Replay(ANOperationNode* pNode);

    BUDoubleList<ANCutScene> mCutsceneList;
    BUDoubleList<ANCutScene> mCutsceneListToDelete;
    BUCriticalSection mCS{"CutsceneMgr"};
    ANAPIStack mAPIStack;
    bool mbQueueTurnedOn = false;

    static inline BUHandle<ANCutScene, kMaxCutscenes> msHandles;
};

inline ANCutsceneMgr* gpCutsceneMgrPtr = nullptr;
