/*
 * Plays a movie's sound track through the sound engine and tells the movie how far it has got.
 * CreateOutput makes an audio object per emitter and a bridge with an audio input for each,
 * SetCallbackGetSint16PcmData connects the kit's PCM function, and Start posts the event that sets
 * the pulling off. A pull then runs from the input through the bridge to CriMvSoundCallback, which
 * asks the kit for samples and notes how many came and when. GetTime works out the position from
 * those two values. The bridge's lock guards its callback and shared blocks, as pulls come on
 * another thread.
 */
#include "Engine/Movie/CriMvSound.h"

#include "BaseUtils/Math/BUMath.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"
#include "Platform/Sound/AKSoundEngine.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kSampleSize = 2;
constexpr u32 kMaxExtraSamples = 512;
constexpr u32 kNoBone = 255;

} // namespace

// ---- Shared blocks ------------------------------------------------------------------------------

ADMultipleOutputInfos::~ADMultipleOutputInfos()
{
    // The next pointer is read before the block is deleted. The walk needs a list that ends in
    // null, which FetchShared keeps up when it moves blocks.
    for (ADAudioBuffer* p = pFirstBuf; p != nullptr;)
        delete std::exchange(p, p->pNext);
}

// ---- Bridge -------------------------------------------------------------------------------------

MVCriToWwise::MVCriToWwise(const ADAudioInputFormat& format, u32 uiTotalSamples, u32 uiOutputs,
                           bool bLooping)
    : muiTotalSamples(uiTotalSamples), mbLooping(bLooping)
{
    if (uiOutputs > 1) {
        mpMultipleOutputInfos = std::make_unique<ADMultipleOutputInfos>(uiOutputs);
        ADMultipleOutputInfos& infos = *mpMultipleOutputInfos;
        // Sized in full before the loop, because each input keeps a pointer to its element and a
        // vector that grew later would move them.
        infos.pCriToWwiseInfosArray.resize(uiOutputs);
        for (u32 i = 0; i < uiOutputs; ++i) {
            infos.pCriToWwiseInfosArray[i] = {this, i};
            infos.ppAudioInput.push_back(std::make_unique<ADAudioInput>(
                format, &DispatchToMVCriToWwise, &infos.pCriToWwiseInfosArray[i]));
        }
        return;
    }
    mpOutputInfos = std::make_unique<MVCriToWwiseInfos>(MVCriToWwiseInfos{this, 0});
    mpAudioInput =
        std::make_unique<ADAudioInput>(format, &DispatchToMVCriToWwise, mpOutputInfos.get());
}

MVCriToWwise::~MVCriToWwise()
{
    // Waits for a pull in progress. The inputs are destroyed before the infos they point to, here
    // and by the member order of ADMultipleOutputInfos.
    BUScopedLock lock(mCallbackCritical);
    mCriGetDataCallback = nullptr;
    mpAudioInput.reset();
    mpMultipleOutputInfos.reset();
}

void MVCriToWwise::SetCallback(GetDataCallback pfnCallback, void* pObject)
{
    BUScopedLock lock(mCallbackCritical);
    mCriGetDataCallback = pfnCallback;
    mpCriInternalObj = pObject;
}

// Free blocks waiting to be filled again are counted as well as those still holding data.
u32 MVCriToWwise::GetNbSharedBlocks() const
{
    BUScopedLock lock(mCallbackCritical);
    u32 uiCount = 0;
    if (mpMultipleOutputInfos != nullptr) {
        for (const ADAudioBuffer* p = mpMultipleOutputInfos->pFirstBuf; p != nullptr; p = p->pNext)
            ++uiCount;
    }
    return uiCount;
}

ADAudioInput* MVCriToWwise::GetInput(u32 uiIndex) const
{
    if (mpMultipleOutputInfos != nullptr) {
        BUAssert(uiIndex < mpMultipleOutputInfos->uiNbOutputs);
        return mpMultipleOutputInfos->ppAudioInput[uiIndex].get();
    }
    return mpAudioInput.get();
}

