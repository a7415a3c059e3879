/*
 * Works out where bones are, in object or world space, and fills pose buffers from the frames or
 * from an animation at a given time. The matrix methods multiply a bone's local matrix by those of
 * its ancestors up to the object's own frame; the animated ones prefer a pose buffer over the
 * frames, the model ones start from the hierarchy's rest matrices. World space adds the object's
 * frame and, for an attached object, its parent, which can lead on through a chain of objects.
 */
#include "Engine/Animation/Utils/ANUtils.h"

#include "BaseUtils/Math/BUTransform.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/AnimType/ANAnimationKF.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZHierarchy.h"

namespace {

std::span<BUFrame> Frames(ANAnimationHandler& handler)
{
    return handler.GetObj().GetSourceInfo().pFrames.Span();
}

} // namespace

void ANUtils::GetLocalMatrix(ANAnimationHandler& handler, const ANAnimBuffer& buffer, BoneID uiBone,
                             BUMatrix* pOut)
{
    // A pose need not cover each bone; one it lacks keeps the local matrix of its frame. uiBone
    // has to be a valid frame index, as the fallback does not test it.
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
    // Bone 5 under 2 under 0 gives L5 * L2 * L0. The object's own frame ends the walk, so the
    // result stays in object space.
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
    GO3dObjBC& obj = handler.GetObj();
    *pOut = *pOut * obj.mFrame.mLocalMat;
    // On another object's bone, that bone as its animation has it now.
    if (obj.mFrame.mpParent) {
        // pBuffer covers this object only. An animated parent is taken from its own handler's
        // active tree through a call back into this method, so the walk goes on up if that parent
        // is attached too.
        BUMatrix parent;
        ComputeParentObjectWorldMatrix(obj, obj.mFrame.mpParent, &parent);
        *pOut = *pOut * parent;
    }
}

void ANUtils::FillBufferWithCurrentBonePos(ANAnimationHandler& handler, ANAnimBuffer& buffer)
{
    const std::span<BUFrame> frames = Frames(handler);
    const u32 uiCount = BUMin<u32>(buffer.uiBonesCount, frames.size());
    for (u32 i = 0; i < uiCount; ++i) {
        CMTransforms& trs = buffer.pTRS[i];
        frames[i].mLocalMat.Decompose(trs.scale, trs.rot, trs.trans);
        // Without this mark GetLocalMatrix would pass over the transform just written.
        buffer.SetBone(i);
    }
    buffer.uiFirstUsedBone = 0;
    // 30 bones give 29; the test keeps 0 - 1 from wrapping around when there are none.
    buffer.uiLastUsedBone = uiCount ? uiCount - 1 : 0;
    buffer.uiBufferFlags = kANBufferFlag_HasContent;
}

void ANUtils::ComputeParentObjectWorldMatrix(GO3dObjBC& obj, const BUFrame* pParentFrame,
                                             BUMatrix* pOut)
{
    GOGameObj* pParent = obj.GetParent();
    if (!pParent) {
        *pOut = pParentFrame ? pParentFrame->ComputeWorldMat() : BUMatrix::Identity();
        return;
    }
    if (pParent->mGameObjType == kGameObjectType_3dObj) {
        auto& parent3d = static_cast<GO3dObjBC&>(*pParent);
        const std::span<BUFrame> bones = parent3d.GetSourceInfo().pFrames.Span();
        const RZHierarchy* pHierarchy = parent3d.GetInstanceInfo().pHierarchy;
        const size_t uiIndex = pParentFrame - bones.data();
        // The frame may be none of the parent's bones, such as the parent's own frame, and then
        // falls through to the last line. uiIndex is unsigned, so a frame before the bones is
        // ruled out by the pointer test.
        if (pParentFrame >= bones.data() && pHierarchy && uiIndex < pHierarchy->GetNbNodes()) {
            // The bone as its own animation has it this frame.
            if (ANAnimationHandler* pHandler = parent3d.mpAnimationHandler)
                ComputeWorldMatrix(*pHandler, nullptr, static_cast<BoneID>(uiIndex), pOut);
            else
                *pOut = bones[uiIndex].ComputeWorldMat();
            return;
        }
    }
    *pOut = pParent->mFrame.mLocalMat;
}

// The bone itself is at rest in either case; bParentModel chooses for its ancestors. Bone 5 under
// 2 gives rest 5 * rest 2 with it, and rest 5 * the present local matrix of 2 without.
void ANUtils::ComputeModelObjSpaceMatrix(ANAnimationHandler& handler, BoneID uiBone,
                                         bool bParentModel, BUMatrix* pOut)
{
    GO3dObjBC& obj = handler.GetObj();
    const std::span<BUFrame> frames = Frames(handler);
    const CMHierarchyNode* pNodes = obj.GetInstanceInfo().pHierarchy->mpNodes.data();
    *pOut = pNodes[uiBone].mat;
    u32 uiSteps = 0;
    for (const BUFrame* pParent = frames[uiBone].mpParent;
         pParent && pParent != &obj.mFrame && uiSteps++ < frames.size();
         pParent = pParent->mpParent) {
        const auto uiParent = static_cast<u32>(pParent - frames.data());
        if (uiParent >= frames.size())
            break;
        *pOut = *pOut * (bParentModel ? pNodes[uiParent].mat : frames[uiParent].mLocalMat);
    }
}

