/*
 * Runs the visibility pass and owns the cameras and simple spheres that callers know by handle. A
 * pass holds the tree's lock throughout, brings the entries, tree and camera array up to date,
 * then clips camera by camera and leaves the results in each camera for the getters to hand out.
 * Raycast and shadow queries use the same broad phase with planes alone, and collect environment
 * pieces into the caller's buffer.
 */
#include "Engine/Graphics/Clipping/GRClippingMgr.h"

#include "Engine/Graphics/Clipping/GRClipCamWorkData.h"
#include "Platform/Assert.h"

#include <algorithm>

namespace {

constexpr u32 kMaxRaycastMeshes = 768;
constexpr u32 kMaxShadowMeshes = 512;
constexpr u32 kMaxQueryInstances = 256;

using PieceList = GRClipCamWorkData::List<GRClippableEnv*>;

/// Copies the pieces to the front of the buffer, and leaves the buffer as what follows them.
std::span<GRClippableEnv*> CopyOut(const PieceList& pieces, std::span<GRClippableEnv*>& buffer)
{
    // It is all or nothing: a list too long for the buffer gives an empty span and leaves the
    // buffer whole for the next list.
    if (pieces.GetCount() >= buffer.size())
        return {};
    const std::span<GRClippableEnv*> copy = buffer.first(pieces.GetCount());
    std::copy(pieces.begin(), pieces.end(), copy.begin());
    buffer = buffer.subspan(copy.size());
    return copy;
}

} // namespace

GRClippingMgrBC::GRClippingMgrBC()
{
    GRClippableSimpleSphere::StaticInit();
    GRClipTreeNode::StaticInit();
}

GRClippingMgrBC::~GRClippingMgrBC()
{
    // A freed camera leaves a null in the array until the next sort, which delete accepts.
    for (GRClipCam* pCamera : mpClipCamsArray)
        delete pCamera;
    for (u32 i = 0; i < mSimpleSphereHandles.GetCapacity(); ++i)
        delete mSimpleSphereHandles.GetObjInSlot(i);
}

GRClippingMgr::GRClippingMgr()
{
    gpClippingMgrPtr = this;
}

GRClippingMgr::~GRClippingMgr()
{
    // Clippables reach the lock and the entry arrays through this pointer, so they must be
    // unregistered before it is cleared.
    gpClippingMgrPtr = nullptr;
}

void GRClippingMgrImp::Clip()
{
    const BUScopedLock lock(mClipTreeCritical);
    // The order matters: the tree's update gives newly inserted entries their place before any
    // camera walks it, and the sort removes the nulls that the loop would otherwise dereference.
    ManageEntryArrays();
    mClipTree.Update();
    SortCameras();
    for (GRClipCam* pCamera : mpClipCamsArray)
        ClipCamera(*pCamera);
}

void GRClippingMgrBC::ManageEntryArrays()
{
    GRForDynamicClipClasses([this]<class Entry> { GetEntryArray<Entry>().Defrag(); });
    GetEntryArray<GRClipEntryBoxEnv>().Defrag();
    // The reset comes once a pass, before the first camera, because an object's nearest distance
    // and visible bits are gathered over all cameras.
    GRForClipClasses<GRClipEntrySphereObj, GRClipEntrySimpleSphere, GRClipEntryBoxObj>(
        [this]<class Entry> { GetEntryArray<Entry>().FrameReset(); });
}

void GRClippingMgrBC::SortCameras()
{
    // Closes the gaps in place and keeps the order. With A, null, B the count is 1 when B is
    // reached, so B moves from place 2 to place 1 and its index follows; the stale last place is
    // then cut off.
    u32 uiCount = 0;
    for (GRClipCam* pCamera : mpClipCamsArray) {
        if (pCamera) {
            pCamera->muiIdx = uiCount;
            mpClipCamsArray[uiCount++] = pCamera;
        }
    }
    mpClipCamsArray.SetCount(uiCount);
}

