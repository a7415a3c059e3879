/*
 * Turns tiled texel data in big-endian memory into rows of 8-bit RGBA pixels. GXDecodeLevel walks
 * a level tile by tile, has DecodeTile expand a tile into a small buffer, and copies out the part
 * that lies inside the level. GXGetLevelSize measures levels by the same tile shapes, so a caller
 * can step from one level to the next. Nothing here keeps state.
 */
#include "Platform/GX/GXTexels.h"

#include "Platform/BigEndian.h"

#include <algorithm>

namespace {

/// Widens the lowest bits of a value to eight by repeating them.
template <u32 uiBits>
constexpr u8 Widen(u32 uiValue)
{
    // The mask drops the bits above the field, so callers shift a texel down without masking it
    // first. Five bits 10110 become 10110000, then 10110101; 0 stays 0 and the highest value
    // becomes 255.
    const u32 uiTop = (uiValue & ((1 << uiBits) - 1)) << (8 - uiBits);
    return uiTop | uiTop >> uiBits | uiTop >> 2 * uiBits;
}

constexpr GXColor Grey(u8 uiIntensity, u8 uiAlpha)
{
    return {uiIntensity, uiIntensity, uiIntensity, uiAlpha};
}

constexpr GXColor FromRGB565(u32 uiTexel)
{
    return {Widen<5>(uiTexel >> 11), Widen<6>(uiTexel >> 5), Widen<5>(uiTexel), 255};
}

constexpr GXColor FromRGB5A3(u32 uiTexel)
{
    constexpr u32 kOpaque = 0x8000;
    if (uiTexel & kOpaque)
        return {Widen<5>(uiTexel >> 10), Widen<5>(uiTexel >> 5), Widen<5>(uiTexel), 255};
    return {Widen<4>(uiTexel >> 8), Widen<4>(uiTexel >> 4), Widen<4>(uiTexel),
            Widen<3>(uiTexel >> 12)};
}

// Weights are in eighths and the division rounds down: from 255 to 0 with 3 eighths gives 255 * 5
// / 8 = 159.
constexpr GXColor Mix(GXColor from, GXColor to, u32 uiEighths, u8 uiAlpha)
{
    const auto mix = [=](u32 a, u32 b) { return u8((a * (8 - uiEighths) + b * uiEighths) / 8); };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), uiAlpha};
}

/// A tile is four blocks of 4 by 4 texels.
void DecodeCompressedTile(const u8* pTile, GXColor* pOut)
{
    for (u32 uiBlock = 0; uiBlock < 4; ++uiBlock) {
        const u8* const pBlock = pTile + 8 * uiBlock;
        GXColor palette[4];
        GXMakeBlockPalette(LoadBigEndian<u16>(pBlock), LoadBigEndian<u16>(pBlock + 2), palette);

        // Blocks run left to right, then down, in a tile 8 texels wide: block 3 starts at 32 + 4 =
        // 36, which is row 4, column 4.
        GXColor* const pCorner = pOut + uiBlock / 2 * 32 + uiBlock % 2 * 4;
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                pCorner[8 * y + x] = palette[pBlock[4 + y] >> (6 - 2 * x) & 3];
    }
}

/// Decodes a tile's texels row by row.
void DecodeTile(const u8* p, GXTexFmt format, u32 uiCount, GXColor* pOut)
{
    const auto each = [=](auto texel) {
        for (u32 i = 0; i < uiCount; ++i)
            pOut[i] = texel(i);
    };

    switch (format) {
    case GX_TF_I4:
    case GX_CTF_R4:
        return each([p](u32 i) {
            const u8 uiIntensity = Widen<4>(i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2]);
            return Grey(uiIntensity, uiIntensity);
        });
    case GX_TF_I8:
    case GX_CTF_A8: return each([p](u32 i) { return Grey(p[i], p[i]); });
    case GX_TF_IA8: return each([p](u32 i) { return Grey(p[2 * i + 1], p[2 * i]); });
    case GX_TF_RGB565:
        return each([p](u32 i) { return FromRGB565(LoadBigEndian<u16>(p + 2 * i)); });
    case GX_TF_RGB5A3:
        return each([p](u32 i) { return FromRGB5A3(LoadBigEndian<u16>(p + 2 * i)); });
    case GX_TF_RGBA8:
    case GX_TF_Z24X8:
        return each([p](u32 i) {
            // The tile's first 32 bytes are alpha and red pairs, the next 32 green and blue pairs:
            // texel 5 takes bytes 10, 11, 42 and 43.
            return GXColor{p[2 * i + 1], p[2 * i + 32], p[2 * i + 33], p[2 * i]};
        });
    case GX_TF_CMPR: return DecodeCompressedTile(p, pOut);
    }
}

} // namespace

u32 GXGetFullLevelCount(u32 uiWidth, u32 uiHeight)
{
    return std::bit_width(std::max({uiWidth, uiHeight, 1u}));
}

size_t GXGetLevelSize(u32 uiWidth, u32 uiHeight, GXTexFmt format)
{
    const GXTileShape tile = GXGetTileShape(format);
    // Part of a tile takes a whole one: 10 by 10 texels of GX_TF_CMPR take 2 by 2 tiles, 128
    // bytes.
    const size_t uiColumns = (uiWidth + tile.uiWidth - 1) / tile.uiWidth;
    const size_t uiRows = (uiHeight + tile.uiHeight - 1) / tile.uiHeight;
    return uiColumns * uiRows * tile.uiBytes;
}

void GXMakeBlockPalette(u16 uiFirst, u16 uiSecond, GXColor palette[4])
{
    const GXColor first = FromRGB565(uiFirst), second = FromRGB565(uiSecond);
    // The order of the two ends chooses the block's kind: if the first is not greater, the last
    // entry is transparent.
    const bool bOpaque = uiFirst > uiSecond;
    palette[0] = first;
    palette[1] = second;
    palette[2] = Mix(first, second, bOpaque ? 3 : 4, 255);
    palette[3] = bOpaque ? Mix(first, second, 5, 255) : Mix(first, second, 4, 0);
}

void GXDecodeLevel(const u8* pTexels, u32 uiWidth, u32 uiHeight, GXTexFmt format, GXColor* pPixels)
{
    const GXTileShape shape = GXGetTileShape(format);
    for (u32 uiTop = 0; uiTop < uiHeight; uiTop += shape.uiHeight) {
        for (u32 uiLeft = 0; uiLeft < uiWidth; uiLeft += shape.uiWidth, pTexels += shape.uiBytes) {
            GXColor tile[8 * 8];
            DecodeTile(pTexels, format, shape.uiWidth * shape.uiHeight, tile);
            // Texels past the right or bottom edge are padding and are left out.
            for (u32 y = 0; y < std::min(shape.uiHeight, uiHeight - uiTop); ++y)
                std::copy_n(tile + y * shape.uiWidth, std::min(shape.uiWidth, uiWidth - uiLeft),
                            pPixels + (uiTop + y) * uiWidth + uiLeft);
        }
    }
}
