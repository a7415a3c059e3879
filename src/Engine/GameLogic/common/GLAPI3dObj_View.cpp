// The 3D-object entries on what the cameras see of an object and how the renderer treats it.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Engine/Graphics/ProbeSet/GRProbeSetMgr.h"

#include <algorithm>

namespace {

/// Only what is active and registered has been looked at by the last pass.
bool CountsAsSeen(const GO3dObj& obj)
{
    // All three flags are required, so an object that is registered but inactive is treated as not
    // seen.
    return obj.HasAllFlags(kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered);
}

// Gathers the tests shared by the visibility and distance entries: null for no object, for one the
// pass did not look at, and for one with no entry.
const GRClipEntrySphereObj* GetSeenEntry(const GO3dObj* pObj)
{
    return pObj && CountsAsSeen(*pObj) ? pObj->GetClippingEntry() : nullptr;
}

void SetFlag(GO3dObj& obj, u32 uiFlag, bool bSet)
{
    obj.mui3dObjFlags = bSet ? obj.mui3dObjFlags | uiFlag : obj.mui3dObjFlags & ~uiFlag;
}

// An object that is not found reads as the flag being off.
bool HasFlag(GameObjHandle hObj, GetObjParams* pParams, u32 uiFlag)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj && (pObj->mui3dObjFlags & uiFlag);
}

void SetFlagOnEach(GameObjHandle hObj, GetObjParams* pParams, u32 uiFlag, bool bSet)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) { SetFlag(obj, uiFlag, bSet); });
}

// Differs from SetFlagOnEach only in the walk, which goes through GLAPIForEachLockedObj. Keep the
// two apart when moving a flag from one to the other.
void SetLockedFlagOnEach(GameObjHandle hObj, GetObjParams* pParams, u32 uiFlag, bool bSet)
{
    GLAPIForEachLockedObj<GO3dObj>(hObj, pParams,
                                   [&](GO3dObj& obj) { SetFlag(obj, uiFlag, bSet); });
}

float GetFloatComponent(GameObjHandle hObj, GetObjParams* pParams, u32 uiID, float fAbsent)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // fAbsent covers both a missing object and a missing component, so it should be the
    // component's default.
    return pObj ? pObj->m3dObjComponents.GetComponentValue(uiID, fAbsent) : fAbsent;
}

/// Stores the value clamped to [0, 1], or removes the component if it comes to its default, 1.
void SetUnitComponentOnEach(GameObjHandle hObj, GetObjParams* pParams, u32 uiID, float fValue)
{
    const float fClamped = std::clamp(fValue, 0.0f, 1.0f);
    GLAPIForEachLockedObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // Removal and the getters fit together: 1.7 clamps to 1, the component is removed, and
        // GetFloatComponent then answers 1 from its fallback. A value of -0.5 is stored as 0.
        if (fClamped < 1.0f)
            obj.m3dObjComponents.SetComponentValue(uiID, fClamped);
        else
            obj.m3dObjComponents.RemoveComponent(uiID);
    });
}

// Null when the object has no colour keys, so callers test the pointer before indexing. The array
// belongs to the component and is changed in place.
ColorKeyIndicesArray* GetColorKeys(const GO3dObj& obj)
{
    return obj.m3dObjComponents.GetComponentValue<ColorKeyIndicesArray*>(
        k3dObjComponent_ColorKeyIndices);
}

// Zero means no fade distance of its own. With the component gone, GetFadeDistance falls back to
// the clip distance.
void SetFadeDistance(GO3dObj& obj, float fDistance)
{
    if (fDistance == 0.0f)
        obj.m3dObjComponents.RemoveComponent(k3dObjComponent_FadeDistance);
    else
        obj.m3dObjComponents.SetComponentValue(k3dObjComponent_FadeDistance, fDistance);
}

void SetClipDistance(GO3dObj& obj, float fDistance)
{
    // Zero stands for no limit and is stored as the largest float, so GetClipDistance returns
    // kfFloatMax after a set of 0, not 0.
    obj.mfClipDistance = fDistance == 0.0f ? kfFloatMax : fDistance;
}

} // namespace

