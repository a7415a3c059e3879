/*
 * Compares the screen rectangle that the graphics layer notes for a draw with the pixels that the
 * draw really changes. The fixture sets a camera and two position matrices; Draw sends indexed
 * triangles between GXBeginBounds and GXEndBounds, and Drawn scans the frame buffer for what they
 * left. Noted bounds must hold the drawn ones, stay inside the scissor and, unless a triangle
 * reaches behind the eye, exceed them by little. CopyToDisplay has to come between cases, since
 * Drawn would otherwise count earlier triangles too.
 */
#include "Platform/GX/GXPipe.h"
#include "Support/TestGPU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

/// The rows of the two matrices that the vertices name.
constexpr u8 kFirst = GX_PNMTX0, kSecond = GX_PNMTX3;

struct Vertex {
    u8 uiMatrix;
    float fX, fY, fZ;
};

/// Triangles under a perspective of 90 degrees up and down, from index arrays of positions and
/// colours, each vertex naming its own matrix.
class GXDrawBounds : public testing::Test, protected TestGPU {
protected:
    GXDrawBounds()
    {
        // Rows that multiply a column vector; the eye looks down -z, depth from 1 to 100.
        const float projection[4][4] = {
            {0.75f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1.0f / 99, -100.0f / 99}, {0, 0, -1, 0}};
        // A point in eye space lands at x = 320 + 240 * X / -Z and y = 240 - 240 * Y / -Z. Vertex
        // (-1, -1, 0) under the first matrix becomes (-3, -0.5, -10) and lands at (248, 252).
        GXSetProjection(projection, GX_PERSPECTIVE);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        GXSetCullMode(GX_CULL_NONE);
        ShowVertexColor();
        const float first[3][4] = {{1, 0, 0, -2}, {0, 1, 0, 0.5f}, {0, 0, 1, -10}};
        const float second[3][4] = {{2, 0, 0, 3}, {0, 0.5f, 0, -1}, {0, 0, 1, -8}};
        GXLoadPosMtxImm(first, GX_PNMTX0);
        GXLoadPosMtxImm(second, GX_PNMTX3);
        GXSetCurrentMtx(GX_PNMTX0);
        // One opaque white colour, which every vertex names by index 0. Drawn depends on its red
        // not being zero.
        mpColors = Place(std::vector<u8>(4, 255));
    }

    /// Draws the triangles, or only measures them, and gives the bounds that the layer noted.
    GXBounds Draw(std::span<const Vertex> vertices, bool bDraw = true)
    {
        // Positions are stored with the high byte first whatever the host's order: 1.0f, or
        // 0x3F800000, becomes 3F 80 00 00.
        std::vector<u8> positions;
        for (const Vertex& vertex : vertices) {
            for (const float f : {vertex.fX, vertex.fY, vertex.fZ}) {
                u8 bytes[4];
                const u32 uiBits = std::bit_cast<u32>(f);
                for (u32 i = 0; i < 4; ++i)
                    bytes[i] = u8(uiBits >> (24 - 8 * i));
                positions.insert(positions.end(), bytes, bytes + 4);
            }
        }
        GXSetArray(GX_VA_POS, Place(positions), 12);
        GXSetArray(GX_VA_CLR0, mpColors, 4);
        Describe({GX_VA_PNMTXIDX, GX_VA_POS, GX_VA_CLR0}, GX_INDEX8);
        GXBeginBounds(bDraw);
        GXBegin(GX_TRIANGLES, GX_VTXFMT2, u16(vertices.size()));
        // The values go out in the order that Describe listed: matrix, position index, colour
        // index. The indices are single bytes, so a list can hold at most 256 vertices.
        for (u32 i = 0; i < vertices.size(); ++i)
            GXWrite(vertices[i].uiMatrix, u8(i), u8(0));
        return GXEndBounds();
    }

    /// The smallest rectangle that holds every pixel drawn since the last display copy.
    static GXBounds Drawn()
    {
        const GXImage image = GXReadFrameBuffer();
        // Left and top start at their largest and right and bottom at zero, so a right edge still
        // at zero means that no pixel was found. Right and bottom lie one past the last pixel: a
        // lone pixel at x = 3 gives left 3, right 4 and width 1.
        u32 uiLeft = image.uiWidth, uiTop = image.uiHeight, uiRight = 0, uiBottom = 0;
        for (u32 y = 0; y < image.uiHeight; ++y) {
            for (u32 x = 0; x < image.uiWidth; ++x) {
                if (image.At(x, y).r == 0)
                    continue;
                uiLeft = std::min(uiLeft, x);
                uiTop = std::min(uiTop, y);
                uiRight = std::max(uiRight, x + 1);
                uiBottom = std::max(uiBottom, y + 1);
            }
        }
        return uiRight == 0 ? GXBounds{}
                            : GXBounds{uiLeft, uiTop, uiRight - uiLeft, uiBottom - uiTop};
    }

    u8* mpColors = nullptr;
};

