#pragma once

// The values that the graphics calls take. Where a value also appears in a command or a combiner
// word, docs/formats/display-lists.md says how.

#include "Platform/Types.h"

// Vertices

enum GXPrimitive : u8 {
    GX_QUADS = 0x80,
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_LINESTRIP = 0xB0,
};

/// The commands that draw nothing.
enum GXOpcode : u8 {
    GX_NOP = 0x00,
    GX_LOAD_XF_REG = 0x10,
    GX_CALL_DL = 0x40,
    GX_LOAD_BP_REG = 0x61,
};

/// The transform register of channel 0's ambient colour. Channel 1's follows it.
inline constexpr u16 GX_XF_AMBIENT0 = 0x100A;

enum GXVtxFmt : u8 { GX_VTXFMT0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3, GX_MAX_VTXFMT = 8 };

/// In the order in which a vertex holds them.
enum GXAttr : u32 {
    GX_VA_PNMTXIDX = 0,
    GX_VA_POS = 9,
    GX_VA_NRM,
    GX_VA_CLR0,
    GX_VA_CLR1,
    GX_VA_TEX0,
    GX_VA_TEX1,
    GX_VA_TEX7 = GX_VA_TEX0 + 7,
};

enum GXAttrType : u32 { GX_NONE, GX_DIRECT, GX_INDEX8, GX_INDEX16 };

enum GXCompCnt : u8 { GX_POS_XY, GX_POS_XYZ, GX_NRM_XYZ, GX_CLR_RGBA, GX_TEX_ST };
enum GXCompType : u8 { GX_S8 = 1, GX_S16 = 3, GX_F32 = 4, GX_RGBA8 = 5 };

// Transforms. A matrix is named by its first row, so that the next one is 3 further.

enum GXPosNrmMtx : u32 { GX_PNMTX0 = 0, GX_PNMTX1 = 3, GX_PNMTX3 = 9, GX_PNMTX9 = 27 };
inline constexpr u32 GX_ROWS_PER_MATRIX = GX_PNMTX1 - GX_PNMTX0;

enum GXTexMtx : u32 {
    GX_TEXMTX0 = 30,
    GX_TEXMTX1 = 33,
    GX_TEXMTX2 = 36,
    GX_TEXMTX3 = 39,
    GX_TEXMTX4 = 42,
    GX_TEXMTX5 = 45,
    GX_TEXMTX9 = 57,
    GX_IDENTITY = 60,
    GX_PTTEXMTX0 = 64,
    GX_PTIDENTITY = 125,
};

enum GXTexMtxType : u32 { GX_MTX3x4, GX_MTX2x4 };
enum GXProjectionType : u32 { GX_PERSPECTIVE, GX_ORTHOGRAPHIC };
enum GXClipMode : u32 { GX_CLIP_ENABLE, GX_CLIP_DISABLE };

/// A face whose corners run clockwise on the screen is a front face.
enum GXCullMode : u32 { GX_CULL_NONE, GX_CULL_FRONT, GX_CULL_BACK };

// Texture coordinates

enum GXTexCoordID : u32 {
    GX_TEXCOORD0,
    GX_TEXCOORD1,
    GX_TEXCOORD2,
    GX_TEXCOORD3,
    GX_TEXCOORD4,
    GX_MAX_TEXCOORD = 8,
    GX_TEXCOORD_NULL = 0xFF,
};

enum GXTexGenType : u32 { GX_TG_MTX3x4, GX_TG_MTX2x4, GX_TG_SRTG = 10 };

enum GXTexGenSrc : u32 {
    GX_TG_POS,
    GX_TG_NRM,
    GX_TG_TEX0 = 4,
    GX_TG_TEX1,
    GX_TG_TEX7 = GX_TG_TEX0 + 7,
    GX_TG_COLOR0 = 19,
    GX_TG_COLOR1,
};

// Lighting

enum GXChannelID : u32 {
    GX_COLOR0,
    GX_COLOR1,
    GX_ALPHA0,
    GX_ALPHA1,
    GX_COLOR0A0,
    GX_COLOR1A1,
    GX_ALPHA_BUMP = 7,
    GX_COLOR_NULL = 0xFF,
};