bool GLAPI3dObj::IsVisible(GameObjHandle hObj, GetObjParams* pParams)
{
    const GRClipEntrySphereObj* pEntry = GetSeenEntry(GLAPIResolveObj<GO3dObj>(hObj, pParams));
    // One shared bit is enough, so the object counts as visible when at least one main camera's
    // mask matches.
    return pEntry && (pEntry->uiVisibleFlags & gpCameraMgrPtr->muiMainCamClipMask);
}

bool GLAPI3dObj::IsVisibleInCam(GameObjHandle hObj, GetObjParams* pParams, GameObjHandle hCam,
                                GetObjParams* pCamParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj || !CountsAsSeen(*pObj))
        return false;
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hCam, pCamParams);
    if (!pCam)
        return false;
    const auto& mainCams = gpCameraMgrPtr->mpMainCams;
    // Compared by handle. A camera that is not among the main ones yields no render camera below,
    // and the answer is then false.
    const bool bMain = std::ranges::any_of(mainCams, [&](const GOCamera* pMain) {
        return pMain && pMain->GetHandle() == pCam->GetHandle();
    });
    const GRCamera* pRenderCam = bMain ? gpCameraMgrPtr->FindGRCamera(pCam) : nullptr;
    const GRClipCam* pClipCam =
        pRenderCam ? gpClippingMgrPtr->GetClipCam(pRenderCam->muiClipCamHandle) : nullptr;
    const GRClipEntrySphereObj* pEntry = pObj->GetClippingEntry();
    if (!pClipCam || !pEntry)
        return false;
    // The visibility word holds render masks, which cameras may share; the answer is about this
    // camera, so it is read from the bit that the pass keeps for each clip camera.
    const u32 uiIdx = pClipCam->muiIdx % 64;
    // Shifting a 32-bit 1 by 32 or more is undefined, so such indices give an empty bit and the
    // answer false. Index 5 gives 0x20, index 69 wraps to 5 and gives the same, and index 40 gives
    // 0.
    const u32 uiBit = uiIdx < 32 ? 1u << uiIdx : 0;
    return pEntry->uiSeenByClipCams & uiBit;
}

float GLAPI3dObj::GetCamDistance(GameObjHandle hObj, GetObjParams* pParams)
{
    const GRClipEntrySphereObj* pEntry = GetSeenEntry(GLAPIResolveObj<GO3dObj>(hObj, pParams));
    // The distance is the one recorded in the clipping entry, not worked out here. kfFloatMax for
    // an object without one makes it lose any search for the nearest.
    return pEntry ? pEntry->fNearHiddenDistance : kfFloatMax;
}

float GLAPI3dObj::GetVisibleCamDistance(GameObjHandle hObj, GetObjParams* pParams)
{
    const GRClipEntrySphereObj* pEntry = GetSeenEntry(GLAPIResolveObj<GO3dObj>(hObj, pParams));
    // Reads a separate field from GetCamDistance, so the two entries can differ for the same
    // object.
    return pEntry ? pEntry->fNearVisibleDistance : kfFloatMax;
}

void GLAPI3dObj::SetRenderCamMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiMask)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) { obj.SetRenderCamMask(uiMask); });
}

u32 GLAPI3dObj::GetRenderCamMask(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj ? pObj->GetRenderCamMask() : 0;
}

void GLAPI3dObj::SetFaceCamera(GameObjHandle hObj, GetObjParams* pParams, bool bFaceCam)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) { obj.SetFaceCamera(bFaceCam); });
}

void GLAPI3dObj::SetClipDistance(GameObjHandle hObj, GetObjParams* pParams, float fDistance)
{
    // The leading :: reaches the helper above; without it the name would find this member function
    // instead.
    GLAPIForEachObj<GO3dObj>(hObj, pParams,
                             [&](GO3dObj& obj) { ::SetClipDistance(obj, fDistance); });
}

void GLAPI3dObj::SetFadeDistance(GameObjHandle hObj, GetObjParams* pParams, float fDistance)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams,
                             [&](GO3dObj& obj) { ::SetFadeDistance(obj, fDistance); });
}

void GLAPI3dObj::SetFadeAndClipDistance(GameObjHandle hObj, GetObjParams* pParams,
                                        float fFadeDistance, float fClipDistance)
{
    // One walk sets both, so the two values land on the same matches.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        ::SetFadeDistance(obj, fFadeDistance);
        ::SetClipDistance(obj, fClipDistance);
    });
}