bool MVCriToWwise::DispatchToMVCriToWwise(const AudioDataCallbackParams* pParams, u16& uiCopied)
{
    const auto* pInfos = static_cast<const MVCriToWwiseInfos*>(pParams->pUserData);
    if (pInfos == nullptr || pInfos->pThis == nullptr)
        return false;
    return pInfos->pThis->GetAudioData(*pParams, uiCopied, pInfos->uiOutputIndex);
}

bool MVCriToWwise::GetAudioData(const AudioDataCallbackParams& params, u16& uiCopied, u32 uiIndex)
{
    // Held for the whole pull, the kit's function included, so SetCallback cannot swap the
    // function or its object halfway through.
    BUScopedLock lock(mCallbackCritical);
    auto* pLeft = static_cast<s16*>(params.pvData);
    auto* pRight = static_cast<s16*>(params.pvDataRight);
    u32 uiGot = 0;
    const bool bMore =
        mpMultipleOutputInfos != nullptr
            ? FetchShared(pLeft, pRight, params.uiNbFramesMax, params.uiNbChannels, uiGot, uiIndex)
            : FetchSingle(pLeft, pRight, params.uiNbFramesMax, params.uiNbChannels, uiGot);
    uiCopied = static_cast<u16>(uiGot);
    return bMore;
}

bool MVCriToWwise::FetchSingle(s16* pLeft, s16* pRight, u32 uiFramesMax, u32 uiChannels,
                               u32& uiCopied)
{
    uiCopied = 0;
    if (mCriGetDataCallback == nullptr)
        return false;
    s16* buffers[2] = {pLeft, pRight};
    const u32 uiWritten = mCriGetDataCallback(mpCriInternalObj, uiChannels, buffers, uiFramesMax);
    muiTotalSamplesSent += uiWritten;
    // A looping track of 48000 samples that stands at 47900 and gets 200 more reaches 48100, and
    // carries 100 into the next pass. A total of 0 means the length is unknown and the track is
    // not ended here.
    if (muiTotalSamples != 0 && muiTotalSamplesSent >= muiTotalSamples) {
        // The last sample of a pass: a looping track goes on with the next.
        if (!mbLooping && muiTotalSamplesSent == muiTotalSamples) {
            uiCopied = uiWritten;
            return false;
        }
        muiTotalSamplesSent -= muiTotalSamples;
    }
    uiCopied = uiWritten;
    return true;
}

