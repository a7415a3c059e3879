#include "Engine/Graphics/Clipping/GRClipTree.h"

#include "Engine/Graphics/Clipping/GRClipCamWorkData.h"
#include "Engine/Graphics/Clipping/GRPrecalcClipCam.h"

namespace {

using NodeList = GRClipCamWorkData::List<const GRClipTreeNode*>;

u32 LowBits(size_t uiCount)
{
    return static_cast<u32>((u64{1} << uiCount) - 1);
}

/// Appends the subtree's nodes that have entries, parents first. Returns how many entries that is.
u32 AddNodesToArray(const GRClipTreeNode& node, NodeList& list)
{
    u32 uiEntries = node.muiObjCount;
    if (uiEntries != 0)
        list.Append(&node);
    for (const GRClipTreeNode* pChild : node.mpChildren) {
        if (pChild)
            uiEntries += AddNodesToArray(*pChild, list);
    }
    return uiEntries;
}

/// The planes of the mask, less those that the box lies wholly inside.
u32 PlanesCutting(const BUBox& box, const GRPrecalcClipCam& camera, u32 uiMask)
{
    for (u32 uiRest = uiMask; uiRest != 0; uiRest &= uiRest - 1) {
        const u32 uiIndex = std::countr_zero(uiRest);
        if ((-camera.planes[uiIndex]).IsCompletelyOutside(box))
            uiMask &= ~(1u << uiIndex);
    }
    return uiMask;
}

/// The occluders of the mask, less those that can hide no part of the box.
u32 OccludersOverlapping(const BUBox& box, const GRPrecalcClipCam& camera, u32 uiMask)
{
    for (u32 uiRest = uiMask; uiRest != 0; uiRest &= uiRest - 1) {
        const u32 uiIndex = std::countr_zero(uiRest);
        for (const BUPlane& plane : camera.occluders[uiIndex].planes) {
            if (plane.IsCompletelyOutside(box)) {
                uiMask &= ~(1u << uiIndex);
                break;
            }
        }
    }
    return uiMask;
}

void ProcessNode(const GRClipTreeNode& node, GRPrecalcClipCam& camera, GRClipCamWorkData& work,
                 u32 uiFrustumMask, u32 uiOccluderMask)
{
    // Without entries or a second child, the node's box is just its child's.
    if (node.muiObjCount != 0 || node.HasBothChildren()) {
        if (camera.IsCulled(node.mBBox, uiFrustumMask)) {
            if (camera.uiFlags & kClipCamFlag_Main)
                AddNodesToArray(node, work.mFustrumCulledNodes);
            return;
        }

        const u32 uiOccluder = camera.FindOccluder(node.mBBox, uiOccluderMask);
        if (uiOccluder != GRPrecalcClipCam::kNoOccluder) {
            // Only a render camera's hidden nodes are passed over later; a query's just count.
            const u32 uiListed = work.mOccludedNodes.GetCount();
            camera.iOccluderStats[uiOccluder] += AddNodesToArray(node, work.mOccludedNodes);
            if (!(camera.uiFlags & kClipCamFlag_Main))
                work.mOccludedNodes.Truncate(uiListed);
            return;
        }

        uiFrustumMask = PlanesCutting(node.mBBox, camera, uiFrustumMask);
        uiOccluderMask = OccludersOverlapping(node.mBBox, camera, uiOccluderMask);
        if (uiFrustumMask == 0 && uiOccluderMask == 0) {
            AddNodesToArray(node, work.mVisibleNodes);
            return;
        }
    }

    if (node.muiObjCount != 0)
        work.mPartiallyVisibleNodes.Append({&node, uiFrustumMask, uiOccluderMask});
    for (const GRClipTreeNode* pChild : node.mpChildren) {
        if (pChild)
            ProcessNode(*pChild, camera, work, uiFrustumMask, uiOccluderMask);
    }
}

} // namespace

void GRClipTree::BroadPhase(GRPrecalcClipCam& camera, GRClipCamWorkData& work) const
{
    for (const GRClipTreeNode* pRoot : {mpRoot, mpOldRoot}) {
        if (pRoot) {
            ProcessNode(*pRoot, camera, work, LowBits(camera.planes.size()),
                        LowBits(camera.occluders.size()));
        }
    }
}
