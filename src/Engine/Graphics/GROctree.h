#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "Engine/Graphics/Clipping/GRClippable.h"
#include "Engine/Graphics/GRDelayedDeletion.h"

class BUStream;
class GRCamera;
class GROctreeObjMesh;
class GRTransparencyList;
class LDChunk;
class MMBuffer;

/// A mesh of an environment. It has no vertices yet.
class GROctreePrim : public GRClippableEnv {
public:
    GROctreePrim* mpNextDistortionList = nullptr;
};

/// One placing of an environment's object. It has no object yet.
class GROctreeObjInstance : public GRClippableEnv {
public:
    float mfCameraObstructionFadeFactor = 1.0f;
    GROctreeObjInstance* mpNextDistortionList = nullptr;
};

/// What is drawn of an environment. Owned by its package. It reads and draws nothing yet.
class GROctree : public GRDelayedDeletion, public GRClipEnv, public BUListNode<GROctree> {
public:
    GROctree(u32 /*uiPackageID*/, u32 /*uiCRC*/) {}

    static void StaticInit() {}

    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }
    void Update(float, bool) {}
    void SetRenderCamMask(u32) {}
    void UnloadMaterials_HACK_UNTIL_RZMaterial() {}

    /// These enter its meshes and instances in the clip tree, and take them out.
    void RegisterEnvMap() {}
    void UnregisterEnvMap() {}

    void ApplyEnvMap() {}
    void RegisterText3D() {}
    void UnregisterText3D() {}
    void UpdateEnvMatAnim(float) {}
    void PrepareEnvMatAnims(MMBuffer*) {}

    static void Render(GRCamera*, GRTransparencyList*, GRTransparencyList* /*pFirstList*/) {}
    static void RenderPrimMeshes(GRCamera*, GROctreePrim**, u32, bool /*bOpaque*/) {}
    static void RenderTransInstance(u32 /*uiRenderFlags*/, GRCamera*, GROctreeObjInstance*,
                                    bool /*bDoZPass*/, u32 /*uiLOD*/)
    {
    }
    static void RenderEdgesLinesStrips(GRCamera*, GROctreePrim**, u32, GROctreeObjInstance**,
                                       GROctreeObjMesh**, u32)
    {
    }

    u32 muiIdxInPackage = 0;
    u32 mHandle = 0xFFFFFFFF;
};
