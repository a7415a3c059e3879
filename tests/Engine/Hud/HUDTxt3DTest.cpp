/*
 * Checks the meshes that HUDTxtMgr::GenerateText3D makes from a text laid over a rectangle in
 * space. TextRectangle builds the source vertices and the material; Text3D runs the generator,
 * copies the result out and gives the buffer back, and the tests read the vertices or the raw list
 * bytes. Changes to the font's style or glyphs have to come before the Text3D is built, since its
 * constructor does the work. The engine is shared by the suite, while font and rectangle are new
 * for each test.
 */
#include "TestTextFont.h"

#include "DiscWriter/DWBytes.h"
#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Support/MathMatchers.h"
#include "Support/TestEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

constexpr s32 kSourceFormat =
    kVtxFormat_Position | kVtxFormat_Color | kVtxFormat_Index8 | GRVtxFormatTexSets(1);
constexpr s32 kColorlessFormat = kSourceFormat & ~kVtxFormat_Color;
// Away from zero and different on each axis, so a missing offset or a swap of axes shows.
constexpr BUVector3 kvOrigin = {5, 6, 7};

// The corners' colours, top left first and clockwise.
constexpr u32 kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF;

/// A unit rectangle whose vertices are stored out of order: bottom right, top left, bottom left,
/// top right. Its right runs along x and its down along y.
struct TextRectangle {
    DWBytes vertices;
    CMMaterialText3DDataWii rect{};
    MaterialText3DInfo material;
    s32 iFormat;

    explicit TextRectangle(RZTextStyle& style, s32 iSourceFormat = kSourceFormat)
        : iFormat(iSourceFormat)
    {
        const auto vertex = [&](BUVector3 pos, u32 uiColor, BUVector2 uv) {
            vertices.F32(pos.x).F32(pos.y).F32(pos.z);
            if (iFormat & kVtxFormat_Color)
                vertices.U32(uiColor);
            vertices.F32(uv.x).F32(uv.y);
        };
        // Must match what the lambda writes: 12 bytes of position, 4 of colour if there is one,
        // and 8 of texture coordinates.
        const u32 uiStride = iFormat & kVtxFormat_Color ? 24 : 20;
        vertex(kvOrigin + BUVector3{1, 1, 0}, kBlue, {1, 1});
        vertex(kvOrigin, kRed, {0, 0});
        vertex(kvOrigin + BUVector3{0, 1, 0}, kWhite, {0, 1});
        vertex(kvOrigin + BUVector3{1, 0, 0}, kGreen, {1, 0});
        rect.vDim = {1, 1};
        rect.vRightDir = {1, 0, 0};
        rect.vDownDir = {0, 1, 0};
        for (u16 k = 0; k < 4; ++k) {
            // Byte offsets into the vertices: 0, 24, 48 and 72 with colours. The index offsets
            // stay 0 here; the matrix test sets them, with a source list to go with them.
            rect.uiVtxOffsets[k] = static_cast<u16>(k * uiStride);
            rect.uiIdxOffsets[k] = 0;
        }
        rect.uiTexCoordIdx = 0;
        // Only the address is kept, so later changes to the style are seen and the style has to
        // outlive its use here.
        material.pStyle = &style;
        material.Dimension = {1, 1};
    }
};

struct Mesh {
    s32 iFormat;
    u32 uiVertices;
    std::vector<u8> vertices;
    std::vector<u8> list;
    RZTexture* pTexture;

    [[nodiscard]] GRVertexReader Reader() const { return {vertices, iFormat}; }
};

/// The meshes of a text, copied out of the dynamic buffer, which is given back.
struct Text3D {
    std::vector<Mesh> meshes;
    u32 uiShadows = 0, uiDiffuse = 0;

