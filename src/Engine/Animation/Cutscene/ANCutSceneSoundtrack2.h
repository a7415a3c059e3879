#pragma once

#include "API/APIAudio2Types.h"
#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class ANCutScene;
class BUStream;
class RZCutScene;
class STStreamRingBuffer;
struct CMCutSceneWwiseEventInfos;

/// A sound that waits on a soundtrack for its time.
struct ANAudioEventInfos {
    static constexpr u32 kNoCRC = 0xFFFFFFFF;

    /// For a cue whose samples are streamed.
    void Init(const CMCutSceneWwiseEventInfos& cue, const RZCutScene* pCutScene, u32 uiStream,
              u32 uiStreamSize);

    /// Finds the object and the bone at which the cue sounds.
    void Init3D(const CMCutSceneWwiseEventInfos& cue, const RZCutScene*);

    bool bPending = false;
    float fPlayTime = 0.0f; ///< In seconds of the cutscene.
    ResourceHandle hAudioEventRes = kResourceHandleInvalid;
    u32 uiEventCRC = kNoCRC;
    u32 uiStreamCRC = kNoCRC;
    u32 uiFileNameCRC = kNoCRC;
    GameObjHandle hGameObj = kGameObjHandleInvalid;
    BoneID uiBoneIndex = kBoneIDNone;
    ANAudioEventInfos* pNext = nullptr;
    u32 uiTotalSize = 0;
};

/// One track of a cutscene's sound: it posts each of its events when the clock comes within a
/// frame of its time, keeps the streamed samples that the loader brings in a ring, hands them to
/// the sound kit when its reader asks, and tells the cutscene how much of its sound has played.
/// Owned by the cutscene's resource. Update, Pause and Stop run on the main thread under the
/// cutscene manager's lock; QueueNextAudioEvent and LoadChunk on the resource loader's thread;
/// the two stream callbacks on the sound kit's reader thread, which reads the cache and the ring
/// without the track's locks. Times are seconds.
class ANCutSceneSoundtrack2 {
public:
    static constexpr u32 kMaxCachedBlock = 49152;
    /// An event is posted up to one frame before its time.
    static constexpr float kfPostAhead = 1.0f / 60.0f;
    static constexpr float kfPreloadGrowth = 0.1f;

    ANCutSceneSoundtrack2();
    ANCutSceneSoundtrack2(const ANCutSceneSoundtrack2&) = delete;
    ANCutSceneSoundtrack2& operator=(const ANCutSceneSoundtrack2&) = delete;
    ~ANCutSceneSoundtrack2();

    /// A track for which the size is 0 takes no samples.
    void Init(u32 uiBiggestAudioChunkSize);
    void SetCutsceneOwner(ANCutScene* pOwner) { mpCutsceneOwner = pOwner; }
    void QueueNextAudioEvent(const ANAudioEventInfos& event);
    void LoadChunk(BUStream& stream, u32 uiSize, u32 uiEventCRC, u32 uiStreamCRC, float fTime);

    /// The time its sound has played since the last call; -1 when nothing plays, 0 while paused.
    /// `uiStatus` is the cutscene's CutsceneStatus_e.
    float Update(float fCutsceneTime, u32 uiStatus);
    void Pause(bool bPause, bool);
    [[nodiscard]] bool IsPaused() const { return mbPaused; }
    [[nodiscard]] bool IsStreamActive() const;
    /// A track of the logic's, which has no ring, is only cleared when forced.
    void Stop(bool bForce);

    static void GetIndirectStreamAudioDataCallback(void* pTrack, void* pArg, u8* pData,
                                                   u32 uiStreamCRC, u64 uiStreamPos, u32 uiSize);
    static bool IndirectStreamIsDataReadyCallback(void* pTrack, void* pArg, u32 uiStreamCRC,
                                                  u64 uiStreamPos, u32 uiSize);

    ANAudioEventInfos mPendingNextAudioEventParams; ///< Owns the later events that it links to.
    BUOwned<STStreamRingBuffer> mpRingBuffer;
    AudioHandle mhAudioHandle = kAudioHandleInvalid;

private:
    void ProcessPendingEvent(float fTime);
    void StartEvent(const ANAudioEventInfos& event);
    void EndCurrentSound();
    void CancelCurrentStream(bool bUnregister);
    void FreeAudioEvents();
    void ForgetEvent(const ANAudioEventInfos& event);
    void EmptyCache() { muiCacheSize = 0; }
    void GetIndirectStreamAudioData(u8* pData, u32 uiStreamCRC, u64 uiStreamPos, u32 uiSize);
    [[nodiscard]] bool IndirectStreamIsDataReady(u32 uiStreamCRC, u64 uiStreamPos, u32 uiSize);

    BUCriticalSection mCriticalPendingNextCue;
    BUCriticalSection mCanceledStreamCritical;
    ANCutScene* mpCutsceneOwner = nullptr;
    u32 muiNextStreamSize = 0xFFFFFFFF;
    u32 muiEventCRC = ANAudioEventInfos::kNoCRC;
    u32 muiStreamCRC = ANAudioEventInfos::kNoCRC;
    u32 muiFileNameCRC = ANAudioEventInfos::kNoCRC;
    volatile u32 miCanceledStreamCRC = ANAudioEventInfos::kNoCRC;
    float mfPrevFrameCueTime = 0.0f;
    bool mbPaused = false;

    // The last block handed to the kit, which it may ask for again.
    u8* mpCache = nullptr;
    u32 muiCacheStreamCRC = ANAudioEventInfos::kNoCRC;
    u64 muiCachePos = 0;
    u32 muiCacheSize = 0;
};
