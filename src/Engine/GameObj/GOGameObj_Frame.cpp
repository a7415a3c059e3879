// Where an object is, and what it hangs from.

#include "Engine/GameObj/GOGameObj.h"

// Each axis is normalised by itself, so scale goes but a mirrored or skewed set of axes stays that
// way. An axis with no direction left falls back to the matching unit axis.
BUMatrix3 GOGetUnitAxes(const BUMatrix& mat)
{
    return {NormalizedOr(mat.Right(), kvAxisX), NormalizedOr(mat.Up(), kvAxisY),
            NormalizedOr(mat.At(), kvAxisZ)};
}

// Needs a parent frame: both callers test mpParent first. With kGOFlag_IgnoreParentScale the axes
// lose their scale but the translation stays, so a child at local x = 1 under a parent of scale 2
// lands 1 unit from it instead of 2.
BUMatrix GOGameObj::GetParentMat() const
{
    BUMatrix parent = mFrame.mpParent->ComputeWorldMat();
    if (HasAnyFlag(kGOFlag_IgnoreParentScale))
        parent.SetAxes(GOGetUnitAxes(parent));
    return parent;
}

void GOGameObj::UpdateFrame()
{
    // A parent comes before its children in this walk, so its new world matrix is already stored
    // when they are reached.
    for (GOGameObj* pObj = this; pObj; pObj = pObj->GetNextInHierarchy(this)) {
        BUFrame& frame = pObj->mFrame;
        frame.mWorldMat =
            frame.mpParent ? frame.mLocalMat * pObj->GetParentMat() : frame.GetLocalMat();
        if (pObj->IsGORegistered())
            pObj->UpdateBoundingVolume();
    }
}

// Without bNeedUpdateFrame and without a body, just the local matrix changes here. The world
// matrices and sounds of the whole branch then stay as they were until a later update.
void GOGameObj::SetLocalTransform(const BUMatrix& mat, bool bApplyOrientation,
                                  bool bApplyTranslation, bool bSafeSetPos, bool bNeedUpdateFrame)
{
    if (bApplyOrientation)
        mFrame.mLocalMat.SetAxes(mat.GetAxes());
    if (bApplyTranslation)
        mFrame.mLocalMat.Trans() = mat.Trans();

    // A body is placed from the world matrix, which therefore cannot wait.
    if (!bNeedUpdateFrame && !GetPhysic())
        return;
    UpdateFrame();
    for (GOGameObj* pObj = this; pObj; pObj = pObj->GetNextInHierarchy(this)) {
        pObj->Update2SoundPos(false);
        // Whatever hangs below counts as moved even when this object merely turned, because the
        // turn swings it round.
        pObj->PlacePhysic(bApplyOrientation, bApplyTranslation || pObj != this, bSafeSetPos);
    }
}

void GOGameObj::SetWorldTransform(const BUMatrix& mat, bool bApplyOrientation,
                                  bool bApplyTranslation, bool bSafeSetPos, bool bNeedUpdateFrame)
{
    const BUMatrix world(mat.GetAxes(), mat.Trans());
    // As world = local * parent, the local matrix is world * inverse(parent). GetParentMat has to
    // be the same one that UpdateFrame multiplies by, or the object would not land where it was
    // asked to.
    SetLocalTransform(mFrame.mpParent ? world * GetParentMat().InvertedAffine() : world,
                      bApplyOrientation, bApplyTranslation, bSafeSetPos, bNeedUpdateFrame);
}

BUVector3 GOGameObj::GetCachedScale()
{
    auto* pScale = Get<BUVector3*>(kGOComponent_Scale);
    if (!pScale)
        return BUVector3(1.0f);
    // An x of zero marks the stored scale as stale, which is how LeaveParent leaves it. It is then
    // read from the local matrix once more.
    if (pScale->x == 0.0f)
        *pScale = mFrame.mLocalMat.GetScale();
    return *pScale;
}

void GOGameObj::SetCachedScale(const BUVector3& vScale)
{
    *mComponentArray.GetOrAllocComponent<BUVector3>(kGOComponent_Scale) = vScale;
}

// Goes down first, then sideways, then up until an ancestor has a sibling. For a root R with
// children A and B, and A1 under A, the order is R, A, A1, B, null. Climbing stops at pRoot, so
// the root's own siblings stay out.
GOGameObj* GOGameObj::GetNextInHierarchy(const GOGameObj* pRoot) const
{
    if (GOGameObj* pChild = GetFirstChild())
        return pChild;
    for (const GOGameObj* pObj = this; pObj && pObj != pRoot; pObj = pObj->GetParent()) {
        if (GOGameObj* pSibling = pObj->GetNextSibling())
            return pSibling;
    }
    return nullptr;
}

bool GOGameObj::AddChild(GOGameObj* pChild, BoneID uiBone)
{
    // The search begins with this object, so neither a cycle nor an object under itself can arise.
    for (const GOGameObj* pAncestor = this; pAncestor; pAncestor = pAncestor->GetParent()) {
        if (pAncestor == pChild)
            return false;
    }

    GOComponentArray& links = pChild->mComponentArray;
    if (pChild->GetParent() != this) {
        pChild->LeaveParent(false);
        links.SetComponentValue(kGOComponent_Parent, this);
        // Must precede the change of the head link. Afterwards GetFirstChild would return pChild,
        // which would become its own sibling and trap every walk.
        links.SetOrRemoveComponent(kGOComponent_Sibling, GetFirstChild());
        mComponentArray.SetComponentValue(kGOComponent_Child, pChild);
    }

    const std::span bones = GetBoneFrames();
    const bool bOnBone = uiBone != kBoneIDNone && uiBone < bones.size();
    pChild->SetUnlessDefault(kGOComponent_ParentBone, bOnBone ? uiBone : kBoneIDNone, kBoneIDNone);
    // This points straight into the bone array, so the bones must not move in memory while a child
    // hangs from one.
    pChild->mFrame.mpParent = bOnBone ? &bones[uiBone] : &mFrame;
    pChild->UpdateFrame();
    pChild->RelinkPhysic();
    return true;
}

void GOGameObj::LeaveParent(bool bResetScale)
{
    if (!GetParent())
        return;

    // Read before the world matrix replaces the local one. With an own scale of 2 under a parent
    // of 3, the world scale is 6, and bResetScale brings it back to 2.
    const BUVector3 vOwnScale = mFrame.mLocalMat.GetScale();
    UnlinkFromParent();
    BUMatrix& local = mFrame.mLocalMat = mFrame.mWorldMat;
    if (bResetScale)
        local.SetAxes(BUMatrix3::Diagonal(vOwnScale) * GOGetUnitAxes(local));
    SetCachedScale(kvZero);
    UpdateFrame();
    RelinkPhysic();
}

void GOGameObj::UnlinkFromParent()
{
    GOGameObj* pBefore = GetParent();
    if (!pBefore)
        return;

    GOComponents_e eLink = kGOComponent_Child;
    // Follows the child link once and sibling links from then on. At the end pBefore is the parent
    // if this is its first child, or else the sibling before it, and eLink names the link to mend.
    while (pBefore->Get<GOGameObj*>(eLink) != this)
        pBefore = pBefore->Get<GOGameObj*>(std::exchange(eLink, kGOComponent_Sibling));
    pBefore->mComponentArray.SetOrRemoveComponent(eLink, GetNextSibling());

    for (const u32 uiID : {kGOComponent_Parent, kGOComponent_Sibling, kGOComponent_ParentBone})
        mComponentArray.RemoveComponent(uiID);
    mFrame.mpParent = nullptr;
}
