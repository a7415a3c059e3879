#pragma once

// All that the GX calls set, grouped by what has to be redone when it changes. Internal to the
// layer.

#include "Platform/GX/GX.h"
#include "Platform/GX/GXVertexLayout.h"

#include <array>
#include <optional>

inline constexpr u32 kGXChannelCount = 2;
inline constexpr u32 kGXLightCount = 8;
inline constexpr u32 kGXMaxDepth = 0xFFFFFF;

/// Stands for no coordinate, map or channel in a shader's state.
inline constexpr u8 kGXUnused = 0xFF;

struct GXChannelControl {
    bool bLit = false;
    bool bAmbientFromVertex = false;
    bool bMaterialFromVertex = true;
    bool bDiffuse = false;
    bool bAttenuated = false;
    u8 uiLightMask = 0;

    bool operator==(const GXChannelControl&) const = default;
};

struct GXTexGen {
    u8 uiType = GX_TG_MTX2x4;
    u8 uiSource = GX_TG_TEX0;
    u8 uiMatrix = GX_IDENTITY;
    u8 uiPostMatrix = GX_PTIDENTITY;
    bool bNormalize = false;
    bool bScaledManually = false;
};

struct GXIndirectStage {
    u8 uiCoord = kGXUnused;
    u8 uiMap = kGXUnused;
    u8 uiShiftS = 0;
    u8 uiShiftT = 0;
};

/// What a combiner stage does with an indirect stage's texel. All zeros is direct texturing.
struct GXIndirection {
    u8 uiStage = 0;
    GXIndTexFormat format = GX_ITF_8;
    GXIndTexBiasSel bias = GX_ITB_NONE;
    GXIndTexMtxID matrix = GX_ITM_OFF;
    GXIndTexWrap wrapS = GX_ITW_OFF;
    GXIndTexWrap wrapT = GX_ITW_OFF;
    GXIndTexAlphaSel bumpAlpha = GX_ITBA_OFF;
    bool bAddPrevious = false;
};

struct GXTevStage {
    u32 uiColorWord = GXColorCombiner{}.Word(0);
    u32 uiAlphaWord = GXAlphaCombiner{}.Word(0);
    u8 uiCoord = kGXUnused;
    u8 uiMap = kGXUnused;
    u8 uiChannel = kGXUnused; ///< 0, 1 or GX_ALPHA_BUMP.
    u8 uiPadding = 0;
    u16 uiKonstColor = GX_TEV_KCSEL_1;
    u16 uiKonstAlpha = GX_TEV_KASEL_1;
    GXIndirection indirection;
};

/// The state that decides a shader's text. It is hashed and compared as bytes.
struct GXShaderState {
    std::array<GXTevStage, GX_MAX_TEVSTAGE> stages;
    std::array<GXIndirectStage, GX_MAX_INDTEXSTAGE> indirectStages;
    std::array<GXTexGen, GX_MAX_TEXCOORD> texGens;
    std::array<GXChannelControl, 2 * kGXChannelCount> channels; ///< By GXChannelID.
    u8 swapTables[4][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    u16 uiAttributes = 0; ///< One bit for each GXVertexSlot_e that the vertices have.
    u8 uiStageCount = 1;
    u8 uiIndirectCount = 0;
    u8 uiTexGenCount = 0;
    u8 uiChannelCount = 0;
    u8 alphaCompare[2] = {GX_ALWAYS, GX_ALWAYS};
    bool bAlphaEither = false;
    bool bFog = false;
    bool bDepthTexture = false;
    bool bConstantAlpha = false;

    [[nodiscard]] bool Has(u32 uiSlot) const { return uiAttributes >> uiSlot & 1; }
};
static_assert(std::has_unique_object_representations_v<GXShaderState>);

/// The numbers that shaders read lie in one table, four to a row.
using GXRow = std::array<float, 4>;

enum GXLightRow_e : u32 {
    kLightRow_Color,
    kLightRow_Position,
    kLightRow_Direction,
    kLightRow_AngleAttn,
    kLightRow_DistanceAttn,
    kLightRow_Count,
};

enum GXRow_e : u32 {
    kRow_Matrices = 0, ///< Position, texture and post matrices, by their ids.
    kRow_NormalMatrices = kRow_Matrices + 128,
    kRow_Ambient = kRow_NormalMatrices + GX_TEXMTX0, ///< Colours of lighting run from 0 to 1.
    kRow_Material = kRow_Ambient + kGXChannelCount,
    kRow_Lights = kRow_Material + kGXChannelCount,
    kRow_Registers = kRow_Lights + kGXLightCount * kLightRow_Count, ///< From here, 0 to 255.
    kRow_Konsts = kRow_Registers + 4,
    kRow_IndirectMatrices = kRow_Konsts + 4, ///< Two rows each.
    kRow_Output = kRow_IndirectMatrices + 6, ///< Alpha references, constant alpha, depth bias.
    kRow_FogColor,
    kRow_FogCurve, ///< The share of fog is x / (y - depth z) + w.