void ANUtils::ComputeModelWorldMatrix(ANAnimationHandler& handler, BoneID uiBone, bool bParentModel,
                                      BUMatrix* pOut)
{
    ComputeModelObjSpaceMatrix(handler, uiBone, bParentModel, pOut);
    GO3dObjBC& obj = handler.GetObj();
    // The object's own place counts too when it hangs on a parent.
    *pOut = *pOut * obj.mFrame.mLocalMat;
    // bParentModel does not reach this far: an animated parent object counts in its present pose.
    if (obj.mFrame.mpParent) {
        BUMatrix parent;
        ComputeParentObjectWorldMatrix(obj, obj.mFrame.mpParent, &parent);
        *pOut = *pOut * parent;
    }
}

void ANUtils::ProjectOnPlane(const BUVector3& v, const BUVector3& vNormal, BUVector3& vProjection,
                             BUVector3& vDifference)
{
    // For v = (1, 2, 3) and normal (0, 1, 0) the difference is (0, 2, 0) and the projection (1, 0,
    // 3). A normal of length 2 would make the difference four times as long. vDifference must not
    // be v itself, as v is read again after this write.
    vDifference = vNormal * Dot(v, vNormal);
    vProjection = v - vDifference;
}

// uiRecord is handed on to ANAnimationKF as it is, so the two constants have to agree.
static_assert(ANUtils::kRecordOfTheObject == ANAnimKFData::kNotInCutscene);

bool ANUtils::FillBufferWithAnim(ANAnimationHandler& handler, ANAnimBuffer& buffer,
                                 ResourceHandle hAnim, float fTime, RZCutScene* pCutscene,
                                 u8 uiRecord)
{
    float fFOV;
    return FillBufferWithAnim(handler, buffer, hAnim, fTime, fFOV, pCutscene, uiRecord);
}

bool ANUtils::FillBufferWithAnim(ANAnimationHandler& handler, ANAnimBuffer& buffer,
                                 ResourceHandle hAnim, float fTime, float& fFOV,
                                 RZCutScene* pCutscene, u8 uiRecord)
{
    AnimCueParams params;
    params.hAnimCueHandle = hAnim;
    params.fStartTime = fTime;
    ANAnimationKF slot;
    const bool bFilled = slot.FillBuffer(handler, buffer, params, pCutscene, uiRecord);
    fFOV = bFilled ? slot.GetCamera().GetFOV(fTime) : 0.0f;
    return bFilled;
}

u32 ANUtils::FindAxisInChildDirection(ANAnimationHandler& handler, BoneID uiBone, BoneID uiChild)
{
    BUMatrix bone, child;
    // Rest matrices throughout, so the answer does not depend on the pose of the moment.
    ComputeModelObjSpaceMatrix(handler, uiBone, true, &bone);
    ComputeModelObjSpaceMatrix(handler, uiChild, true, &child);
    const BUVector3 vToChild = Normalized(child.Trans() - bone.Trans());
    u32 uiAxis = 0;
    float fBest = 0.0f;
    for (u32 i = 0; i < 3; ++i) {
        const float fDot = Dot(bone.lines[i], vToChild);
        // Only positive values count and a tie keeps the lower axis: 0.2, 0.9, -0.4 gives 1, while
        // -0.9, 0.1, 0.3 gives 2, since an axis pointing away is passed over.
        if (fDot > fBest) {
            fBest = fDot;
            uiAxis = i;
        }
    }
    return uiAxis;
}

BoneID ANUtils::FindChild(ANAnimationHandler& handler, BoneID uiBone, u32 uiStart)
{
    const RZHierarchy* pHierarchy = handler.GetObj().GetInstanceInfo().pHierarchy;
    if (!pHierarchy)
        return kBoneIDNone;
    // To go through several children, pass the last result plus one: after child 4, start at 5.
    // All ones begins behind the bone, so a child stored before it is found only with an explicit
    // start.
    const u32 uiFrom = uiStart == 0xFFFFFFFF ? uiBone + 1u : uiStart;
    for (u32 i = uiFrom; i < pHierarchy->GetNbNodes(); ++i) {
        if (pHierarchy->mpNodes[i].uiParentIndex == uiBone)
            return static_cast<BoneID>(i);
    }
    return kBoneIDNone;
}
