/*
 * Computes each picture texel by texel from a colour function, with no image files and no random
 * state, so the same call gives the same picture. The public painters hand a lambda to Paint, some
 * by way of PaintMasonry, and Paint turns the colours into a texture. The unevenness comes from
 * Hash, which Blotches smooths and Grain mixes at three sizes.
 */
#include "Scenes/Art.h"

#include "BaseUtils/Math/BUVector3.h"

namespace {

constexpr u32 kSize = 128;
constexpr u8 kLevelCount = 6;

/// A fixed value from 0 to 1 for each cell of a grid.
float Hash(u32 uiX, u32 uiY)
{
    // Adding 1 keeps cell (0, 0) from hashing to plain 0. The products are meant to wrap at 32
    // bits.
    u32 uiBits = (uiX + 1) * 0x9E3779B1u ^ (uiY + 1) * 0x85EBCA77u;
    uiBits = (uiBits ^ uiBits >> 15) * 0xC2B2AE3Du;
    return static_cast<float>(uiBits >> 16) / 65535.0f;
}

/// Smooth blotches of that many texels, from 0 to 1.
float Blotches(u32 uiX, u32 uiY, u32 uiScale)
{
    const auto Corner = [=](u32 uiRight, u32 uiDown) {
        // Corners wrap round the picture so that opposite edges match: at scale 16 there are 8
        // cells, and texel 120 lies halfway between the corners of cells 7 and 0. The scale must
        // divide kSize for this to hold.
        const u32 uiCells = kSize / uiScale;
        return Hash((uiX / uiScale + uiRight) % uiCells, (uiY / uiScale + uiDown) % uiCells);
    };
    const float fAcross = static_cast<float>(uiX % uiScale) / uiScale;
    const float fDown = static_cast<float>(uiY % uiScale) / uiScale;
    return Lerp(Lerp(Corner(0, 0), Corner(1, 0), fAcross),
                Lerp(Corner(0, 1), Corner(1, 1), fAcross), fDown);
}

float Grain(u32 uiX, u32 uiY)
{
    // The weights add up to 1, so the sum stays within 0 to 1.
    return 0.5f * Blotches(uiX, uiY, 16) + 0.3f * Blotches(uiX, uiY, 4) + 0.2f * Hash(uiX, uiY);
}

DWResource Paint(const std::string& name, auto colorAt)
{
    GXImage image{kSize, kSize, {}};
    for (u32 uiY = 0; uiY < kSize; ++uiY) {
        for (u32 uiX = 0; uiX < kSize; ++uiX) {
            const BUVector3 vColor = colorAt(uiX, uiY);
            image.pixels.push_back(
                {BUColorFtoI(vColor.x), BUColorFtoI(vColor.y), BUColorFtoI(vColor.z), 255});
        }
    }

    DWResource texture = DWTexture(name, image, {DWTextureFormat::RGB565, kLevelCount});
    texture.bPreload = true;
    return texture;
}

/// Courses of blocks, each shifted by half a block, and each block a shade of its own.
DWResource PaintMasonry(const std::string& name, u32 uiBlockWidth, u32 uiBlockHeight,
                        BUVector3 vDark, BUVector3 vLight, BUVector3 vMortar)
{
    return Paint(name, [=](u32 uiX, u32 uiY) {
        const u32 uiCourse = uiY / uiBlockHeight;
        // Odd courses move by half a block, and the wrap gives the two halves of a block cut by
        // the picture's edge one shade: with blocks 32 wide, x = 120 becomes 136, then 8, which is
        // block 0 again, as at x = 0.
        const u32 uiAlong = (uiX + uiCourse % 2 * uiBlockWidth / 2) % kSize;
        const bool bJoint = uiAlong % uiBlockWidth < 2 || uiY % uiBlockHeight < 2;
        const BUVector3 vBlock = Lerp(vDark, vLight, Hash(uiAlong / uiBlockWidth, uiCourse));
        return (bJoint ? vMortar : vBlock) * (0.85f + 0.2f * Grain(uiX, uiY));
    });
}

} // namespace

DWResource PaintFlagstones(const std::string& name)
{
    return PaintMasonry(name, 32, 32, {0.72f, 0.67f, 0.58f}, {0.9f, 0.85f, 0.74f},
                        {0.5f, 0.47f, 0.4f});
}

DWResource PaintBricks(const std::string& name)
{
    return PaintMasonry(name, 32, 16, {0.68f, 0.37f, 0.26f}, {0.86f, 0.55f, 0.38f},
                        {0.8f, 0.75f, 0.66f});
}

DWResource PaintMarble(const std::string& name)
{
    return Paint(name, [](u32 uiX, u32 uiY) {
        return BUVector3(1.0f, 0.98f, 0.93f) * (0.84f + 0.16f * Grain(uiX, uiY));
    });
}

DWResource PaintLeaves(const std::string& name)
{
    return Paint(name, [](u32 uiX, u32 uiY) {
        return Lerp(BUVector3(0.12f, 0.3f, 0.1f), BUVector3(0.48f, 0.7f, 0.24f), Grain(uiX, uiY));
    });
}

DWResource PaintPlanks(const std::string& name)
{
    return Paint(name, [](u32 uiX, u32 uiY) {
        // Inside the frame 128 - 2 * 14 = 100 texels remain, exactly four planks of 25.
        constexpr u32 kFrame = 14, kPlank = 25;
        const u32 uiFromEdge = BUMin(BUMin(uiX, kSize - 1 - uiX), BUMin(uiY, kSize - 1 - uiY));
        // The frame test must come first: uiY - kFrame is unsigned and would wrap round for rows
        // above 14.
        const bool bGap =
            uiFromEdge >= kFrame && (uiFromEdge < kFrame + 2 || (uiY - kFrame) % kPlank < 2);
        const float fShade = bGap ? 0.45f : uiFromEdge < kFrame ? 0.8f : 1.0f;
        // Dividing x by 8 stretches the blotches along the planks, like wood grain.
        return BUVector3(0.9f, 0.72f, 0.44f) * (fShade * (0.8f + 0.2f * Blotches(uiX / 8, uiY, 2)));
    });
}

DWResource PaintStripes(const std::string& name, const BUVector3& vColour)
{
    return Paint(name, [=](u32 uiX, u32) { return uiX / 16 % 2 ? BUVector3(0.95f) : vColour; });
}

DWResource PaintRope(const std::string& name, const BUVector3& vColour)
{
    // Across the picture is once round the rope: going round moves the stripes on by one pair,
    // so that they wind along it without a seam.
    return Paint(name, [=](u32 uiX, u32 uiY) {
        // Over 128 texels uiX / 4 grows by 32, the height of one pair of stripes.
        return (uiY + uiX / 4) / 16 % 2 ? BUVector3(0.95f) : vColour;
    });
}