    // Worked out before a draw.
    kRow_Projection,
    kRow_CurrentMatrix = kRow_Projection + 4,
    kRow_CurrentNormalMatrix = kRow_CurrentMatrix + 3,
    kRow_CoordScales = kRow_CurrentNormalMatrix + 3,      ///< Texels that a coordinate of 1 spans.
    kRow_TexelSizes = kRow_CoordScales + GX_MAX_TEXCOORD, ///< 1 over each map's size.
    kRow_Count = kRow_TexelSizes + GX_MAX_TEXMAP,
};

using GXRows = std::array<GXRow, kRow_Count>;

struct GXRect {
    s32 iLeft = 0;
    s32 iTop = 0;
    s32 iWidth = kGXFrameWidth;
    s32 iHeight = 480;

    bool operator==(const GXRect&) const = default;
};

/// From view space to pixels and depth, and what is done with a pixel there.
struct GXRasterState {
    GXRow projection[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Viewport {
        float fLeft = 0, fTop = 0, fWidth = kGXFrameWidth, fHeight = 480, fNear = 0, fFar = 1;
    } viewport;
    float fDepthScale = 1;
    float fDepthOffset = 0;
    GXRect scissor;
    bool bClip = true;
    GXCullMode cullMode = GX_CULL_BACK;
    float fLineWidth = 1;

    bool bDepthTest = true;
    bool bDepthWrite = true;
    GXCompare depthCompare = GX_LEQUAL;
    GXBlendMode blendMode = GX_BM_NONE;
    GXBlendFactor sourceFactor = GX_BL_ONE;
    GXBlendFactor destinationFactor = GX_BL_ZERO;
    bool bColorWrite = true;
    bool bAlphaWrite = true;
    bool bConstantAlpha = false;
    GXPixelFmt pixelFormat = GX_PF_RGB8_Z24;

    [[nodiscard]] bool HasAlpha() const { return pixelFormat == GX_PF_RGBA6_Z24; }
    [[nodiscard]] bool StoresConstantAlpha() const
    {
        return bConstantAlpha && bAlphaWrite && HasAlpha();
    }
};

struct GXCopyState {
    GXColor clearColor = {};
    u32 uiClearDepth = kGXMaxDepth;
    float fGain = 1;
    GXRect displaySource;
    GXRect textureSource;
    u16 uiWidth = 0;
    u16 uiHeight = 0;
    GXTexFmt format = GX_TF_RGBA8;
    bool bHalve = false;
    /// The texels of the destination that a copy writes; none given is all of them.
    std::optional<GXRect> destinationArea;
};

struct GXState {
    GXVertexLayout layout;
    GXVertexArrays arrays = {};
    GXShaderState shader;
    GXRasterState raster;
    GXCopyState copy;
    GXRows rows = {};
    u32 uiCurrentMatrix = GX_PNMTX0;
    std::array<GXTexObj, GX_MAX_TEXMAP> textures = {};

    bool bShaderChanged = true;
    bool bRasterChanged = true;

    GXShaderState& ChangeShader()
    {
        bShaderChanged = true;
        return shader;
    }

    GXRasterState& ChangeRaster()
    {
        bRasterChanged = true;
        return raster;
    }
};

/// The state, once all that waits in the pipe has been drawn with it.
GXState& GXChangeState();

[[nodiscard]] constexpr GXRow GXToRow(GXColor color, float fScale = 1)
{
    return {color.r * fScale, color.g * fScale, color.b * fScale, color.a * fScale};
}

[[nodiscard]] constexpr GXRow GXToUnitRow(GXColor color)
{
    return GXToRow(color, 1.0f / 255);
}
