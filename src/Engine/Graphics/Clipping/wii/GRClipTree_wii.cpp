// The object pass: one camera's verdict on each entry of the nodes that the broad phase sorted.

#include "Engine/Graphics/Clipping/GRClipCam.h"
#include "Engine/Graphics/Clipping/GRClipCamWorkData.h"
#include "Engine/Graphics/Clipping/GRClipTree.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Platform/Assert.h"

namespace {

float DistanceTo(const BUSphere& sphere, const BUVector3& vPoint)
{
    // Measured to the surface, and 0 inside: with a radius of 5, a point 8 from the centre gives
    // 3, and one 3 away gives 0.
    return BUMax(Distance(vPoint, sphere.mOrigin) - sphere.mfRadius, 0.0f);
}

float DistanceTo(const BUBox& box, const BUVector3& vPoint)
{
    // How far the point lies beyond the box on each axis, with negative values raised to 0. Half
    // sizes of 1 and an offset of (4, 5, 0) give (3, 4, 0), so a distance of 5.
    return Length(Max(Abs(box.mOrigin - vPoint) - Abs(box.mHalfDims), kvZero));
}

void LowerTo(float& fNearest, float fDistance)
{
    if (fDistance < fNearest)
        fNearest = fDistance;
}

// Holds what stays the same while one camera goes through its nodes. The verdicts are written into
// the entries themselves, where those of several cameras add up: flags are only ORed in and
// distances only lowered.
class ObjectPass {
public:
    ObjectPass(const GRClipCam& camera, GRClipCamWorkData& work)
        : mCamera(*camera.mpPrecalcData), mWork(work), muiFullRenderMask(camera.muiRenderCamMask),
          muiClipCamBit(static_cast<u16>(1u << camera.muiIdx))
    {
        // The camera's index becomes a bit of a u16, which has room for exactly the 16 cameras
        // allowed.
        BUAssert(camera.muiIdx < GRClippingMgrBC::kMaxClipCams);
    }

    void ProcessPartiallyVisibleNode(const GRClipTreeNode& node, u32 uiFrustumMask,
                                     u32 uiOccluderMask)
    {
        GRForClipClasses<GRClipEntrySphereObj, GRClipEntrySphere, GRClipEntryBoxObj,
                         GRClipEntrySimpleSphere, GRClipEntryBox, GRClipEntryBoxEnv>(
            [&]<class Entry> { ProcessList<Entry>(node, uiFrustumMask, uiOccluderMask); });
    }

    void ProcessFullyVisibleNode(const GRClipTreeNode& node)
    {
        // Empty masks leave no plane or occluder to test, so each entry that shares a render
        // camera with this one counts as seen. Environment boxes have their own loop because of
        // the size test.
        GRForClipClasses<GRClipEntrySphereObj, GRClipEntryBoxObj, GRClipEntrySimpleSphere,
                         GRClipEntrySphere, GRClipEntryBox>(
            [&]<class Entry> { ProcessList<Entry>(node, 0, 0); });

        // Compares squares, which saves the root. With a threshold of 2, an instance with half
        // sizes (1, 1, 1) has 3 against 4 and is left out. Meshes are kept at any size.
        const float fMinSqrSize = BUSqr(mCamera.fEnvInstanceRenderThreshold);
        for (GRClipEntryBoxEnv& entry : node.GetEntries<GRClipEntryBoxEnv>()) {
            const BUVector3& vSize = entry.boundingVolume.mHalfDims;
            const bool bTooSmall =
                entry.uiType == GRClipEnvType_Instance && Dot(vSize, vSize) < fMinSqrSize;
            if (!bTooSmall && (entry.uiRenderCamMask & muiFullRenderMask))
                OnSeen(entry);
        }
    }

