// The 3D-object table: hierarchy, instancing, the custom world transform, and the entries that
// answer a constant.

#include "Engine/GameLogic/common/GLAPI3dObj.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOCopier.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZHierarchy.h"

GL_DEFINE_API(API3dObj);

void GLAPI3dObj::AddChild(GameObjHandle hParent, GetObjParams* pParentParams, GameObjHandle hChild,
                          GetObjParams* pChildParams, BoneID uiBone)
{
    GO3dObj* pParent = GLAPIResolveObj<GO3dObj>(hParent, pParentParams);
    if (!pParent)
        return;
    // Rewinds a get-all query, so that the children are collected from the start and not from
    // where an earlier call stopped.
    if (hChild == kGameObjHandleGetAll && pChildParams)
        pChildParams->pLast = 0;
    // Moving a child changes the hierarchy that the search walks.
    GLAPIForEachCollectedObj(hChild, pChildParams,
                             [&](GOGameObj& child) { pParent->AddChild(&child, uiBone); });
}

void GLAPI3dObj::SetCamVelocityMaskObj(GameObjHandle, GetObjParams*, bool) {}

// False whatever the setter above was given, since it stores nothing.
bool GLAPI3dObj::GetCamVelocityMaskObj(GameObjHandle, GetObjParams*)
{
    return false;
}

void GLAPI3dObj::ResetLODTransition(GameObjHandle, GetObjParams*) {}

// Leaves the caller's struct untouched, so it must hold sensible values before the call.
void GLAPI3dObj::GetSeeThroughEnvParams(GameObjHandle, GetObjParams*, SeeThroughEnvParams&) {}

void GLAPI3dObj::SetSeeThroughEnvParams(GameObjHandle, GetObjParams*, const SeeThroughEnvParams&) {}

void GLAPI3dObj::AddObjectToSpecularColorList(GameObjHandle, GetObjParams*, BoneID, bool, u32) {}

void GLAPI3dObj::RemoveObjectFromSpecularColorList(GameObjHandle, GetObjParams*) {}

// Forwards with geometry 0, as the setter and the sampler override do, so that behaviour lives in
// the ByGeom forms alone.
BUVector3 GLAPI3dObj::MaterialGetSpecularColor(GameObjHandle hObj, GetObjParams* pParams,
                                               u32 uiMatId)
{
    return MaterialGetSpecularColorByGeom(hObj, pParams, 0, uiMatId);
}

void GLAPI3dObj::MaterialSetSpecularColor(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                          const BUVector3* pColor)
{
    MaterialSetSpecularColorByGeom(hObj, pParams, 0, uiMatId, pColor);
}

BUVector3 GLAPI3dObj::MaterialGetSpecularColorByGeom(GameObjHandle, GetObjParams*, u32, u32)
{
    // The answer is the same for a handle that matches nothing, and the query does not move on.
    return kvZero;
}

void GLAPI3dObj::MaterialSetSpecularColorByGeom(GameObjHandle, GetObjParams*, u32, u32,
                                                const BUVector3*)
{
}

void GLAPI3dObj::SetGeomCount(GameObjHandle, GetObjParams*, u32) {}

u32 GLAPI3dObj::GetGeomCount(GameObjHandle, GetObjParams*)
{
    // Does not depend on SetGeomCount or on whether the object exists. A loop over the count runs
    // once, with index 0, which is also the index that the short forms pass.
    return 1;
}

void GLAPI3dObj::SetZPriority(GameObjHandle, GetObjParams*, u8) {}

u8 GLAPI3dObj::GetZPriority(GameObjHandle, GetObjParams*)
{
    // Zero after any SetZPriority, which keeps nothing.
    return 0;
}

// These two only walk their matches, which leaves the query where any walk does.
void GLAPI3dObj::MaterialSamplerOverride(GameObjHandle hObj, GetObjParams* pParams, u32 uiMatId,
                                         u32 uiSampler, ResourceHandle hTexture)
{
    MaterialSamplerOverrideByGeom(hObj, pParams, 0, uiMatId, uiSampler, hTexture);
}

void GLAPI3dObj::MaterialSamplerOverrideByGeom(GameObjHandle hObj, GetObjParams* pParams, u32, u32,
                                               u32, ResourceHandle)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [](GO3dObj&) {});
}

void GLAPI3dObj::SetGeometryStaticMorph(GameObjHandle hObj, GetObjParams* pParams, u32, u32,
                                        StaticMorph*)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [](GO3dObj&) {});
}

