// The calls for texture objects and texture coordinates.

#include "Platform/GX/GXState.h"
#include "Platform/GX/GXTexels.h"

#include <algorithm>
#include <cmath>

namespace {

u8 ToLevel(float fLod)
{
    constexpr float kLastLevel = 10;
    // Clamped before the cast, because converting a float outside the range of u8 is undefined.
    // std::fmax also turns a NaN into 0. Fractions are dropped: 2.7 gives level 2.
    return u8(std::fmin(std::fmax(fLod, 0.0f), kLastLevel));
}

bool IsKnown(GXTexGenSrc source)
{
    // The accepted sources are not contiguous: the binormal and tangent ids between GX_TG_NRM and
    // GX_TG_TEX0 are refused.
    return source <= GX_TG_NRM || (source >= GX_TG_TEX0 && source <= GX_TG_TEX7) ||
           source == GX_TG_COLOR0 || source == GX_TG_COLOR1;
}

} // namespace

u32 GXGetTexBufferSize(u16 uiWidth, u16 uiHeight, GXTexFmt format, bool bMipMap, u8 uiLevelCount)
{
    // A count beyond the full chain is cut to it, so levels that cannot exist add nothing.
    const u32 uiLevels = std::min<u32>(uiLevelCount, GXGetFullLevelCount(uiWidth, uiHeight));
    // The base level counts in any case, even for a level count of 0.
    size_t uiSize = GXGetLevelSize(uiWidth, uiHeight, format);
    for (u32 uiLevel = 1; bMipMap && uiLevel < uiLevels; ++uiLevel)
        uiSize += GXGetLevelSize(GXGetLevelExtent(uiWidth, uiLevel),
                                 GXGetLevelExtent(uiHeight, uiLevel), format);
    // A sum too large for the result is held at the greatest u32, as a wrapped one would look like
    // a small buffer.
    return u32(std::min<size_t>(uiSize, ~0u));
}

// Overwrites the whole object, so GXInitTexObjLOD must come after it. The texels are kept by
// address and must outlive the object's use. The last level follows from the full chain: 256 by
// 256 has nine levels, so uiMaxLod is 8.
void GXInitTexObj(GXTexObj* pTexture, const void* pTexels, u16 uiWidth, u16 uiHeight,
                  GXTexFmt format, GXTexWrapMode wrapS, GXTexWrapMode wrapT, bool bMipMap)
{
    *pTexture = {.pTexels = pTexels,
                 .uiWidth = uiWidth,
                 .uiHeight = uiHeight,
                 .format = format,
                 .wrapS = wrapS,
                 .wrapT = wrapT,
                 .minFilter = bMipMap ? GX_LIN_MIP_LIN : GX_LINEAR,
                 .magFilter = GX_LINEAR,
                 .bMipMap = bMipMap,
                 .uiMaxLod = u8(bMipMap ? GXGetFullLevelCount(uiWidth, uiHeight) - 1 : 0)};
}

void GXInitTexObjLOD(GXTexObj* pTexture, GXTexFilter minFilter, GXTexFilter magFilter,
                     float fMinLod, float fMaxLod, float fLodBias, bool /*bBiasClamp*/,
                     bool /*bEdgeLod*/, GXAnisotropy anisotropy)
{
    pTexture->minFilter = minFilter;
    pTexture->magFilter = magFilter;
    pTexture->uiMinLod = ToLevel(fMinLod);
    pTexture->uiMaxLod = ToLevel(fMaxLod);
    pTexture->fLodBias = fLodBias;
    // A request above GX_ANISO_4 is lowered to it.
    pTexture->anisotropy = std::min(anisotropy, GX_ANISO_4);
}

void GXLoadTexObj(const GXTexObj* pTexture, GXTexMapID map)
{
    if (map >= GX_MAX_TEXMAP)
        return;
    GXState& state = GXChangeState();
    // The object is copied, so later changes to it need another load; the texels are still the
    // caller's.
    state.textures[map] = *pTexture;
    // Holds the size of one texel in texture coordinates, 1/128 for a width of 128. An extent of 0
    // counts as 1 to keep the division finite.
    state.rows[kRow_TexelSizes + u32(map)] = {1.0f / std::max<u16>(pTexture->uiWidth, 1),
                                              1.0f / std::max<u16>(pTexture->uiHeight, 1)};
}

void GXSetNumTexGens(u8 uiCount)
{
    if (uiCount <= GX_MAX_TEXCOORD)
        GXChangeState().ChangeShader().uiTexGenCount = uiCount;
}

void GXSetTexCoordGen2(GXTexCoordID coord, GXTexGenType type, GXTexGenSrc source, u32 uiMatrix,
                       bool bNormalize, u32 uiPostMatrix)
{
    // The checks come before the state is touched, so a refused call keeps the old generator. The
    // second matrix must be one of the post-transform ids, with GX_PTIDENTITY for none.
    if (coord >= GX_MAX_TEXCOORD || !IsKnown(source) || uiMatrix > GX_IDENTITY ||
        uiPostMatrix < GX_PTTEXMTX0 || uiPostMatrix > GX_PTIDENTITY)
        return;

    GXTexGen& texGen = GXChangeState().ChangeShader().texGens[coord];
    // bScaledManually belongs to GXSetTexCoordScaleManually and is carried over, so the two calls
    // may come in either order.
    texGen = {u8(type),         u8(source), u8(uiMatrix),
              u8(uiPostMatrix), bNormalize, texGen.bScaledManually};
}

void GXSetTexCoordScaleManually(GXTexCoordID coord, bool bEnable, u16 uiScaleS, u16 uiScaleT)
{
    if (coord >= GX_MAX_TEXCOORD)
        return;
    GXState& state = GXChangeState();
    state.ChangeShader().texGens[coord].bScaledManually = bEnable;
    // The scales are stored whether or not they are enabled.
    state.rows[kRow_CoordScales + u32(coord)] = {float(uiScaleS), float(uiScaleT)};
}
