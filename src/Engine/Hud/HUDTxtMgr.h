#pragma once

#include "Engine/Hud/Text3DInfo.h"

#include <cstdarg>

class GRMaterial;
class RZTexture;

/// Keeps the texts of materials. It does not yet fill in their placeholders, or make glyphs.
class HUDTxtMgr {
public:
    /// These take a localised string and its arguments, and return the text's length.
    static u32 SetTextInfo(Text3DInfo* pInfo, StringHandle hText, int bEmptyReplace, ...);
    static u32 SetTextInfoV(Text3DInfo* pInfo, StringHandle hText, bool bEmptyReplace,
                            va_list args);

    /// Makes the record if there is none.
    static void SetFormatedTextInfo(Text3DInfo*& pInfo, const char16_t* pText);

    /// Builds a mesh for each font page, shadows first, and returns how many. They lie in an open
    /// allocation of the ring, which the caller releases once it has drawn them.
    static u32 GenerateText3D(s32 /*iVtxFmt*/, u32 /*uiBoneCnt*/, const u8* /*pVtxBuf*/,
                              const u8* /*pDL*/, GRMaterial*, Text3DInfo*, u8** /*ppVtxBuffers*/,
                              u32* /*puiVtxCount*/, u8** /*ppDL*/, u32* /*puiDLSize*/, RZTexture**,
                              s32* /*piVtxFmt*/, u32& /*uiNumShadowMeshes*/,
                              u32& /*uiNumDiffuseMeshes*/, u32& /*uiTotalSizeAllocated*/,
                              float /*fOpacity*/)
    {
        return 0;
    }
};