    Text3D(TextRectangle& rect, const char16_t* pText, float fOffsetY = 0.0f,
           const u8* pSourceList = nullptr)
    {
        // SetFormatedTextInfo sets the pointer, for an empty text too, since it is written through
        // right after; this constructor then deletes it.
        Text3DInfo* pInfo = nullptr;
        HUDTxtMgr::SetFormatedTextInfo(pInfo, pText);
        pInfo->fOffsetY = fOffsetY;
        constexpr u32 kMax = HUDTxtMgr::kMaxText3DMeshes;
        std::vector<u8*> buffers(kMax), lists(kMax);
        std::vector<u32> counts(kMax), sizes(kMax);
        std::vector<RZTexture*> textures(kMax);
        std::vector<s32> formats(kMax);
        u32 uiTotal = 0;
        const u32 uiCount = HUDTxtMgr::GenerateText3D(
            rect.iFormat, rect.vertices.Span().data(), pSourceList, rect.material, rect.rect, pInfo,
            {buffers.data(), counts.data(), lists.data(), sizes.data(), textures.data(),
             formats.data()},
            uiShadows, uiDiffuse, uiTotal, 1.0f);
        for (u32 i = 0; i < uiCount; ++i) {
            // The stride is that of the mesh's own format, which can differ from the source's: a
            // colourless source of 20 bytes gives vertices with a colour.
            const u32 uiBytes = counts[i] * CalculateStride(formats[i]);
            meshes.push_back({formats[i],
                              counts[i],
                              {buffers[i], buffers[i] + uiBytes},
                              {lists[i], lists[i] + sizes[i]},
                              textures[i]});
        }
        // Has to follow the copies above, as the meshes' buffers go back with this call. The
        // engine outlives the test, so what is kept here would stay taken for later tests.
        if (uiTotal > 0)
            gpDynBufMgr->Release(uiTotal);
        delete pInfo;
    }
};

class Text3DTest : public testing::Test {
protected:
    static void SetUpTestSuite() { spEngine = new TestEngine; }
    static void TearDownTestSuite() { delete spEngine; }

    Text3DTest()
    {
        // A one by one glyph on a line one high covers the rectangle exactly, so its corners come
        // out as the rectangle's own.
        RZFontChar& glyph = font.Add(u'A', 1.0f, 1.0f);
        glyph.fHeightOffset = 0.0f;
        font.font.mfBaseLineHeight = 1.0f;
        font.font.mfBaseCharHeight = 1.0f;
    }

    static inline TestEngine* spEngine = nullptr;
    TestTextFont font;
    TextRectangle rectangle{font.style};
};

TEST_F(Text3DTest, AGlyphOverTheWholeRectangleTakesItsCornersInOrder)
{
    const Text3D text(rectangle, u"A");
    ASSERT_EQ(text.meshes.size(), 1u);
    EXPECT_EQ(text.uiShadows, 0u);
    EXPECT_EQ(text.uiDiffuse, 1u);
    const Mesh& mesh = text.meshes[0];
    EXPECT_EQ(mesh.iFormat, (kSourceFormat & ~kVtxFormat_Indexed) | kVtxFormat_Index8);
    ASSERT_EQ(mesh.uiVertices, 4u);

    const GRVertexReader reader = mesh.Reader();
    const BUVector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const u32 colors[] = {kRed, kGreen, kBlue, kWhite};
    const BUVector2 uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_THAT(reader.Position(k), IsNear(kvOrigin + corners[k], 1e-5f)) << k;
        EXPECT_EQ(reader.Color(k), colors[k]) << k;
        EXPECT_FLOAT_EQ(reader.TexCoord(k).x, uvs[k].x) << k;
        EXPECT_FLOAT_EQ(reader.TexCoord(k).y, uvs[k].y) << k;
    }

    // A no-op, quads of the format with float coordinates, 4 vertices, then each vertex's three
    // indices: position, colour and coordinates.
    const u8 expected[] = {0x00, 0x82, 0, 4, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0};
    // The commands take 4 + 4 * 3 = 16 bytes and the list is filled up to 32; the last expected
    // byte checks that the filling starts with zero.
    ASSERT_EQ(mesh.list.size(), 32u);
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), mesh.list.begin()));
}