enum GXColorSrc : u32 { GX_SRC_REG, GX_SRC_VTX };
enum GXDiffuseFn : u32 { GX_DF_NONE, GX_DF_CLAMP = 2 };
enum GXAttnFn : u32 { GX_AF_SPOT = 1, GX_AF_NONE };
enum GXSpotFn : u32 { GX_SP_OFF, GX_SP_COS = 2 };
enum GXDistAttnFn : u32 { GX_DA_OFF, GX_DA_GENTLE };

/// Light j is the bit 1 << j.
enum GXLightID : u32 { GX_LIGHT_NULL = 0, GX_LIGHT0 = 1, GX_LIGHT1 = 2, GX_LIGHT7 = 0x80 };

// Textures

enum GXTexFmt : u32 {
    GX_TF_I4 = 0,
    GX_TF_I8 = 1,
    GX_TF_IA8 = 3,
    GX_TF_RGB565 = 4,
    GX_TF_RGB5A3 = 5,
    GX_TF_RGBA8 = 6,
    GX_TF_CMPR = 14,
    GX_TF_Z24X8 = 0x16,
    GX_CTF_R4 = 0x20, ///< Copies only: red, to be read as I4.
    GX_CTF_A8 = 0x27, ///< Copies only: alpha, to be read as I8.
};

enum GXTexMapID : u32 {
    GX_TEXMAP0,
    GX_TEXMAP1,
    GX_TEXMAP2,
    GX_TEXMAP3,
    GX_MAX_TEXMAP = 8,
    GX_TEXMAP_NULL = 0xFF,
    GX_TEX_DISABLE = 0x100,
};

enum GXTexWrapMode : u8 { GX_CLAMP, GX_REPEAT };
enum GXTexFilter : u8 { GX_NEAR, GX_LINEAR, GX_LIN_MIP_LIN = 5 };
enum GXAnisotropy : u8 { GX_ANISO_1, GX_ANISO_2, GX_ANISO_4 };

// The combiner

enum GXTevStageID : u32 {
    GX_TEVSTAGE0,
    GX_TEVSTAGE1,
    GX_TEVSTAGE2,
    GX_TEVSTAGE3,
    GX_MAX_TEVSTAGE = 16,
};

enum GXTevColorArg : u32 {
    GX_CC_CPREV,
    GX_CC_APREV,
    GX_CC_C0,
    GX_CC_A0,
    GX_CC_C1,
    GX_CC_A1,
    GX_CC_C2,
    GX_CC_A2,
    GX_CC_TEXC,
    GX_CC_TEXA,
    GX_CC_RASC,
    GX_CC_RASA,
    GX_CC_ONE,
    GX_CC_HALF,
    GX_CC_KONST,
    GX_CC_ZERO,
};

enum GXTevAlphaArg : u32 {
    GX_CA_APREV,
    GX_CA_A0,
    GX_CA_A1,
    GX_CA_A2,
    GX_CA_TEXA,
    GX_CA_RASA,
    GX_CA_KONST,
    GX_CA_ZERO,
};

/// The compare operations give d + (a compared with b ? c : 0).
enum GXTevOp : u32 {
    GX_TEV_ADD,
    GX_TEV_SUB,
    GX_TEV_COMP_R8_GT = 8,
    GX_TEV_COMP_R8_EQ,
    GX_TEV_COMP_GR16_GT,
    GX_TEV_COMP_GR16_EQ,
    GX_TEV_COMP_BGR24_GT,
    GX_TEV_COMP_BGR24_EQ,
    GX_TEV_COMP_RGB8_GT,
    GX_TEV_COMP_RGB8_EQ,
    GX_TEV_COMP_A8_GT = GX_TEV_COMP_RGB8_GT,
    GX_TEV_COMP_A8_EQ = GX_TEV_COMP_RGB8_EQ,
};