// Gives an output the oldest block it has not taken yet. If there is none, it fetches a new one
// from the kit, takes its own copy and leaves the block marked for the other live outputs. The kit
// is thus asked once per block, and FetchSingle counts the samples once, however many emitters
// play.
bool MVCriToWwise::FetchShared(s16* pLeft, s16* pRight, u32 uiFramesMax, u32 uiChannels,
                               u32& uiCopied, u32 uiIndex)
{
    uiCopied = 0;
    // Before the callback is set, or after it is reset, an output gets no frames but is not told
    // that the track is over.
    if (mCriGetDataCallback == nullptr)
        return true;
    ADMultipleOutputInfos& infos = *mpMultipleOutputInfos;
    // Each output was given its own index when the outputs were made.
    BUAssert(uiIndex < infos.uiNbOutputs);
    const u32 uiSize = uiChannels * uiFramesMax * kSampleSize;
    const u32 uiBit = 1u << uiIndex;
    // An output whose sound has gone is pulled no more: a block kept for it would be kept for
    // ever, and the list would grow by a block at every pull of the others.
    u32 uiLive = uiBit;
    for (u32 i = 0; i < infos.uiNbOutputs; ++i) {
        if (!infos.ppAudioInput[i]->HasEnded())
            uiLive |= 1u << i;
    }
    // A block is planar, so with two buffers each side gets half the bytes: 256 stereo frames are
    // 1024 bytes, 512 for the left and 512 for the right.
    const auto copyOut = [&](const ADAudioBuffer& buffer, u32 uiBytes) {
        if (pRight == nullptr) {
            std::memcpy(pLeft, buffer.pBuffer, uiBytes);
            return;
        }
        std::memcpy(pLeft, buffer.pBuffer, uiBytes / 2);
        std::memcpy(pRight, buffer.pBufferRight, uiBytes / 2);
    };

    // A block that another output fetched and this one has not yet taken.
    for (ADAudioBuffer* p = infos.pFirstBuf; p != nullptr; p = p->pNext) {
        if (!(p->uiOutputUsedBits & uiBit))
            continue;
        const u32 n = std::min(uiSize, p->uiDataSize);
        copyOut(*p, n);
        // Only this output's mark is cleared; the others still find the block.
        p->uiOutputUsedBits &= ~uiBit;
        uiCopied = n / (kSampleSize * uiChannels);
        // Blocks that all have taken go to the end of the list, to be filled again.
        ADAudioBuffer* const pStart = infos.pFirstBuf;
        // Without this, a block refilled at the head would be handed out before older ones behind
        // it. The test against the old head stops the loop after one full round, when every block
        // is done. Marks of ended outputs do not count: with outputs 0 and 2 live the mask is 101,
        // so a block marked 010 is done.
        while (!(infos.pFirstBuf->uiOutputUsedBits & uiLive) && infos.pFirstBuf->pNext != nullptr) {
            ADAudioBuffer* pDone = infos.pFirstBuf;
            infos.pFirstBuf = pDone->pNext;
            pDone->pNext = nullptr;
            infos.pLastBuf->pNext = pDone;
            infos.pLastBuf = pDone;
            if (infos.pFirstBuf == pStart)
                break;
        }
        // True even for the track's last block. The output hears of the end at a later pull, when
        // no block is left for it and FetchSingle reports it.
        return true;
    }

    ADAudioBuffer* pFree = nullptr;
    for (ADAudioBuffer* p = infos.pFirstBuf; p != nullptr && pFree == nullptr; p = p->pNext) {
        if (!(p->uiOutputUsedBits & uiLive))
            pFree = p;
    }
    // Every block is still wanted by some live output, so the list grows by one. An empty list
    // takes the new block as its head.
    if (pFree == nullptr) {
        pFree = new ADAudioBuffer;
        (infos.pLastBuf != nullptr ? infos.pLastBuf->pNext : infos.pFirstBuf) = pFree;
        infos.pLastBuf = pFree;
    }
    // Blocks grow but do not shrink. The right channel starts at half the capacity, so a smaller
    // request later still fits on both sides: 512 stereo frames take 2048 bytes, with the right at
    // 1024.
    if (pFree->uiBufCapacity < uiSize) {
        pFree->pMemory = std::make_unique<u8[]>(uiSize);
        pFree->uiBufCapacity = uiSize;
        pFree->pBuffer = reinterpret_cast<s16*>(pFree->pMemory.get());
        pFree->pBufferRight = reinterpret_cast<s16*>(pFree->pMemory.get() + uiSize / 2);
    }
    // Marked for the outputs alive now; one that has ended would never clear its bit.
    pFree->uiOutputUsedBits = uiLive;
    u32 uiFetched = 0;
    const bool bMore = FetchSingle(pFree->pBuffer, uiChannels > 1 ? pFree->pBufferRight : nullptr,
                                   uiFramesMax, uiChannels, uiFetched);
    pFree->uiDataSize = uiChannels * kSampleSize * uiFetched;
    // An empty fetch frees the block at once, or the other outputs would each be served a block of
    // no samples.
    if (uiFetched == 0) {
        pFree->uiOutputUsedBits = 0;
        return bMore;
    }
    copyOut(*pFree, pFree->uiDataSize);
    pFree->uiOutputUsedBits &= ~uiBit;
    uiCopied = uiFetched;
    return bMore;
}

