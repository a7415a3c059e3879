// Writing a finished pose into the object's bones, morph weights and bounds.

#include "Engine/Animation/ANAnimationHandler.h"

#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHierarchy.h"

void ANAnimationHandler::ApplyTransforms(bool bComputeBSphere)
{
    GO3dObjBC& obj = GetObj();
    GO3dObjSourceInfo& info = obj.GetSourceInfo();
    const ANAnimBuffer* pPose = GetActiveTree()->GetBuffer(*this);
    const u32 uiBones = BUMin(pPose->uiBonesCount, info.pFrames.GetCount());

    for (GO3dObjGeomInfo& slot : info.mpGeomList) {
        const u32 uiMorphs = BUMin(pPose->uiMorphsCount, slot.pfMorphs.GetCount());
        for (u32 i = 0; i < uiMorphs; ++i) {
            const float fWeight = pPose->pfMorphs[i];
            slot.pfMorphs[i] = fWeight == kfMorphNotSet ? 0.0f : fWeight;
        }
    }

    bool bChanged = false;
    for (u32 i = 0; i < uiBones; ++i) {
        if (!pPose->HasBone(i))
            continue;
        info.pFrames[i].mLocalMat = BUTransform::TRSToMatrix(pPose->pTRS[i]);
        bChanged = true;
    }
    if (bChanged) {
        obj.UpdateHierarchy();
        if (PSRigidBodyGO* pBody = obj.GetPhysic())
            pBody->UpdateMovedColPrims();
    }
    if (bComputeBSphere)
        BSphereUpdate();
    muiTreeFlags &= ~kTreeFlag_RestPose;
}

void ANAnimationHandler::BSphereUpdate()
{
    muiTreeFlags |= kTreeFlag_BSphereComputed;
    if (GetObj().mui3dObjFlags & k3dObjFlag_AccurateBSphere) {
        mAnimBSphere = GetObj().GetInstanceInfo().poseSphere;
        return;
    }
    ANTree* pTree = GetActiveTree();
    for (u32 i = 0; i < pTree->AnimCueGetCount(); ++i) {
        if (pTree->AnimCueGet(i)->UpdateBSphere(*this, mAnimBSphere))
            return;
    }
}

void ANAnimationHandler::BSphereRemoveTemporaryAccurate()
{
    if (muiTreeFlags & kTreeFlag_TemporaryAccurate) {
        muiTreeFlags &= ~kTreeFlag_TemporaryAccurate;
        GetObj().mui3dObjFlags &= ~k3dObjFlag_AccurateBSphere;
    }
}

void ANAnimationHandler::HierarchyReset(GO3dObjBC&, bool bStopAllAnims)
{
    if (AnimCueGetCount() == 0)
        return;
    Buffer::ResetToModel(*this, GetBlendTreeBuffer());
    if (bStopAllAnims)
        AnimCueAllStop(AnimCueGetParams(kAnimTreeHandleBlendTree, 0));
    muiTreeFlags |= kTreeFlag_RestPose;
    BSphereUpdate();
}