bool GLAPI3dObj::IsStaticHierarchy(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    // False also when nothing matches, so a caller cannot tell a missing object from one without
    // the flag.
    return pObj && (pObj->mui3dObjFlags & k3dObjFlag_StaticHierarchy);
}

void GLAPI3dObj::ResetHierarchy(GameObjHandle hObj, GetObjParams* pParams, bool bStopAllAnims)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams,
                             [&](GO3dObj& obj) { obj.ResetHierarchy(bStopAllAnims); });
}

ResourceHandle GLAPI3dObj::GetHierarchy(GameObjHandle hObj, GetObjParams* pParams)
{
    // Matches without a hierarchy are passed over, so a query answers with the first object that
    // has one, which need not be its first match. This is also why the pointer is followed below
    // without another check.
    const GO3dObj* pObj = GLAPIFindFirstObj<GO3dObj>(
        hObj, pParams, [](const GO3dObj& obj) { return obj.GetInstanceInfo().pHierarchy; });
    return pObj ? pObj->GetInstanceInfo().pHierarchy->GetHandle() : kResourceHandleInvalid;
}

// Copies every match, but returns only the handle of the last copy: with three matches, three
// objects are made and the caller learns of the third. If nothing matches, the handle stays
// invalid.
GameObjHandle GLAPI3dObj::CopyAndSetHierarchy(GameObjHandle hObj, GetObjParams* pParams,
                                              const BaseArgs* pLogicArgs, ResourceHandle hHier,
                                              GOCopyFlags_e uiFlags)
{
    const GOGameObj* pCaller = GOGameObjMgr::GetCurrentGameObj();
    // The copies go to the package of the object whose logic is calling, not to that of the object
    // being copied. With no such object, or with its package already killed, they get kNoPackage.
    const u32 uiPackageID = pCaller && !gpPackageMgrPtr->IsPackageKilled(pCaller->muiPackageOwner)
                                ? pCaller->muiPackageOwner
                                : GOCopier::kNoPackage;
    GameObjHandle hCopy = kGameObjHandleInvalid;
    // The copies join the list that the walk follows, so the matches are found first.
    GLAPIForEachCollectedObj(hObj, pParams, [&](GOGameObj& obj) {
        hCopy = GOCopier(&obj).CopyAndSetHierarchy(pLogicArgs, hHier, uiFlags, uiPackageID);
    });
    return hCopy;
}

void GLAPI3dObj::Uninstanciate(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [](GO3dObj& obj) { obj.Uninstanciate(); });
}

void GLAPI3dObj::InstanciateFrom(GameObjHandle hObj, GetObjParams* pParams, GameObjHandle hFrom,
                                 GetObjParams* pFromParams)
{
    // The source is resolved once, before the walk, so all matches share the same one. If it is
    // missing, the targets stay as they are and their query is not walked.
    GO3dObj* pSource = GLAPIResolveObj<GO3dObj>(hFrom, pFromParams);
    if (!pSource)
        return;
    GLAPIForEachObj<GO3dObj>(hObj, pParams, [&](GO3dObj& obj) {
        // A broad query can match the source too, and an object must not become an instance of
        // itself.
        if (&obj != pSource)
            obj.InstanciateFrom(pSource);
    });
}

Obj3DInstanceTypes_e GLAPI3dObj::GetInstanceType(GameObjHandle hObj, GetObjParams* pParams)
{
    const GO3dObj* pObj = GLAPIResolveObj<GO3dObj>(hObj, pParams);
    if (!pObj)
        return kObj3DInstanceType_None;
    // Tested before the source flag, so an object that is an instance and also carries that flag
    // is reported as an instance.
    if (pObj->IsInstance())
        return kObj3DInstanceType_Instance;
    return pObj->mui3dObjFlags & k3dObjFlag_InstanceSource ? kObj3DInstanceType_Source
                                                           : kObj3DInstanceType_None;
}

// Gives the same function to every match. It receives only two matrices, so it cannot tell from
// its arguments which object it is called for.
void GLAPI3dObj::SetCustomCalcWorldTransform(GameObjHandle hObj, GetObjParams* pParams,
                                             void (*pfnCustom)(const BUMatrix&, BUMatrix&))
{
    GLAPIForEachObj<GO3dObj>(hObj, pParams,
                             [&](GO3dObj& obj) { obj.SetCustomCalcWorld(pfnCustom); });
}