// ---- The kit's sound interface ------------------------------------------------------------------

CriMvSound::CriMvSound(MVMovieBC* pMovie, bool bSubAudioOutput, ResourceHandle hAudioEvent)
    : mpOwnerMovie(pMovie), mhAudioEvent(hAudioEvent)
{
    muiMovieSoundFlags = bSubAudioOutput ? u32{kFlag_SubOutput} : 0u;
    // Without an event the CRC keeps its default, and IsPulled then answers false.
    if (hAudioEvent == kResourceHandleInvalid || gpResourceMgrPtr == nullptr)
        return;
    if (RZResource* pRes = gpResourceMgrPtr->GetRes(hAudioEvent)) {
        if (const RZAudioEvent* pEvent = pRes->As<RZAudioEvent>()) {
            mfMaxDistance = pEvent->mfMaxDistance;
            muiAudioEventCRC = pEvent->GetCRC();
            mb3D = pEvent->Is3D();
        }
        // Gives back the reference from GetRes, also when the resource turns out not to be an
        // audio event.
        pRes->Release();
    }
}

CriMvSound::~CriMvSound()
{
    DestroyOutput();
}

// Changes these two flags and leaves the rest. Looping is copied into the bridge when that is
// made, so it has to be set before CreateOutput.
void CriMvSound::SetMovieSoundFlags(bool bLooping, bool bTimeScaled)
{
    muiMovieSoundFlags = (muiMovieSoundFlags & ~(kFlag_Looping | kFlag_TimeScaled)) |
                         (bLooping ? u32{kFlag_Looping} : 0u) |
                         (bTimeScaled ? u32{kFlag_TimeScaled} : 0u);
}

// Copies both lists. A null pointer gives an empty list whatever the count; without bones, each
// owner is used with no bone.
void CriMvSound::SetGameObjOwners(u32 uiCount, const GameObjHandle* phOwners, const u32* puiBones)
{
    mphGameObjOwnerArray.assign(phOwners, phOwners != nullptr ? phOwners + uiCount : phOwners);
    mpuiBoneIndexArray.assign(puiBones, puiBones != nullptr ? puiBones + uiCount : puiBones);
}

bool CriMvSound::IsPulled() const
{
    return muiAudioEventCRC != 0xFFFFFFFF && !mphAudioHandle.empty();
}

bool CriMvSound::CreateOutput(CriHeap, u32 uiChannels, u32 uiSampleRate)
{
    muiChannel = uiChannels;
    muiSamplerate = uiSampleRate;
    muiTotalGotNbSmpls = 0;
    muiPreviousNbSmpls = muiPreviousGotNbSmpls = muiLoopCount = 0;
    // Negative means nothing has been delivered yet, and GetTime then adds no elapsed time.
    mfTimeGotSmpls = -1.0f;
    mTmrGotSmpls.Reset();
    mTmrGotSmpls.Start();
    if (uiChannels == 0)
        return false;
    CreateWwiseObjects();
    muiMovieSoundFlags &= ~kFlag_NoOutputYet;
    return true;
}