void GRClippingMgrBC::ClipCamera(GRClipCam& camera)
{
    u32 uiObjCount = 0;
    GRForDynamicClipClasses([&]<class Entry> { uiObjCount += GetEntryArray<Entry>().GetCount(); });
    // These counts are upper bounds. The broad phase puts a node in at most one of its lists, so
    // the number of nodes is enough for each.
    GRClipCamWorkData work(mClipTree.muiNodeCount, uiObjCount,
                           GetEntryArray<GRClipEntryBoxEnv>().GetCount());

    GRPrecalcClipCam record;
    camera.BeginClip(record);
    camera.SelectOccluders(mOccluderList);
    // The broad phase builds its starting masks from the record's planes and occluders, so both
    // must be chosen by now. The object step then works on the node lists it leaves in the work
    // data.
    mClipTree.BroadPhase(record, work);
    mClipTree.ProcessObjMain(camera, work);
    camera.EndClip();
    // The work data ends with this call, so whatever the getters return later has to be written to
    // the camera here.
    work.WriteResults(camera.mClipResults);
}

ClipCamHandle GRClippingMgrBC::AllocClipCam()
{
    const BUScopedLock lock(mClipTreeCritical);
    // Zero is the answer when no handle is left, tested before anything is created so that there
    // is nothing to undo.
    if (mClipCamHandles.GetNbFree() == 0)
        return 0;

    // Reuses a gap or else makes one at the end, so the search below cannot fail. With A, null, C
    // the new camera gets index 1.
    if (!mpClipCamsArray.Contains(nullptr))
        mpClipCamsArray.Append(nullptr);
    auto* pCamera = new GRClipCam;
    pCamera->muiIdx = mpClipCamsArray.LinearFind(nullptr);
    mpClipCamsArray[pCamera->muiIdx] = pCamera;
    return pCamera->muiHandle = mClipCamHandles.GetHandle(pCamera);
}

void GRClippingMgrBC::FreeClipCam(ClipCamHandle hCam)
{
    const BUScopedLock lock(mClipTreeCritical);
    if (const GRClipCam* pCamera = GetClipCam(hCam)) {
        mClipCamHandles.FreeHandle(hCam);
        // Each camera's index is its place in the array, kept so by every sort.
        BUAssert(mpClipCamsArray[pCamera->muiIdx] == pCamera);
        // The place is nulled and not closed up, as moving the later cameras would make their
        // indices wrong until the next sort.
        delete std::exchange(mpClipCamsArray[pCamera->muiIdx], nullptr);
    }
}

std::span<GRObjClipResult> GRClippingMgrBC::GetVisibleClippableObjs(GRClipObjType_e eType,
                                                                    ClipCamHandle hCam) const
{
    // The span is a view of the camera's own results, which the next pass rewrites. An unknown
    // handle gives an empty span.
    if (const GRClipCam* pCamera = GetClipCam(hCam))
        return pCamera->mClipResults.mVisibleObjs[eType];
    return {};
}

std::span<GRClippableEnv*> GRClippingMgrBC::GetVisibleEnvMeshes(ClipCamHandle hCam) const
{
    if (const GRClipCam* pCamera = GetClipCam(hCam))
        return pCamera->mClipResults.mVisibleEnv[GRClipEnvType_Mesh];
    return {};
}

std::span<GRClippableEnv*> GRClippingMgrBC::GetVisibleEnvInstances(ClipCamHandle hCam) const
{
    if (const GRClipCam* pCamera = GetClipCam(hCam))
        return pCamera->mClipResults.mVisibleEnv[GRClipEnvType_Instance];
    return {};
}

ClippableSphereHandle GRClippingMgrBC::RegisterSimpleSphere(const BUVector3& vCentre, float fRadius)
{
    const BUScopedLock lock(mClipTreeCritical);
    if (mSimpleSphereHandles.GetNbFree() == 0)
        return 0;

    auto* pSphere = new GRClippableSimpleSphere;
    // Register and SetBoundingVolume take the lock again, so it must allow re-entry by its holder.
    // Holding it across both keeps a pass from seeing the sphere as a point at the origin.
    pSphere->Register(GRClipObjType_SimpleSphere);
    pSphere->SetBoundingVolume({vCentre, fRadius});
    return mSimpleSphereHandles.GetHandle(pSphere);
}