enum GXTevBias : u32 { GX_TB_ZERO, GX_TB_ADDHALF, GX_TB_SUBHALF };
enum GXTevScale : u32 { GX_CS_SCALE_1, GX_CS_SCALE_2, GX_CS_SCALE_4, GX_CS_DIVIDE_2 };
enum GXTevRegID : u32 { GX_TEVPREV, GX_TEVREG0, GX_TEVREG1, GX_TEVREG2 };
enum GXTevKColorID : u32 { GX_KCOLOR0, GX_KCOLOR1, GX_KCOLOR2, GX_KCOLOR3 };
enum GXTevSwapSel : u32 { GX_TEV_SWAP0, GX_TEV_SWAP1, GX_TEV_SWAP2, GX_TEV_SWAP3 };
enum GXTevColorChan : u8 { GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA };

/// Konst k is the value for konst 0, plus k.
enum GXTevKColorSel : u32 {
    GX_TEV_KCSEL_1 = 0x00,
    GX_TEV_KCSEL_K0 = 0x0C,
    GX_TEV_KCSEL_K1,
    GX_TEV_KCSEL_K2,
    GX_TEV_KCSEL_K3,
    GX_TEV_KCSEL_K0_R = 0x10,
    GX_TEV_KCSEL_K0_G = 0x14,
    GX_TEV_KCSEL_K0_B = 0x18,
    GX_TEV_KCSEL_K0_A = 0x1C,
    GX_TEV_KCSEL_K1_A,
};

enum GXTevKAlphaSel : u32 {
    GX_TEV_KASEL_1 = 0x00,
    GX_TEV_KASEL_K0_R = 0x10,
    GX_TEV_KASEL_K0_G = 0x14,
    GX_TEV_KASEL_K0_B = 0x18,
    GX_TEV_KASEL_K0_A = 0x1C,
    GX_TEV_KASEL_K1_A,
};

// Indirect stages

enum GXIndTexStageID : u32 { GX_INDTEXSTAGE0, GX_INDTEXSTAGE1, GX_MAX_INDTEXSTAGE = 4 };

/// The coordinate is divided by 1 << scale.
enum GXIndTexScale : u32 { GX_ITS_1, GX_ITS_2, GX_ITS_256 = 8 };
enum GXIndTexFormat : u8 { GX_ITF_8, GX_ITF_5, GX_ITF_4, GX_ITF_3 };
enum GXIndTexBiasSel : u8 { GX_ITB_NONE, GX_ITB_S, GX_ITB_T, GX_ITB_ST, GX_ITB_U };
enum GXIndTexMtxID : u8 { GX_ITM_OFF, GX_ITM_0, GX_ITM_1, GX_ITM_2 };
enum GXIndTexAlphaSel : u8 { GX_ITBA_OFF, GX_ITBA_S, GX_ITBA_T, GX_ITBA_U };

enum GXIndTexWrap : u8 {
    GX_ITW_OFF,
    GX_ITW_256,
    GX_ITW_128,
    GX_ITW_64,
    GX_ITW_32,
    GX_ITW_16,
    GX_ITW_0,
};

// Output

enum GXCompare : u32 {
    GX_NEVER,
    GX_LESS,
    GX_EQUAL,
    GX_LEQUAL,
    GX_GREATER,
    GX_NEQUAL,
    GX_GEQUAL,
    GX_ALWAYS,
};

enum GXAlphaOp : u32 { GX_AOP_AND, GX_AOP_OR };
enum GXFogType : u32 { GX_FOG_NONE, GX_FOG_PERSP_LIN = 2 };
enum GXZTexOp : u32 { GX_ZT_DISABLE, GX_ZT_REPLACE = 2 };
enum GXBlendMode : u32 { GX_BM_NONE, GX_BM_BLEND, GX_BM_SUBTRACT = 3 };

enum GXBlendFactor : u32 {
    GX_BL_ZERO,
    GX_BL_ONE,
    GX_BL_SRCALPHA = 4,
    GX_BL_INVSRCALPHA,
    GX_BL_DSTALPHA,
    GX_BL_INVDSTALPHA,
};

enum GXLogicOp : u32 { GX_LO_NOOP = 5 };
enum GXPixelFmt : u32 { GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24 };
enum GXZFmt16 : u32 { GX_ZC_LINEAR };
enum GXTexOffset : u32 { GX_TO_ZERO };
enum GXGamma : u32 { GX_GM_1_0 };
enum GXMiscToken : u32 { GX_MT_XF_FLUSH = 1 };
