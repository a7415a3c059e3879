// Writing a finished pose into the object's bones, morph weights and bounds.

#include "Engine/Animation/ANAnimationHandler.h"

#include "Engine/Animation/ANPoseWriteBack.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHierarchy.h"

#include <bitset>

namespace {

// Upper bound, itself excluded, for the sphere that UpdateBSphereFromPrimGroup builds.
constexpr float kfPrimGroupMaxRadius = 30.0f;
// Compared with the length of the root's scale vector, not with each axis.
constexpr float kfDegenerateRootScale = 0.0001f;

bool HasNoParent(const CMHierarchyNode& node)
{
    return node.uiParentIndex >= CMHierarchyNode::kNoParent;
}

} // namespace

// Writes the active tree's pose into morph weights and bones, then brings bounds, collision
// primitives and children up to date. Bounds and primitives are refreshed only if something
// changed, and the bounding volume only for a registered object.
void ANAnimationHandler::ApplyTransforms(bool bComputeBSphere)
{
    GO3dObjBC& obj = GetObj();
    GO3dObjSourceInfo& info = obj.GetSourceInfo();
    const RZHierarchy* pHierarchy = obj.GetInstanceInfo().pHierarchy;
    const ANAnimBuffer& pose = *GetActiveTree()->GetBuffer(*this);
    // The shorter of the two lists decides: 60 frames with 52 nodes gives 52. Without a hierarchy
    // the span is empty, so no bone is written, though the morph weights still are.
    const std::span<BUFrame> frames = info.pFrames.Span().first(
        BUMin<size_t>(info.pFrames.GetCount(), pHierarchy ? pHierarchy->GetNbNodes() : 0));

    // Each mesh takes as many weights as it has morph targets of its own.
    const std::span<GO3dObjGeomInfo> geoms = obj.mpInstanceInfo->mpGeomList.Span();
    for (u32 i = 0; i < BUMin<u32>(info.mpGeomList.GetCount(), geoms.size()); ++i)
        ANPoseWriteBack::CopyMorphs(pose, geoms[i].pfMorphs.Span());

    bool bChanged = false;
    PSRigidBodyGO* pBody = obj.GetPhysic();
    const bool bRegistered = obj.IsGORegistered();
    // A cutscene that drives the root moves the object by bone 0, which the loops then skip.
    const bool bRootMoves = (obj.mui3dObjFlags & k3dObjFlag_CutsceneRoot) && !frames.empty();
    if (bRootMoves) {
        if (pose.HasBone(0)) {
            UpdateCutSceneObjectPos(pose.pTRS[0]);
            bChanged = true;
        }
        // Done even if the pose lacks bone 0, as the bones written next start at 1 and may hang on
        // it.
        ANPoseWriteBack::UpdateWorld(frames[0]);
    }
    const u32 uiFirstBone = bRootMoves ? 1 : 0;

    // With per-bone spheres the bones are written and the sphere is gathered in the same pass,
    // which saves a second walk.
    if (bComputeBSphere && (obj.mui3dObjFlags & k3dObjFlag_AccurateBSphere) && pHierarchy) {
        BUSphere sphere = {kvZero, 0.0f};
        bool bInit = false;
        if (bRootMoves) {
            // Around bone 0 where it now stands: at the origin once the object has taken its
            // move, still at its keys when the root was too small to hand it on.
            const BUSphere& root = pHierarchy->mpNodes[0].BSphere;
            // The radius holds bone 0's sphere however the bone is turned: an origin of (0, 3, 4)
            // with radius 2 gives 5 + 2 = 7.
            sphere = {frames[0].mWorldMat.Trans(), root.mOrigin.Length() + root.mfRadius};
            bInit = true;
        }
        bChanged |= ANPoseWriteBack::WriteBones(pose, frames, uiFirstBone,
                                                pHierarchy->mpNodes.data(), sphere, bInit);
        // If no bone contributed a sphere, the earlier one stays.
        if (bInit)
            mAnimBSphere = sphere;
        muiTreeFlags |= kTreeFlag_BSphereComputed;
        // Stored before ComputeBoundingVolume, so that the object's bounds are not worked out
        // while the old pose sphere is still in place.
        info.poseSphere = mAnimBSphere;
        if (bChanged && bRegistered)
            obj.ComputeBoundingVolume();
        if (bChanged && pBody)
            pBody->UpdateMovedColPrims();
    } else {
        BUSphere unused;
        bool bUnused = false;
        bChanged |=
            ANPoseWriteBack::WriteBones(pose, frames, uiFirstBone, nullptr, unused, bUnused);
        if (bChanged && pBody)
            pBody->UpdateMovedColPrims();
        if (bComputeBSphere) {
            // Reached for objects without per-bone spheres, or without a hierarchy; the sphere
            // then usually comes from a playing cue.
            BSphereUpdate();
            info.poseSphere = mAnimBSphere;
        }
        if (bChanged && bRegistered)
            obj.ComputeBoundingVolume();
    }
    // Otherwise the next HierarchyReset would take the bones to be at rest and skip them.
    muiTreeFlags &= ~kTreeFlag_RestPose;
    obj.UpdateChilds();
}

