// A 3D object's pose, and the bounds that follow from it.

#include "Engine/GameObj/GO3dObjBC.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHierarchy.h"

namespace {

// Sets and reads the bones of a 3D object and keeps its bounds and attached children in step with
// them. A setter writes a bone's local matrix, then UpdateHierarchy works out the object-space
// matrices and the pose sphere, and FollowPose hands the result on, first to the object itself and
// then to its instances. An instance has no pose of its own: it reads its source's through
// mpInstanceInfo and keeps a flattened copy for its children to hang on. While
// k3dObjFlag_MultiBoneUpdate is set, the setters hold the update back until EndMultiBoneUpdate.
constexpr u32 kNoGroup = 0xFFFFFFFF;
// The negative radius marks a sphere that holds nothing. A radius of zero would not do, since
// merging would then stretch the result to take in the origin.
constexpr BUSphere kNoSphere = {kvZero, -1.0f};

// The largest axis scale is used so that the sphere still covers its content under an uneven
// scale: radius 2 under scales 1, 2 and 3 becomes 6.
BUSphere Transformed(const BUSphere& sphere, const BUMatrix& mat)
{
    const BUVector3 vScale = mat.GetScale();
    return {mat.TransformPoint(sphere.mOrigin),
            sphere.mfRadius * BUMax(vScale.x, BUMax(vScale.y, vScale.z))};
}

/// The smallest sphere that holds both.
BUSphere Merged(const BUSphere& a, const BUSphere& b)
{
    const float fApart = Length(b.mOrigin - a.mOrigin);
    // Only the first argument is tested for the empty marker, so a running total is passed first.
    if (a.mfRadius < 0.0f || fApart + a.mfRadius <= b.mfRadius)
        return b;
    if (fApart + b.mfRadius <= a.mfRadius)
        return a;
    // Spheres of radius 1 at x = 0 and x = 4 give radius 3 and a centre 4 * (3 - 1) / 4 = 2 along
    // x, spanning -1 to 5. The division cannot meet a zero distance, because of two concentric
    // spheres one holds the other and has been returned above.
    const float fRadius = 0.5f * (fApart + a.mfRadius + b.mfRadius);
    return {a.mOrigin + (b.mOrigin - a.mOrigin) * ((fRadius - a.mfRadius) / fApart), fRadius};
}

void Place(BUMatrix& mat, const BUVector3* pUp, const BUVector3* pAt, const BUVector3* pTrans,
           const BUVector3* pScale)
{
    // Read before the axes are rebuilt, so that a turn without a new scale keeps the old one.
    const BUVector3 vScale = pScale ? *pScale : mat.GetScale();
    const bool bTurn = pUp && pAt;
    mat.MakeOrthoNormal(bTurn ? pUp : nullptr, pAt, pTrans);
    // The diagonal stands on the left because the axes are the matrix's rows: each one is
    // lengthened along its own direction.
    if (bTurn || pScale)
        mat.SetAxes(BUMatrix3::Diagonal(vScale) * GOGetUnitAxes(mat));
}

} // namespace

BoneID GO3dObjBC::FindBoneIndexFromCRC(u32 uiCRC) const
{
    const RZHierarchy* pHierarchy = mpInstanceInfo->pHierarchy;
    return pHierarchy ? pHierarchy->FindBoneIndexFromCRC(uiCRC) : kBoneIDNone;
}

u32 GO3dObjBC::FindConstraintGroupIDFromCRC(u32 uiCRC) const
{
    const RZHierarchy* pHierarchy = mpInstanceInfo->pHierarchy;
    for (u32 i = 0; pHierarchy && i < pHierarchy->mpConstraintGroups.GetCount(); ++i) {
        if (pHierarchy->mpConstraintGroups[i].uiCRC == uiCRC)
            return i;
    }
    return kNoGroup;
}

std::span<BUFrame> GO3dObjBC::GetBoneFrames() const
{
    // An instance gives out its own frames, not its source's, because whatever hangs on them must
    // follow the instance's place in the world. The span is valid only until the frames are
    // allocated again.
    const BUHeapArray<BUFrame>& frames = IsInstance() ? mInstanceFrames : mInfo.pFrames;
    return {const_cast<BUFrame*>(frames.data()), frames.GetCount()};
}

