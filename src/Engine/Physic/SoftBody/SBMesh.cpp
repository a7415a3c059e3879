/*
 * Creates soft meshes for primitives of 3D objects and poses their particles from the owner's
 * skeleton. CreateFor checks the object and its material, then has the soft body manager make the
 * mesh, sets its owner and moves its particles from the rest pose to the current one. The stored
 * particle data stays in mData, because later synchronisations start again from its rest
 * positions, masses and bone weights.
 */
#include "Engine/Physic/SoftBody/SBMesh.h"

#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"
#include "Engine/Resources/RZGeometry.h"

#include <algorithm>

namespace {

// Stored masses up to this count as none, both when particles are made and when they are
// synchronised.
constexpr float kfMinMass = 0.0001f;
// Bone weights are bytes, and 255 stands for a full weight of 1.
constexpr float kfBoneWeightUnit = 1.0f / 255.0f;
constexpr u64 kMeshCollideTypes = 0xFFFFFFFF;

/// The count if there is none.
u32 FindPrim(const RZGeomLOD& lod, u32 uiMaterial)
{
    u32 uiPrim = 0;
    while (uiPrim < lod.GetPrimCount() &&
           std::ranges::count(lod.ppPrims[uiPrim]->GetMaterialIndices(), uiMaterial) == 0)
        ++uiPrim;
    return uiPrim;
}

} // namespace

SBMesh* SBMesh::Create(SBCreationFlags_e uiCreationFlags, const SBMeshParams& params)
{
    SBMeshData data;
    // A duplicated mesh has each vertex twice, but the data describes one side: 200 vertices are
    // loaded as 100.
    const u32 uiVertexCount = params.uiNbVertices / (params.b2SidedDuplicatedMesh ? 2 : 1);
    if (!params.pSBMeshData || !data.Load({params.pSBMeshData, params.uiDataSize}, uiVertexCount))
        return nullptr;
    return new SBMesh(uiCreationFlags, params, std::move(data));
}

SoftBodyHandle SBMesh::CreateFor(GO3dObjBC& obj, u32 uiGeomId, u32 uiMaterial,
                                 SBCreationFlags_e uiCreationFlags)
{
    const GRMaterial* pMaterial = obj.GetMaterial(uiMaterial, uiGeomId);
    // The LOD count has to be tested before the first LOD is read below.
    if (obj.IsInstance() || !pMaterial || !(pMaterial->muiFlags & kMaterialFlag_SoftMesh) ||
        obj.GetNbLODs(uiGeomId) == 0)
        return kSoftBodyHandleInvalid;

    const RZGeomLOD& lod = obj.GetGeometry(uiGeomId)->mpLODs[0];
    const u32 uiPrim = FindPrim(lod, uiMaterial);
    // A primitive gets at most one soft mesh through here, so a second request fails.
    if (uiPrim == lod.GetPrimCount() || Find(obj, uiGeomId, uiPrim))
        return kSoftBodyHandleInvalid;

    // The GPU would pose indexed vertices a second time.
    const RZGeomPrim& prim = *lod.ppPrims[uiPrim];
    if (!prim.pSBMeshData || (prim.iVertexFormat & kVtxFormat_MatrixIndex))
        return kSoftBodyHandleInvalid;

    const SBMeshParams params{.uiNbVertices = prim.uiVertexCount,
                              .uiPrimID = uiPrim,
                              .pSBMeshData = prim.pSBMeshData,
                              .uiDataSize = lod.pSBMeshData.GetCount() - prim.uiSBMeshDataOffset};
    const SoftBodyHandle hMesh =
        gpSoftBodyMgrPtr->CreateSpringSystem(kSBSpringSystemType_Mesh, &params, uiCreationFlags);
    if (auto* pMesh = static_cast<SBMesh*>(SBSoftBodyMgr::sHandles.GetObj(hMesh))) {
        pMesh->muiGeomId = uiGeomId;
        pMesh->muiCollisionFlagsCollideObj = pMesh->muiCollisionFlagsCollideEnv = kMeshCollideTypes;
        // The owner must be set before synchronising, since GetSkinTransform returns the identity
        // without one.
        pMesh->SetOwner(&obj);
        pMesh->SynchParticlePositionFromGO(false);
    }
    return hMesh;
}

