/*
 * Reads bones from the hierarchy and the pose buffers, writes them back, and blends rotations.
 * CurrentTransform prefers what the output already holds, so successive steps build on one another
 * through WriteBone. Only BonesCount copes with a missing hierarchy, and WriteBone does not check
 * its index, so callers must check the bone first.
 */
#include "Engine/Animation/Procedural/ANProcUtils.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZHierarchy.h"

#include <cmath>

const CMHierarchyNode& ANProcUtils::Node(const ANAnimationHandler& handler, BoneID uiBone)
{
    return handler.GetObj().GetInstanceInfo().pHierarchy->mpNodes[uiBone];
}

BoneID ANProcUtils::Parent(const ANAnimationHandler& handler, BoneID uiBone)
{
    const u16 uiParent = Node(handler, uiBone).uiParentIndex;
    return uiParent == CMHierarchyNode::kNoParent ? kBoneIDNone : uiParent;
}

u32 ANProcUtils::BonesCount(const ANAnimationHandler& handler)
{
    const RZHierarchy* pHierarchy = handler.GetObj().GetInstanceInfo().pHierarchy;
    return pHierarchy ? pHierarchy->GetNbNodes() : 0;
}

CMTransforms ANProcUtils::CurrentTransform(const ANAnimationHandler& handler,
                                           const ANAnimBuffer& out, const ANAnimBuffer* pIn,
                                           BoneID uiBone)
{
    if (uiBone < out.uiBonesCount && out.HasBone(uiBone))
        return out.pTRS[uiBone];
    if (pIn && uiBone < pIn->uiBonesCount && pIn->HasBone(uiBone))
        return pIn->pTRS[uiBone];
    CMTransforms trs;
    Node(handler, uiBone).mat.Decompose(trs.scale, trs.rot, trs.trans);
    return trs;
}

void ANProcUtils::WriteBone(ANAnimBuffer& buffer, BoneID uiBone, const CMTransforms& trs)
{
    buffer.pTRS[uiBone] = trs;
    buffer.SetBone(uiBone);
    // Tested before the content flag goes up, because the old bounds of an empty buffer mean
    // nothing. Writing bones 7, 3 and 12 into one gives the ranges 7..7, 3..7 and 3..12.
    if (!ANJobsBlend::HasContent(buffer)) {
        buffer.uiFirstUsedBone = uiBone;
        buffer.uiLastUsedBone = uiBone;
    }
    buffer.uiBufferFlags |= kANBufferFlag_HasContent;
    buffer.uiFirstUsedBone = BUMin<u32>(buffer.uiFirstUsedBone, uiBone);
    buffer.uiLastUsedBone = BUMax<u32>(buffer.uiLastUsedBone, uiBone);
}

BUQuaternion ANProcUtils::Blend(const BUQuaternion& p, const BUQuaternion& q, float fT,
                                bool bFlipFirst)
{
    float fCos = Dot(p, q);
    float fSignP = 1.0f;
    float fSignQ = 1.0f;
    if (fCos < -0.0001f) {
        fCos = -fCos;
        (bFlipFirst ? fSignP : fSignQ) = -1.0f;
    }
    float fWeightP = 1.0f - fT;
    float fWeightQ = fT;
    // Nearly equal rotations keep the linear weights, since sin(fTheta) tends to 0 there.
    // Otherwise, with fT 0.5 and fCos 0.5, fTheta is 1.047 and both weights are 0.5 / 0.866 =
    // 0.577.
    if (1.0f - fCos > 0.0001f) {
        const float fTheta = std::acos(BUClamp(fCos, -1.0f, 1.0f));
        const float fInvSin = 1.0f / std::sin(fTheta);
        fWeightP = std::sin((1.0f - fT) * fTheta) * fInvSin;
        fWeightQ = std::sin(fT * fTheta) * fInvSin;
    }
    BUQuaternion r = p * (fWeightP * fSignP) + q * (fWeightQ * fSignQ);
    // Rounding can carry w just past 1, which is outside the domain of acos.
    r.w = BUClamp(r.w, -1.0f, 1.0f);
    return r;
}
