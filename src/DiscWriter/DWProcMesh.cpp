/*
 * Writes a procedural mesh as three chunks in fixed order: the grid, the material and the waves.
 * The wave count precedes the waves, each of which is six floats written one by one, whatever the
 * struct's own layout.
 */
#include "DiscWriter/DWProcMesh.h"

DWChunk DWProcMesh::Chunk() const
{
    DWBytes grid;
    grid.U32(uiRenderCamMask).U32(uiLightMask).U32(uiCellsX).U32(uiCellsZ);
    grid.F32(fSizeX).F32(fSizeZ).F32(fUVPerMetre);

    DWBytes deformation;
    deformation.U32(kProcMeshDeformationType_GerstnerWaves).F32(fTime).U32(waves.size());
    for (const ProcMeshGerstnerWave& wave : waves) {
        deformation.F32(wave.fDirX).F32(wave.fDirZ).F32(wave.fAmplitude).F32(wave.fWaveLength);
        deformation.F32(wave.fSpeed).F32(wave.fSteepness);
    }
    return DWChunk(kCMChunkType_ProcMesh_Object,
                   {DWChunk(kCMChunkType_ProcMesh_Grid, grid), material.Chunk(),
                    DWChunk(kCMChunkType_ProcMesh_Waves, deformation)});
}
