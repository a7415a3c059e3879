/*
 * Writes the shadow settings as one flat record, where the order and width of the writes are the
 * format.
 */
#include "DiscWriter/DW3dObjShadow.h"

#include "DiscWriter/DWBytes.h"
#include "DiscWriter/DWNameTable.h"
#include "Engine/Loading/CMChunkTypes.h"

DWChunk DW3dObjShadow::Chunk() const
{
    DWBytes out;
    out.U32(uiFlags).U32(uiLightMask).U32(uiBone).F32(fReorientIntensity);
    // The zero fills the three LOD bytes up to four, which keeps the later values on four-byte
    // offsets.
    out.U8(uiShadowMapGeomLOD).U8(uiCasterLOD).U8(uiShadowMapGeomLODMax).U8(0);
    for (const float fDistance : pfTexLOD)
        out.F32(fDistance);
    out.U32(DWOptionalCRC(texture));
    out.F32(fSize).F32(fLODDistance).F32(fOpacity).F32(fGroupDist);
    out.F32(fCamFadeDistance).F32(fCamClipDistance).F32(fEnvFadeDistance).F32(fEnvClipDistance);
    out.U32(uiLightShadowLightMask);
    return {kCMChunkType_GO_3dObjShadow, out};
}
