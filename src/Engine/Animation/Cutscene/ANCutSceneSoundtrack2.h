#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUOwned.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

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

/// One track of a cutscene's sound. Owned by the cutscene's resource, which fills it from the main
/// and the second-stage thread. It keeps the events and the samples, but plays nothing yet.
class ANCutSceneSoundtrack2 {
public:
    ANCutSceneSoundtrack2();
    ~ANCutSceneSoundtrack2();

    /// A track for which the size is 0 takes no samples.
    void Init(u32 uiBiggestAudioChunkSize);
    void QueueNextAudioEvent(const ANAudioEventInfos& event);
    void LoadChunk(BUStream& stream, u32 uiSize, u32 uiEventCRC, u32 uiStreamCRC, float fTime);

    ANAudioEventInfos mPendingNextAudioEventParams; ///< Owns the later events that it links to.
    BUOwned<STStreamRingBuffer> mpRingBuffer;

private:
    BUCriticalSection mCriticalPendingNextCue;
    u32 muiNextStreamSize = 0xFFFFFFFF;
};
