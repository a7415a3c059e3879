/*
 * Builds an animation tree from its resource, gives access to its nodes and takes it down again;
 * it also holds the two ANNode calls that dispatch by node type. InitializeFromResource checks the
 * resource, creates the nodes, lets the blenders link each other and then hangs the cues into the
 * slots left free. The node counts are read from the held resource, so that resource has to
 * outlive the nodes. Terminate unregisters the tree and frees nodes and resource, while the root
 * buffer stays until the destructor.
 */
#include "Engine/Animation/TreeStruct/ANTree.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/Resources/RZAnimTree.h"

// ANNode has no virtual methods; the type bits in the flags choose the class to cast to, so they
// must never be cleared.
void ANNode::TurnOff(ANNodeFlags_e uiBits, bool bRecursive)
{
    if (GetType() == kANNodeType_Blender)
        static_cast<ANBlender*>(this)->TurnOffTree(uiBits, bRecursive);
    else
        muiNodeFlags &= ~uiBits;
}

bool ANNode::IsActive(ANAnimationHandler& handler, ANTreeUpdate& update, ANNode* pNode,
                      bool bParentActive, bool bFlag)
{
    if (pNode->GetType() == kANNodeType_AnimCue)
        return static_cast<ANAnimCue*>(pNode)->IsActive(handler, update, bParentActive, bFlag);
    return static_cast<ANBlender*>(pNode)->IsActive(handler, update, bParentActive, bFlag);
}

ANTree::~ANTree()
{
    // The nodes aren't freed here: DeleteTree needs a handler to stop the cues.
    Buffer::ReleaseBuffer(mpRootBuffer);
}

namespace {

/// A tree's nodes are numbered in their flags, and every link must stay inside the tree.
bool IsBuildable(const RZAnimTree& res)
{
    const CMChunkBaseAnimationTreeHeader& header = res.mHeader;
    // A node's index has eight bits in its flags, so 256 of each kind is the limit. At least one
    // blender is needed, as the last one is the root.
    if (header.uiBlenderCount == 0 || header.uiBlenderCount > ANNode::kMaxIndex + 1 ||
        header.uiLeavesCount > ANNode::kMaxIndex + 1)
        return false;
    for (u32 i = 0; i < header.uiBlenderCount; ++i) {
        const CMChunkBaseAnimationTreeNodeBlender& blender = res.mpBlendersInfo[i];
        // The sum is made in 64 bits, so a huge offset can't wrap round and pass the test.
        if (blender.uiChildrenCount > ANBlender::kMaxChildren ||
            u64{blender.uiChildrenOffset} + blender.uiChildrenCount > header.uiChildrenCount)
            return false;
        for (const CMChunkBaseAnimationTreeChildren& child : res.GetChildren(i)) {
            if (child.uiChildType == CMChunkBaseAnimationTreeChildren::kType_Blender &&
                (child.uiChildIndex >= header.uiBlenderCount || child.uiChildIndex == i))
                return false;
        }
    }
    for (u32 i = 0; i < header.uiLeavesCount; ++i) {
        const RZBlendTreeAnim& leaf = res.mpAnimsInfo[i];
        // Since the parent has at most eight children, this also keeps the cue's slot inside
        // mppChildren.
        if (leaf.uiParentBlenderIndex >= header.uiBlenderCount ||
            leaf.uiChildNumber >= res.mpBlendersInfo[leaf.uiParentBlenderIndex].uiChildrenCount)
            return false;
    }
    return true;
}

} // namespace