TEST_F(Text3DTest, AVisibleShadowComesFirstInItsOwnColour)
{
    font.style.mvShadowColor = {0.0f, 0.0f, 0.0f, 1.0f};
    font.style.mvShadowOffset = {0.25f, 0.0f};
    // Shadow meshes go first in the arrays. Their corner 0 is opaque black and moved by the
    // offset, while the glyph's own corner 0 stays red.
    const Text3D text(rectangle, u"A");
    ASSERT_EQ(text.meshes.size(), 2u);
    EXPECT_EQ(text.uiShadows, 1u);
    const GRVertexReader shadow = text.meshes[0].Reader();
    EXPECT_EQ(shadow.Color(0), 0x000000FFu);
    EXPECT_THAT(shadow.Position(0), IsNear(kvOrigin + BUVector3{0.25f, 0, 0}, 1e-5f));
    EXPECT_EQ(text.meshes[1].Reader().Color(0), kRed);
}

TEST_F(Text3DTest, SixtyFourGlyphsOfAPageNeedSixteenBitIndices)
{
    font.Add(u'A', 0.01f, 0.01f);
    // 63 glyphs make 252 vertices, with 251 as the last index. 64 make 256, and although a last
    // index of 255 would fit a byte, the hardware takes 0xFF in an 8-bit position index as a
    // vertex to skip.
    for (const auto& [uiGlyphs, iWidth] :
         {std::pair{63u, kVtxFormat_Index8}, {64u, kVtxFormat_Index16}}) {
        const std::u16string string(uiGlyphs, u'A');
        const Text3D text(rectangle, string.c_str());
        ASSERT_EQ(text.meshes.size(), 1u);
        const Mesh& mesh = text.meshes[0];
        EXPECT_EQ(mesh.iFormat & kVtxFormat_Indexed, iWidth) << uiGlyphs;
        EXPECT_EQ(mesh.uiVertices, 4 * uiGlyphs);
        // The last vertex's last index.
        const u32 uiIndexSize = iWidth == kVtxFormat_Index16 ? 2 : 1;
        // Past the 4-byte header come three indices per vertex; for 64 glyphs the last starts at 4
        // + 767 * 2 = 1538.
        const u8* pLast = mesh.list.data() + 4 + (mesh.uiVertices * 3 - 1) * uiIndexSize;
        const u32 uiIndex = uiIndexSize == 2 ? LoadBigEndian<u16>(pLast) : *pLast;
        EXPECT_EQ(uiIndex, mesh.uiVertices - 1);
    }
}

TEST_F(Text3DTest, AGlyphHalfAboveTheTopKeepsItsLowerHalf)
{
    font.Add(u'A', 1.0f, 0.5f);
    font.font.mfBaseLineHeight = 0.5f; // So that the top line starts at the top.
    const Text3D text(rectangle, u"A", -0.25f);
    ASSERT_EQ(text.meshes.size(), 1u);
    const GRVertexReader reader = text.meshes[0].Reader();
    // The glyph runs from -0.25 to 0.25: its top is cut to the rectangle, and half its texture.
    EXPECT_THAT(reader.Position(0), IsNear(kvOrigin, 1e-5f));
    EXPECT_THAT(reader.Position(3), IsNear(kvOrigin + BUVector3{0, 0.25f, 0}, 1e-5f));
    EXPECT_FLOAT_EQ(reader.TexCoord(0).y, 0.5f);
    EXPECT_FLOAT_EQ(reader.TexCoord(1).y, 0.5f);
    EXPECT_FLOAT_EQ(reader.TexCoord(3).y, 1.0f);
}

TEST_F(Text3DTest, MissingGlyphsAreUntexturedBoxesAndSpareVerticesDrawNothing)
{
    // Z is missing; the waving code's amount counts as a character but makes none.
    font.Add(u'A', 0.5f, 0.5f);
    font.font.mfBaseLineHeight = 0.5f;
    // The literal is split because the hexadecimal escape would otherwise take the A as one more
    // digit. That A is the code's amount, not a second glyph.
    const Text3D text(rectangle, u"AZ\xE00C"
                                 u"A");
    ASSERT_EQ(text.meshes.size(), 2u);
    const Mesh& boxes = text.meshes[1];
    EXPECT_EQ(boxes.pTexture, nullptr);
    // Room is set aside for two characters without a glyph, Z and the amount, but only Z gets a
    // box.
    ASSERT_EQ(boxes.uiVertices, 8u);
    const GRVertexReader reader = boxes.Reader();
    // The box takes the size of the glyph before it, at Z's place.
    EXPECT_THAT(reader.Position(0), IsNear(kvOrigin + BUVector3{0.5f, 0, 0}, 1e-5f));
    EXPECT_THAT(reader.Position(2), IsNear(kvOrigin + BUVector3{1.0f, 0.5f, 0}, 1e-5f));
    // Unused vertices are gathered in one point with an alpha of 0, so their quad covers no
    // pixels.
    for (u32 k = 4; k < 8; ++k) {
        EXPECT_EQ(reader.Color(k) & 0xFF, 0u) << k;
        EXPECT_THAT(reader.Position(k), IsNear(kvOrigin, 1e-5f)) << k;
    }
}