    /// Unseen objects still need their distance, which decides how often they are updated.
    void ProcessUnseenNode(const GRClipTreeNode& node, bool bOccluded)
    {
        GRForClipClasses<GRClipEntrySphereObj, GRClipEntryBoxObj>([&]<class Entry> {
            for (Entry& entry : node.GetEntries<Entry>()) {
                if (!(entry.uiRenderCamMask & mCamera.uiRenderMask))
                    continue;
                if (bOccluded)
                    entry.uiOccludedFlags |= mCamera.uiRenderMask;
                LowerTo(entry.fNearHiddenDistance,
                        DistanceTo(entry.boundingVolume, mCamera.refPos));
            }
        });
    }

private:
    template <class Entry>
    void ProcessList(const GRClipTreeNode& node, u32 uiFrustumMask, u32 uiOccluderMask)
    {
        for (Entry& entry : node.GetEntries<Entry>()) {
            if (!(entry.uiRenderCamMask & mCamera.uiRenderMask))
                continue;
            // Comes before the tests, so even an object that this camera goes on to see gets a
            // hidden distance.
            if constexpr (Entry::kIsObject)
                LowerTo(entry.fNearHiddenDistance, ScaledDistance(entry));
            // An object outside the frustum is not marked as occluded; that flag is for those
            // which an occluder hides.
            if (mCamera.IsCulled(entry.boundingVolume, uiFrustumMask))
                continue;

            const u32 uiOccluder = mCamera.FindOccluder(entry.boundingVolume, uiOccluderMask);
            if (uiOccluder == GRPrecalcClipCam::kNoOccluder) {
                OnSeen(entry);
                continue;
            }
            // Only the first occluder found gets the credit, even if others hide the entry too.
            ++mCamera.iOccluderStats[uiOccluder];
            if constexpr (Entry::kIsObject)
                entry.uiOccludedFlags |= mCamera.uiRenderMask;
        }
    }

    // The general case. For simple spheres and environment boxes, overload resolution prefers the
    // plain functions below, as a non-template wins over an equally good template.
    template <class Entry>
    void OnSeen(Entry& entry)
    {
        const float fDistance = ScaledDistance(entry);
        mWork.mWorkEntryObjResults.Append({&entry, fDistance});
        if constexpr (Entry::kIsObject) {
            entry.uiVisibleFlags |= mCamera.uiRenderMask;
            // One bit for each clip camera, while uiVisibleFlags collects the bits of render
            // cameras.
            entry.uiSeenByClipCams |= muiClipCamBit;
            LowerTo(entry.fNearVisibleDistance, fDistance);
        }
    }

    // Simple spheres enter no result list; their flags are the whole answer.
    void OnSeen(GRClipEntrySimpleSphere& entry) { entry.uiVisibleFlags |= mCamera.uiRenderMask; }
    void OnSeen(GRClipEntryBoxEnv& entry) { mWork.mWorkEnvResults.Append(&entry); }

    template <class Entry>
    float ScaledDistance(const Entry& entry) const
    {
        return DistanceTo(entry.boundingVolume, mCamera.refPos) * mCamera.fFoVDistanceMultiplier;
    }

    GRPrecalcClipCam& mCamera;
    GRClipCamWorkData& mWork;
    u32 muiFullRenderMask;
    u16 muiClipCamBit;
};

} // namespace

void GRClipTreeImp::ProcessObjMain(const GRClipCam& camera, GRClipCamWorkData& work)
{
    ObjectPass pass(camera, work);
    // Each of these nodes brings the planes and occluders that are still undecided for it, so its
    // entries are tested against those alone.
    for (const auto& [pNode, uiFrustumMask, uiOccluderMask] : work.mPartiallyVisibleNodes)
        pass.ProcessPartiallyVisibleNode(*pNode, uiFrustumMask, uiOccluderMask);
    for (const GRClipTreeNode* pNode : work.mVisibleNodes)
        pass.ProcessFullyVisibleNode(*pNode);
    for (const GRClipTreeNode* pNode : work.mFustrumCulledNodes)
        pass.ProcessUnseenNode(*pNode, false);
    for (const GRClipTreeNode* pNode : work.mOccludedNodes)
        pass.ProcessUnseenNode(*pNode, true);
}
