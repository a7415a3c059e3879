// Modules, and the manifolds that a redirector hands to the logic.

#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"
#include "Engine/Physic/NarrowPhase/PSManifoldMgr.h"

namespace {

PSColTriangle CopyTriangle(const PSEnvColTriangleData& tri)
{
    return {tri.Plane,
            {tri.Vertex[0], tri.Vertex[1], tri.Vertex[2]},
            {tri.Edges[0], tri.Edges[1], tri.Edges[2]}};
}

void Describe(const PSManifold& manifold, const PSManifoldPoint& point, PSContactPoint_Info& info)
{
    info.vLocalPoint0 = point.mLocalPoint0;
    info.vLocalPoint1 = point.mLocalPoint1;
    info.vWorldPoint0 = point.mWorldPoint0;
    info.vWorldPoint1 = point.mWorldPoint1;
    info.vNormal = point.mNormal;
    info.uiBody0PrimId = PSManifoldMgr::GetPrimitiveId(manifold.mpBody0, point.mObj0PrimId);
    info.uiBody1PrimId = PSManifoldMgr::GetPrimitiveId(manifold.mpBody1, point.mObj1PrimId);
    info.MeshColPrim = point.mpEnvPrim ? CopyTriangle(point.mpEnvPrim->mPrim) : PSColTriangle{};
    info.fPenetrationDepth = point.mfDistance;
    info.uiEnvColMatIndex = kColMatIndexNone;
    info.hEnvHandle = kEnvironmentHandleInvalid;
    if (const PSEnvColMaterial* pMaterial = point.mpColMaterial) {
        info.ColPrimAttrib = *pMaterial;
        info.uiEnvColMatIndex = pMaterial->pCollisionMap->GetIndex(pMaterial);
        info.hEnvHandle = pMaterial->pCollisionMap->mhEnvHandle;
    }
}

template <class ActionFn>
void WithModule(u32 hModule, ActionFn Action)
{
    const PSScopedWalk walk;
    if (PSModule* pModule = PSModule::FromHandle(hModule))
        Action(*pModule);
}

u32 Attach(PSRigidBody* pBody, PSModuleTypes_e type)
{
    PSModule* pModule = pBody ? PSPhysicMgr::CreateModule(type) : nullptr;
    if (!pModule)
        return 0;
    pBody->AddModule(pModule);
    return pModule->muiHandle;
}

} // namespace

u32 GLAPIPhysic::ModuleCreate(GameObjHandle hObj, GetObjParams* pParams, PSModuleTypes_e type)
{
    const PSScopedWalk walk;
    return Attach(GLAPIResolveBody(hObj, pParams), type);
}

u32 GLAPIPhysic::RagdollModuleCreate(GameObjHandle hObj, GetObjParams* pParams, u32 uiPrim,
                                     PSModuleTypes_e type)
{
    const PSScopedWalk walk;
    return Attach(GLAPIResolveLimb(hObj, pParams, uiPrim), type);
}

void GLAPIPhysic::ModuleKill(u32 hModule)
{
    WithModule(hModule, [](PSModule& module) { gpPhysicMgrPtr->Destroy(&module); });
}

void GLAPIPhysic::ModuleSetContext(u32 hModule, u32 uiContext)
{
    WithModule(hModule, [&](PSModule& module) { module.SetContext(uiContext); });
}

void GLAPIPhysic::ModuleSetParams(u32 hModule, const void* pRecord)
{
    WithModule(hModule, [&](PSModule& module) { module.SetParams(pRecord); });
}

void GLAPIPhysic::ModuleGetParams(u32 hModule, void* pRecord)
{
    if (pRecord)
        WithModule(hModule, [&](PSModule& module) { module.GetParams(pRecord); });
}

void GLAPIPhysic::ModuleDoAction(u32 hModule, u32 uiAction, void* pData)
{
    WithModule(hModule, [&](PSModule& module) { module.DoAction(uiAction, pData); });
}

void GLAPIPhysic::ModuleDoActionOnAll(GameObjHandle hObj, GetObjParams* pParams, u32 uiAction,
                                      void* pData)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        body.DoAction(uiAction, pData);
}

void GLAPIPhysic::ModuleSetPriority(u32 hModule, u32 uiPriority)
{
    WithModule(hModule, [&](PSModule& module) {
        module.mpOwner->ChangeModulePriority(&module, uiPriority);
    });
}

u32 GLAPIPhysic::ManifoldGetNbContactPoints(void* pManifold)
{
    return pManifold ? static_cast<const PSManifold*>(pManifold)->muiNbPointContacts : 0;
}

u32 GLAPIPhysic::ManifoldGetContactPointInfo(void* pManifold, PSContactPoint_Info* pPoints)
{
    if (!pManifold || !pPoints)
        return 0;
    const auto& manifold = *static_cast<const PSManifold*>(pManifold);
    for (const PSManifoldPoint* pPoint : manifold.GetPoints())
        Describe(manifold, *pPoint, *pPoints++);
    return manifold.muiNbPointContacts;
}