void CriMvSound::CreateWwiseObjects()
{
    mphAudioObjectHandle.clear();
    mphAudioHandle.clear();
    if (gpAudio2MgrPtr == nullptr)
        return;
    // At least one round, so a sound without owners still gets an audio object of its own.
    const u32 n = std::max<u32>(static_cast<u32>(mphGameObjOwnerArray.size()), 1);
    for (u32 i = 0; i < n; ++i) {
        ADAudioObject* pObject = nullptr;
        if (!mphGameObjOwnerArray.empty()) {
            GOGameObj* pOwner = gpGameObjMgrPtr->GetObj(mphGameObjOwnerArray[i]);
            // An owner that no longer exists is passed over. The handle lists may then be shorter
            // than the owner list, and their indices match each other, not the owners.
            if (pOwner == nullptr)
                continue;
            // Bone numbers above 255 become 255, no bone, before the cast: 300 gives 255.
            const u32 uiBone =
                std::min(mpuiBoneIndexArray.empty() ? kNoBone : mpuiBoneIndexArray[i], kNoBone);
            pObject = gpAudio2MgrPtr->GetAudioObjectForGameObjOwner(
                pOwner, true, static_cast<BoneID>(uiBone), mb3D, true, false);
        } else {
            pObject = new ADAudioObject(false);
            pObject->AddPendingEvent();
        }
        if (pObject != nullptr)
            mphAudioObjectHandle.push_back(pObject->GetHandle());
    }
    const ADAudioInputFormat format{.uiSampleRate = muiSamplerate, .uiNbChannels = muiChannel};
    const u32 uiCount = static_cast<u32>(mphAudioObjectHandle.size());
    // The length and the looping flag are copied here, so SetNbTotalSamples has to come first.
    // With no objects the bridge takes its single-output form, but no handle is made and nothing
    // pulls it.
    mpCriToWwise = std::make_unique<MVCriToWwise>(format, muiNbTotalSamples, uiCount,
                                                  muiMovieSoundFlags & kFlag_Looping);
    for (u32 i = 0; i < uiCount; ++i)
        mphAudioHandle.push_back(
            gpAudio2MgrPtr->GetNewAudioHandle(mphAudioObjectHandle[i], mhAudioEvent, mfMaxDistance,
                                              kGameObjHandleInvalid, mpCriToWwise->GetInput(i)));
}

void CriMvSound::SetCallbackGetSint16PcmData(CriMvSint16PcmFunc pfnFunc, void* pObject)
{
    mUsrFunc = pfnFunc;
    mpUsrObj = pObject;
    // The bridge must exist by now, so CreateOutput comes first. It is given this class's own
    // callback, which needs the two members set above.
    if (mpCriToWwise != nullptr)
        mpCriToWwise->SetCallback(&CriMvSoundCallback, this);
}

u32 CriMvSound::CriMvSoundCallback(void* pSound, u32 uiChannels, s16* ppBuffers[], u32 uiSamples)
{
    auto& sound = *static_cast<CriMvSound*>(pSound);
    if (sound.mUsrFunc == nullptr)
        return 0;
    u32 uiAsked = uiChannels;
    // The kit is asked for one channel of a mono track; the other buffers are cleared so that they
    // do not play old contents.
    if (sound.muiChannel == 1) {
        for (u32 c = 1; c < uiChannels; ++c) {
            if (ppBuffers[c] != nullptr)
                std::memset(ppBuffers[c], 0, uiSamples * kSampleSize);
        }
        uiAsked = 1;
    }
    const u32 uiGot = sound.mUsrFunc(sound.mpUsrObj, uiAsked, ppBuffers, uiSamples);
    u32 uiTotal = sound.muiTotalGotNbSmpls + uiGot;
    // With 48000 in all, 47900 plus 200 becomes 100. GetTime takes that drop for the start of a
    // new pass. Exactly 48000 is left as it is until more samples come.
    if (sound.muiNbTotalSamples != 0 && uiTotal > sound.muiNbTotalSamples)
        uiTotal -= sound.muiNbTotalSamples;
    sound.muiTotalGotNbSmpls = uiTotal;
    sound.mfTimeGotSmpls = sound.mTmrGotSmpls.GetTime();
    return uiGot;
}

void CriMvSound::Start()
{
    mStatus = kCriMvSound_Exec;
    muiTotalGotNbSmpls = 0;
    if (gpAudio2MgrPtr == nullptr)
        return;
    for (size_t i = 0; i < mphAudioHandle.size(); ++i) {
        if (mphAudioHandle[i] != kAudioHandleInvalid)
            gpAudio2MgrPtr->PostWwiseEvent(mphAudioHandle[i], mphAudioObjectHandle[i],
                                           muiAudioEventCRC, RZAudioEventFlags_e{},
                                           ADTriggerFlags_e{});
    }
}

