// The materials of the collision maps, and copies of the triangles near a place or in a view.

#include "Engine/GameLogic/common/GLAPIPhysic.h"

#include "Engine/GameLogic/common/GLAPIPhysicResolve.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"

namespace {

// The handle serves twice: as a whole it finds the package, and the index within it picks the map
// there. Null if no package is found for the environment.
PSCollisionMap* GetCollisionMapFromColMaterial(EnvironmentHandle hEnv)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetEnvironmentPackage(hEnv);
    return pPackage ? pPackage->GetCollisionMap(EnvironmentHandleGetIdx(hEnv)) : nullptr;
}

// Runs Action on one material, with the walk held until it returns. Without a map, or with an
// index past the end, Action is not run: of 5 materials, 4 is the last valid index. Callers that
// return something must therefore set a default first.
template <class ActionFn>
void WithMaterial(EnvironmentHandle hEnv, u32 uiMaterial, ActionFn Action)
{
    const PSScopedWalk walk;
    PSCollisionMap* pMap = GetCollisionMapFromColMaterial(hEnv);
    if (pMap && uiMaterial < pMap->mAttribs.GetCount())
        Action(pMap->mAttribs[uiMaterial]);
}

// Adds first, then removes, so a bit in both masks ends up cleared: 0b0101 with 0b0010 added and
// 0b0100 removed gives 0b0011. kEnvColFlag_Changed is taken out of both masks, so logic can
// neither raise nor clear it here.
void ChangeFlags(EnvironmentHandle hEnv, u32 uiMaterial, PSEnvColFlags_e uiAdded,
                 PSEnvColFlags_e uiRemoved)
{
    WithMaterial(hEnv, uiMaterial, [&](const PSEnvColMaterial& material) {
        const PSEnvColFlags_e uiFlags = material.uiFlags | (uiAdded & ~kEnvColFlag_Changed);
        // The new flags go through the map's setter, not straight into the material, so that the
        // map handles the change itself.
        material.pCollisionMap->ColMaterialSetFlags(uiMaterial,
                                                    uiFlags & ~(uiRemoved & ~kEnvColFlag_Changed));
    });
}

// Works like ChangeFlags, but on a 64-bit mask with no reserved bit: 0x3 with 0x4 added becomes
// 0x7, and 0x7 with 0x1 removed becomes 0x6.
void ChangeType(EnvironmentHandle hEnv, u32 uiMaterial, u64 uiAdded, u64 uiRemoved)
{
    WithMaterial(hEnv, uiMaterial, [&](const PSEnvColMaterial& material) {
        material.pCollisionMap->ColMaterialSetCollisionType(
            uiMaterial, (material.uiCollisionType | uiAdded) & ~uiRemoved);
    });
}

// These return how many they wrote. A cache that is not current may point into a map that is gone.

u32 CopyTriangles(const PSColPrimCache& cache, GLEnvColTriangle* pOut, u32 uiRoom)
{
    // With 25 triangles and room for 10 this gives 10. A stale cache gives 0, so none of its
    // pointers is followed.
    const u32 uiCount = cache.IsCurrent() ? BUMin(cache.muiNbTriangles, uiRoom) : 0;
    for (const PSEnvMapColTri* pTriangle : cache.GetTriangles().first(uiCount))
        PSRequestUtils::ConvertColMapTri2GLColTri(*pOut++, *pTriangle);
    return uiCount;
}

u32 ConvertPrims(PSColPrimCache& cache, GLEnvColTriangle* pOut, u32 uiRoom)
{
    if (!cache.IsCurrent())
        return 0;
    u32 uiCount = 0;
    // A primitive may yield several triangles, so the room left is passed on. With room for 20 and
    // 12 written by the first, the second may write 8, from index 12 on. The loop ends when the
    // room is used up, which may leave later primitives out.
    for (u32 i = 0; i < cache.GetPrims().size() && uiCount < uiRoom; ++i) {
        const PSEnvColPrim& prim = cache.GetPreparedPrim(i);
        uiCount += PSRequestUtils::ConvertToTriangles(prim.mpShape, prim.mpColMaterial,
                                                      pOut + uiCount, uiRoom - uiCount);
    }
    return uiCount;
}

} // namespace

// Materials.

