#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "BaseUtils/Containers/BUOwned.h"

class ADOcclusionMap;
class GRFoliageInfo;
class GRLightGrid;
class GROctree;
class GRProbeSet;
class NMNavMeshMap;
class PSCollisionMap;
struct GROcclusionPrim;

/// The four lowest render cameras.
inline constexpr u32 kPKDefaultRenderCamMask = 0xF;

struct PKOcclusionMap {
    BUHeapArray<GROcclusionPrim> prims;
    BUCRCTable<> occluderCRCTable;
};

struct PKProbeSets {
    u32 uiNbProbeSets = 0;
    GRProbeSet* pProbeSets = nullptr;
};

/// The static world of a level. Owned by its package, whose loading thread fills it; main thread
/// only after that. Any component may be missing.
struct PKEnvironment {
    PKEnvironment();
    ~PKEnvironment();

    /// Registers or withdraws each component whose bit differs from `uiRegisteredEnvType`.
    void SwitchComponents(u32 uiEnvType, u32 uiOccluderCamMask);

    /// Passes a mask to those occluders that are registered.
    void SetOccludersRenderCamMask(u32 uiCamMask);

    // What the GPU may still read is held by plain pointers, and goes to delayed deletion.
    GROctree* pRender = nullptr;
    BUOwned<PSCollisionMap> pCollision;
    PKOcclusionMap occlusion;
    BUOwned<ADOcclusionMap> pAudioOcclusion;
    BUOwned<NMNavMeshMap> pNavMeshMap; ///< Registered from its load to its end.
    BUHeapArray<BUOwned<GRLightGrid>> lightGrids;
    PKProbeSets probeSets;
    GRFoliageInfo* pFoliage = nullptr;
    u32 uiRenderCamMask = kPKDefaultRenderCamMask;

    /// The components that are registered, or will be when the package is activated.
    u32 uiRegisteredEnvType = kEnvType_All;
};