// An empty inner rectangle is held by any outer one, whatever its corner says.
bool Holds(const GXBounds& outer, const GXBounds& inner)
{
    return inner.IsEmpty() || (outer.uiLeft <= inner.uiLeft && outer.uiTop <= inner.uiTop &&
                               outer.uiLeft + outer.uiWidth >= inner.uiLeft + inner.uiWidth &&
                               outer.uiTop + outer.uiHeight >= inner.uiTop + inner.uiHeight);
}

// The corner stops at zero, as unsigned subtraction would wrap. The size still grows by twice
// uiBy, so a left edge at 3 widened by 8 moves to 0 and the right edge moves out 13 instead of 8.
GXBounds Widened(const GXBounds& bounds, u32 uiBy)
{
    return {bounds.uiLeft - std::min(bounds.uiLeft, uiBy),
            bounds.uiTop - std::min(bounds.uiTop, uiBy), bounds.uiWidth + 2 * uiBy,
            bounds.uiHeight + 2 * uiBy};
}

} // namespace

TEST_F(GXDrawBounds, HoldEveryPixelThatADrawWritesAndLittleMore)
{
    struct Case {
        const char* pszName;
        std::vector<Vertex> vertices;
        bool bWholeArea; ///< Only the viewport and the scissor bound it.
    };
    // In the first case both triangles mix the matrices, so bounds worked out under one matrix
    // alone would miss corners. In the second, x = 20 lands at pixel 752, past the right edge at
    // 640. In the last two, eye-space z is above zero, where dividing by depth gives no usable
    // screen position.
    const std::vector<Case> cases = {
        {"under two matrices",
         {{kFirst, -1, -1, 0},
          {kSecond, 1, 0.5f, 0},
          {kFirst, 0.5f, 1.5f, 0},
          {kSecond, -0.5f, -0.5f, 0},
          {kSecond, 0, 1, 0},
          {kFirst, 1, -1, 0}},
         false},
        {"across the right edge", {{0, 5, -1, 0}, {0, 20, 0, 0}, {0, 6, 1, 0}}, false},
        {"behind the eye", {{0, -1, -1, 0}, {0, 1, -1, 0}, {0, 0, 0, 12}}, true},
        {"wholly behind the eye", {{0, -1, -1, 14}, {0, 1, -1, 14}, {0, 0, 1, 14}}, true},
    };
    for (const Case& test : cases) {
        for (const bool bScissored : {false, true}) {
            const GXBounds area =
                bScissored ? GXBounds{100, 50, 400, 300} : GXBounds{0, 0, 640, 480};
            GXSetScissor(area.uiLeft, area.uiTop, area.uiWidth, area.uiHeight);
            const GXBounds measured = Draw(test.vertices, false);
            // Read before the real draw, or its pixels would hide any that the measuring pass had
            // let through.
            const bool bNoneDrawn = Drawn().IsEmpty();
            const GXBounds bounds = Draw(test.vertices);
            const GXBounds drawn = Drawn();
            CopyToDisplay();
            SCOPED_TRACE(testing::Message() << test.pszName << (bScissored ? ", scissored" : ""));
            EXPECT_TRUE(bNoneDrawn) << "measured only";
            EXPECT_TRUE(measured.uiLeft == bounds.uiLeft && measured.uiTop == bounds.uiTop &&
                        measured.uiWidth == bounds.uiWidth && measured.uiHeight == bounds.uiHeight)
                << "measured as drawn";
            EXPECT_TRUE(Holds(bounds, drawn))
                << "noted " << bounds.uiLeft << ',' << bounds.uiTop << ' ' << bounds.uiWidth << 'x'
                << bounds.uiHeight << ", drawn " << drawn.uiLeft << ',' << drawn.uiTop << ' '
                << drawn.uiWidth << 'x' << drawn.uiHeight;
            EXPECT_TRUE(Holds(area, bounds)) << "cut to the scissor";
            if (test.bWholeArea) {
                // Equal areas are enough here: the check above has already placed the bounds
                // inside the area, so they must be the same rectangle.
                EXPECT_EQ(bounds.uiWidth * bounds.uiHeight, area.uiWidth * area.uiHeight);
            } else {
                EXPECT_FALSE(drawn.IsEmpty());
                // A sharp corner covers no pixel centre near its tip.
                EXPECT_TRUE(Holds(Widened(drawn, 8), bounds)) << "no wider than the rounding";
            }
        }
    }
    GXSetScissor(0, 0, 640, 480);
}

TEST_F(GXDrawBounds, AreEmptyWithoutADrawAndNoteOnlyTheDrawsBetween)
{
    GXBeginBounds();
    EXPECT_TRUE(GXEndBounds().IsEmpty());

    const std::array<Vertex, 3> left = {{{0, -1, -1, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}}};
    const GXBounds first = Draw(left);
    ASSERT_FALSE(first.IsEmpty());
    // The arrays and the vertex description from Draw are still set, so the same three positions
    // are drawn again under the second matrix. The left edge moves from about 248 to about 350.
    GXBeginBounds();
    GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
    for (u8 i = 0; i < 3; ++i)
        GXWrite(kSecond, i, u8(0));
    const GXBounds second = GXEndBounds();
    EXPECT_FALSE(second.IsEmpty());
    EXPECT_NE(second.uiLeft, first.uiLeft) << "the other matrix moved it";
    CopyToDisplay();
}
