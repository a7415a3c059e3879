// The 3D-object entries on materials: the object's tint, and what it keeps for itself of each
// material that it shares.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "API/APIGraphicsTypes.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Resources/RZGeometry.h"

namespace {

// Handles an object's tint and its own settings for each material: enabling, replacement,
// distortion and discardable data. The tint is an optional component of the object, whereas
// enabling, replacement and distortion are kept in a GeomMaterialInfo record per slot and
// material, so the shared material itself is not changed. Calls without a slot id forward to the
// ByGeom form with slot 0. Setters act on each selected object and most queries on one resolved
// object. The multi-material calls switch a run of materials with the same CRC together, under the
// lock of the object's source record.
constexpr u32 kNoMaterial = 0xFFFFFFFF;
constexpr u32 kMultiMaterial = 0x400; ///< An extended flag of a material.

// Folds two cases into one null: no geometry in the slot, and a geometry whose data is not loaded.
// Callers then need a single test before they read materials.
const RZGeometry* GetLoadedGeometry(const RZGeometry* pGeometry)
{
    return pGeometry && pGeometry->IsResLoaded(false) ? pGeometry : nullptr;
}

/// The object's own record of a material of a slot whose geometry is loaded; null on an instance.
GeomMaterialInfo* GetLoadedMaterialInfo(GO3dObj& obj, u32 uiGeomId, u32 uiMatId)
{
    const RZGeometry* pGeometry = GetLoadedGeometry(obj.GetGeometry(uiGeomId));
    // The index is checked against the geometry before the record is asked for. With 4 materials,
    // 3 is the last index that can reach GetMaterialInfo.
    return pGeometry && uiMatId < pGeometry->GetNbMaterials()
               ? obj.GetMaterialInfo(uiMatId, uiGeomId)
               : nullptr;
}

// Accepts null and answers false for it, so the result of GetMaterial can be passed in directly.
bool IsMultiMaterial(const GRMaterial* pMaterial)
{
    return pMaterial && (pMaterial->GetEXFlags() & kMultiMaterial);
}

} // namespace

u32 GLAPI3dObj::FindMaterialIndexFromCRC(GameObjHandle hObj, GetObjParams* pParams, u32 uiCRC)
{
    return FindMaterialIndexFromCRCByGeom(hObj, pParams, 0, uiCRC);
}

u32 GLAPI3dObj::FindMaterialIndexFromCRCByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                               u32 uiGeomId, u32 uiCRC)
{
    // Refused before the object is resolved. The same value, as kNoMaterial, is also the answer
    // for no object, so compare a result with the material count before using it as an index.
    if (uiCRC == 0xFFFFFFFF)
        return kNoMaterial;
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj ? pObj->FindMaterialIndexFromCRC(uiCRC, uiGeomId) : kNoMaterial;
}

void GLAPI3dObj::MaterialSetColor(GameObjHandle hObj, GetObjParams* pParams,
                                  const BUVector4& vColor)
{
    // Clamped, so that a component out of range cannot wrap round to another colour.
    const CMRGBA color = {BUColorFtoI(vColor.x), BUColorFtoI(vColor.y), BUColorFtoI(vColor.z),
                          BUColorFtoI(vColor.w)};
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // Alpha alone decides whether there is a tint. Red with alpha 0 removes the component, and
        // MaterialGetColor then reads back 0, 0, 0, 0 and not the red.
        if (color.a == 0)
            obj.m3dObjComponents.RemoveComponent(k3dObjComponent_MaterialColor);
        else
            obj.m3dObjComponents.SetComponentValue(k3dObjComponent_MaterialColor, color);
    });
}

void GLAPI3dObj::MaterialGetColor(GameObjHandle hObj, GetObjParams* pParams, BUVector4& vColor)
{
    // vColor is written once per object visited: with several, the last one's tint remains, and
    // with none, the caller's value stays.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](const GO3dObj& obj) {
        // The default of all zeros matches the setter, which stores no component for alpha 0.
        const auto color = obj.m3dObjComponents.GetComponentValue<CMRGBA>(
            k3dObjComponent_MaterialColor, CMRGBA{0, 0, 0, 0});
        // Returns bytes to the range 0 to 1. The setter rounded to bytes, so a value may come back
        // slightly changed: a stored 128 reads as about 0.502.
        vColor = BUVector4(color.r, color.g, color.b, color.a) / 255.0f;
    });
}

void GLAPI3dObj::MaterialSetEnable(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                   bool bEnable)
{
    MaterialSetEnableByGeom(hObj, pParams, 0, uiMatId, bEnable);
}

void GLAPI3dObj::MaterialSetEnableByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                         u32 uiMatId, bool bEnable)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // An object without a record of its own for this material, such as an instance, is
        // skipped.
        if (GeomMaterialInfo* pInfo = obj.GetMaterialInfo(uiMatId, uiGeomId))
            pInfo->SetEnabled(bEnable);
    });
}

