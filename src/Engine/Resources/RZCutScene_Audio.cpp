// The soundtracks of a cutscene, and the audio chunks that feed them.

#include "BaseUtils/Math/BUMath.h"
#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr u16 kTrackHeaderVersion_AnimCRC = 2;
// Five fields of four bytes: languages, track, time, one that is skipped, and the size of the
// samples.
constexpr size_t kStoredSampleHeaderSize = 20;

// Announces the sound that a track plays next. uiTrack and uiPlayCue are indices from the file and
// are unchecked until LoadTrackHeader compares them with the arrays.
struct TrackHeader {
    u32 uiLanguageMask;
    u32 uiTrack;
    u32 uiPlayCue;
    u32 uiStreamCRC;
    u32 uiAnimCRC;
    u32 uiTotalSize;
};

bool ReadTrackHeader(LDChunk& chunk, BUStream& stream, TrackHeader& out)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    const bool bHasAnim = in.Version() >= kTrackHeaderVersion_AnimCRC;
    // The braces guarantee evaluation from left to right, so the reads follow the stored order.
    // Before version 2 the animation CRC is absent and the total size comes straight after the
    // stream CRC.
    out = {in.U32(), in.U32(), in.U32(), in.U32(), bHasAnim ? in.U32() : kRZNoCRC, in.U32()};
    return in.Ok() || BUFail("a soundtrack's header is cut short");
}

} // namespace

// Takes effect at the next InitSoundtracks, which queues these sounds and counts their tracks.
// FreeAudioData resets the count, so the parameters must be set again after it.
void RZCutScene::SetGameLogicSoundtracksParams(u32 uiCount, const CutsceneSoundtrackParams* pParams)
{
    muiGLSoundtracksCount = BUMin(uiCount, kMaxGLSoundtracks);
    for (u32 i = 0; i < muiGLSoundtracksCount; ++i)
        mGLSoundtracksParams[i] = pParams[i];
}

void RZCutScene::InitSoundtracks()
{
    const BUScopedHeap heap(kMemoryHeap_Custom);
    RZCutSceneSoundtrackInfos& infos = mSoundtrackInfos;
    if (infos.pSoundtrackList2.IsEmpty()) {
        // Room for the most logic tracks is made at once, so a later call with more of them needs
        // no new allocation. With 2 interleaved tracks there are 6 places, and the logic's sounds
        // use 2 to 5.
        const u32 uiRoom = muiInterleavedSoundtracksCount + kMaxGLSoundtracks;
        for (auto* pCRCs : {&infos.puiNextChunkAudioEventCRC, &infos.puiNextChunkAudioFileCRC}) {
            pCRCs->Allocate(uiRoom);
            pCRCs->Fill(kRZNoCRC);
        }
        infos.pSoundtrackList2.Allocate(uiRoom);
        for (u32 i = 0; i < muiInterleavedSoundtracksCount; ++i)
            infos.pSoundtrackList2[i].Init(infos.puiBiggestAudioChunkSize[i]);
    }

    for (u32 i = 0; i < muiGLSoundtracksCount; ++i) {
        const CutsceneSoundtrackParams& params = mGLSoundtracksParams[i];
        // An unused entry still keeps its track, so the others stay at their own index.
        if (params.hAudioEvent == kResourceHandleInvalid)
            continue;
        const GOGameObj* pParent = gpGameObjMgrPtr->FindObj(params.hCueParentObj);
        ANAudioEventInfos event;
        event.hAudioEventRes = params.hAudioEvent;
        event.hGameObj = pParent ? pParent->GetHandle() : kGameObjHandleInvalid;
        event.uiBoneIndex = params.uiParentBoneIndex;
        infos.pSoundtrackList2[muiInterleavedSoundtracksCount + i].QueueNextAudioEvent(event);
    }
    // Until this is set the count is 0, and the bounds checks in the other methods turn down every
    // track index.
    muiSoundtrackCount = muiInterleavedSoundtracksCount + muiGLSoundtracksCount;
    infos.uiNextPlayCueIdx = 0;
}

void RZCutScene::TriggerStaticCues()
{
    const BUScopedHeap heap(kMemoryHeap_Custom);
    for (const CMCutSceneWwiseEventInfos& cue : mSoundtrackInfos.pPlayCueInfos) {
        // The bounds test also covers a call before InitSoundtracks, when the track list is still
        // empty.
        if (cue.uiFlags & CMCutSceneWwiseEventInfos::kFlag_Streamed ||
            cue.uiTrackIndex >= muiSoundtrackCount)
            continue;
        ANAudioEventInfos event;
        event.fPlayTime = cue.fStartTime;
        event.hAudioEventRes = gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AudioEvent,
                                                                        cue.uiWwiseEventCRC);
        event.Init3D(cue, this);
        mSoundtrackInfos.pSoundtrackList2[cue.uiTrackIndex].QueueNextAudioEvent(event);
    }
}

// The emptied track list is what makes InitSoundtracks build everything anew. The chunk sizes by
// track stay, because they come from Load and the rebuilt tracks need them.
void RZCutScene::FreeAudioData()
{
    muiSoundtrackCount = muiGLSoundtracksCount = 0;
    mSoundtrackInfos.pSoundtrackList2.Destroy();
    mSoundtrackInfos.puiNextChunkAudioEventCRC.Destroy();
    mSoundtrackInfos.puiNextChunkAudioFileCRC.Destroy();
}

