// The 3D-object entries on geometry slots, levels of detail and sub-models.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <algorithm>

#include <cstring>

namespace {

/// Holds a usage of what a handle names; the handle 0xFFFFFFFF names nothing.
class ScopedResource : public RZHeld<> {
public:
    // The handle goes to the base unchanged. A caller for which 0 means no geometry turns it into
    // kResourceHandleInvalid beforehand, as SetGeometryByGeom does.
    explicit ScopedResource(ResourceHandle hResource) : RZHeld(hResource) {}

    // Tells a stale handle from a resource of another type; GetGeometry answers null for both, so
    // it cannot make that distinction.
    [[nodiscard]] bool Exists() const { return Get() != nullptr; }
    /// Null if it names none, or something else.
    [[nodiscard]] RZGeometry* GetGeometry() const
    {
        return Get() ? Get()->As<RZGeometry>() : nullptr;
    }
};

} // namespace

void GLAPI3dObj::SetGeometry(GameObjHandle hObj, GetObjParams* pParams, ResourceHandle hGeometry)
{
    // Slot 0 is the object's main geometry slot for the calls that take no slot id; they all
    // forward to a ByGeom form.
    SetGeometryByGeom(hObj, pParams, 0, hGeometry);
}

ResourceHandle GLAPI3dObj::GetGeometry(GameObjHandle hObj, GetObjParams* pParams)
{
    return GetGeometryByGeom(hObj, pParams, 0);
}

u32 GLAPI3dObj::GetNbLODs(GameObjHandle hObj, GetObjParams* pParams)
{
    return GetNbLODsByGeom(hObj, pParams, 0);
}

void GLAPI3dObj::SetGeometryByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                   ResourceHandle hGeometry)
{
    // A resource of another type empties the slot as no geometry does; a stale handle does not.
    const bool bNone = hGeometry == 0 || hGeometry == kResourceHandleInvalid;
    // Lives until the function returns, so the usage is held while every matching object takes the
    // geometry over.
    const ScopedResource resource(bNone ? kResourceHandleInvalid : hGeometry);
    // Handle 0 passes this test and empties the slot, while a handle whose resource is gone
    // returns here and leaves the objects as they were.
    if (!bNone && !resource.Exists())
        return;
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        obj.AllocateGeometryHierarchy(resource.GetGeometry(), GO3dObj::kKeepHierarchy, uiGeomId,
                                      true);
    });
}

ResourceHandle GLAPI3dObj::GetGeometryByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                             u32 uiGeomId)
{
    // One resolved object answers. No object and an empty slot both give kResourceHandleInvalid,
    // so a caller cannot tell them apart.
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const RZGeometry* pGeometry = pObj ? pObj->GetGeometry(uiGeomId) : nullptr;
    return pGeometry ? pGeometry->GetHandle() : kResourceHandleInvalid;
}

u32 GLAPI3dObj::GetNbLODsByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId)
{
    // Searches instead of resolving one object: those with nothing in the slot are passed over. If
    // the first two of three matching objects have it empty, the count comes from the third.
    const GO3dObj* pObj = GLAPIFindFirstObj<GO3dObj>(
        hObj, pParams, [&](const GO3dObj& obj) { return obj.GetGeometry(uiGeomId) != nullptr; });
    return pObj ? pObj->GetNbLODs(uiGeomId) : 0;
}

int GLAPI3dObj::AddAuxGeometry(GameObjHandle hObj, GetObjParams* pParams, ResourceHandle hGeometry)
{
    // Without a geometry there is nothing to add: the slot stays free and the answer is -1.
    const ScopedResource resource(hGeometry == 0 ? kResourceHandleInvalid : hGeometry);
    RZGeometry* pGeometry = resource.GetGeometry();
    // The object is looked up after the geometry has proved usable, and one object takes it,
    // because the returned slot id has meaning for that object alone.
    GO3dObj* pObj = pGeometry ? GLAPIResolveObj<GO3dObj>(hObj, pParams) : nullptr;
    return pObj ? pObj->AddAuxGeometry(pGeometry) : -1;
}

