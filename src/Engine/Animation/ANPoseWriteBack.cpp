/*
 * Carries a finished pose over to a 3D object in one pass from parents to children, building each
 * bone's matrices and optionally a sphere around them, and copies the morph weights separately.
 */
#include "Engine/Animation/ANPoseWriteBack.h"

#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Engine/Resources/RZHierarchy.h"

bool ANPoseWriteBack::WriteBones(const ANAnimBuffer& pose, std::span<BUFrame> frames,
                                 u32 uiFirstBone, const CMHierarchyNode* pNodes, BUSphere& sphere,
                                 bool& bSphereStarted)
{
    const u32 uiCount = BUMin<u32>(frames.size(), pose.uiBonesCount);
    bool bChanged = false;
    for (u32 i = uiFirstBone; i < uiCount; ++i) {
        BUFrame& bone = frames[i];
        if (pose.HasBone(i)) {
            // A bone directly under the root takes no parent matrix, so its world matrix equals
            // its local one.
            const BUMatrix* pParent =
                bone.mpParent == bone.mpRoot ? nullptr : &bone.mpParent->mWorldMat;
            BUPoseMath::TRSToMatrices(pose.pTRS[i], pParent, bone.mLocalMat, bone.mWorldMat);
            bChanged = true;
        } else {
            // The local matrix stays as it was, but the parent may have moved in this pass.
            UpdateWorld(bone);
        }
        if (pNodes)
            BSphereComputeBone(pNodes[i], bone, sphere, bSphereStarted);
    }
    // Bones that the pose cannot hold still follow their parents.
    for (u32 i = BUMax(uiCount, uiFirstBone); i < frames.size(); ++i)
        UpdateWorld(frames[i]);
    return bChanged;
}

void ANPoseWriteBack::BSphereComputeBone(const CMHierarchyNode& node, const BUFrame& frame,
                                         BUSphere& result, bool& bInit)
{
    if (node.BSphere.mfRadius == 0.0f)
        return;
    // Only the centre goes through the matrix; the radius is used as stored, whatever scale the
    // bone has.
    const BUVector3 vCentre = frame.mWorldMat.TransformPoint(node.BSphere.mOrigin);
    if (!bInit) {
        result = {vCentre, node.BSphere.mfRadius};
        bInit = true;
    } else {
        result.IncludeSphere(vCentre, node.BSphere.mfRadius);
    }
}

void ANPoseWriteBack::CopyMorphs(const ANAnimBuffer& pose, std::span<float> weights)
{
    // Weights beyond the pose's count keep their former values.
    const u32 uiCount = BUMin<u32>(weights.size(), pose.uiMorphsCount);
    for (u32 i = 0; i < uiCount; ++i)
        weights[i] = pose.pfMorphs[i] == kfMorphNotSet ? 0.0f : pose.pfMorphs[i];
}