bool RZCutScene::LoadAudioChunks(LDChunk& chunk, BUStream& stream, u32 uiPackageId)
{
    const BUScopedHeap heap(kMemoryHeap_Custom);
    // Chunks may arrive before anyone has set up the soundtracks, so they are made on demand.
    if (mSoundtrackInfos.pSoundtrackList2.IsEmpty())
        InitSoundtracks();
    if (muiSoundtrackCount == 0)
        return true;

    const u32 uiLanguageMask = gpPackageMgrPtr->GetPackage(uiPackageId)->muiActiveLanguageMask;
    bool bOk = true;
    // Order matters within the chunk: a track header sets the CRCs that the sample data after it
    // is filed under. Sub-chunks of other types are passed over.
    for (LDChunk sub; bOk && chunk.ReadSub(sub, stream);) {
        if (sub.mChunk.uiType == kCMChunkType_Audio_TrackHeader)
            bOk = LoadTrackHeader(sub, stream, uiLanguageMask, uiPackageId);
        else if (sub.mChunk.uiType == kCMChunkType_CutScene_Audio_SampleData)
            bOk = LoadSampleData(sub, stream, uiLanguageMask);
    }
    // The loop also ends when there are no more sub-chunks, so the stream has to be asked whether
    // it failed.
    return bOk && !stream.Fail();
}

bool RZCutScene::LoadTrackHeader(LDChunk& chunk, BUStream& stream, u32 uiLanguageMask,
                                 u32 uiPackageId)
{
    TrackHeader header;
    if (!ReadTrackHeader(chunk, stream, header))
        return false;
    RZCutSceneSoundtrackInfos& infos = mSoundtrackInfos;
    // None of these mismatches is an error; the header is just ignored. A header for languages 0x2
    // is skipped when the package's mask is 0x5, as they share no bit. The last test makes sure
    // that the cue really belongs to this track.
    if (!(header.uiLanguageMask & uiLanguageMask) || header.uiTrack >= muiSoundtrackCount ||
        header.uiPlayCue >= infos.pPlayCueInfos.GetCount() ||
        infos.pPlayCueInfos[header.uiPlayCue].uiTrackIndex != header.uiTrack)
        return true;

    ANAudioEventInfos event;
    event.Init(infos.pPlayCueInfos[header.uiPlayCue], this, header.uiStreamCRC, header.uiTotalSize);
    // Sample data names only its track, so the CRCs are kept here for LoadSampleData to pick up.
    infos.puiNextChunkAudioEventCRC[header.uiTrack] = event.uiEventCRC;
    infos.puiNextChunkAudioFileCRC[header.uiTrack] = header.uiStreamCRC;

    // The size in this sub-chunk's header leaves out the CRC with which its payload begins.
    LDChunk extra;
    if (!chunk.ReadSub(extra, stream))
        return !stream.Fail();
    // Read through the outer chunk, because the sub-chunk's own size falls 4 bytes short: a stored
    // size of 100 takes up 104 bytes. The check below therefore also measures against the outer
    // chunk, after the CRC has been consumed.
    LDPayload in = chunk.ReadPayload(stream, sizeof(u32));
    event.uiFileNameCRC = in.U32();
    if (!in.Require(extra.mChunk.uiSize <= chunk.Remaining(stream)))
        return BUFail("a soundtrack's subtitles are cut short");

    const u32 uiSize = static_cast<u32>(extra.mChunk.uiSize);
    // The extra header is loaded before the event that refers to it by file name CRC is queued.
    gpAudioBankMgrPtr->LoadExtraHeaderInfos(
        {event.uiFileNameCRC, header.uiAnimCRC, uiSize, uiSize, 0}, stream, uiPackageId);
    infos.pSoundtrackList2[header.uiTrack].QueueNextAudioEvent(event);
    return true;
}

bool RZCutScene::LoadSampleData(LDChunk& chunk, BUStream& stream, u32 uiLanguageMask)
{
    LDPayload in = chunk.ReadPayload(stream, kStoredSampleHeaderSize);
    const u32 uiLanguages = in.U32();
    const u32 uiTrack = in.U32();
    const float fTime = in.F32();
    in.Skip(sizeof(u32));
    const u32 uiSize = in.U32();
    // Checked before the language, so a size that overruns the chunk fails the load even for
    // samples that would be skipped.
    if (!in.Require(uiSize <= chunk.Remaining(stream)))
        return BUFail("a soundtrack's samples are cut short");
    if (!(uiLanguages & uiLanguageMask) || uiTrack >= muiSoundtrackCount || uiSize == 0)
        return true;

    RZCutSceneSoundtrackInfos& infos = mSoundtrackInfos;
    // A track without a ring buffer has nowhere to put samples, so its data is dropped without an
    // error. The CRCs are those of the track's latest accepted header, or kRZNoCRC if there has
    // been none.
    if (ANCutSceneSoundtrack2& track = infos.pSoundtrackList2[uiTrack]; track.mpRingBuffer) {
        track.LoadChunk(stream, uiSize, infos.puiNextChunkAudioEventCRC[uiTrack],
                        infos.puiNextChunkAudioFileCRC[uiTrack], fTime);
    }
    return true;
}
