/*
 * Lets the game logic set and read the deformation, height and bounds of procedural meshes. The
 * setters act on every mesh that the handle matches, while the readers answer from one mesh. When
 * no mesh answers, each reader has its own fallback: false, a fixed number or untouched outputs.
 */
#include "Engine/GameLogic/common/GLAPIProcMesh.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOProcMesh.h"

GL_DEFINE_API(APIProcMesh);

// The table has no query record: only an object's own handle and the current object reach a mesh.

void GLAPIProcMesh::SetDeformationParams(GameObjHandle hMesh,
                                         const ProcMeshDeformationParams& params)
{
    GLAPIForEachObj<GOProcMesh>(hMesh, nullptr,
                                [&](GOProcMesh& mesh) { mesh.SetDeformationParams(params, true); });
}

bool GLAPIProcMesh::GetDeformationOutput(GameObjHandle hMesh, const ProcMeshDeformationInput& in,
                                         ProcMeshDeformationOutput& out)
{
    // The test also does the work: it fills the Gerstner output, and its success ends the search.
    // Meshes with another deformation type are passed over before the wave function is called.
    return GLAPIFindFirstObj<GOProcMesh>(hMesh, nullptr, [&](const GOProcMesh& mesh) {
               return mesh.mParams.uiDeformationType == kProcMeshDeformationType_GerstnerWaves &&
                      mesh.GetGerstnerDeformationOutput(in.gerstner, out.gerstner);
           }) != nullptr;
}

float GLAPIProcMesh::GetDeformationTime(GameObjHandle hMesh)
{
    const GOProcMesh* pMesh = GLAPIResolveObj<GOProcMesh>(hMesh, nullptr);
    // -1 marks a missing mesh.
    return pMesh ? pMesh->mfDeformationTime : -1.0f;
}

void GLAPIProcMesh::SetDeformationTime(GameObjHandle hMesh, float fTime)
{
    GLAPIForEachObj<GOProcMesh>(hMesh, nullptr,
                                [&](GOProcMesh& mesh) { mesh.mfDeformationTime = fTime; });
}

float GLAPIProcMesh::GetDeformationBaseHeight(GameObjHandle hMesh)
{
    const GOProcMesh* pMesh = GLAPIResolveObj<GOProcMesh>(hMesh, nullptr);
    // Only the height of the mesh's position is added, not its rotation or scale: a lowest point
    // of -2 on a mesh at height 10 gives 8. The 0 for a missing mesh is also a possible height.
    return pMesh ? pMesh->GetDeformationMinHeight() + pMesh->GetWorldMat().Trans().y : 0.0f;
}

void GLAPIProcMesh::GetBoundingLimit(GameObjHandle hMesh, BUVector3& vMin, BUVector3& vMax)
{
    // Without a mesh both limits keep the caller's values.
    if (const GOProcMesh* pMesh = GLAPIResolveObj<GOProcMesh>(hMesh, nullptr)) {
        const BUBox box = pMesh->GetBoundingVolume();
        vMin = box.GetMin();
        vMax = box.GetMax();
    }
}
