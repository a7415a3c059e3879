/*
 * Works out the layout of a dynamic mesh's vertex data: positions and normals are taken in only if
 * both the vertex format and the override flags name them, and the size is rounded up to whole
 * cache lines.
 */
#include "Engine/Graphics/GRDynMesh.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Platform/OS/OSCache.h"

GRDynMeshImp::GRDynMeshImp(s32 iVertexFormat, u32 uiVertexCount, u32 uiOverrideFlags)
{
    if ((iVertexFormat & kVtxFormat_Position) && (uiOverrideFlags & kGRDynMeshFlag_Positions)) {
        miVBFlags |= kVtxFormat_Position;
        muiFlags |= kGRDynMeshFlag_Positions;
        muiDataStride += kVtxPositionSize;
    }
    if ((iVertexFormat & kVtxFormat_Normal) && (uiOverrideFlags & kGRDynMeshFlag_Normals)) {
        miVBFlags |= kVtxFormat_Normal;
        muiFlags |= kGRDynMeshFlag_Normals;
        muiDataStride += kVtxNormalSize;
    }
    muiVtxCount = uiVertexCount;
    muiVertexDataSize = BUAlignUp(muiDataStride * muiVtxCount, kOSCacheLineSize);
    muiPadSize = muiVertexDataSize - muiDataStride * muiVtxCount;
}
