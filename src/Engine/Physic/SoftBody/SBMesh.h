#pragma once

#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/SoftBody/SBMeshData.h"

class GO3dObjBC;

/// The soft body that deforms one primitive of a 3D object, its owner. Particles without mass
/// follow the skeleton, the others hang from them, and the vertices lie on curved patches between.
class SBMesh final : public PSSoftBody {
public:
    BU_POOLED(SBMesh, 16, 8, 4, kMemoryHeap_Main);

    /// Null if the data is malformed. Keeps nothing of the record or its bytes.
    [[nodiscard]] static SBMesh* Create(SBCreationFlags_e uiCreationFlags,
                                        const SBMeshParams& params);

    /// Makes a soft mesh of the first primitive with that material, in a slot's finest LOD. Fails
    /// if the material does not allow it, the data is not in memory, or there is one already.
    static SoftBodyHandle CreateFor(GO3dObjBC& obj, u32 uiGeomId, u32 uiMaterial,
                                    SBCreationFlags_e uiCreationFlags);

    /// The one that deforms that primitive, or null.
    [[nodiscard]] static SBMesh* Find(const GOGameObj& owner, u32 uiGeomId, u32 uiPrim);

    /// Its vertices depend on the particles that it was made with, so their number stays.
    void AllocSpringParticles(u32) override {}

    /// Puts particles where the owner's pose has them.
    void SynchParticlePositionFromGO(bool bInfiniteMassOnly) override;

    [[nodiscard]] u32 GetNbVertices() const
    {
        return mData.vertices.GetCount() * (mb2SidedDuplicatedMesh ? 2 : 1);
    }

    /// Writes every vertex as GRDeformVertices would, taken from world space by that matrix. Also
    /// renews the particles' normals. fShown, in [0, 1], is how much of the particles' way from
    /// where the skin would hold them shows: 0 draws the mesh as if it were rigid.
    void SetupDynMesh(const BUMatrix& fromWorld, u8* pOut, float fShown = 1.0f);

private:
    struct Vertex {
        BUVector3 vPosition;
        BUVector3 vNormal;
    };
    struct Patch;

    SBMesh(SBCreationFlags_e uiCreationFlags, const SBMeshParams& params, SBMeshData data);

    /// From the rest pose to the world.
    [[nodiscard]] BUMatrix GetSkinTransform(const SBMeshSkin& skin) const;

    void ComputePatches(std::span<Patch> patches);
    void WriteVertices(const BUMatrix& fromWorld, u8* pOut);
    [[nodiscard]] Vertex GetCorner(const SBSpringParticleIndexedSurface& surface,
                                   u32 uiCorner) const;
    [[nodiscard]] Vertex GetParticleVertex(u32 uiParticle) const;
    [[nodiscard]] Vertex InterpolateVertex(const SBMeshVertexToParticleInfo& info,
                                           const Patch& patch) const;

    SBMeshData mData;
    u32 muiGeomId = 0;
    u32 muiObjPrimID;
    bool mb2SidedDuplicatedMesh;
};