float GLAPI3dObj::GetClipDistance(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj ? pObj->mfClipDistance : kfFloatMax;
}

float GLAPI3dObj::GetFadeDistance(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // With no fade distance set and a clip distance of 50 this returns 50; with neither set it
    // returns kfFloatMax.
    return pObj ? pObj->m3dObjComponents.GetComponentValue(k3dObjComponent_FadeDistance,
                                                           pObj->mfClipDistance)
                : kfFloatMax;
}

void GLAPI3dObj::GetBSphere(GameObjHandle hObj, GetObjParams* pParams, BUVector3* pCenter,
                            float* pRadius)
{
    // The outputs are not written when no object is found.
    if (const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams))
        pObj->GetBoundingSphere(pCenter, pRadius);
}

void GLAPI3dObj::SetAccurateBSphereComputation(GameObjHandle hObj, GetObjParams* pParams,
                                               bool bAccurate)
{
    GLAPIForEachLockedObj<GO3dObj>(hObj, pParams,
                                   [&](GO3dObj& obj) { obj.BSphereActivate(bAccurate); });
}

bool GLAPI3dObj::IsAccurateBSphereComputation(GameObjHandle hObj, GetObjParams* pParams)
{
    return HasFlag(hObj, pParams, k3dObjFlag_AccurateBSphere);
}

void GLAPI3dObj::SetObjectOpacity(GameObjHandle hObj, GetObjParams* pParams, float fOpacity)
{
    SetUnitComponentOnEach(hObj, pParams, k3dObjComponent_Opacity, fOpacity);
}

float GLAPI3dObj::GetObjectOpacity(GameObjHandle hObj, GetObjParams* pParams)
{
    return GetFloatComponent(hObj, pParams, k3dObjComponent_Opacity, 1.0f);
}

// Shares the rule of SetObjectOpacity: the factor is clamped to the range 0 to 1, and 1 is
// represented by having no component.
void GLAPI3dObj::SetObjectSoftBodyInterpolation(GameObjHandle hObj, GetObjParams* pParams,
                                                float fFactor)
{
    SetUnitComponentOnEach(hObj, pParams, k3dObjComponent_SoftBodyInterpolation, fFactor);
}

float GLAPI3dObj::GetObjectSoftBodyInterpolation(GameObjHandle hObj, GetObjParams* pParams)
{
    return GetFloatComponent(hObj, pParams, k3dObjComponent_SoftBodyInterpolation, 1.0f);
}

void GLAPI3dObj::SetRenderHeat(GameObjHandle hObj, GetObjParams* pParams, bool bHeat)
{
    SetFlagOnEach(hObj, pParams, k3dObjFlag_RenderHeat, bHeat);
}

bool GLAPI3dObj::GetRenderHeat(GameObjHandle hObj, GetObjParams* pParams)
{
    return HasFlag(hObj, pParams, k3dObjFlag_RenderHeat);
}

void GLAPI3dObj::SetObjectLightGridEnable(GameObjHandle hObj, GetObjParams* pParams, bool bEnable)
{
    SetLockedFlagOnEach(hObj, pParams, k3dObjFlag_LightGrid, bEnable);
}

bool GLAPI3dObj::GetObjectLightGridEnable(GameObjHandle hObj, GetObjParams* pParams)
{
    return HasFlag(hObj, pParams, k3dObjFlag_LightGrid);
}

void GLAPI3dObj::SetObjectProbeSetEnable(GameObjHandle hObj, GetObjParams* pParams, bool bEnable)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        SetFlag(obj, k3dObjFlag_ProbeSet, bEnable);
        // Leaves the lambda only, so the walk goes on to the next match. Enabling sets the flag
        // and makes no request here.
        if (bEnable)
            return;
        GOComponentArray& components = obj.m3dObjComponents;
        // The request has to be released while the component still holds its pointer; removing the
        // component first would lose it.
        GRProbeSetMgr::ReleaseRequest(
            components.GetComponentValue<GRProbeSetRequest*>(k3dObjComponent_ProbeSetRequest));
        components.RemoveComponent(k3dObjComponent_ProbeSetRequest);
    });
}