void GO3dObjBC::AddChild(GOGameObj* pChild, BoneID uiBone)
{
    // An object without bones has an empty span, so here it refuses any bone index.
    if (uiBone < GetBoneFrames().size() && GOGameObj::AddChild(pChild, uiBone))
        pChild->Update2SoundPos(false);
}

void GO3dObjBC::SetHierarchy(RZHierarchy* pHierarchy)
{
    if (mInfo.pHierarchy == pHierarchy)
        return;
    RZSafeRelease(mInfo.pHierarchy);
    mInfo.pHierarchy = pHierarchy;
    // One frame for each node: ComputePoseSphere and GetSkinMatrix use the same index for both
    // arrays.
    mInfo.pFrames.Allocate(pHierarchy ? pHierarchy->GetNbNodes() : 0);
    if (pHierarchy) {
        pHierarchy->Get();
        pHierarchy->InitFrames(mInfo.pFrames.data(), &mFrame);
        UpdateBoneFrames(0);
    }
    FitAnimationHandler();
    // The allocation above may have moved the frames to which the children's parent pointers lead.
    ReattachChildren();
}

void GO3dObjBC::ReattachChildren()
{
    const std::span bones = GetBoneFrames();
    for (GOGameObj* pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
        const BoneID uiBone = pChild->GetParentBone();
        // A child whose bone is not in the current hierarchy hangs on the object itself.
        pChild->mFrame.mpParent = uiBone < bones.size() ? &bones[uiBone] : &mFrame;
    }
    // The body's primitives hang on the bones too, whose frames may just have been replaced.
    if (PSRigidBodyGO* pBody = GetPhysic())
        pBody->mColModel.RefreshFrames(bones);
}

void GO3dObjBC::BoneSetLocalPos(BoneID uiBone, const BUVector3* pUp, const BUVector3* pAt,
                                const BUVector3* pTrans, const BUVector3* pScale)
{
    if (uiBone >= mInfo.pFrames.GetCount())
        return;
    Place(mInfo.pFrames[uiBone].mLocalMat, pUp, pAt, pTrans, pScale);
    OnBoneSet(uiBone);
}

void GO3dObjBC::BoneSetWorldPos(BoneID uiBone, const BUVector3* pUp, const BUVector3* pAt,
                                const BUVector3* pTrans, const BUVector3* pScale)
{
    if (uiBone >= mInfo.pFrames.GetCount())
        return;
    // Its parent may have been set earlier in the batch.
    if (mui3dObjFlags & k3dObjFlag_MultiBoneUpdate)
        UpdateBoneFrames(0);

    BUFrame& bone = mInfo.pFrames[uiBone];
    // Starting from the present world matrix lets the arguments that are null keep their
    // world-space values.
    BUMatrix world = bone.ComputeWorldMat();
    Place(world, pUp, pAt, pTrans, pScale);
    // World is local times parent, so local is world times the parent's inverse. With an unturned,
    // unscaled parent at x = 10, a bone wanted at x = 12 gets a local x of 2.
    bone.mLocalMat = world * bone.mpParent->ComputeWorldMat().InvertedAffine();
    OnBoneSet(uiBone);
}

void GO3dObjBC::OnBoneSet(BoneID uiBone)
{
    // Starting at the changed bone is enough, as earlier bones cannot be its descendants.
    if (!(mui3dObjFlags & k3dObjFlag_MultiBoneUpdate))
        UpdateHierarchy(uiBone);
}

void GO3dObjBC::EndMultiBoneUpdate()
{
    if (!(mui3dObjFlags & k3dObjFlag_MultiBoneUpdate))
        return;
    mui3dObjFlags &= ~k3dObjFlag_MultiBoneUpdate;
    // One update stands in for those that OnBoneSet held back. The flag is already clear by now,
    // so bones set from here on update at once.
    UpdateHierarchy();
}

void GO3dObjBC::GetBoneLocalMat(BoneID uiBone, BUMatrix& out) const
{
    // The index is not tested here, nor in GetBoneWorldMat: it must be below the number of bones.
    out = mpInstanceInfo->pFrames[uiBone].mLocalMat;
}