void GLAPI3dObj::MaterialSwap(GameObjHandle hObj, GetObjParams* pParams, u32 uiSourceMat,
                              u32 uiDestMat)
{
    MaterialSwapByGeom(hObj, pParams, 0, uiSourceMat, uiDestMat);
}

void GLAPI3dObj::MaterialSwapByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                    u32 uiSourceMat, u32 uiDestMat)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // Both are drawn in the same pass, or the swap would move a primitive between passes.
        const GRMaterial* pSource = obj.GetMaterial(uiSourceMat, uiGeomId);
        const GRMaterial* pDest = obj.GetMaterial(uiDestMat, uiGeomId);
        // A missing material on either side also leaves the object as it was.
        if (!pSource || !pDest || pSource->IsOpaque() != pDest->IsOpaque())
            return;
        // The change goes one way: the source's record points to the destination, while the
        // destination's record is untouched. Other objects with the same geometry keep their
        // materials, as the record belongs to this object.
        if (GeomMaterialInfo* pInfo = GetLoadedMaterialInfo(obj, uiGeomId, uiSourceMat))
            pInfo->uiOverrideGeom = static_cast<u16>(uiDestMat);
    });
}

void GLAPI3dObj::MaterialSetDistortion(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                       float fAlpha, float fDistortion, bool bFullDistortion)
{
    MaterialDistortionSetByGeom(hObj, pParams, 0, uiMatId, fAlpha, fDistortion, bFullDistortion);
}

bool GLAPI3dObj::MaterialGetDistortion(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                       float& fAlpha, float& fDistortion, bool& bFullDistortion)
{
    return MaterialDistortionGetByGeom(hObj, pParams, 0, uiMatId, fAlpha, fDistortion,
                                       bFullDistortion);
}

void GLAPI3dObj::MaterialDistortionSetByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                             u32 uiGeomId, u32 uiMatId, float fAlpha,
                                             float fDistortion, bool bFullDistortion)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // Null covers an empty slot, a geometry that is not loaded, an index out of range and an
        // instance. Such an object is skipped and the loop goes on with the next.
        GeomMaterialInfo* pInfo = GetLoadedMaterialInfo(obj, uiGeomId, uiMatId);
        if (!pInfo)
            return;
        pInfo->fDistortionAlpha = fAlpha;
        pInfo->fDistortionIndex = fDistortion;
        pInfo->SetFullDistortion(bFullDistortion);
    });
}

bool GLAPI3dObj::MaterialDistortionGetByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                             u32 uiGeomId, u32 uiMatId, float& fAlpha,
                                             float& fDistortion, bool& bFullDistortion)
{
    // Not const, although this is a query, because GetLoadedMaterialInfo takes a modifiable
    // object.
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const GeomMaterialInfo* pInfo =
        pObj ? GetLoadedMaterialInfo(*pObj, uiGeomId, uiMatId) : nullptr;
    // The three outputs are written together or not at all, so on false the caller's values are
    // intact.
    if (!pInfo)
        return false;
    fAlpha = pInfo->fDistortionAlpha;
    fDistortion = pInfo->fDistortionIndex;
    bFullDistortion = pInfo->IsFullDistortion();
    return true;
}

void GLAPI3dObj::MaterialLoadDiscardableData(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    MaterialLoadDiscardableDataByGeom(hObj, pParams, 0, uiMatId);
}

void GLAPI3dObj::MaterialUnloadDiscardableData(GameObjHandle hObj, GetObjParams* pParams,
                                               u32 uiMatId)
{
    MaterialUnloadDiscardableDataByGeom(hObj, pParams, 0, uiMatId);
}

bool GLAPI3dObj::MaterialIsDiscardableDataLoaded(GameObjHandle hObj, GetObjParams* pParams,
                                                 u32 uiMatId)
{
    return MaterialIsDiscardableDataLoadedByGeom(hObj, pParams, 0, uiMatId);
}

void GLAPI3dObj::MaterialLoadDiscardableDataByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                   u32 uiGeomId, u32 uiMatId)
{
    // The request goes to every selected object, while MaterialIsDiscardableDataLoadedByGeom asks
    // one. A true answer there does not show that all of them have the data.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        obj.MaterialLoadDiscardableData(uiMatId, false, uiGeomId);
    });
}

void GLAPI3dObj::MaterialUnloadDiscardableDataByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                     u32 uiGeomId, u32 uiMatId)
{
    GLAPIForEachObj<GO3dObj>(
        hObj, pParams, [&](GO3dObj& obj) { obj.MaterialUnloadDiscardableData(uiMatId, uiGeomId); });
}

bool GLAPI3dObj::MaterialIsDiscardableDataLoadedByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                                       u32 uiGeomId, u32 uiMatId)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // False means either that the data is not loaded or that no object was resolved.
    return pObj && pObj->MaterialIsDiscardableDataLoaded(uiMatId, uiGeomId);
}

