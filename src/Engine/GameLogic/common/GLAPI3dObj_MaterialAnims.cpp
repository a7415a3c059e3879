// The 3D-object entries that play and time the animations of materials. Each comes in three
// forms: a material of slot 0, a material of a given slot, and a material named by its CRC.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Resources/RZGeometry.h"

namespace {

// Forwards requests to play, stop, time and query material animations to the 3D objects that a
// handle and its parameters select. Calls without a slot id go to the ByGeom form with slot 0, and
// the CRC forms first turn the material's CRC into an index. Changes are applied to each selected
// object, while queries are answered by one resolved object, or by a zero value if there is none.
// The CRC is looked up afresh for each object, since the same material may sit at another index in
// another geometry, and the index found is passed on as returned.
template <class ActionFn>
void ForEachByCRC(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId, u32 uiMatCRC,
                  ActionFn Action)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        Action(obj, obj.FindMaterialIndexFromCRC(uiMatCRC, uiGeomId));
    });
}

// The query counterpart of ForEachByCRC: it resolves one object, finds the material's index in the
// given slot and hands both to the callable. T() is the answer when no object resolves: 0 for
// numbers, false for bool.
template <class T, class GetFn>
T GetByCRC(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId, u32 uiMatCRC, GetFn Get)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj ? Get(*pObj, pObj->FindMaterialIndexFromCRC(uiMatCRC, uiGeomId)) : T();
}

// For queries that already have a material index. Within the body the parameter hides the
// template's own name, so the call there runs the callable and does not recurse.
template <class T, class GetFn>
T Get(GameObjHandle hObj, GetObjParams* pParams, GetFn Get)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj ? Get(*pObj) : T();
}

} // namespace

// Slot 0.

MaterialAnimHandle GLAPI3dObj::FindMaterialAnimHandleFromCRC(GameObjHandle hObj,
                                                             GetObjParams* pParams, u32 uiMatId,
                                                             u32 uiCRC)
{
    // The handle found here is built from indices in slot 0, so it belongs with the calls that
    // play on slot 0.
    return FindMaterialAnimHandleFromCRCByGeom(hObj, pParams, 0, uiMatId, uiCRC);
}

// uiUnused is handed on but has no effect; the material to animate comes from hAnim, which is made
// from a material index and an animation index.
void GLAPI3dObj::MaterialAnimPlay(GameObjHandle hObj, GetObjParams* pParams, u32 uiUnused,
                                  MaterialAnimHandle hAnim, MaterialAnimPlayFlags_e uiFlags,
                                  GameObjHandle hNotify, GetObjParams* pNotifyParams)
{
    MaterialAnimPlayByGeom(hObj, pParams, 0, uiUnused, hAnim, uiFlags, hNotify, pNotifyParams);
}

void GLAPI3dObj::MaterialAnimStop(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    MaterialAnimStopByGeom(hObj, pParams, 0, uiMatId);
}

void GLAPI3dObj::MaterialAnimPause(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                   bool bPause)
{
    MaterialAnimPauseByGeom(hObj, pParams, 0, uiMatId, bPause);
}

void GLAPI3dObj::MaterialAnimSetTime(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                     float fTime)
{
    MaterialAnimSetTimeByGeom(hObj, pParams, 0, uiMatId, fTime);
}

float GLAPI3dObj::MaterialAnimGetTime(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    // A result of 0 can mean either the start of the animation or that no object was resolved.
    return MaterialAnimGetTimeByGeom(hObj, pParams, 0, uiMatId);
}

float GLAPI3dObj::MaterialAnimGetDuration(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    return MaterialAnimGetDurationByGeom(hObj, pParams, 0, uiMatId);
}

void GLAPI3dObj::MaterialAnimSetSpeedScale(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                           float fSpeedScale)
{
    MaterialAnimSetSpeedScaleByGeom(hObj, pParams, 0, uiMatId, fSpeedScale);
}