bool GLAPI3dObj::GetObjectProbeSetEnable(GameObjHandle hObj, GetObjParams* pParams)
{
    return HasFlag(hObj, pParams, k3dObjFlag_ProbeSet);
}

u32 GLAPI3dObj::GetLightEffectMask(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj ? pObj->muiLightMask : 0;
}

void GLAPI3dObj::SetLightEffectMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiLightMask)
{
    // pParams is tested first because it may be null. When bHierarchy is true it is known to be
    // set, and the code below the early return uses it without another check.
    const bool bHierarchy =
        pParams && (pParams->uiFlags & kGetObjFlag_Hierarchy) && hObj == kGameObjHandleLastFound;
    if (!bHierarchy) {
        GLAPIForEachObj<GO3dObj>(hObj, pParams,
                                 [&](GO3dObj& obj) { obj.muiLightMask = uiLightMask; });
        return;
    }

    // The found object and its direct children; a killed one passes its mask on only when the
    // query takes killed objects.
    GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj)
        return;
    pObj->muiLightMask = uiLightMask;
    if (pObj->IsKilled() && !(pParams->uiFlags & kGetObjFlag_IncludeKilled))
        return;
    // Goes one level down; grandchildren keep their masks. The type is checked before the cast
    // because a child can be another kind of game object.
    for (GOGameObj* pChild = pObj->GetFirstChild(); pChild; pChild = pChild->GetNextSibling()) {
        if (pChild->mGameObjType == kGameObjectType_3dObj)
            static_cast<GO3dObj*>(pChild)->muiLightMask = uiLightMask;
    }
}

void GLAPI3dObj::AddLightEffectMask(GameObjHandle hObj, GetObjParams* pParams, u32 uiBitsToAdd)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) { obj.muiLightMask |= uiBitsToAdd; });
}

void GLAPI3dObj::RemoveLightEffectMask(GameObjHandle hObj, GetObjParams* pParams,
                                       u32 uiBitsToRemove)
{
    // Clears the given bits and leaves the rest: a mask of 6 with 2 removed becomes 4.
    GLAPIForEachObj<GO3dObj>(hObj, pParams,
                             [&](GO3dObj& obj) { obj.muiLightMask &= ~uiBitsToRemove; });
}

void GLAPI3dObj::SetColorKeyIndex(GameObjHandle hObj, GetObjParams* pParams, u32 uiMaskIndex,
                                  float fValue)
{
    // A mask that no object has still walks the matches, so the query ends where any walk does.
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        ColorKeyIndicesArray* pKeys = GetColorKeys(obj);
        // An index past the array is ignored, as is an object without colour keys.
        if (pKeys && uiMaskIndex < ColorKeyIndicesArray::kCount)
            pKeys->mfIndicesArray[uiMaskIndex] = fValue;
    });
}

float GLAPI3dObj::GetColorKeyIndex(GameObjHandle hObj, GetObjParams* pParams, u32 uiMaskIndex)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    const ColorKeyIndicesArray* pKeys = pObj ? GetColorKeys(*pObj) : nullptr;
    // -1 is the answer for no object, no colour keys or an index out of range.
    return pKeys && uiMaskIndex < ColorKeyIndicesArray::kCount ? pKeys->mfIndicesArray[uiMaskIndex]
                                                               : -1.0f;
}

// pIndices must point to at least ColorKeyIndicesArray::kCount floats, as that many are copied to
// each match. A null pointer changes nothing, though the matches are still walked.
void GLAPI3dObj::SetColorKeyIndices(GameObjHandle hObj, GetObjParams* pParams, float* pIndices)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        ColorKeyIndicesArray* pKeys = GetColorKeys(obj);
        if (pKeys && pIndices)
            std::copy_n(pIndices, ColorKeyIndicesArray::kCount, pKeys->mfIndicesArray);
    });
}

bool GLAPI3dObj::HasColorKey(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    return pObj && GetColorKeys(*pObj);
}

u32 GLAPI3dObj::FindConstraintGroupIndexFromCRC(GameObjHandle hObj, GetObjParams* pParams,
                                                u32 uiCRC)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // No object gives 0xFFFFFFFF, so test for it before using the result as an index.
    return pObj ? pObj->FindConstraintGroupIDFromCRC(uiCRC) : 0xFFFFFFFF;
}