void GO3dObjBC::GetBoneWorldMat(BoneID uiBone, BUMatrix& out) const
{
    // The bone's mWorldMat stops at the object, so the object's own transform is still to be
    // applied. An instance thus shows its source's pose at its own place.
    out = mpInstanceInfo->pFrames[uiBone].mWorldMat * GetWorldMat();
}

BUMatrix GO3dObjBC::GetSkinMatrix(u32 uiBone) const
{
    // A mesh that is bound to more bones than the object has shows those parts at rest.
    const GO3dObjSourceInfo& info = *mpInstanceInfo;
    if (uiBone >= info.pFrames.GetCount())
        return BUMatrix::Identity();
    // Takes a vertex from the unposed mesh into the bone's space, then back into object space
    // where the bone is now.
    return info.pHierarchy->mpNodes[uiBone].obj2Bone * info.pFrames[uiBone].mWorldMat;
}

void GO3dObjBC::ResetHierarchy(bool bStopAllAnims)
{
    if (mInfo.pHierarchy)
        mInfo.pHierarchy->InitFrames(mInfo.pFrames.data(), &mFrame);
    if (mpAnimationHandler)
        mpAnimationHandler->HierarchyReset(*this, bStopAllAnims);
    UpdateHierarchy();
}

// Bones before uiFirstBone must already be up to date, since their matrices are read as parents.
void GO3dObjBC::UpdateBoneFrames(u32 uiFirstBone)
{
    // Parents come before their children.
    for (u32 i = uiFirstBone; i < mInfo.pFrames.GetCount(); ++i) {
        BUFrame& bone = mInfo.pFrames[i];
        // Despite its name, mWorldMat is relative to the object, so moving the object leaves it
        // valid. With the object at x = 100, a root bone at local x = 1 and its child at 2, the
        // results are 1 and 3, not 101 and 103.
        bone.mWorldMat = bone.mpParent == &mFrame ? bone.GetLocalMat()
                                                  : bone.mLocalMat * bone.mpParent->mWorldMat;
    }
}

void GO3dObjBC::UpdateHierarchy(u32 uiFirstBone)
{
    if (IsInstance())
        return;
    // An animated object's bones and sphere are its handler's to keep.
    if (mpAnimationHandler) {
        mpAnimationHandler->HierarchyUpdate(*this, uiFirstBone, false);
        return;
    }
    UpdateBoneFrames(uiFirstBone);
    // Must follow the bones, from which it is computed, and precede FollowPose, which derives the
    // clipping volume from it.
    mInfo.poseSphere = ComputePoseSphere();
    FollowPose();
    for (GO3dObjBC* pInstance = mpFirstInstance; pInstance; pInstance = pInstance->mpNextInstance)
        pInstance->FollowPose();
}

// Passes on a pose that is already complete: neither bones nor pose sphere are recomputed here.
void GO3dObjBC::UpdateChilds()
{
    if (IsInstance())
        return;
    FollowPose();
    for (GO3dObjBC* pInstance = mpFirstInstance; pInstance; pInstance = pInstance->mpNextInstance)
        pInstance->FollowPose();
}

void GO3dObjBC::FollowPose()
{
    if (IsInstance()) {
        const BUHeapArray<BUFrame>& pose = mpInstanceInfo->pFrames;
        if (mInstanceFrames.GetCount() != pose.GetCount())
            mInstanceFrames.Allocate(pose.GetCount());
        // The source's matrices are already relative to the object, so each copied bone hangs
        // straight on the instance's frame and its local and world matrices are equal.
        for (u32 i = 0; i < pose.GetCount(); ++i)
            mInstanceFrames[i] = {pose[i].mWorldMat, pose[i].mWorldMat, &mFrame, &mFrame};
    }
    ReattachChildren();
    ComputeBoundingVolume();

    // Placing a child where it is on its bone brings its frame and its body up to date.
    for (GOGameObj* pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
        // A child that hangs on no bone does not depend on the pose.
        if (pChild->GetParentBone() != kBoneIDNone)
            pChild->SetLocalTransform(pChild->mFrame.mLocalMat, true, true, false, true);
    }
}