u32 GLAPIPhysic::ColMaterialFindIndexFromCRC(EnvironmentHandle hEnv, u32 uiCRC)
{
    const PSCollisionMap* pMap = GetCollisionMapFromColMaterial(hEnv);
    // kNoCRC is never looked up; it gives kColMatIndexNone, just as an environment without a map
    // does.
    return pMap && uiCRC != GOGameObj::kNoCRC ? pMap->FindColMatIndexFromCRC(uiCRC)
                                              : kColMatIndexNone;
}

void GLAPIPhysic::ColMaterialAddFlags(EnvironmentHandle hEnv, u32 uiMaterial,
                                      PSEnvColFlags_e uiFlags)
{
    ChangeFlags(hEnv, uiMaterial, uiFlags, kEnvColFlag_None);
}

void GLAPIPhysic::ColMaterialRemoveFlags(EnvironmentHandle hEnv, u32 uiMaterial,
                                         PSEnvColFlags_e uiFlags)
{
    ChangeFlags(hEnv, uiMaterial, kEnvColFlag_None, uiFlags);
}

void GLAPIPhysic::ColMaterialAddCollisionType(EnvironmentHandle hEnv, u32 uiMaterial, u64 uiTypes)
{
    ChangeType(hEnv, uiMaterial, uiTypes, 0);
}

void GLAPIPhysic::ColMaterialRemoveCollisionType(EnvironmentHandle hEnv, u32 uiMaterial,
                                                 u64 uiTypes)
{
    ChangeType(hEnv, uiMaterial, 0, uiTypes);
}

u64 GLAPIPhysic::ColMaterialGetCollisionType(EnvironmentHandle hEnv, u32 uiMaterial)
{
    // Stays the answer if the material is not found, as the lambda is then not run.
    u64 uiTypes = 0;
    WithMaterial(hEnv, uiMaterial,
                 [&](const PSEnvColMaterial& material) { uiTypes = material.uiCollisionType; });
    return uiTypes;
}

void GLAPIPhysic::ColMaterialSetParams(EnvironmentHandle hEnv, u32 uiMaterial,
                                       const PSColMaterialParams& params)
{
    WithMaterial(hEnv, uiMaterial, [&](PSEnvColMaterial& material) {
        material.fFriction = params.fFriction;
        material.fRebound = params.fRebound;
        material.fHardness = params.fHardness;
        // Stored in 16 bits: a surface type above 65535 would lose its upper bits, so 65537 would
        // become 1.
        material.uiType = static_cast<u16>(params.uiSurfaceType);
    });
}

void GLAPIPhysic::ColMaterialGetParams(EnvironmentHandle hEnv, u32 uiMaterial,
                                       PSColMaterialParams& params)
{
    WithMaterial(hEnv, uiMaterial, [&](const PSEnvColMaterial& material) {
        // The caller's values stay if there is no such material.
        params = {material.fFriction, material.fRebound, material.fHardness, material.uiType};
    });
}

// The logic's own caches.

u32 GLAPIPhysic::PersistentPrimitiveCacheCreateHandle()
{
    // The caller keeps the handle and gives it back through PersistentPrimitiveCacheDestroyHandle.
    return gpPhysicMgrPtr->CreateColPrimCacheRequest();
}

void GLAPIPhysic::PersistentPrimitiveCacheDestroyHandle(u32 hCache)
{
    const PSScopedWalk walk;
    gpPhysicMgrPtr->DestroyColPrimCacheRequest(hCache);
}

void GLAPIPhysic::PersistentPrimitiveCacheRefreshPosition(u32 hCache, const BUVector3& vCenter,
                                                          float fRadius)
{
    const PSScopedWalk walk;
    PSColPrimCacheRequest* pRequest = gpPhysicMgrPtr->GetColPrimCacheRequest(hCache);
    // An unknown handle, or a centre or radius that is not finite, leaves the cache as it was. The
    // mask has all 64 bits set, so no collision type is left out.
    if (pRequest && IsFinite(vCenter) && IsFinite(fRadius))
        pRequest->mColPrimCache.Update({vCenter, fRadius}, nullptr, ~u64{0}, nullptr);
}

