#pragma once

#include "Engine/Graphics/Environment/GROctreeBC.h"

class BUStream;
class GRCamera;
class GRTransparencyList;
class LDChunk;
class MMBuffer;

/// Which meshes of an object RenderObjLOD draws.
enum GROctreeRenderFlags_e : u32 {
    kOctreeRender_Opaque = 0x1,
    kOctreeRender_Transparent = 0x2,
    kOctreeRender_Distortion = 0x4,
};

/// The console layer of an environment: the memory that the GPU reads, and the drawing of all
/// registered environments. Main thread only.
class GROctreeImp : public GROctreeBC {
public:
    /// Gives each piece that is in the clip tree its box.
    void InitClippingData();

    /// Copies the animations' results into the frame's memory, from where the renderer reads them.
    void PrepareEnvMatAnims(MMBuffer* pFrameBuffer);

    /// Draws what the camera sees and is opaque. The rest goes to the transparency lists, to the
    /// camera's distortion lists and to the graphics manager's edge lines.
    static void Render(GRCamera* pCam, GRTransparencyList* pTransList,
                       GRTransparencyList* pTransFirstList);

    /// The primitives share a material. Unless they are opaque, their edge lines are drawn at once.
    static void RenderPrimMeshes(GRCamera* pCam, GROctreePrim** ppMeshes, u32 uiMeshCount,
                                 bool bOpaque);

    /// The instances share an object. Leaves out those that are fading, and transparent meshes.
    static void RenderObjLOD(u32 uiRenderFlags, GRCamera* pCam, GROctreeObjInstance** ppInstances,
                             u32 uiInstanceCount, u32 uiLOD);

    /// Draws all meshes at the instance's opacity. The depth pass keeps its far side hidden.
    static void RenderTransInstance(u32 uiRenderFlags, GRCamera* pCam,
                                    GROctreeObjInstance* pInstance, bool bDoZPass, u32 uiLOD);

    /// The last two arrays make pairs.
    static void RenderEdgesLinesStrips(GRCamera* pCam, GROctreePrim** ppPrims, u32 uiPrimCount,
                                       GROctreeObjInstance** ppInst, const GROctreeObjMesh** ppMesh,
                                       u32 uiInstCount);

    u32 muiInstanceMeshTotal = 0; ///< With each instance at the level that has most.

protected:
    using GROctreeBC::GROctreeBC;

private:
    friend class GROctreeLoader;

    BUHeapArray<BUHeapArray<u8>> mppVertexBuffers;
    BUHeapArray<BUHeapArray<u8>> mppDisplayLists;
    BUHeapArray<u8> mpInstancesUVData;
    BUHeapArray<GROctreeEdgesLineStrip> mpEdgesLineStrips;
    BUHeapArray<u8> mpEdgesLineStripsDL;
};

/// The scenery of a package. It ends through RequestDelayedDeletion.
class GROctree final : public GROctreeImp, public BUListNode<GROctree> {
public:
    BU_POOLED(GROctree, 16, 64, 16, kMemoryHeap_Main);

    GROctree(u32 uiPackageId, u32 uiCRC) : GROctreeImp(uiPackageId, uiCRC) {}
    ~GROctree() override;

    /// False, with a reason, for a malformed chunk; the environment is then only fit to be deleted.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);
};
