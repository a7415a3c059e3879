/*
 * Finds the navigation triangle nearest to a point, or met by a ray, across the maps registered at
 * the moment. A dynamic bounding volume tree picks the maps whose boxes meet the search volume; a
 * callback then searches each of them and keeps the best answer, which also narrows the search in
 * the maps after it. Registration and searches share one lock, held until the result has been
 * read.
 */
#include "Engine/NavMesh/NMNavMeshMgr.h"

#include "Engine/NavMesh/NMNavMeshMap.h"
#include "Engine/Physic/PSRequestUtils.h"
#include "Platform/Assert.h"

#include <cmath>

namespace {

/// Asks map after map, each for something better than what the earlier ones had.
class NMFindNearestCallback : public BUDynCollideCallback<NMNavMeshMap> {
public:
    // A valid index replaces the best without a comparison of distances, so Search must report
    // only what is at least as good as the answers before it.
    bool Process(const BUDbvtNode<NMNavMeshMap>* pNode) final
    {
        NMNavOctreeInfo found;
        Search(*pNode->GetObject(), found);
        if (found.uiPrimIndex != kNavIndexNone) {
            mBest = found;
            mhEnvironmentHandle = pNode->GetObject()->GetEnvHandle();
        }
        return true;
    }

    u32 GetResult(EnvironmentHandle& hOutEnv, u32& uiOutMesh) const
    {
        hOutEnv = mhEnvironmentHandle;
        uiOutMesh = mBest.uiNavMeshIndex;
        return mBest.uiPrimIndex;
    }

private:
    virtual void Search(const NMNavMeshMap& map, NMNavOctreeInfo& found) = 0;

    EnvironmentHandle mhEnvironmentHandle = kEnvironmentHandleInvalid;
    NMNavOctreeInfo mBest;
};

class NMFindNearestTriIdxFromPointCallback final : public NMFindNearestCallback {
public:
    NMFindNearestTriIdxFromPointCallback(const BUVector3& vPos, float fMaxDistance)
        : mvPos(vPos), mfMaxDistance(fMaxDistance)
    {
    }

private:
    void Search(const NMNavMeshMap& map, NMNavOctreeInfo& found) override
    {
        // A map looks for what is strictly nearer, but between maps the later wins a tie.
        float fDistance = std::nextafter(mfMaxDistance, kfFloatMax);
        map.FindNearestTriIdxFromPoint(kNavIndexNone, mvPos, fDistance, found);
        // If the limit is 5 and a map finds a triangle at 3, the next map can still win with one
        // at exactly 3. BUMin keeps the limit from creeping up by the nextafter step when a map
        // finds nothing.
        mfMaxDistance = BUMin(mfMaxDistance, fDistance);
    }

    BUVector3 mvPos;
    float mfMaxDistance;
};

class NMFindNearestTriIdxFromRayCallback final : public NMFindNearestCallback {
public:
    NMFindNearestTriIdxFromRayCallback(const BUVector3& vStart, const BUVector3& vEnd)
        : mvStart(vStart), mvLine(vEnd - vStart)
    {
    }

private:
    void Search(const NMNavMeshMap& map, NMNavOctreeInfo& found) override
    {
        map.FindTriIdxFromRay(kNavIndexNone, mvStart, mvLine, kNavIndexNone, true, mfK, found);
    }

    BUVector3 mvStart;
    BUVector3 mvLine;
    // A member, so that what one map leaves here is what the next one starts with.
    float mfK = 1.0f;
};

} // namespace

NMNavMeshMap* NMNavMeshMgr::Register(NMNavMeshMap* pMap)
{
    const BUScopedLock lock(mLock);
    BUAssert(!pMap->GetNode()); // Once, until Unregister: a second node would outlive the map.
    mNMMapsList.PushFront(pMap);
    // The box is read here and the node is not moved later, so the octree has to be final before
    // the map registers.
    if (pMap->GetRoot())
        pMap->SetNode(mDbvtNMMaps.Add(pMap->GetRoot()->box.ToAABB(), pMap));
    return pMap;
}

void NMNavMeshMgr::Unregister(NMNavMeshMap* pMap)
{
    const BUScopedLock lock(mLock);
    mNMMapsList.Remove(pMap);
    if (pMap->GetNode())
        mDbvtNMMaps.Remove(pMap->GetNode());
    // Register asserts that there is no node, so clearing it lets the map come back.
    pMap->SetNode(nullptr);
}

u32 NMNavMeshMgr::FindNearestTriIdxFromPoint(const BUVector3& vPos, float fMaxDistance,
                                             EnvironmentHandle& hOutEnv, u32& uiOutMesh)
{
    NMFindNearestTriIdxFromPointCallback callback(vPos, fMaxDistance);
    const BUScopedLock lock(mLock);
    mDbvtNMMaps.Collide(BUSphere{vPos, fMaxDistance}.ToAABB(), callback);
    return callback.GetResult(hOutEnv, uiOutMesh);
}

u32 NMNavMeshMgr::FindNearestTriIdxFromRay(const BUVector3& vStart, const BUVector3& vEnd,
                                           EnvironmentHandle& hOutEnv, u32& uiOutMesh)
{
    BUAABB volume;
    PSRequestUtils::FillRaycastVolume(volume, vStart, vEnd, 0.0f);
    NMFindNearestTriIdxFromRayCallback callback(vStart, vEnd);
    const BUScopedLock lock(mLock);
    mDbvtNMMaps.Collide(volume, callback);
    return callback.GetResult(hOutEnv, uiOutMesh);
}