bool GLAPI3dObj::RemoveAuxGeometry(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId)
{
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj && pObj->RemoveAuxGeometry(uiGeomId);
}

void GLAPI3dObj::SetLODDistanceOverride(GameObjHandle hObj, GetObjParams* pParams, u32 uiLOD,
                                        float fDist)
{
    // The index goes straight into pfLODDistanceOverrides, so kMaxLODs itself is the first value
    // refused.
    if (uiLOD >= GO3dObjSourceInfo::kMaxLODs)
        return;
    // The object's own record: an instance's override never reaches its source.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        GO3dObjSourceInfo& info = obj.GetSourceInfo();
        // ClearLODDistanceOverrides takes the same lock, so a single override and a full clear
        // cannot interleave on one record.
        const BUScopedLock lock(info.mSpinLockRE);
        info.pfLODDistanceOverrides[uiLOD] = fDist;
    });
}

void GLAPI3dObj::ClearLODDistanceOverrides(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        GO3dObjSourceInfo& info = obj.GetSourceInfo();
        const BUScopedLock lock(info.mSpinLockRE);
        // The entries go back to the kNoOverride marker and not to 0, which SetLODDistanceOverride
        // can store as an ordinary distance.
        std::ranges::fill(info.pfLODDistanceOverrides, GO3dObjSourceInfo::kNoOverride);
    });
}

void GLAPI3dObj::SetEnableLodTransition(GameObjHandle hObj, GetObjParams* pParams, bool bEnable)
{
    // The flag word also holds unrelated settings and is read, changed and written back, hence the
    // locked loop: two overlapping updates could otherwise lose one another's bit.
    GLAPIForEachLockedObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // The stored bit has the opposite sense of bEnable: enabling clears it and disabling sets
        // it.
        obj.mui3dObjFlags = bEnable ? obj.mui3dObjFlags & ~k3dObjFlag_NoLODTransition
                                    : obj.mui3dObjFlags | k3dObjFlag_NoLODTransition;
    });
}

void GLAPI3dObj::SetGeometryLODDistance(ResourceHandle hGeometry, u32 uiLOD, float fDist)
{
    const ScopedResource resource(hGeometry);
    // Writes into the geometry itself, so the distance changes for whatever uses that resource,
    // unlike an object's override. With 3 levels, indices 0 to 2 are written and 3 is ignored.
    if (RZGeometry* pGeometry = resource.GetGeometry(); pGeometry && uiLOD < pGeometry->muiNbLODs)
        pGeometry->mfLODDistances[uiLOD] = fDist;
}

u32 GLAPI3dObj::GetNbSubModel(ResourceHandle hGeometry)
{
    const ScopedResource resource(hGeometry);
    const RZGeometry* pGeometry = resource.GetGeometry();
    return pGeometry ? pGeometry->muiNbSubModels : 0;
}

bool GLAPI3dObj::GetSubModelInfo(ResourceHandle hGeometry, u32 uiSubModel, SubModelInfo& info)
{
    // Only a sub-model that the geometry has is an answer; anything else leaves the record be.
    const ScopedResource resource(hGeometry);
    const RZGeometry* pGeometry = resource.GetGeometry();
    // The bound is the count of the very array that is indexed below.
    if (!pGeometry || uiSubModel >= pGeometry->mpSubModelInfos.GetCount())
        return false;
    const SubModelInfo& source = pGeometry->mpSubModelInfos[uiSubModel];
    // The caller fills in uiSizeof before the call to state the size of its record. The whole
    // structure is copied only on an exact match, as it could otherwise run past the end of a
    // shorter record.
    if (info.uiSizeof == sizeof(SubModelInfo)) {
        info = source;
        return true;
    }
    // For any other size the fields are copied one by one, and the caller's uiSizeof stays as it
    // was.
    info.Right = source.Right;
    info.Up = source.Up;
    info.At = source.At;
    info.Trans = source.Trans;
    info.uiGeoCRC = source.uiGeoCRC;
    info.uiHierCRC = source.uiHierCRC;
    info.uiAttachBoneCRC = source.uiAttachBoneCRC;
    return true;
}