BUSphere GO3dObjBC::ComputePoseSphere() const
{
    BUSphere bounds = kNoSphere;
    const u32 uiBoneCount = mInfo.pFrames.GetCount();
    // Without the flag the loop ends at once and the coarser bounds below are used. They also
    // serve when no node has a sphere with a radius.
    for (u32 i = 0; (mui3dObjFlags & k3dObjFlag_AccurateBSphere) && i < uiBoneCount; ++i) {
        const BUSphere& sphere = mInfo.pHierarchy->mpNodes[i].BSphere;
        if (sphere.mfRadius > 0.0f)
            bounds = Merged(bounds, Transformed(sphere, mInfo.pFrames[i].mWorldMat));
    }
    if (bounds.mfRadius > 0.0f)
        return bounds;

    // A skinned vertex lies between the places to which its bones would take the whole mesh.
    for (const GO3dObjGeomInfo& slot : mInfo.mpGeomList) {
        if (!slot.pGeometry)
            continue;
        // The unmoved sphere counts too: it covers a mesh without bones, and parts bound to bones
        // that the object lacks.
        bounds = Merged(bounds, slot.pGeometry->mBSphere);
        for (u32 i = 0; i < uiBoneCount; ++i)
            bounds = Merged(bounds, Transformed(slot.pGeometry->mBSphere, GetSkinMatrix(i)));
    }
    // With no geometry at all, the empty marker becomes a point at the origin instead of leaking a
    // negative radius to callers.
    return {bounds.mOrigin, BUMax(bounds.mfRadius, 0.0f)};
}

void GO3dObjBC::BSphereActivate(bool bAccurate)
{
    // Asked for by the logic, the accurate sphere stays: the animation lets go of its own
    // one-update request, which would clear it again.
    if (bAccurate && !IsInstance() && mpAnimationHandler)
        mpAnimationHandler->BSphereRemoveTemporaryAccurate();
    mui3dObjFlags &= ~k3dObjFlag_AccurateBSphere;
    if (bAccurate)
        mui3dObjFlags |= k3dObjFlag_AccurateBSphere;
    UpdateHierarchy();
}

void GO3dObjBC::SetFaceCamera(bool bFaceCamera)
{
    mui3dObjFlags &= ~k3dObjFlag_FaceCamera;
    if (bFaceCamera)
        mui3dObjFlags |= k3dObjFlag_FaceCamera;
    ComputeBoundingVolume();
}

BUSphere GO3dObjBC::GetBoundingSphere() const
{
    // What faces the camera may be turned any way about its origin.
    BUSphere local = mpInstanceInfo->poseSphere;
    // A sphere of radius 2 centred 3 from the origin sweeps out radius 5 around the origin.
    if (mui3dObjFlags & k3dObjFlag_FaceCamera)
        local = {kvZero, Length(local.mOrigin) + local.mfRadius};
    return Transformed(local, GetWorldMat());
}

void GO3dObjBC::GetBoundingSphere(BUVector3* pCentre, float* pRadius) const
{
    BUSphere sphere = GetBoundingVolume();
    // ComputeBoundingVolume stores a volume only while the object is registered. Otherwise the
    // first geometry's own sphere is used, which takes no account of the pose.
    if (!IsRegisteredToClippingMgr()) {
        const RZGeometry* pGeometry = GetGeometry(0);
        sphere = pGeometry ? pGeometry->mBSphere : BUSphere{};
        sphere.mOrigin = GetWorldMat().TransformPoint(sphere.mOrigin);
    }
    if (pCentre)
        *pCentre = sphere.mOrigin;
    if (pRadius)
        *pRadius = sphere.mfRadius;
}

void GO3dObjBC::ComputeBoundingVolume()
{
    if (IsRegisteredToClippingMgr())
        SetBoundingVolume(GetBoundingSphere());
    // The shadow's volume is built from this object's sphere, so it has to follow each change of
    // it.
    if (mpObjShadow)
        mpObjShadow->UpdateBoundingVolume();
}