void ANAnimationHandler::UpdateCutSceneObjectPos(const CMTransforms& trs)
{
    GO3dObjBC& obj = GetObj();
    BUFrame& root = obj.GetSourceInfo().pFrames[0];
    // Written before the checks below, so that an early return leaves the animated transform in
    // the bone.
    BUTransform::TRSToMatrix(trs, root.mLocalMat);
    // A root scaled to nothing has no orientation to hand on; it stays in the bone.
    if (root.mLocalMat.GetScale().Length() <= kfDegenerateRootScale || !mpCutSceneObject)
        return;

    // The root's key applies first, then the start placement: without rotation or scale, a key at
    // x = 2 and a start at x = 10 put the object at x = 12.
    const BUMatrix placement = root.mLocalMat * mpCutSceneObject->mMatObjStartPos;
    // The object now carries all of the root's keys, its scale too: bone 0 is left at rest,
    // lest the scale count twice.
    root.mLocalMat = BUMatrix::Identity();
    obj.SetLocalTransform(placement, true, true, false, true);
    // Where it stands when released, or where a move into the first frame heads for.
    mpCutSceneObject->mMatInterpolationEnd = placement;
    if (PSRigidBodyGO* pBody = obj.GetPhysic())
        pBody->muiFlags |= kPhysicFlag_NeedsPrecalc;
}

// Recomputes world matrices after local ones were changed directly, from uiStartBone on, then the
// sphere and the children. bAccurate asks for the per-bone sphere until the next JobFinalize.
void ANAnimationHandler::HierarchyUpdate(GO3dObjBC& obj, u32 uiStartBone, bool bAccurate)
{
    const RZHierarchy* pHierarchy = obj.GetInstanceInfo().pHierarchy;
    const std::span<BUFrame> frames = obj.GetSourceInfo().pFrames.Span();
    if (pHierarchy)
        mfHierAnimScale = pHierarchy->mfAnimScale;
    // Marked as temporary only if the object did not have the flag already, so that its own
    // setting is not taken away later.
    if (bAccurate && !(obj.mui3dObjFlags & k3dObjFlag_AccurateBSphere)) {
        obj.mui3dObjFlags |= k3dObjFlag_AccurateBSphere;
        muiTreeFlags |= kTreeFlag_TemporaryAccurate;
    }

    const u32 uiCount = pHierarchy ? BUMin<u32>(frames.size(), pHierarchy->GetNbNodes()) : 0;
    if (uiStartBone == 0) {
        for (BUFrame& bone : frames.first(uiCount))
            ANPoseWriteBack::UpdateWorld(bone);
    } else if (uiStartBone < uiCount) {
        // The start bone, what hangs below it, and every bone that hangs on nothing.
        std::bitset<256> marked;
        // Marking the parent brings in siblings too. With start bone 5 under 3, bone 7 under 5 and
        // bone 8 under 3 are updated, while bone 9 under 2 is not. The single forward pass needs
        // parents to stand before their children, and the bitset limits bone indices here to below
        // 256.
        const CMHierarchyNode* pNodes = pHierarchy->mpNodes.data();
        if (!HasNoParent(pNodes[uiStartBone]))
            marked.set(pNodes[uiStartBone].uiParentIndex);
        for (u32 i = uiStartBone; i < uiCount; ++i) {
            if (HasNoParent(pNodes[i]) || marked.test(pNodes[i].uiParentIndex)) {
                ANPoseWriteBack::UpdateWorld(frames[i]);
                marked.set(i);
            }
        }
    }

    if (AnimCueGetCount() > 0)
        BSphereUpdate();
    else if (uiCount > 0)
        HierarchyComputeBSphere(obj, uiStartBone);
    obj.GetSourceInfo().poseSphere = mAnimBSphere;
    muiTreeFlags &= ~kTreeFlag_RestPose;
    obj.UpdateChilds();
}