TEST_F(Text3DTest, AColourlessSourceGetsVerticesThatCarryTheTextsColour)
{
    font.style.mvDefaultColor = {1.0f, 0.0f, 0.0f, 1.0f};
    // Its vertices are 20 bytes apart, yet the mesh has the format a coloured source would give;
    // the colour comes from the style.
    TextRectangle colorless(font.style, kColorlessFormat);
    const Text3D text(colorless, u"A");
    ASSERT_EQ(text.meshes.size(), 1u);
    const Mesh& mesh = text.meshes[0];
    EXPECT_EQ(mesh.iFormat, (kSourceFormat & ~kVtxFormat_Indexed) | kVtxFormat_Index8);
    // Position, colour and texture coordinate are indexed for each vertex.
    ASSERT_GE(mesh.list.size(), 4u + 3 * 4);
    // A header of 4, three vertices of 3 bytes, then a position index: the colour index is byte
    // 14.
    EXPECT_EQ(mesh.list[4 + 3 * 3 + 1], 3u); // The last vertex's colour index.
    const GRVertexReader reader = mesh.Reader();
    const BUVector2 uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(reader.Color(k), kRed) << k;
        EXPECT_FLOAT_EQ(reader.TexCoord(k).x, uvs[k].x) << k;
        EXPECT_FLOAT_EQ(reader.TexCoord(k).y, uvs[k].y) << k;
    }
}

TEST_F(Text3DTest, AGlyphWhollyBelowTheRectangleDrawsNothing)
{
    // The rectangle is one high and the glyph runs from 2 to 3. The mesh still has its four
    // vertices, collapsed to a point instead of left out.
    const Text3D text(rectangle, u"A", 2.0f);
    ASSERT_EQ(text.meshes.size(), 1u);
    ASSERT_EQ(text.meshes[0].uiVertices, 4u);
    const GRVertexReader reader = text.meshes[0].Reader();
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(reader.Color(k) & 0xFF, 0u) << k;
        EXPECT_THAT(reader.Position(k), IsNear(kvOrigin, 1e-5f)) << k;
    }
}

TEST_F(Text3DTest, EveryVertexTakesTheMatrixOfTheRectanglesFirstListedVertex)
{
    TextRectangle matrices(font.style, kSourceFormat | kVtxFormat_MatrixIndex);
    // Each source vertex's record in the mesh's list: its matrix byte, then three indices. The
    // first listed vertex is the rectangle's bottom right, not its origin.
    const u8 source[] = {0x00, 0x82, 0,    4, 0x11, 0, 0,    0, 0x22, 1,
                         1,    1,    0x33, 2, 2,    2, 0x44, 3, 3,    3};
    // Records start after the 4-byte header and are 4 bytes long, so the offsets are 4, 8, 12 and
    // 16. The matrix byte is in the list alone, so the vertex stride stays 24.
    for (u16 k = 0; k < 4; ++k)
        matrices.rect.uiIdxOffsets[k] = static_cast<u16>(4 + 4 * k);
    const Text3D text(matrices, u"A", 0.0f, source);
    ASSERT_EQ(text.meshes.size(), 1u);
    const std::vector<u8>& list = text.meshes[0].list;
    ASSERT_GE(list.size(), 4u + 4 * 4);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(list[4 + 4 * i], 0x11) << i;
}

TEST_F(Text3DTest, NothingIsMadeWithoutATextOrAFont)
{
    EXPECT_TRUE(Text3D(rectangle, u"").meshes.empty());
    font.style.mpRefFont = nullptr;
    EXPECT_TRUE(Text3D(rectangle, u"A").meshes.empty());
}

} // namespace
