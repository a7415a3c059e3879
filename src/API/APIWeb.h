#pragma once

#include "API/APIResourceTypes.h"
#include "API/APITable.h"
#include "API/APIWebTypes.h"
#include "BaseUtils/Math/BUVector4.h"

/// Webs: tubes of strands along the logic's points. A web is named by the id that Add returns; an
/// id that names no web makes a setter do nothing, and a getter give 0, or white for the colour.
/// What strings the web has follow its colour, opacity and texture offset.
#define APIWeb_ENTRIES(ENTRY, UNAVAILABLE)                                                         \
    /* A web through that many world points, radius in metres; its id, or -1 for null, fewer than  \
     * two points or no room. */                                                                   \
    ENTRY(Add, s32(s32 iCount, const BUVector3* pPoints, float fWidth, ResourceHandle hTexture))   \
    /* Moves a web onto new points; nothing for null. */                                           \
    ENTRY(Refresh, void(s32 iWeb, s32 iCount, const BUVector3* pPoints))                           \
    /* Ends a web. */                                                                              \
    ENTRY(Remove, void(s32 iWeb))                                                                  \
    /* How finely a web is drawn. */                                                               \
    ENTRY(SetLOD, void(s32 iWeb, GRWebLOD_e eLOD))                                                 \
    /* The length in metres along the web over which its texture runs once. */                     \
    ENTRY(SetTextureVTiling, void(s32 iWeb, float fTiling))                                        \
    /* How many strands it has, spread evenly round it from the first one's angle. */              \
    ENTRY(SetNbStrings, void(s32 iWeb, u32 uiCount))                                               \
    /* How many strands it has. */                                                                 \
    ENTRY(GetNbStrings, u32(s32 iWeb))                                                             \
    /* One strand's offsets in metres and curls in radians a metre; nothing for a bad strand. */   \
    ENTRY(SetStringsParams, void(s32 iWeb, u32 uiString, const GRWebStringParams&))                \
    /* One strand's settings; leaves the record for a bad strand. */                               \
    ENTRY(GetStringsParams, void(s32 iWeb, u32 uiString, GRWebStringParams&))                      \
    /* Replaces a web's flags. */                                                                  \
    ENTRY(SetFlags, void(s32 iWeb, GRWebFlags_e uiFlags))                                          \
    /* A web's flags. */                                                                           \
    ENTRY(GetFlags, GRWebFlags_e(s32 iWeb))                                                        \
    /* Its opacity, 1 being opaque; kept in a byte, so a value past 1 wraps round. */              \
    ENTRY(SetOpacity, void(s32 iWeb, float fOpacity))                                              \
    /* Its opacity in [0, 1]. */                                                                   \
    ENTRY(GetOpacity, float(s32 iWeb))                                                             \
    /* Which cameras draw it: those whose mask shares a bit with this. */                          \
    ENTRY(SetRenderCamMask, void(s32 iWeb, u32 uiMask))                                            \
    /* Its camera mask. */                                                                         \
    ENTRY(GetRenderCamMask, u32(s32 iWeb))                                                         \
    /* Its colour, RGBA in [0, 1]. */                                                              \
    ENTRY(SetColor, void(s32 iWeb, const BUVector4& vColor))                                       \
    /* Its colour, RGBA in [0, 1]; white for a bad id. */                                          \
    ENTRY(GetColor, BUVector4(s32 iWeb))                                                           \
    /* Shifts its texture by these fractions across and along. */                                  \
    ENTRY(SetUVOffset, void(s32 iWeb, float fU, float fV))
API_DECLARE_TABLE(APIWeb, 18);
