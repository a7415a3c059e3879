/*
 * Edits a binary tree whose branches each have two children and a box around both. Linking splits
 * the place of a nearby leaf, unlinking moves the sibling up into the parent's place, and both
 * then refit ancestors only as far as needed. Nodes are neither made nor deleted here: the caller
 * supplies the branch and disposes of it.
 */
#include "BaseUtils/Math/BUDynBoundingVolumeTree.h"

#include "Platform/Assert.h"

namespace {

/// Twice the distance between the centres, walking along the axes.
float Proximity(const BUAABB& a, const BUAABB& b)
{
    const BUVector3 vApart = Abs((a.mMin + a.mMax) - (b.mMin + b.mMax));
    return vApart.x + vApart.y + vApart.z;
}

u32 GetSlotInParent(const BUDbvtNodePool* pNode)
{
    return pNode->mpParent->mChildren[1] == pNode ? 1 : 0;
}

void FitToChildren(BUDbvtNodePool* pNode)
{
    BUAABB volume;
    BUDbvtBase::MergeVolumes(pNode->mChildren[0]->mVolume, pNode->mChildren[1]->mVolume, volume);
    pNode->SetVolume(volume);
}

} // namespace

void BUDbvtBase::Link(BUDbvtNodePool* pLeaf, BUDbvtNodePool* pBranch)
{
    BUDbvtNodePool* pSibling = FindNearestLeaf(pLeaf->mVolume);
    // Must come before the sibling's parent is overwritten below, since Replace reads it to find
    // the slot.
    Replace(pSibling, pBranch);
    pBranch->mChildren[0] = pSibling;
    pBranch->mChildren[1] = pLeaf;
    pSibling->mpParent = pLeaf->mpParent = pBranch;
    FitToChildren(pBranch);

    for (BUDbvtNodePool* pNode = pBranch; pNode->mpParent; pNode = pNode->mpParent) {
        // Higher boxes enclose this parent's, so they need no refit either.
        if (pNode->mpParent->mVolume.Contains(pNode->mVolume))
            break;
        FitToChildren(pNode->mpParent);
    }
}

BUDbvtNodePool* BUDbvtBase::Unlink(BUDbvtNodePool* pLeaf)
{
    // A leaf of this tree: the root, or a child of a branch.
    BUAssert(pLeaf->IsLeaf() && (pLeaf == mpRoot || pLeaf->mpParent));
    if (pLeaf == mpRoot)
        return mpRoot = nullptr;

    const BUDbvtNodePool* pParent = pLeaf->mpParent;
    // The leaf still points at the detached parent, which is how RemoveLeaf finds it to delete.
    Replace(pParent, pParent->mChildren[1 - GetSlotInParent(pLeaf)]);

    for (BUDbvtNodePool* pNode = pParent->mpParent; pNode; pNode = pNode->mpParent) {
        const BUAABB before = pNode->mVolume;
        FitToChildren(pNode);
        if (pNode->mVolume == before)
            return pNode;
    }
    return mpRoot;
}

BUDbvtNodePool* BUDbvtBase::FindNearestLeaf(const BUAABB& volume) const
{
    BUAssert(mpRoot); // InsertLeaf links only into a tree that has one.
    BUDbvtNodePool* pNode = mpRoot;
    while (!pNode->IsLeaf()) {
        const auto [pFirst, pSecond] = pNode->mChildren;
        // Only one child is followed, so a nearer leaf under the other can be missed. Ties go to
        // the second.
        pNode = Proximity(volume, pFirst->mVolume) < Proximity(volume, pSecond->mVolume) ? pFirst
                                                                                         : pSecond;
    }
    return pNode;
}

void BUDbvtBase::Replace(const BUDbvtNodePool* pOld, BUDbvtNodePool* pNew)
{
    pNew->mpParent = pOld->mpParent;
    if (pOld->mpParent)
        pOld->mpParent->mChildren[GetSlotInParent(pOld)] = pNew;
    else
        mpRoot = pNew;
}