void GRClippingMgrBC::UnregisterSimpleSphere(ClippableSphereHandle hSphere)
{
    const BUScopedLock lock(mClipTreeCritical);
    if (GRClippableSimpleSphere* pSphere = GetSimpleSphere(hSphere)) {
        // Has to come before the delete, since the entry refers back to its owner.
        pSphere->Unregister();
        mSimpleSphereHandles.FreeHandle(hSphere);
        delete pSphere;
    }
}

void GRClippingMgrBC::RegisterOccluder(GROcclusionPrim* pPrim, u32 uiRenderCamMask)
{
    const BUScopedLock lock(mClipTreeCritical);
    // A primitive that already has an occluder is left as it is, and the mask given here is then
    // ignored.
    if (!pPrim->pClipOccluder)
        mOccluderList.AddOccluder(pPrim, uiRenderCamMask);
}

void GRClippingMgrBC::UnregisterOccluder(GROcclusionPrim* pPrim)
{
    const BUScopedLock lock(mClipTreeCritical);
    mOccluderList.RemoveOccluder(pPrim);
}

GRClipRaycastResults GRClippingMgrBC::ClipForRaycast(std::span<GRClippableEnv*> buffer,
                                                     std::span<const BUPlane> planes)
{
    return FindEnvPieces(buffer, planes, kMaxRaycastMeshes);
}

GRClipShadowResults GRClippingMgrBC::ClipForProjectedShadows(std::span<GRClippableEnv*> buffer,
                                                             std::span<const BUPlane> planes)
{
    return FindEnvPieces(buffer, planes, kMaxShadowMeshes);
}

GRClipRaycastResults GRClippingMgrBC::FindEnvPieces(std::span<GRClippableEnv*> buffer,
                                                    std::span<const BUPlane> planes,
                                                    u32 uiMaxMeshes)
{
    const BUScopedLock lock(mClipTreeCritical);
    GRPrecalcClipCam query{.planes = planes};
    GRClipCamWorkData work(mClipTree.muiNodeCount);
    mClipTree.BroadPhase(query, work);

    PieceList meshes(uiMaxMeshes);
    PieceList instances(kMaxQueryInstances);
    const auto Collect = [&](const GRClipTreeNode& node, u32 uiFrustumMask) {
        for (const GRClipEntryBoxEnv& entry : node.GetEntries<GRClipEntryBoxEnv>()) {
            const bool bMesh = entry.uiType == GRClipEnvType_Mesh;
            PieceList& list = bMesh ? meshes : instances;
            // A full list takes no more, so pieces beyond the limit are dropped in the order of
            // the walk. The entry's render mask is not consulted: a query also finds pieces that
            // no camera would consider.
            if (list.GetCount() < (bMesh ? uiMaxMeshes : kMaxQueryInstances) &&
                !query.IsCulled(entry.boundingVolume, uiFrustumMask))
                list.Append(static_cast<GRClippableEnv*>(entry.pOwner));
        }
    };
    // These nodes lie inside all the planes, so no plane is left to test their entries against.
    // The partly visible ones below test only the planes that cut the node's box.
    for (const GRClipTreeNode* pNode : work.mVisibleNodes)
        Collect(*pNode, 0);
    for (const auto& partial : work.mPartiallyVisibleNodes)
        Collect(*partial.pNode, partial.uiFustrumMask);

    // Braces evaluate from left to right, so the meshes take the front and the instances what
    // remains. With room for 100, 60 meshes leave 40 places; 50 instances then do not fit and
    // their span is empty.
    return {CopyOut(meshes, buffer), CopyOut(instances, buffer)};
}