float GLAPI3dObj::MaterialAnimGetSpeedScale(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    // Gives 0, not a neutral 1, when no object resolves.
    return MaterialAnimGetSpeedScaleByGeom(hObj, pParams, 0, uiMatId);
}

u32 GLAPI3dObj::MaterialAnimGetCount(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    return MaterialAnimGetCountByGeom(hObj, pParams, 0, uiMatId);
}

bool GLAPI3dObj::MaterialAnimGetCurrentValueByType(GameObjHandle hObj, GetObjParams* pParams,
                                                   u32 uiMatId, CMMaterialAnimationTypes_e eType,
                                                   u32 uiAdditionalInfo, BUVector4& vResult)
{
    // The result vector is passed through by reference; look at it only when the call returns
    // true.
    return MaterialAnimGetCurrentValueByTypeByGeom(hObj, pParams, 0, uiMatId, eType,
                                                   uiAdditionalInfo, vResult);
}

// A given slot.

MaterialAnimHandle GLAPI3dObj::FindMaterialAnimHandleFromCRCByGeom(GameObjHandle hObj,
                                                                   GetObjParams* pParams,
                                                                   u32 uiGeomId, u32 uiMatId,
                                                                   u32 uiCRC)
{
    // This value is refused before any lookup, so it cannot match an animation by chance.
    if (uiCRC == 0xFFFFFFFF)
        return kMaterialAnimHandleInvalid;
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const RZGeometry* pGeometry = pObj ? pObj->GetGeometry(uiGeomId) : nullptr;
    // The order matters: the geometry must exist before its count is read, and the material is
    // fetched only for an index in range on a geometry that is loaded.
    if (!pGeometry || uiMatId >= pGeometry->GetNbMaterials() || !pGeometry->IsResLoaded(false))
        return kMaterialAnimHandleInvalid;
    const GRMaterial* pMaterial = pGeometry->GetMaterial(uiMatId);
    // The 0 used for a missing material is a filler; the test of pMaterial below keeps it from
    // being taken for the first animation.
    const u32 uiAnim = pMaterial ? pMaterial->FindMatAnimIndexFromCRC(uiCRC) : 0;
    // A CRC that is not found shows as an index at or past the count. With 3 animations, index 2
    // makes a handle, while 3 or more gives the invalid one.
    return pMaterial && uiAnim < pMaterial->mppMatAnims.GetCount()
               ? MakeMaterialAnimHandle(uiMatId, uiAnim)
               : kMaterialAnimHandleInvalid;
}

// Packs the two indices and looks at neither the object nor its geometry, so a handle comes back
// even for indices that do not exist. FindMaterialAnimHandleFromCRCByGeom is the form that checks
// them.
MaterialAnimHandle GLAPI3dObj::MaterialAnimGetHandle(GameObjHandle, GetObjParams*, u32 uiMatId,
                                                     u32 uiAnim)
{
    return MakeMaterialAnimHandle(uiMatId, uiAnim);
}

// The unnamed u32 is the ignored argument that MaterialAnimPlay passes along.
void GLAPI3dObj::MaterialAnimPlayByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                        u32, MaterialAnimHandle hAnim,
                                        MaterialAnimPlayFlags_e uiFlags, GameObjHandle hNotify,
                                        GetObjParams* pNotifyParams)
{
    // The same handle serves every selected object. It carries indices and no object, so each one
    // applies it to its own geometry in slot uiGeomId.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // The notify handle and its parameters are given to each object, so a request that selects
        // several objects passes the same target to all of them.
        obj.MaterialAnimPlay(hAnim, uiFlags, hNotify, pNotifyParams, uiGeomId);
    });
}

void GLAPI3dObj::MaterialAnimStopByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                        u32 uiMatId)
{
    // The object's methods take the slot last, whereas these entries take it before the material.
    // Both are u32, so the compiler would not notice a swap.
    GLAPIForEachObj<GO3dObj>(hObj, pParams,
                             [&](GO3dObj& obj) { obj.MaterialAnimStop(uiMatId, uiGeomId); });
}

