/*
 * Enters all pieces of an environment in the clip tree and takes them out again, holding the
 * tree's lock throughout. The registered flag is set last on the way in and cleared first on the
 * way out.
 */
#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Engine/Graphics/Environment/GROctree.h"

void GRClippingMgrBC::RegisterEnvMap(GROctree* pOctree)
{
    const BUScopedLock lock(mClipTreeCritical);
    // Meshes and instances share one entry array, so it reserves for their sum.
    GetEntryArray<GRClipEntryBoxEnv>().Reserve(pOctree->mpPrims.GetCount() +
                                               pOctree->mpInstances.GetCount());
    for (GROctreePrim& prim : pOctree->mpPrims)
        prim.Register(GRClipEnvType_Mesh, pOctree->muiRenderCamMask);
    for (GROctreeObjInstance& instance : pOctree->mpInstances)
        instance.Register(GRClipEnvType_Instance, pOctree->muiRenderCamMask);
    // Only pieces already in the tree get a box, hence after both loops.
    pOctree->InitClippingData();
    pOctree->muiFlags |= GROctree::kFlag_Registered;
}

void GRClippingMgrBC::UnregisterEnvMap(GROctree* pOctree)
{
    const BUScopedLock lock(mClipTreeCritical);
    pOctree->muiFlags &= ~GROctree::kFlag_Registered;
    for (GROctreePrim& prim : pOctree->mpPrims)
        prim.Unregister();
    for (GROctreeObjInstance& instance : pOctree->mpInstances)
        instance.Unregister();
}
