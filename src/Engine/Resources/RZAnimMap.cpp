/*
 * Translates an animation's bone or morph target numbers into places in one skeleton or mesh
 * object, and keeps the results per animation. GetMap searches a list by the target's CRC under
 * the lock and builds the map on a miss. The handler owns it until Terminate, so callers must not
 * delete it.
 */
#include "Engine/Resources/RZAnimMap.h"

#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZHierarchy.h"

namespace {

/// Copies have no name of their own, and share one map.
u32 GetMapKey(const GO3dObjBC* pObj)
{
    return pObj->miGOFlags & kGOFlag_Copy ? kRZNoCRC : pObj->muiGOCRC;
}

u8 ToMapEntry(u32 uiIndex)
{
    // A place of 255 or more, such as 300, is stored as kAbsent, so 254 is the last that can be
    // named.
    return static_cast<u8>(BUMin<u32>(uiIndex, RZAnimMap::kAbsent));
}

} // namespace

void RZAnimMap::Init(const RZHAnim* pAnim, const RZHierarchy* pHierarchy)
{
    muiResourceCRC = pHierarchy->GetCRC();
    mpuiMap.Allocate(pAnim->mAnimInfo.uiMaxBoneIndex);
    for (u32 i = 0; i < mpuiMap.GetCount(); ++i)
        mpuiMap[i] = ToMapEntry(pAnim->BoneGetHierarchyIndex(pHierarchy, i));
}

void RZAnimMap::Init(const RZHAnim* pAnim, const RZGeometry* pGeometry)
{
    muiResourceCRC = pGeometry->GetCRC();
    mpuiMap.Allocate(pAnim->mAnimInfo.uiMaxMorphTargetIndex);
    for (u32 i = 0; i < mpuiMap.GetCount(); ++i)
        mpuiMap[i] = ToMapEntry(pAnim->MorphGetGeoIndex(pGeometry, i));
}

void RZAnimMap::Init(const RZHAnim* pAnim, const GO3dObjBC* pObj)
{
    muiResourceCRC = GetMapKey(pObj);
    mpuiMap.Allocate(pAnim->mAnimInfo.uiMaxMorphTargetIndex);
    // Entries must start as absent, as each geometry fills only those still empty: if the first
    // two both have target 2, the first keeps it.
    mpuiMap.Fill(kAbsent);
    for (const GO3dObjGeomInfo& slot : pObj->GetInstanceInfo().mpGeomList) {
        for (u32 i = 0; slot.pGeometry && i < mpuiMap.GetCount(); ++i) {
            if (mpuiMap[i] == kAbsent)
                mpuiMap[i] = ToMapEntry(pAnim->MorphGetGeoIndex(slot.pGeometry, i));
        }
    }
}

RZAnimMap* RZAnimMapHandler::FindMap(const BUList<RZAnimMap>& maps, u32 uiCRC)
{
    for (RZAnimMap* pMap : maps) {
        if (pMap->muiResourceCRC == uiCRC)
            return pMap;
    }
    return nullptr;
}

template <class Target>
RZAnimMap* RZAnimMapHandler::FindOrAddMap(BUList<RZAnimMap>& maps, u32 uiCRC, const RZHAnim* pAnim,
                                          const Target* pTarget)
{
    // Held through both search and build; otherwise two threads could miss together and each add a
    // map.
    const BUScopedLock lock(mCSMaps);
    RZAnimMap* pMap = FindMap(maps, uiCRC);
    if (!pMap) {
        const BUScopedHeap heap(kMemoryHeap_Custom);
        pMap = new RZAnimMap;
        pMap->Init(pAnim, pTarget);
        maps.PushFront(pMap);
    }
    return pMap;
}

RZAnimMap* RZAnimMapHandler::GetMap(const RZHAnim* pAnim, const RZHierarchy* pHierarchy)
{
    return FindOrAddMap(mBonesMaps, pHierarchy->GetCRC(), pAnim, pHierarchy);
}

RZAnimMap* RZAnimMapHandler::GetMap(const RZHAnim* pAnim, const GO3dObjBC* pObj)
{
    return FindOrAddMap(mMorphsMaps, GetMapKey(pObj), pAnim, pObj);
}

void RZAnimMapHandler::Terminate()
{
    const BUScopedLock lock(mCSMaps);
    for (BUList<RZAnimMap>* pMaps : {&mBonesMaps, &mMorphsMaps}) {
        // The list is emptied as it is taken, so the destructor finds nothing to delete twice
        // after an earlier Terminate.
        for (RZAnimMap* pMap : std::exchange(*pMaps, {}))
            delete pMap;
    }
}