SBMesh* SBMesh::Find(const GOGameObj& owner, u32 uiGeomId, u32 uiPrim)
{
    for (const SoftBodyHandle hSystem : gpSoftBodyMgrPtr->GetHandles()) {
        PSSoftBody* pSystem = SBSoftBodyMgr::sHandles.GetObj(hSystem);
        // The type has to be checked before the cast below, as the manager's list also holds other
        // kinds of soft body.
        if (pSystem->mpOwner != &owner || pSystem->mSpringSystemType != kSBSpringSystemType_Mesh)
            continue;
        auto* pMesh = static_cast<SBMesh*>(pSystem);
        if (pMesh->muiGeomId == uiGeomId && pMesh->muiObjPrimID == uiPrim)
            return pMesh;
    }
    return nullptr;
}

SBMesh::SBMesh(SBCreationFlags_e uiCreationFlags, const SBMeshParams& params, SBMeshData data)
    : PSSoftBody(uiCreationFlags, kSBSpringSystemType_Mesh), mData(std::move(data)),
      muiObjPrimID(params.uiPrimID), mb2SidedDuplicatedMesh(params.b2SidedDuplicatedMesh)
{
    // The call names the base class because the override in this class does nothing and would
    // leave the mesh without particles.
    PSSoftBody::AllocSpringParticles(mData.dynamicParticles.GetCount());
    for (u32 i = 0; i < mData.dynamicParticles.GetCount(); ++i) {
        const SBMeshDynamicParticle& stored = mData.dynamicParticles[i];
        mSpringParticlesArray[i].Place(stored.vPosition);
        // Mass 0 marks the particles that follow the skeleton.
        mSpringParticlesArray[i].SetMass(stored.fMass > kfMinMass ? stored.fMass : 0.0f);
    }
    for (const auto* pLinks : {&mData.primaryLinks, &mData.secondaryLinks}) {
        for (const SBMeshLink& link : *pLinks)
            CreateNewLink(link.uiParticles[0], link.uiParticles[1]);
    }
    FinalizeInit();
}

void SBMesh::SynchParticlePositionFromGO(bool bInfiniteMassOnly)
{
    for (u32 i = 0; i < mData.dynamicParticles.GetCount(); ++i) {
        const SBMeshDynamicParticle& stored = mData.dynamicParticles[i];
        SBSpringParticle& particle = mSpringParticlesArray[i];
        // With bInfiniteMassOnly, a particle must be massless both in the data and at present. One
        // that was given mass since stays under simulation, and one that was only pinned later is
        // not pulled to the skeleton.
        if (!bInfiniteMassOnly || (stored.fMass <= kfMinMass && IsZero(particle.fInvMass)))
            particle.Place(GetSkinTransform(stored.skin).TransformPoint(stored.vPosition));
    }
}

BUMatrix SBMesh::GetSkinTransform(const SBMeshSkin& skin) const
{
    if (!mpOwner || mpOwner->mGameObjType != kGameObjectType_3dObj)
        return BUMatrix::Identity();

    const auto& owner = static_cast<const GO3dObjBC&>(*mpOwner);
    BUVector3 vRight{}, vUp{}, vAt{}, vTrans{};
    for (u32 i = 0; i < std::size(skin.uiBoneIndices); ++i) {
        // An unused slot is skipped before its bone index is looked up.
        if (skin.uiBoneWeights[i] == 0)
            continue;
        // Weights that add up to 255 make a full blend: 128 and 127 give about 0.502 and 0.498.
        const float fWeight = skin.uiBoneWeights[i] * kfBoneWeightUnit;
        const BUMatrix bone = owner.GetSkinMatrix(skin.uiBoneIndices[i]);
        vRight += bone.Right() * fWeight;
        vUp += bone.Up() * fWeight;
        vAt += bone.At() * fWeight;
        vTrans += bone.Trans() * fWeight;
    }
    BUMatrix pose = BUMatrix::Translation(vTrans);
    // The blended axes are used as summed, without being made orthogonal or unit length again.
    pose.Right() = vRight;
    pose.Up() = vUp;
    pose.At() = vAt;

    // Within a step the body is ahead of what the object shows.
    const PSRigidBodyGO* pBody = IsQuick() ? nullptr : owner.GetPhysic();
    // The skin is applied first and the owner's placement second.
    return pose * (pBody ? pBody->mGOTransform : owner.GetWorldMat());
}
