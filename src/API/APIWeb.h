#pragma once

#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "API/APIWebTypes.h"
#include "BaseUtils/Math/BUVector4.h"

/// Webs: tubes of strands along the logic's points. A web is named by the id that Add returns; an
/// id that names no web makes a setter do nothing, and a getter give 0, or white for the colour.
/// What strings the web has follow its colour, opacity and texture offset.
#define APIWeb_ENTRIES(ENTRY, UNAVAILABLE)                                                         \
    ENTRY(Add, s32(s32 iCount, const BUVector3* pPoints, float fWidth, ResourceHandle hTexture))   \
    ENTRY(Refresh, void(s32 iWeb, s32 iCount, const BUVector3* pPoints))                           \
    ENTRY(Remove, void(s32 iWeb))                                                                  \
    ENTRY(SetLOD, void(s32 iWeb, GRWebLOD_e eLOD))                                                 \
    ENTRY(SetTextureVTiling, void(s32 iWeb, float fTiling))                                        \
    ENTRY(SetNbStrings, void(s32 iWeb, u32 uiCount))                                               \
    ENTRY(GetNbStrings, u32(s32 iWeb))                                                             \
    ENTRY(SetStringsParams, void(s32 iWeb, u32 uiString, const GRWebStringParams&))                \
    ENTRY(GetStringsParams, void(s32 iWeb, u32 uiString, GRWebStringParams&))                      \
    ENTRY(SetFlags, void(s32 iWeb, u32 uiFlags))                                                   \
    ENTRY(GetFlags, u32(s32 iWeb))                                                                 \
    ENTRY(SetOpacity, void(s32 iWeb, float fOpacity))                                              \
    ENTRY(GetOpacity, float(s32 iWeb))                                                             \
    ENTRY(SetRenderCamMask, void(s32 iWeb, u32 uiMask))                                            \
    ENTRY(GetRenderCamMask, u32(s32 iWeb))                                                         \
    ENTRY(SetColor, void(s32 iWeb, const BUVector4& vColor))                                       \
    ENTRY(GetColor, BUVector4(s32 iWeb))                                                           \
    ENTRY(SetUVOffset, void(s32 iWeb, float fU, float fV))
API_DECLARE_TABLE(APIWeb, 18);
