#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"

#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STStreamRingBuffer.h"

namespace {

constexpr u32 kRingSlots = 40;

} // namespace

void ANAudioEventInfos::Init(const CMCutSceneWwiseEventInfos& cue, const RZCutScene* pCutScene,
                             u32 uiStream, u32 uiStreamSize)
{
    *this = {};
    fPlayTime = cue.fStartTime;
    uiEventCRC = cue.uiWwiseEventCRC;
    hAudioEventRes =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AudioEvent, uiEventCRC);
    uiStreamCRC = uiStream;
    uiTotalSize = uiStreamSize;
    Init3D(cue, pCutScene);
}

void ANAudioEventInfos::Init3D(const CMCutSceneWwiseEventInfos& cue, const RZCutScene*)
{
    hGameObj = RZCutScene::FindObject(cue.uiGameObjCRC);
    uiBoneIndex = RZCutScene::FindBone(hGameObj, cue.uiBoneCRC);
}

ANCutSceneSoundtrack2::ANCutSceneSoundtrack2() = default;

ANCutSceneSoundtrack2::~ANCutSceneSoundtrack2()
{
    for (ANAudioEventInfos* pEvent = mPendingNextAudioEventParams.pNext; pEvent;)
        delete std::exchange(pEvent, pEvent->pNext);
}

void ANCutSceneSoundtrack2::Init(u32 uiBiggestAudioChunkSize)
{
    if (uiBiggestAudioChunkSize > 0)
        mpRingBuffer.Reset(new STStreamRingBuffer(kRingSlots, uiBiggestAudioChunkSize,
                                                  kMemoryHeap_Custom, kDefaultAlignment, 0));
}

void ANCutSceneSoundtrack2::QueueNextAudioEvent(const ANAudioEventInfos& event)
{
    if (mpRingBuffer)
        mpRingBuffer->ResetStream();

    const BUScopedLock lock(mCriticalPendingNextCue);
    ANAudioEventInfos* pLast = &mPendingNextAudioEventParams;
    while (pLast->pNext)
        pLast = pLast->pNext;
    if (pLast->bPending)
        pLast = pLast->pNext = new ANAudioEventInfos;
    *pLast = event;
    pLast->bPending = true;
    pLast->pNext = nullptr;
    muiNextStreamSize = event.uiTotalSize;
}

void ANCutSceneSoundtrack2::LoadChunk(BUStream& stream, u32 uiSize, u32 uiEventCRC, u32 uiStreamCRC,
                                      float fTime)
{
    mpRingBuffer->PushDataReady(stream, uiSize, uiEventCRC, fTime, uiStreamCRC, muiNextStreamSize);
}
