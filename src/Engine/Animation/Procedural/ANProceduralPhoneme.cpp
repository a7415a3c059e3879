#include "Engine/Animation/Procedural/ANProceduralPhoneme.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioHandle.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Engine/Audio2/ADExtraHeaderInfos.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZGeometry.h"

#include <algorithm>

namespace {

/// The keys are read as if sampled at this rate.
constexpr float kfPhonemeFrameTime = 1.0f / 30.0f;
constexpr u8 kNoMorph = 255;

/// The first emitter of the object that plays a line with mouth shapes, and that sound's handle.
const CMPhonemeMorphData* FindSpeech(const GOGameObj& obj, AudioHandle& hSound)
{
    for (const ADAudioObjectByBone* pEntry = obj.GetFirstAudioObject(); pEntry;
         pEntry = pEntry->pNext) {
        const CMPhonemeMorphData* pData = pEntry->pAudioObj->GetPhonemeMorph(hSound);
        if (pData && pData->pMorphData)
            return pData;
    }
    return nullptr;
}

} // namespace

ANProcedural* ANProceduralPhoneme::Make(ANAnimationHandler&, AnimCueParams*, u32)
{
    return new ANProceduralPhoneme;
}

void ANProceduralPhoneme::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount)
{
    ANProcedural::PlayProc(handler, pParams, uiCount);
    mpPreviousMorphData = nullptr;
}

bool ANProceduralPhoneme::IsSetUpFor(const CMPhonemeMorphData& data, AudioHandle hSound) const
{
    return &data == mpPreviousMorphData && data.pMorphData == mpPreviousKeys &&
           data.uiMorphDataSize == muiPreviousKeysSize &&
           data.uiNbMorphsCRC == muiPreviousMorphsCRC &&
           data.pListOfMorphsCRC == mpPreviousMorphsCRC && hSound == mhPreviousSound;
}

void ANProceduralPhoneme::SetUp(ANAnimationHandler& handler, const CMPhonemeMorphData& data,
                                AudioHandle hSound)
{
    muiNbMorphs = std::min(data.uiNbMorphsCRC, kMaxMorphs);
    mpMorphMap.assign(muiNbMorphs, kNoMorph);
    mpCurMorphKF.assign(muiNbMorphs, ANMorphKF{});
    if (const RZGeometry* pGeometry = handler.GetObj().GetGeometry()) {
        for (u32 i = 0; i < muiNbMorphs; ++i)
            // A name the geometry lacks gives all ones, of which the map keeps the low byte.
            mpMorphMap[i] =
                static_cast<u8>(pGeometry->FindMorphIndexFromCRC(data.pListOfMorphsCRC[i]));
    }
    // The keys come from a sound bank, which knows nothing of their layout: they are checked
    // once here, and a line whose keys do not hold together moves no mouth.
    mbDataReadable = ANJobsKF::Validate({data.pMorphData, data.uiMorphDataSize}) == nullptr;
    mpPreviousMorphData = &data;
    mpPreviousKeys = data.pMorphData;
    muiPreviousKeysSize = data.uiMorphDataSize;
    muiPreviousMorphsCRC = data.uiNbMorphsCRC;
    mpPreviousMorphsCRC = data.pListOfMorphsCRC;
    mhPreviousSound = hSound;
    muiOffsetChange = 0;
    mfLastRatio = 0.0f;
}

bool ANProceduralPhoneme::UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update)
{
    AudioHandle hSound = kAudioHandleInvalid;
    const CMPhonemeMorphData* pData = FindSpeech(handler.GetObj(), hSound);
    if (!pData) {
        mpPreviousMorphData = nullptr;
        return false;
    }
    if (!IsSetUpFor(*pData, hSound))
        SetUp(handler, *pData, hSound);
    if (!mbDataReadable)
        return false;

    float fTime = 0.0f;
    float fDuration = 0.0f;
    if (const ADAudioHandle* pSound = gpAudio2MgrPtr->GetHandle(hSound)) {
        fTime = pSound->GetCurSoundTime();
        fDuration = pSound->GetCurSoundDuration();
    }
    // A line that starts again reads its keys from the start. 0 / 0 is never below anything.
    const float fRatio = fTime / fDuration;
    if (fRatio < mfLastRatio)
        muiOffsetChange = 0;
    mfLastRatio = fRatio;

    const ANJobReadKF_IN in = {.fCurrentTime = fTime,
                               .fFrameTime = kfPhonemeFrameTime,
                               .uiAnimResDataSize = pData->uiMorphDataSize - muiOffsetChange,
                               .pAnimResData = pData->pMorphData + muiOffsetChange,
                               .uiAnimResDataOffset = muiOffsetChange};
    ANJobReadKF_OUT out;
    out.fCurrentTime = fTime;
    out.uiMorphsMapCount = static_cast<u8>(muiNbMorphs);
    out.puiMorphsMap = mpMorphMap.data();
    out.pCurMorphKF = mpCurMorphKF.data();
    out.pBuffer = update.pAnimBuffer;
    out.uiOffsetChange = 0;
    out.pAnimHandler = &handler;
    const bool bUnread = muiOffsetChange < pData->uiMorphDataSize;
    ANJobsKF::JobReadKF(bUnread ? &in : nullptr, out);
    if (bUnread)
        muiOffsetChange += out.uiOffsetChange;
    return true;
}