bool ANTree::InitializeFromResource(ANAnimationHandler& handler, RZAnimTree* pResource)
{
    // The old tree goes first, so a resource that is then refused leaves this tree empty, not
    // unchanged.
    if (mppAnimCues || mpTreeResource)
        DeleteTree(handler);
    if (!pResource || !IsBuildable(*pResource))
        return false;

    // This reference is held until ReleaseTreeResource gives it back.
    pResource->Get();
    mpTreeResource = pResource;
    const u32 uiLeaves = pResource->mHeader.uiLeavesCount;
    const u32 uiBlenders = pResource->mHeader.uiBlenderCount;
    // One array holds both kinds: with 5 cues and 2 blenders, the blenders start at entry 5.
    // DeleteTree therefore frees only mppAnimCues.
    mppAnimCues = new ANAnimCue*[uiLeaves + uiBlenders];
    mppBlenders = reinterpret_cast<ANBlender**>(mppAnimCues + uiLeaves);
    for (u32 i = 0; i < uiLeaves; ++i)
        mppAnimCues[i] = new ANAnimCue();
    for (u32 i = 0; i < uiBlenders; ++i) {
        ANBlender* pBlender = mppBlenders[i] = new ANBlender();
        pBlender->muiParamsBlenderFlags = kAnimBlender_ModeLayer;
    }
    // A separate pass, because a blender may link to one with a higher index, which must exist by
    // then.
    for (u32 i = 0; i < uiBlenders; ++i)
        mppBlenders[i]->Initialize(handler, i, *this);

    for (u32 i = 0; i < uiLeaves; ++i) {
        ANAnimCue* pCue = mppAnimCues[i];
        pCue->muiNodeFlags |= ANNodeFlags_e(i);
        pCue->muiNodeCRC = pResource->mCuesCRCTable.GetCount() > i
                               ? pResource->mCuesCRCTable.FindCRC(i)
                               : kRZNoCRC;
        const RZBlendTreeAnim& leaf = pResource->mpAnimsInfo[i];
        ANBlender* pParent = mppBlenders[leaf.uiParentBlenderIndex];
        // Has to follow the blenders' Initialize, which clears all child slots.
        pParent->mppChildren[leaf.uiChildNumber] = pCue;
        // The parent's flags are applied again because the slot was still empty, and so skipped,
        // the first time.
        pParent->SetUpdateChildren(handler, pParent->muiParamsBlenderFlags, false);
        pParent->SetMoveChildren(pParent->muiParamsBlenderFlags);
    }
    return true;
}

bool ANTree::Copy(ANAnimationHandler& handler, const ANTree& other)
{
    return other.mpTreeResource && InitializeFromResource(handler, other.mpTreeResource);
}

ANAnimBuffer* ANTree::GetBuffer(ANAnimationHandler& handler)
{
    // The buffer is fetched on first use and kept. A blend tree takes the root buffer and resets
    // it to the model, so it has a pose before any child is evaluated.
    if (!mpRootBuffer) {
        if (GetType() == kANTreeType_Blend) {
            mpRootBuffer = Buffer::GetBufferRoot(handler);
            Buffer::ResetToModel(handler, mpRootBuffer);
        } else {
            mpRootBuffer = Buffer::GetBufferFromMemory(handler, true);
        }
    }
    return mpRootBuffer;
}

ANAnimCue* ANTree::AnimCueGet(u32 uiIndex) const
{
    return uiIndex < AnimCueGetCount() ? mppAnimCues[uiIndex] : nullptr;
}

u32 ANTree::AnimCueGetCount() const
{
    // Also 0 for a tree that isn't built, which makes AnimCueGet return null for any index.
    return mpTreeResource && mppAnimCues ? mpTreeResource->mHeader.uiLeavesCount : 0;
}

ANBlender* ANTree::BlenderGet(u32 uiIndex) const
{
    return uiIndex < BlenderGetCount() ? mppBlenders[uiIndex] : nullptr;
}

u32 ANTree::BlenderGetCount() const
{
    return mpTreeResource && mppAnimCues ? mpTreeResource->mHeader.uiBlenderCount : 0;
}

ANBlender* ANTree::GetRootBlender() const
{
    // Blender order matters in the resource: the root is the last one.
    const u32 uiCount = BlenderGetCount();
    return uiCount ? mppBlenders[uiCount - 1] : nullptr;
}

void ANTree::DeleteTree(ANAnimationHandler& handler)
{
    // Both counts are taken up front, as they fall to 0 once the array pointer is cleared.
    const u32 uiLeaves = AnimCueGetCount();
    const u32 uiBlenders = BlenderGetCount();
    for (u32 i = 0; i < uiLeaves; ++i) {
        // A cue is stopped while the handler and the other nodes are still there, then deleted.
        mppAnimCues[i]->Stop(handler, true);
        delete mppAnimCues[i];
    }
    for (u32 i = 0; i < uiBlenders; ++i)
        delete mppBlenders[i];
    delete[] mppAnimCues;
    mppAnimCues = nullptr;
    mppBlenders = nullptr;
    ReleaseTreeResource();
}

void ANTree::Terminate(ANAnimationHandler& handler)
{
    ANAnimationMgr::TreeUnregister(this);
    if (mpTreeResource)
        DeleteTree(handler);
}

void ANTree::ReleaseTreeResource()
{
    RZSafeRelease(mpTreeResource);
}