// Shortcut for a bone without children, where one world matrix is enough. False means that nothing
// was written, because the index is out of range or a later bone hangs on this one. It updates
// neither the sphere nor the child objects.
bool ANAnimationHandler::HierarchyUpdateRotationOptimized(GO3dObjBC& obj, u32 uiBone)
{
    const RZHierarchy* pHierarchy = obj.GetInstanceInfo().pHierarchy;
    const std::span<BUFrame> frames = obj.GetSourceInfo().pFrames.Span();
    if (!pHierarchy || uiBone >= BUMin<u32>(frames.size(), pHierarchy->GetNbNodes()))
        return false;
    for (u32 i = uiBone + 1; i < pHierarchy->GetNbNodes(); ++i) {
        if (pHierarchy->mpNodes[i].uiParentIndex == uiBone)
            return false;
    }
    ANPoseWriteBack::UpdateWorld(frames[uiBone]);
    muiTreeFlags &= ~kTreeFlag_RestPose;
    return true;
}

void ANAnimationHandler::HierarchyReset(GO3dObjBC& obj, bool bStopAllAnims)
{
    const GO3dObjSourceInfo& instance = obj.GetInstanceInfo();
    if (instance.mpGeomList.GetCount() && instance.mpGeomList[0].pGeometry)
        mAnimBSphere = instance.mpGeomList[0].pGeometry->mBSphere;

    const RZHierarchy* pHierarchy = instance.pHierarchy;
    // A skeleton already at rest is not written again. This works only as long as every write of
    // the pose clears the flag.
    if (pHierarchy && !(muiTreeFlags & kTreeFlag_RestPose)) {
        muiTreeFlags |= kTreeFlag_RestPose;
        const std::span<BUFrame> frames = obj.GetSourceInfo().pFrames.Span();
        for (u32 i = 0; i < BUMin<u32>(frames.size(), pHierarchy->GetNbNodes()); ++i) {
            // The node's matrix is the bone's local transform at rest.
            frames[i].mLocalMat = pHierarchy->mpNodes[i].mat;
            ANPoseWriteBack::UpdateWorld(frames[i]);
        }
    }

    if (AnimCueGetCount() > 0) {
        // The pose buffer goes back to the model as well, or the next write would bring the old
        // pose back into the bones.
        Buffer::ResetToModel(*this, GetBlendTreeBuffer());
        // Reaches this handler's own tree only; cues of a cutscene or voice-over tree play on.
        if (bStopAllAnims)
            AnimCueAllStop(AnimCueGetParams(kAnimTreeHandleBlendTree, 0xFFFFFFFF));
        BSphereUpdate();
    } else {
        HierarchyComputeBSphere(obj, 0);
    }

    if (PSRigidBodyGO* pBody = obj.GetPhysic()) {
        pBody->ResetRotations(true);
        pBody->ResetPositions();
        pBody->muiFlags |= kPhysicFlag_NeedsPrecalc; // Its primitives stand elsewhere now.
        pBody->UpdateMovedColPrims();
    }
}

// Builds the sphere without help from an animation. From bone 0 it starts afresh with the union of
// the mesh spheres; from a later bone it only widens the present sphere, which therefore never
// shrinks.
void ANAnimationHandler::HierarchyComputeBSphere(GO3dObjBC& obj, u32 uiStartBone)
{
    const GO3dObjSourceInfo& instance = obj.GetInstanceInfo();
    BUSphere sphere = mAnimBSphere;
    bool bStarted = uiStartBone != 0;
    if (uiStartBone == 0) {
        for (const GO3dObjGeomInfo& slot : instance.mpGeomList) {
            if (!slot.pGeometry)
                continue;
            const BUSphere& bounds = slot.pGeometry->mBSphere;
            if (!bStarted)
                sphere = bounds;
            else
                sphere.IncludeSphere(bounds.mOrigin, bounds.mfRadius);
            bStarted = true;
        }
    }

    const RZHierarchy* pHierarchy = instance.pHierarchy;
    const std::span<BUFrame> frames = obj.GetSourceInfo().pFrames.Span();
    const u32 uiCount = pHierarchy ? BUMin<u32>(frames.size(), pHierarchy->GetNbNodes()) : 0;
    float fFarthestSqr = 0.0f;
    for (u32 i = uiStartBone; i < uiCount; ++i) {
        const CMHierarchyNode& node = pHierarchy->mpNodes[i];
        // A bone without a sphere counts only while nothing else has given one. If none ever does,
        // the result is centred on the origin and reaches the farthest such bone: origins (3, 4,
        // 0) and (0, 0, 2) give squares 25 and 4, so radius 5.
        if (node.BSphere.mfRadius == 0.0f) {
            if (!bStarted)
                fFarthestSqr = BUMax(fFarthestSqr, node.BSphere.mOrigin.SqrLength());
            continue;
        }
        ANPoseWriteBack::UpdateWorld(frames[i]);
        ANPoseWriteBack::BSphereComputeBone(node, frames[i], sphere, bStarted);
    }
    mAnimBSphere = bStarted ? sphere : BUSphere{kvZero, BUFastSqrtf(fFarthestSqr)};
}

