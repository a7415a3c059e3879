#include "Engine/Animation/Utils/ANUtils.h"

#include "BaseUtils/Math/BUTransform.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZResource.h"

namespace {

std::span<BUFrame> Frames(ANAnimationHandler& handler)
{
    return handler.GetObj().GetSourceInfo().pFrames.Span();
}

} // namespace

void ANUtils::GetLocalMatrix(ANAnimationHandler& handler, const ANAnimBuffer& buffer, BoneID uiBone,
                             BUMatrix* pOut)
{
    if (uiBone < buffer.uiBonesCount && buffer.HasBone(uiBone))
        *pOut = BUTransform::TRSToMatrix(buffer.pTRS[uiBone]);
    else
        *pOut = Frames(handler)[uiBone].mLocalMat;
}

void ANUtils::ComputeObjSpaceMatrix(ANAnimationHandler& handler, const ANAnimBuffer& buffer,
                                    BoneID uiBone, BUMatrix* pOut)
{
    const std::span<BUFrame> frames = Frames(handler);
    const BUFrame* pObjFrame = &handler.GetObj().mFrame;
    GetLocalMatrix(handler, buffer, uiBone, pOut);
    // A chain longer than the bones is a loop, and ends there.
    u32 uiSteps = 0;
    for (const BUFrame* pParent = frames[uiBone].mpParent;
         pParent && pParent != pObjFrame && uiSteps++ < frames.size();
         pParent = pParent->mpParent) {
        const auto uiParent = static_cast<BoneID>(pParent - frames.data());
        if (uiParent >= frames.size())
            break;
        BUMatrix parentLocal;
        GetLocalMatrix(handler, buffer, uiParent, &parentLocal);
        *pOut = *pOut * parentLocal;
    }
}

void ANUtils::ComputeWorldMatrix(ANAnimationHandler& handler, const ANAnimBuffer* pBuffer,
                                 BoneID uiBone, BUMatrix* pOut, const BUMatrix*)
{
    if (!pBuffer)
        pBuffer = handler.GetActiveTree()->GetBuffer(handler);
    ComputeObjSpaceMatrix(handler, *pBuffer, uiBone, pOut);
    const GO3dObjBC& obj = handler.GetObj();
    *pOut = *pOut * obj.mFrame.mLocalMat;
    if (obj.mFrame.mpParent)
        *pOut = *pOut * obj.mFrame.mpParent->mWorldMat;
}

void ANUtils::FillBufferWithCurrentBonePos(ANAnimationHandler& handler, ANAnimBuffer& buffer)
{
    const std::span<BUFrame> frames = Frames(handler);
    const u32 uiCount = BUMin<u32>(buffer.uiBonesCount, frames.size());
    for (u32 i = 0; i < uiCount; ++i) {
        CMTransforms& trs = buffer.pTRS[i];
        frames[i].mLocalMat.Decompose(trs.scale, trs.rot, trs.trans);
        buffer.SetBone(i);
    }
    buffer.uiFirstUsedBone = 0;
    buffer.uiLastUsedBone = uiCount ? uiCount - 1 : 0;
    buffer.uiBufferFlags = kANBufferFlag_HasContent;
}

// An animation at one time, through a keyframe slot of its own that plays nowhere else.
bool ANUtils::FillBufferWithAnim(ANAnimationHandler& handler, ANAnimBuffer& buffer,
                                 ResourceHandle hAnim, float fTime, RZCutScene*)
{
    float fDuration = 0.0f;
    bool bAdditive = false;
    RZResource* pAnim =
        ANValidation::ValidateResourceType(handler, hAnim, false, fDuration, bAdditive);
    if (!pAnim || pAnim->GetType() != kCMResourceType_HAnim || !gpfnNewKeyframeSlot) {
        RZSafeRelease(pAnim);
        return false;
    }
    ANAnimSlot* pSlot = gpfnNewKeyframeSlot(handler, bAdditive);
    if (!pSlot) {
        pAnim->Release();
        return false;
    }
    AnimPlayInfo info;
    info.mpResAnim = pAnim;
    info.mfAnimDuration = fDuration;
    info.mbAnimAdditive = bAdditive;
    info.mfStartTime = ANValidation::ValidateTime(fDuration, fTime, 0.0f);
    pSlot->Play(handler, info);
    pSlot->SetTimeApply(handler, &buffer);

    ANUpdateNode node = {};
    node.muiUpdateState = kANUpdateState_updateNow;
    node.mfAnimWeight = 1.0f;
    node.muiJobInfo = kANJobType_Anim | kANJobIndex_None;
    node.mpBuffer = &buffer;
    node.mfCurrentTime = node.mfPreviousTime = pSlot->GetTime();
    node.mfDuration = fDuration;
    ANJobsBlend::ResetUpdate(buffer);
    const bool bFilled = pSlot->Update(handler, node);
    pSlot->Stop(handler);
    delete pSlot;
    return bFilled;
}