void GLAPIPhysic::PersistentPrimitiveCacheGetTriangles(
    u32 hCache, u32& uiNbTriangles, u32& uiNbPrimTriangles, GLEnvColTriangle* pTriangles,
    const u32* puiMaxTriangles, GLEnvColTriangle* pPrimTriangles, const u32* puiMaxPrimTriangles)
{
    const PSScopedWalk walk;
    PSColPrimCacheRequest* pRequest = gpPhysicMgrPtr->GetColPrimCacheRequest(hCache);
    if (!pRequest)
        return;
    // Either output is optional. Its count is written only if both the array and its limit are
    // given; otherwise the caller's count stays.
    if (pTriangles && puiMaxTriangles)
        uiNbTriangles = CopyTriangles(pRequest->mColPrimCache, pTriangles, *puiMaxTriangles);
    if (pPrimTriangles && puiMaxPrimTriangles)
        uiNbPrimTriangles =
            ConvertPrims(pRequest->mColPrimCache, pPrimTriangles, *puiMaxPrimTriangles);
}

// The caches of bodies.

u32 GLAPIPhysic::GetEnvironmentPrimitiveCache(GameObjHandle hObj, GetObjParams* pParams,
                                              GLEnvColTriangle* pTriangles, u32 uiMaxTriangles,
                                              GLEnvColTriangle* pPrimTriangles,
                                              u32 uiMaxPrimTriangles, u32* puiNbPrimTriangles)
{
    const PSScopedWalk walk;
    // Without an array for the triangles the body is not even looked up, and the call returns 0.
    PSRigidBodyGO* pBody = pTriangles ? GLAPIResolveBody(hObj, pParams) : nullptr;
    if (!pBody)
        return 0;

    // Setters such as SetPhysicOri only mark the precalculated data as stale, so it is refreshed
    // before the cache is fetched.
    pBody->UpdatePrecalcIfNeeded();
    PSColPrimCache& cache = pBody->GetColPrimCache(true);
    CopyTriangles(cache, pTriangles, uiMaxTriangles);
    if (pPrimTriangles && puiNbPrimTriangles && uiMaxPrimTriangles != 0)
        *puiNbPrimTriangles = ConvertPrims(cache, pPrimTriangles, uiMaxPrimTriangles);
    return cache.muiNbTriangles;
}

u32 GLAPIPhysic::GetEnvironmentPrimitiveCacheTriangleCount(GameObjHandle hObj,
                                                           GetObjParams* pParams)
{
    const PSScopedWalk walk;
    PSRigidBodyGO* pBody = GLAPIResolveBody(hObj, pParams);
    return pBody ? pBody->GetColPrimCache(true).muiNbTriangles : 0;
}

void GLAPIPhysic::ColPrimCacheSetParams(GameObjHandle hObj, GetObjParams* pParams,
                                        const PSColPrimCacheParams& cacheParams)
{
    for (PSRigidBodyGO& body : GLAPIBodies(hObj, pParams))
        body.mColPrimCache.SetParams(cacheParams);
}

void GLAPIPhysic::ColPrimAddExtraRadiusToCacheBSphere_Deprecated(GameObjHandle hObj,
                                                                 GetObjParams* pParams,
                                                                 float fExtraRadius)
{
    // A negative or NaN radius is ignored. The other parameters are passed at their defaults, not
    // at the values the body has now.
    if (fExtraRadius >= 0.0f)
        ColPrimCacheSetParams(hObj, pParams, {.fExtraRadius = fExtraRadius});
}

bool GLAPIPhysic::GetEnvPrimitiveFromView(const BXMatrix4& view, const BXMatrix4& projection,
                                          u64 uiTypes, u32 uiMax, GLEnvColTriangle* pTriangles,
                                          GLEnvViewClipFlags_e* puiClipFlags, u32& uiCount)
{
    // Without an array there is nowhere to copy to, so none are gathered.
    if (!pTriangles)
        uiMax = 0;
    const PSScopedWalk walk;
    // The manager writes its own triangle type, so the result goes into a temporary buffer first
    // and is converted for logic below.
    MMAutoWorkBuffer<PSEnvMapColTri> room(uiMax);
    PSGetPrimitivesFromViewRequest request{.muiColPrimMax = uiMax,
                                           .muiCollisionFlags = uiTypes,
                                           .mpColPrimData = room.Span().data(),
                                           .mpuiColPrimClipFlags = puiClipFlags};
    gpPhysicMgrPtr->GetEnvPrimitiveFromView(ToBUMatrix(view), ToBUMatrix(projection), request);

    uiCount = request.muiColPrimCount;
    // Copied in order, so that entry i of puiClipFlags, which the request fills directly, still
    // belongs to triangle i.
    for (const PSEnvMapColTri& triangle : room.Span().first(uiCount))
        PSRequestUtils::ConvertColMapTri2GLColTri(*pTriangles++, triangle);
    return uiCount != 0;
}