u32 GLAPI3dObj::MaterialGetCount(GameObjHandle hObj, GetObjParams* pParams)
{
    return MaterialGetCountByGeom(hObj, pParams, 0);
}

u32 GLAPI3dObj::MaterialGetCountByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const RZGeometry* pGeometry = pObj ? pObj->GetGeometry(uiGeomId) : nullptr;
    // Does not ask whether the geometry is loaded, unlike the calls that use GetLoadedGeometry. A
    // count above 0 is therefore no promise that those calls will succeed.
    return pGeometry ? pGeometry->GetNbMaterials() : 0;
}

char* GLAPI3dObj::MaterialGetName(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId)
{
    return MaterialGetNameByGeom(hObj, pParams, 0, uiMatId);
}

char* GLAPI3dObj::MaterialGetNameByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                        u32 uiMatId)
{
    // Names are not kept; an existing material answers with an empty one.
    static char szNoName[] = "";
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // What the pointer tells is whether the material exists: null means no object or no such
    // material. All calls share one static buffer, so the caller must not free it or write to it.
    return pObj && pObj->GetMaterial(uiMatId, uiGeomId) ? szNoName : nullptr;
}

void GLAPI3dObj::MaterialEnableMulti(GameObjHandle hObj, GetObjParams* pParams, u32 uiCRC,
                                     bool bEnable)
{
    MaterialEnableMultiByGeom(hObj, pParams, 0, uiCRC, bEnable);
}

bool GLAPI3dObj::MaterialIsMultiEnabled(GameObjHandle hObj, GetObjParams* pParams, u32 uiCRC)
{
    return MaterialIsMultiEnabledByGeom(hObj, pParams, 0, uiCRC);
}

void GLAPI3dObj::MaterialEnableMultiByGeom(GameObjHandle hObj, GetObjParams* pParams, u32 uiGeomId,
                                           u32 uiCRC, bool bEnable)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        const RZGeometry* pGeometry = GetLoadedGeometry(obj.GetGeometry(uiGeomId));
        // An instance has no material records of its own, so it must leave here: the loop below
        // uses the result of GetMaterialInfo without a null test.
        if (!pGeometry || obj.IsInstance())
            return;
        // Held over the whole loop, so that MaterialIsMultiEnabledByGeom, which takes the same
        // lock, cannot see a half-switched run.
        const BUScopedLock lock(obj.GetSourceInfo().mSpinLockRE);
        // The materials of one name, until one of them is no alternative.
        u32 uiIterator = RZGeometry::kNoIndex;
        // Each search resumes from uiIterator, which starts at kNoIndex, and a miss gives an index
        // at or past the count. With 5 materials and matches at 1 and 3, the loop handles 1, then
        // 3, and ends on the miss.
        for (u32 uiMatId; (uiMatId = pGeometry->FindMaterialIndexFromCRC(uiCRC, uiIterator)) <
                          pGeometry->GetNbMaterials();) {
            // Ends the run instead of skipping one entry. If 1, 3 and 4 match and 3 lacks the
            // flag, 1 is switched and 4 is not reached.
            if (!IsMultiMaterial(pGeometry->GetMaterial(uiMatId)))
                break;
            obj.GetMaterialInfo(uiMatId, uiGeomId)->SetEnabled(bEnable);
        }
    });
}

bool GLAPI3dObj::MaterialIsMultiEnabledByGeom(GameObjHandle hObj, GetObjParams* pParams,
                                              u32 uiGeomId, u32 uiCRC)
{
    // Takes the first object that has a geometry in this slot, so an object with an empty slot
    // does not hide a later one that could answer.
    GO3dObj* pObj = GLAPIFindFirstObj<GO3dObj>(
        hObj, pParams, [&](const GO3dObj& obj) { return obj.GetGeometry(uiGeomId) != nullptr; });
    if (!pObj || pObj->IsInstance())
        return false;
    // Taken before the geometry and the record are read, so that both belong to the same moment
    // with regard to MaterialEnableMultiByGeom.
    const BUScopedLock lock(pObj->GetSourceInfo().mSpinLockRE);
    const RZGeometry* pGeometry = GetLoadedGeometry(pObj->GetGeometry(uiGeomId));
    const u32 uiMatId = pGeometry ? pGeometry->FindMaterialIndexFromCRC(uiCRC) : kNoMaterial;
    // The geometry is tested first, so the kNoMaterial filler from the line above is not used as
    // an index.
    if (!pGeometry || !IsMultiMaterial(pGeometry->GetMaterial(uiMatId)))
        return false;
    const GeomMaterialInfo* pInfo = pObj->GetMaterialInfo(uiMatId, uiGeomId);
    // The first material with this CRC speaks for the run, as MaterialEnableMultiByGeom gives the
    // run one state. MaterialSetEnableByGeom can still set a single member differently, which this
    // answer would not show.
    return pInfo && pInfo->IsEnabled();
}