void ANAnimationHandler::BSphereUpdate()
{
    // Set on every path, even if no new sphere is found below, so that UpdateEnd does not repeat
    // the search.
    muiTreeFlags |= kTreeFlag_BSphereComputed;
    GO3dObjBC& obj = GetObj();
    const RZHierarchy* pHierarchy = obj.GetInstanceInfo().pHierarchy;
    if ((obj.mui3dObjFlags & k3dObjFlag_AccurateBSphere) && pHierarchy) {
        const std::span<BUFrame> frames = obj.GetSourceInfo().pFrames.Span();
        BUSphere sphere = {kvZero, 0.0f};
        bool bInit = false;
        // Takes the frames as they stand, so their world matrices must have been updated before.
        for (u32 i = 0; i < BUMin<u32>(frames.size(), pHierarchy->GetNbNodes()); ++i)
            ANPoseWriteBack::BSphereComputeBone(pHierarchy->mpNodes[i], frames[i], sphere, bInit);
        if (bInit)
            mAnimBSphere = sphere;
        return;
    }
    // The playing keyframe animation knows its own sphere.
    ANTree* pTree = GetActiveTree();
    // The first cue that supplies a sphere wins and the rest are not asked. If none does, the
    // earlier sphere stays.
    for (u32 i = 0; i < pTree->AnimCueGetCount(); ++i) {
        if (pTree->AnimCueGet(i)->UpdateBSphere(*this, mAnimBSphere))
            return;
    }
}

void ANAnimationHandler::BSphereComputeBone(const CMHierarchyNode& node, const BUFrame& frame,
                                            BUSphere& result, bool& bInit)
{
    ANPoseWriteBack::BSphereComputeBone(node, frame, result, bInit);
}

void ANAnimationHandler::BSphereComputeWorld(const GO3dObjBC& obj, BUSphere& out) const
{
    const BUMatrix& world = obj.GetWorldMat();
    out.mOrigin = world.TransformPoint(mAnimBSphere.mOrigin);
    // The largest axis scale counts, so the sphere still encloses the model under uneven scaling:
    // squared row lengths of 1, 4 and 9 turn a radius of 2 into 6.
    const float fScaleSqr = BUMax(world.lines[0].SqrLength(),
                                  BUMax(world.lines[1].SqrLength(), world.lines[2].SqrLength()));
    out.mfRadius = mAnimBSphere.mfRadius * (fScaleSqr > 0.0f ? BUFastSqrtf(fScaleSqr) : 0.0f);
}

void ANAnimationHandler::BSphereRemoveTemporaryAccurate()
{
    // Acts only on a flag that HierarchyUpdate set for one update; an object that asks for the
    // per-bone sphere itself keeps it.
    if (muiTreeFlags & kTreeFlag_TemporaryAccurate) {
        muiTreeFlags &= ~kTreeFlag_TemporaryAccurate;
        GetObj().mui3dObjFlags &= ~k3dObjFlag_AccurateBSphere;
    }
}

void ANAnimationHandler::UpdateBSphereFromPrimGroup(PSPrimGroup* /*pGroup*/)
{
    GO3dObjBC& obj = GetObj();
    const RZHierarchy* pHierarchy = obj.GetInstanceInfo().pHierarchy;
    const std::span<BUFrame> frames = obj.GetSourceInfo().pFrames.Span();
    mAnimBSphere = {kvZero, 0.0f};
    bool bInit = false;
    const u32 uiCount = pHierarchy ? BUMin<u32>(frames.size(), pHierarchy->GetNbNodes()) : 0;
    for (u32 i = 0; i < uiCount; ++i) {
        // A bone that would stretch the sphere past its bound is left out.
        BUSphere grown = mAnimBSphere;
        // Growth is tried on copies and kept only if it fits. If the radius is 20 and a bone would
        // make it 31, that bone is dropped and the next one is tried against 20 again.
        bool bGrownInit = bInit;
        ANPoseWriteBack::BSphereComputeBone(pHierarchy->mpNodes[i], frames[i], grown, bGrownInit);
        if (grown.mfRadius < kfPrimGroupMaxRadius) {
            mAnimBSphere = grown;
            bInit = bGrownInit;
        }
    }
    // Keeps UpdateEnd from replacing this sphere in the current frame; the next UpdateBegin of an
    // animated object clears the flag.
    muiTreeFlags |= kTreeFlag_BSphereComputed;
}