void GLAPI3dObj::MaterialAnimPauseByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                         u32 uiMatId, bool bPause)
{
    GLAPIForEachObj<GO3dObj>(
        hObj, pParams, [&](GO3dObj& obj) { obj.MaterialAnimPause(uiMatId, bPause, uiGeomId); });
}

void GLAPI3dObj::MaterialAnimSetTimeByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                           u32 uiMatId, float fTime)
{
    GLAPIForEachObj<GO3dObj>(
        hObj, pParams, [&](GO3dObj& obj) { obj.MaterialAnimSetTime(uiMatId, fTime, uiGeomId); });
}

float GLAPI3dObj::MaterialAnimGetTimeByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                            u32 uiMatId)
{
    // The slot and material are captured by the lambda, so Get needs to know nothing but how to
    // resolve the object.
    return Get<float>(hObj, pParams, [&](const GO3dObj& obj) {
        return obj.MaterialAnimGetTime(uiMatId, uiGeomId);
    });
}

float GLAPI3dObj::MaterialAnimGetDurationByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                u32 uiGeomId, u32 uiMatId)
{
    // Answers 0 if no object resolves, so check the duration before dividing by it, for instance
    // to turn a time into a fraction.
    return Get<float>(hObj, pParams, [&](const GO3dObj& obj) {
        return obj.MaterialAnimGetDuration(uiMatId, uiGeomId);
    });
}

void GLAPI3dObj::MaterialAnimSetSpeedScaleByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                 u32 uiGeomId, u32 uiMatId, float fSpeedScale)
{
    // The scale goes to the objects as given; no range is imposed here, so zero and negative
    // values reach them too.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        obj.MaterialAnimSetSpeedScale(uiMatId, fSpeedScale, uiGeomId);
    });
}

float GLAPI3dObj::MaterialAnimGetSpeedScaleByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                  u32 uiGeomId, u32 uiMatId)
{
    return Get<float>(hObj, pParams, [&](const GO3dObj& obj) {
        return obj.MaterialAnimGetSpeedScale(uiMatId, uiGeomId);
    });
}

u32 GLAPI3dObj::MaterialAnimGetCountByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                           u32 uiMatId)
{
    // With no object the count is 0, so a loop over the animations simply does not run.
    return Get<u32>(hObj, pParams, [&](const GO3dObj& obj) {
        return obj.MaterialAnimGetCount(uiMatId, uiGeomId);
    });
}

bool GLAPI3dObj::MaterialAnimGetCurrentValueByTypeByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                         u32 uiGeomId, u32 uiMatId,
                                                         CMMaterialAnimationTypes_e eType,
                                                         u32 uiAdditionalInfo, BUVector4& vResult)
{
    // When no object resolves, the answer is false and vResult is left untouched.
    return Get<bool>(hObj, pParams, [&](const GO3dObj& obj) {
        // Here the slot comes right after the material, not last as in the other object calls.
        return obj.MaterialAnimGetTypeCurrentResult(uiMatId, uiGeomId, eType, uiAdditionalInfo,
                                                    vResult);
    });
}

void GLAPI3dObj::MaterialAnimSetEnableUpdateFrequency(GameObjHandle hObj, GetObjParams* pParams,
                                                      bool bEnable)
{
    // A change to one bit of a shared flag word, made in the locked loop so that another update in
    // between is not lost. It applies to the whole object, not to one slot or material.
    GLAPIForEachLockedObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // The bit means that the feature is off, so enabling clears it.
        obj.mui3dObjFlags = bEnable ? obj.mui3dObjFlags & ~k3dObjFlag_NoMatAnimUpdateFrequency
                                    : obj.mui3dObjFlags | k3dObjFlag_NoMatAnimUpdateFrequency;
    });
}

// A material named by its CRC.

void GLAPI3dObj::MaterialAnimPlayByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                              u32 uiGeomId, u32 uiMatCRC, u32 uiAnimCRC,
                                              MaterialAnimPlayFlags_e uiFlags,
                                              GameObjHandle hNotify, GetObjParams* pNotifyParams)
{
    // Does not go through ForEachByCRC: the animation is named by a CRC as well, and the object's
    // own method takes both names.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        obj.MaterialAnimPlayByCRC(uiMatCRC, uiAnimCRC, uiFlags, hNotify, pNotifyParams, uiGeomId);
    });
}

