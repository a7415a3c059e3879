/*
 * Keeps the environment's maps in a list and a bounding volume tree, and gathers primitives from
 * them for queries. A sphere query finds its maps through the tree, while a view query goes
 * through the list; both let one map after another add to the same outputs and sum up the counts.
 * Unregistering takes a map out of both structures at once, but its contacts may have to wait for
 * the end of a walk.
 */
#include "Engine/Physic/PSPhysicMgr.h"

#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"

namespace {

// An output that was not asked for stays null; moved on, it would look like a real buffer.
template <class T>
T* Skip(T* pOutput, u32 uiCount)
{
    return pOutput ? pOutput + uiCount : nullptr;
}

/// A request for the room that another has left.
PSGetPrimitivesFromViewRequest GetRest(const PSGetPrimitivesFromViewRequest& request)
{
    // The differences are unsigned, so no count may exceed its maximum. With room for 100
    // triangles and 30 written, the rest has room for 70 and starts at element 30. Clip flags run
    // parallel to the triangles and move by the same count.
    const u32 uiTriangles = request.muiColPrimCount;
    const u32 uiPrims = request.muiUniquePrimCount;
    const u32 uiInstances = request.muiInstancePrimCount;
    return {.muiColPrimMax = request.muiColPrimMax - uiTriangles,
            .muiColPrimUniqueMax = request.muiColPrimUniqueMax - uiPrims,
            .muiColPrimInstanceMax = request.muiColPrimInstanceMax - uiInstances,
            .muiCollisionFlags = request.muiCollisionFlags,
            .mpColPrimData = request.mpColPrimData + uiTriangles,
            .mppUniqueColPrimData = Skip(request.mppUniqueColPrimData, uiPrims),
            .mppInstanceColPrimData = Skip(request.mppInstanceColPrimData, uiInstances),
            .mpuiColPrimClipFlags = Skip(request.mpuiColPrimClipFlags, uiTriangles)};
}

/// A request that gave no room for shapes has not run out of it.
bool IsUsedUp(const PSGetPrimitivesFromViewRequest& request)
{
    // A count of 0 against a maximum of 0 is not filled, so shapes without room do not end the
    // search. For triangles the same numbers do end it.
    const auto isFilled = [](u32 uiCount, u32 uiMax) { return uiCount != 0 && uiCount >= uiMax; };
    return request.muiColPrimCount >= request.muiColPrimMax ||
           isFilled(request.muiUniquePrimCount, request.muiColPrimUniqueMax) ||
           isFilled(request.muiInstancePrimCount, request.muiColPrimInstanceMax);
}

} // namespace

void PSPhysicMgr::Register(PSCollisionMap* pMap)
{
    ++muiColMapDeletionCount;
    mMapsList.PushFront(pMap);
    // The node is kept in the map because Unregister needs it to find the entry in the tree.
    pMap->mpNode = mDbvtMaps.Add(pMap->GetBounds(), pMap);
}

void PSPhysicMgr::Unregister(PSCollisionMap* pMap)
{
    // A map that is not in the list is ignored, so a second call does nothing.
    if (!mMapsList.Remove(pMap))
        return;
    ++muiColMapDeletionCount;
    mDbvtMaps.Remove(std::exchange(pMap->mpNode, nullptr));

    // The logic may switch an environment off while the solver holds on to its contacts.
    const auto dropContacts = [](PSPhysicMgr& physicMgr, void* pSubject) {
        // The handle is read when the change is applied, so a map unregistered during a walk must
        // live until that walk ends.
        physicMgr.mpManifoldMgr->RemoveContactPointsEnvRef(
            static_cast<PSCollisionMap*>(pSubject)->mhEnvHandle);
    };
    WhenSafe({dropContacts, pMap});
}

void PSPhysicMgr::GetPrimitivesInSphere(const PSGetPrimInVolume& in, u32& uiNbTriangles,
                                        u32& uiNbEnvColPrims, u32& uiNbInstances)
{
    uiNbTriangles = uiNbEnvColPrims = uiNbInstances = 0;
    mDbvtMaps.ForEachInBox(in.sphere.ToAABB(), [&](PSCollisionMap* pMap) {
        u32 uiTriangles = 0, uiPrims = 0, uiInstances = 0;
        // The map receives the totals so far and reports its own share separately; the totals grow
        // only after it is done.
        pMap->GetPrimitivesInVolume(in, uiNbTriangles, uiNbEnvColPrims, uiNbInstances, uiTriangles,
                                    uiPrims, uiInstances);
        uiNbTriangles += uiTriangles;
        uiNbEnvColPrims += uiPrims;
        uiNbInstances += uiInstances;
        // Triangles alone are held against the limit: with uiMaxNb at 64, maps that give 40 and 24
        // reach it, however many shapes came along.
        return uiNbTriangles < in.uiMaxNb;
    });
}

bool PSPhysicMgr::GetEnvPrimitiveFromView(const BUMatrix& view, const BUMatrix& projection,
                                          PSGetPrimitivesFromViewRequest& request)
{
    // Cleared before the test for an output, so the caller finds zeros even when nothing is
    // gathered.
    request.muiColPrimCount = request.muiUniquePrimCount = request.muiInstancePrimCount = 0;
    if (!request.mpColPrimData)
        return false;

    BUPlane planes[kClipPlane_Count];
    (view * projection).ComputeClipPlanes(planes);
    // The camera looks along its own z axis, which in the world is the view's third column: its
    // third row is that only for a camera turned about no axis but z.
    const BUVector3 vLookAt(view.Right().z, view.Up().z, view.At().z);
    for (PSCollisionMap* pMap : mMapsList) {
        PSGetPrimitivesFromViewRequest part = GetRest(request);
        part.mpClippingPlanes = planes;
        part.muiNbPlanes = kClipPlane_Count;
        part.mvCamLookAt = vLookAt;
        part.mbVisibleOnly = true;
        pMap->GetPrimitivesFromView(part);

        // The part's counts cover this map alone. Once they are added, GetRest places the next
        // map's output directly behind this one's.
        request.muiColPrimCount += part.muiColPrimCount;
        request.muiUniquePrimCount += part.muiUniquePrimCount;
        request.muiInstancePrimCount += part.muiInstancePrimCount;
        if (IsUsedUp(part))
            break;
    }
    return request.muiColPrimCount != 0;
}
