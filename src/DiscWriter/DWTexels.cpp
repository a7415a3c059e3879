/*
 * Encodes pictures into the GPU's tiled formats, level by level. Each level is cut into tiles, row
 * by row, and each tile is converted pixel by pixel or, for GX_TF_CMPR, as four palette blocks.
 * Cut serves all of these steps and the halving too, so pictures whose sides don't fit the tile
 * size need no special case. Each mip level is made from the one before it, not from the full
 * picture.
 */
#include "DiscWriter/DWTexels.h"

#include "Platform/Assert.h"
#include "Platform/GX/GXTexels.h"

#include <algorithm>
#include <stdexcept>

namespace {

using Pixels = std::vector<GXColor>;

/// Row by row. Past the picture's edge its last pixels repeat.
Pixels Cut(const GXImage& image, u32 uiLeft, u32 uiTop, u32 uiWidth, u32 uiHeight)
{
    const auto pixel = [&](u32 x, u32 y) {
        return image.At(std::min(uiLeft + x, image.uiWidth - 1),
                        std::min(uiTop + y, image.uiHeight - 1));
    };
    return DWPaintImage(uiWidth, uiHeight, pixel).pixels;
}

// Scales 0..255 to the given bits, rounded to the nearest step, so 255 gives the highest value.
// For 128 in 5 bits: (128 * 31 + 127) / 255 = 16.
u32 Narrow(u32 uiValue, u32 uiBits)
{
    return (uiValue * ((1 << uiBits) - 1) + 127) / 255;
}

u8 Luma(GXColor c)
{
    // The weights add up to 256, so a grey pixel keeps its exact value: white gives (255 * 256 +
    // 128) >> 8 = 255.
    return (77 * c.r + 150 * c.g + 29 * c.b + 128) >> 8;
}

u16 ToRGB565(GXColor c)
{
    return Narrow(c.r, 5) << 11 | Narrow(c.g, 6) << 5 | Narrow(c.b, 5);
}

u16 ToRGB5A3(GXColor c)
{
    constexpr u16 kOpaque = 0x8000;
    // Alpha from 237 up rounds to 7 and is stored as opaque, with 5 bits per colour. Lower alpha
    // takes 3 bits and leaves 4 per colour.
    if (Narrow(c.a, 3) == 7)
        return kOpaque | Narrow(c.r, 5) << 10 | Narrow(c.g, 5) << 5 | Narrow(c.b, 5);
    return Narrow(c.a, 3) << 12 | Narrow(c.r, 4) << 8 | Narrow(c.g, 4) << 4 | Narrow(c.b, 4);
}

bool IsTransparent(GXColor c)
{
    return c.a < 128;
}

int SquaredDistance(GXColor p, GXColor q)
{
    return (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
}

/// The two visible colours that lie farthest apart, the lower one first.
std::pair<u16, u16> ChooseEnds(Pixels block)
{
    std::erase_if(block, IsTransparent);
    GXColor first = {}, second = {};
    // Below any distance, so that a block with a single visible pixel or colour still sets both
    // ends. A block with no visible pixel keeps both ends at 0.
    int iWidest = -1;
    for (size_t i = 0; i < block.size(); ++i) {
        for (size_t j = i; j < block.size(); ++j) {
            if (const int iSpan = SquaredDistance(block[i], block[j]); iSpan > iWidest) {
                iWidest = iSpan;
                first = block[i];
                second = block[j];
            }
        }
    }
    return std::minmax({ToRGB565(first), ToRGB565(second)});
}

void EncodeBlock(const Pixels& block, DWBytes& out)
{
    // The order of the ends says whether the fourth colour is transparent.
    auto [uiFirst, uiSecond] = ChooseEnds(block);
    // ChooseEnds puts the lower end first, which selects three colours and a transparent fourth. A
    // block without transparent pixels swaps them to gain a fourth colour.
    if (std::ranges::none_of(block, IsTransparent))
        std::swap(uiFirst, uiSecond);
    GXColor palette[4];
    GXMakeBlockPalette(uiFirst, uiSecond, palette);
    // Asks the palette rather than the block: when both ends round to the same value, the swap
    // changes nothing and the fourth entry stays transparent, so opaque pixels must not choose it.
    const auto visible = std::span(palette).first(IsTransparent(palette[3]) ? 3 : 4);

    u32 uiChoices = 0;
    for (const GXColor pixel : block) {
        const auto nearest = std::ranges::min_element(
            visible, {}, [=](GXColor entry) { return SquaredDistance(entry, pixel); });
        // Two bits per pixel, shifted in from the right, so the first of the 16 pixels ends up in
        // the top two bits.
        uiChoices = uiChoices << 2 | (IsTransparent(pixel) ? 3 : nearest - visible.begin());
    }
    out.U16(uiFirst).U16(uiSecond).U32(uiChoices);
}

void EncodeTile(const GXImage& tile, GXTexFmt format, DWBytes& out)
{
    const Pixels& pixels = tile.pixels;
    const auto each = [&](auto encode) {
        for (const GXColor pixel : pixels)
            out.Put(encode(pixel));
    };

    switch (format) {
    case GX_TF_I4:
        BUAssert(pixels.size() % 2 == 0); // Two to a byte.
        for (size_t i = 0; i < pixels.size(); i += 2)
            out.U8(Narrow(Luma(pixels[i]), 4) << 4 | Narrow(Luma(pixels[i + 1]), 4));
        return;
    case GX_TF_I8: return each(Luma);
    case GX_TF_IA8: return each([](GXColor c) { return u16(c.a << 8 | Luma(c)); });
    case GX_TF_RGB565: return each(ToRGB565);
    case GX_TF_RGB5A3: return each(ToRGB5A3);
    case GX_TF_RGBA8:
        // A tile is written in two passes, alpha and red of all its pixels first, then green and
        // blue.
        each([](GXColor c) { return u16(c.a << 8 | c.r); });
        return each([](GXColor c) { return u16(c.g << 8 | c.b); });
    case GX_TF_CMPR:
        // The four 4x4 blocks of an 8x8 tile, at (0,0), (4,0), (0,4) and (4,4).
        for (u32 uiBlock = 0; uiBlock < 4; ++uiBlock)
            EncodeBlock(Cut(tile, uiBlock % 2 * 4, uiBlock / 2 * 4, 4, 4), out);
        return;
    default: throw std::invalid_argument("texels cannot be encoded in this format");
    }
}

void EncodeLevel(const GXImage& image, GXTexFmt format, DWBytes& out)
{
    const auto [uiWidth, uiHeight, uiBytes] = GXGetTileShape(format);
    // A last tile may reach past the picture: at 10 pixels wide, tiles of 8 make two columns, and
    // Cut fills the other 6 pixels.
    for (u32 uiTop = 0; uiTop < image.uiHeight; uiTop += uiHeight) {
        for (u32 uiLeft = 0; uiLeft < image.uiWidth; uiLeft += uiWidth) {
            [[maybe_unused]] const size_t uiStart = out.Size();
            EncodeTile({uiWidth, uiHeight, Cut(image, uiLeft, uiTop, uiWidth, uiHeight)}, format,
                       out);
            // The reader finds a tile by its index: each one takes the format's tile size.
            BUAssert(out.Size() - uiStart == uiBytes);
        }
    }
}

} // namespace

GXImage DWHalveImage(const GXImage& image)
{
    const auto pixel = [&](u32 x, u32 y) {
        // When a side is already 1 pixel long, Cut repeats that pixel and the mean still takes
        // four values.
        const Pixels four = Cut(image, 2 * x, 2 * y, 2, 2);
        const auto mean = [&](u8 GXColor::*p) {
            return u8((four[0].*p + four[1].*p + four[2].*p + four[3].*p + 2) / 4);
        };
        return GXColor{mean(&GXColor::r), mean(&GXColor::g), mean(&GXColor::b), mean(&GXColor::a)};
    };
    return DWPaintImage(GXGetLevelExtent(image.uiWidth, 1), GXGetLevelExtent(image.uiHeight, 1),
                        pixel);
}

DWBytes DWEncodeTexels(const GXImage& image, GXTexFmt format, u32 uiLevelCount)
{
    DWBytes out;
    GXImage level = image;
    for (u32 uiLevel = 0; uiLevel < uiLevelCount; ++uiLevel) {
        if (uiLevel > 0)
            level = DWHalveImage(level);
        EncodeLevel(level, format, out);
    }
    return out;
}