// Leaves the handles and the bridge in place; DestroyOutput removes the bridge.
void CriMvSound::Stop()
{
    if (mStatus == kCriMvSound_Stop)
        return;
    if (gpAudio2MgrPtr != nullptr) {
        for (const AudioHandle hHandle : mphAudioHandle) {
            if (hHandle != kAudioHandleInvalid)
                gpAudio2MgrPtr->StopHandle(hHandle, 0.0f, kADAPICurveInterpolation_Constant);
        }
    }
    mStatus = kCriMvSound_Stop;
    muiTotalGotNbSmpls = 0;
}

void CriMvSound::Pause(long iSwitch)
{
    const bool bPause = iSwitch != 0;
    // A repeated request is dropped, so each pause sent to the engine is matched by one resume.
    // Without a bridge the state does not change either.
    if (mpCriToWwise == nullptr || bPause == mbPaused)
        return;
    mbPaused = bPause;
    // Naming the object limits the action to this sound's emitters; the same event playing on
    // other objects is not touched.
    for (const AudioObjectHandle hObject : mphAudioObjectHandle)
        AK::SoundEngine::ExecuteActionOnEvent(
            muiAudioEventCRC, bPause ? AkActionOnEventType_Pause : AkActionOnEventType_Resume,
            hObject, 0, AkCurveInterpolation_Linear, 0);
}

// The position is what was delivered, plus part of the time since then, never going back within
// one pass.
void CriMvSound::GetTime(u64& uiCount, u64& uiUnit)
{
    if (muiSamplerate == 0) {
        uiCount = 0;
        uiUnit = 1000;
        return;
    }
    const float fLast = mfTimeGotSmpls;
    const float fSince = fLast < 0.0f ? 0.0f : std::max(0.0f, mTmrGotSmpls.GetTime() - fLast);
    // A quarter of the time since the last delivery, at most 512 samples. At 48000 Hz, 0.03125
    // seconds add 1500 / 4 = 375, while 0.125 seconds would add 1500 and are cut to 512.
    const u32 uiExtra = std::min(BUFloatToInt<u32>(static_cast<double>(muiSamplerate) * fSince) / 4,
                                 kMaxExtraSamples);
    const u32 uiGot = muiTotalGotNbSmpls;
    const bool bWrapped = muiPreviousGotNbSmpls > uiGot;
    if (bWrapped)
        ++muiLoopCount;
    u32 uiPos = uiGot + uiExtra;
    // The added time must not run past the end of the pass, or the count would fall back when the
    // next pass begins.
    if (muiNbTotalSamples != 0)
        uiPos = std::min(uiPos, muiNbTotalSamples);
    // A new delivery restarts the elapsed time, which can lower the sum; the last position is then
    // held. After a wrap a lower value is right and is let through.
    if (uiPos < muiPreviousNbSmpls && !bWrapped)
        uiPos = muiPreviousNbSmpls;
    muiPreviousNbSmpls = uiPos;
    muiPreviousGotNbSmpls = uiGot;
    // In the second pass of a 48000-sample track, position 100 is reported as 48100, so the count
    // keeps rising over the loops.
    uiCount = uiPos + static_cast<u64>(muiLoopCount) * muiNbTotalSamples;
    uiUnit = muiSamplerate;
}

void CriMvSound::DestroyOutput()
{
    mTmrGotSmpls.Reset();
    if (mpCriToWwise != nullptr) {
        // Takes the bridge's lock, so it waits for a running pull; later pulls find no callback
        // and do not reach this object while the bridge is taken down.
        mpCriToWwise->ResetCallback();
        mpCriToWwise.reset();
    }
}
