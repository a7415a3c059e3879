#include "Engine/Physic/PSPhysicMgr.h"

#include "Engine/Physic/Collision/PSCollisionMap.h"

void PSPhysicMgr::Register(PSCollisionMap* pMap)
{
    ++muiColMapDeletionCount;
    mMapsList.PushFront(pMap);
    pMap->mpNode = mDbvtMaps.Add(pMap->GetBounds(), pMap);
}

void PSPhysicMgr::Unregister(PSCollisionMap* pMap)
{
    if (!mMapsList.Remove(pMap))
        return;
    ++muiColMapDeletionCount;
    mDbvtMaps.Remove(std::exchange(pMap->mpNode, nullptr));
}

void PSPhysicMgr::GetPrimitivesInSphere(const PSGetPrimInVolume& in, u32& uiNbTriangles,
                                        u32& uiNbEnvColPrims, u32& uiNbInstances)
{
    uiNbTriangles = uiNbEnvColPrims = uiNbInstances = 0;
    mDbvtMaps.ForEachInBox(in.sphere.ToAABB(), [&](PSCollisionMap* pMap) {
        u32 uiTriangles = 0, uiPrims = 0, uiInstances = 0;
        pMap->GetPrimitivesInVolume(in, uiNbTriangles, uiNbEnvColPrims, uiNbInstances, uiTriangles,
                                    uiPrims, uiInstances);
        uiNbTriangles += uiTriangles;
        uiNbEnvColPrims += uiPrims;
        uiNbInstances += uiInstances;
        return uiNbTriangles < in.uiMaxNb;
    });
}