void GLAPI3dObj::MaterialAnimStopByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                              u32 uiGeomId, u32 uiMatCRC)
{
    // uiGeomId is used twice, for finding the index and for acting on it. The two must name the
    // same slot, since an index has meaning only within its own geometry.
    ForEachByCRC(hObj, pParams, uiGeomId, uiMatCRC,
                 [&](GO3dObj& obj, u32 uiMatId) { obj.MaterialAnimStop(uiMatId, uiGeomId); });
}

void GLAPI3dObj::MaterialAnimPauseByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                               u32 uiGeomId, u32 uiMatCRC, bool bPause)
{
    // uiMatId is the index found for the object at hand and may differ from one object to the
    // next.
    ForEachByCRC(hObj, pParams, uiGeomId, uiMatCRC, [&](GO3dObj& obj, u32 uiMatId) {
        obj.MaterialAnimPause(uiMatId, bPause, uiGeomId);
    });
}

void GLAPI3dObj::MaterialAnimSetTimeByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                                 u32 uiGeomId, u32 uiMatCRC, float fTime)
{
    // The time is shared by all selected objects, even where the CRC leads to different indices.
    ForEachByCRC(hObj, pParams, uiGeomId, uiMatCRC, [&](GO3dObj& obj, u32 uiMatId) {
        obj.MaterialAnimSetTime(uiMatId, fTime, uiGeomId);
    });
}

void GLAPI3dObj::MaterialAnimSetSpeedScaleByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                                       u32 uiGeomId, u32 uiMatCRC,
                                                       float fSpeedScale)
{
    // Same path as the form by index, apart from the lookup of the CRC in each object.
    ForEachByCRC(hObj, pParams, uiGeomId, uiMatCRC, [&](GO3dObj& obj, u32 uiMatId) {
        obj.MaterialAnimSetSpeedScale(uiMatId, fSpeedScale, uiGeomId);
    });
}

float GLAPI3dObj::MaterialAnimGetDurationByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                                      u32 uiGeomId, u32 uiMatCRC)
{
    // One object answers, although the matching setters act on all. If the selected objects
    // differ, the value speaks for the resolved one.
    return GetByCRC<float>(hObj, pParams, uiGeomId, uiMatCRC, [&](const GO3dObj& obj, u32 m) {
        return obj.MaterialAnimGetDuration(m, uiGeomId);
    });
}

float GLAPI3dObj::MaterialAnimGetTimeByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                                  u32 uiGeomId, u32 uiMatCRC)
{
    // m is the index found in slot uiGeomId, so the read uses that same slot.
    return GetByCRC<float>(hObj, pParams, uiGeomId, uiMatCRC, [&](const GO3dObj& obj, u32 m) {
        return obj.MaterialAnimGetTime(m, uiGeomId);
    });
}

float GLAPI3dObj::MaterialAnimGetSpeedScaleByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                                        u32 uiGeomId, u32 uiMatCRC)
{
    // As in the form by index, 0 stands for no object and is not a default speed.
    return GetByCRC<float>(hObj, pParams, uiGeomId, uiMatCRC, [&](const GO3dObj& obj, u32 m) {
        return obj.MaterialAnimGetSpeedScale(m, uiGeomId);
    });
}

u32 GLAPI3dObj::MaterialAnimGetCountByGeomAndCRC(GameObjHandle hObj, GetObjParams* pParams,
                                                 u32 uiGeomId, u32 uiMatCRC)
{
    // The index comes from the same object that is then asked for its count, so the two always
    // belong together.
    return GetByCRC<u32>(hObj, pParams, uiGeomId, uiMatCRC, [&](const GO3dObj& obj, u32 m) {
        return obj.MaterialAnimGetCount(m, uiGeomId);
    });
}
