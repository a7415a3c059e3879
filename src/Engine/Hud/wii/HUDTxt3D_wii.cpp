// The meshes of a material's text: a quad for each glyph, placed on the material's rectangle and
// written big-endian through the write-gather pipe, with an indexed display list for each mesh.

#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/Text3DInfo.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <array>

namespace {

// A no-op byte, the draw command byte and the 16-bit vertex count.
constexpr u32 kListHeaderSize = 4;
// The GPU takes display lists in 32-byte units, so both their start and their size must be
// multiples of this.
constexpr u32 kPartAlignment = 32;
// 63 glyphs make 252 vertices and keep 8-bit indices; 64 make 256 and need 16 bits.
constexpr u32 kMaxIndex8Vertices = 255;
constexpr u32 kCorners = 4;
constexpr float kQuadrantSplit = 0.5f;
constexpr u32 kMaxTexSets = 8;

/// A value at each corner of the rectangle, top left first, then clockwise.
template <class T>
using Corners = std::array<T, kCorners>;

/// (1 − b) × (TL × (1 − a) + TR × a) + b × (BL × (1 − a) + BR × a)
template <class T>
T Bilinear(const Corners<T>& c, float a, float b)
{
    // A quarter of the way along the top edge, a is 0.25 and b is 0, which leaves 0.75 of the top
    // left and 0.25 of the top right.
    return (c[0] * (1.0f - a) + c[1] * a) * (1.0f - b) + (c[3] * (1.0f - a) + c[2] * a) * b;
}

/// What the source mesh tells about the rectangle.
struct TextRectangle {
    // The format of the source mesh, which decides whether the corner colours come from its
    // vertices.
    s32 iSrcFormat = 0;
    // The top left corner; glyph positions are measured from here along the rectangle's right and
    // down directions.
    BUVector3 vOrigin;
    // Their alpha already includes the opacity handed to ExtractInfos.
    Corners<BUVector4> colors;
    Corners<BUVector2> texCoords[kMaxTexSets];
    // Raw bytes of the top left vertex, repeated in each glyph vertex, as are the skin bytes.
    u8 normal[3] = {};
    u8 uiMatrixIndex = 0;
    u8 skin[8] = {};
};

// Gives the corner number in clockwise order: (0.9, 0.1) is 1, the top right, and (0.1, 0.9) is 3,
// the bottom left. A value of exactly 0.5 counts as right or bottom.
u32 QuadrantOf(BUVector2 uv)
{
    const bool bRight = uv.x >= kQuadrantSplit;
    const bool bBottom = uv.y >= kQuadrantSplit;
    return bBottom ? (bRight ? 2 : 3) : (bRight ? 1 : 0);
}

/// False when the four vertices do not lie one in each quadrant of their first coordinates.
bool ExtractInfos(const CMMaterialText3DDataWii& rect, s32 iFormat, const u8* pVtxBuf,
                  const u8* pDL, float fOpacity, TextRectangle& out)
{
    const u32 uiStride = CalculateStride(iFormat);
    const u32 uiSets = BUMin(GRGetTexSetCount(iFormat), kMaxTexSets);
    out.iSrcFormat = iFormat;
    // One bit for each corner met. Four vertices on four different corners fill them all, so a
    // repeated corner is the one thing to look for.
    u32 uiSeen = 0;
    for (u32 k = 0; k < kCorners; ++k) {
        const u8* pVertex = pVtxBuf + rect.uiVtxOffsets[k];
        const GRVertexReader vertex({pVertex, uiStride}, iFormat);
        // Without texture coordinates there is nothing to sort by, so the listed order is taken as
        // clockwise from the top left.
        const u32 uiCorner = uiSets > 0 ? QuadrantOf(vertex.TexCoord(0, 0)) : k;
        if (uiSeen & (1u << uiCorner))
            return false;
        uiSeen |= 1u << uiCorner;
        BUVector4 vColor = iFormat & kVtxFormat_Color ? ColorFromRGBA(vertex.Color(0))
                                                      : BUVector4{1.0f, 1.0f, 1.0f, 1.0f};
        vColor.w *= fOpacity;
        out.colors[uiCorner] = vColor;
        for (u32 uiSet = 0; uiSet < uiSets; ++uiSet)
            out.texCoords[uiSet][uiCorner] = vertex.TexCoord(0, uiSet);
        // Position, normal and skin are taken from the top left vertex alone, as the rectangle is
        // treated as flat.
        if (uiCorner != 0)
            continue;
        out.vOrigin = vertex.Position(0);
        if (iFormat & kVtxFormat_Normal)
            std::copy_n(pVertex + kVtxPositionSize, 3, out.normal);
        // The skin bytes are the last ones of a vertex, so they are found from its end whatever
        // lies before them.
        if (iFormat & kVtxFormat_SkinMask)
            std::copy_n(pVertex + uiStride - kVtxSkinSize, kVtxSkinSize, out.skin);
    }
    // The matrix is that of the rectangle's first listed vertex, whichever corner it is.
    if (iFormat & kVtxFormat_MatrixIndex)
        out.uiMatrixIndex = pDL[rect.uiIdxOffsets[0]];
    return true;
}

/// One glyph quad before it is written.
struct Quad {
    Corners<BUVector2> pos;       ///< In the rectangle's units.
    Corners<BUVector2> texCoords; ///< The glyph's.
    BUVector4 vColor;             ///< The pass colour.
    bool bKeepsOwnColor = false;
    // Written with no area and zero alpha, to keep the vertex count as planned.
    bool bDegenerate = false;
};

/// The meshes and what they share while they are written.
struct MeshWriter {
    const TextRectangle& src;
    const CMMaterialText3DDataWii& rect;
    s32 iDstFormat; // Without its index width.
    bool bShadowPass = false;

    void WriteTexCoord(BUVector2 uv) const
    {
        // Short coordinates are fixed point: 0.5 is stored as half of 1 <<
        // kVtxShortUVFractionBits.
        if (iDstFormat & kVtxFormat_ShortUV)
            GXWrite(BUFloatToInt<s16>(uv.x * (1 << kVtxShortUVFractionBits)),
                    BUFloatToInt<s16>(uv.y * (1 << kVtxShortUVFractionBits)));
        else
            GXWrite(uv.x, uv.y);
    }

    // Writes the four vertices of one quad. The order of the writes is the vertex layout, and
    // their size must add up to the stride that the buffers were planned with.
    void StoreQuad(const Quad& quad) const
    {
        for (u32 k = 0; k < kCorners; ++k) {
            const BUVector2 p = quad.bDegenerate ? BUVector2{} : quad.pos[k];
            // The position as a fraction of the rectangle, used to pick colours and coordinates
            // from its corners. A rectangle without width or height gives 0 instead of dividing by
            // zero.
            const float a = rect.vDim.x != 0.0f ? p.x / rect.vDim.x : 0.0f;
            const float b = rect.vDim.y != 0.0f ? p.y / rect.vDim.y : 0.0f;
            const BUVector3 vPos = src.vOrigin + rect.vRightDir * p.x + rect.vDownDir * p.y;
            GXWrite(vPos.x, vPos.y, vPos.z);
            // The fourth byte fills the normal up to a whole word.
            if (iDstFormat & kVtxFormat_Normal)
                GXWrite(src.normal[0], src.normal[1], src.normal[2], u8{0});

            BUVector4 vColor = quad.vColor;
            // Outside the shadow pass the rectangle's gradient multiplies the glyph's colour; the
            // shadow keeps its plain colour.
            if (!bShadowPass && (src.iSrcFormat & kVtxFormat_Color)) {
                const BUVector4 vSource = Bilinear(src.colors, a, b);
                vColor = {BUClamp(vSource.x * vColor.x, 0.0f, 1.0f),
                          BUClamp(vSource.y * vColor.y, 0.0f, 1.0f),
                          BUClamp(vSource.z * vColor.z, 0.0f, 1.0f),
                          BUClamp(vSource.w * vColor.w, 0.0f, 1.0f)};
                // The texture supplies the colour of such a glyph, while the alpha worked out
                // above still applies.
                if (quad.bKeepsOwnColor)
                    vColor.x = vColor.y = vColor.z = 1.0f;
            }
            if (quad.bDegenerate)
                vColor.w = 0.0f;
            GXWrite(vColor.ToRGBA());

            // The material's text set gets the glyph's coordinates. The other sets get those the
            // source rectangle has at this point, so further textures stretch over the whole text
            // and not over each glyph.
            for (u32 uiSet = 0; uiSet < GRGetTexSetCount(iDstFormat); ++uiSet)
                WriteTexCoord(uiSet == rect.uiTexCoordIdx ? quad.texCoords[k]
                                                          : Bilinear(src.texCoords[uiSet], a, b));
            if (iDstFormat & kVtxFormat_SkinMask)
                for (u8 byte : src.skin)
                    GXWrite(byte);
        }
    }
};

/// The glyph's texture corners; one stored turned in its page has them turned.
Corners<BUVector2> GetExtents(const RZFontChar& glyph)
{
    const BUVector2 tl = glyph.texCoordsTopLeft;
    const BUVector2 br = glyph.texCoordsBottomRight;
    if (tl.x > br.x)
        return {tl, BUVector2{tl.x, br.y}, br, BUVector2{br.x, tl.y}};
    return {tl, BUVector2{br.x, tl.y}, br, BUVector2{tl.x, br.y}};
}

/// A glyph's box cut to the rectangle. Vertical cuts move the texture coordinates with the edge.
Quad GlyphQuad(float x0, float y0, float x1, float y1, const RZFontChar& glyph, BUVector2 vDim)
{
    Quad quad;
    quad.texCoords = GetExtents(glyph);
    // A glyph wholly outside is marked and still returned, because its vertices have already been
    // counted.
    if (x1 < 0.0f || x0 > vDim.x || y1 < 0.0f || y0 > vDim.y) {
        quad.bDegenerate = true;
        return quad;
    }
    auto& uv = quad.texCoords;
    if (y0 < 0.0f) {
        // This must be worked out before y0 is clamped below. A glyph from -5 to 15 loses 5 of its
        // 20 units, so t is 0.25 and the top coordinates move a quarter of the way towards the
        // bottom ones. Moving along the glyph's own sides makes this right for turned glyphs too.
        const float t = -y0 / (y1 - y0);
        uv[0] = uv[0] + (uv[3] - uv[0]) * t;
        uv[1] = uv[1] + (uv[2] - uv[1]) * t;
    } else if (y1 > vDim.y) {
        // The same from below: in a rectangle 100 high, a glyph from 90 to 110 gives a t of 0.5.
        const float t = (y1 - vDim.y) / (y1 - y0);
        uv[3] = uv[3] + (uv[0] - uv[3]) * t;
        uv[2] = uv[2] + (uv[1] - uv[2]) * t;
    }
    x0 = BUMax(x0, 0.0f);
    y0 = BUMax(y0, 0.0f);
    x1 = BUMin(x1, vDim.x);
    y1 = BUMin(y1, vDim.y);
    quad.pos = {BUVector2{x0, y0}, BUVector2{x1, y0}, BUVector2{x1, y1}, BUVector2{x0, y1}};
    return quad;
}

// What a mesh will need, settled before anything is written, so that a single allocation can hold
// them all.
struct MeshPlan {
    s32 iPage; ///< kNoGlyph for the boxes of missing glyphs.
    bool bShadow;
    u32 uiVertices;
    s32 iFormat;
    u32 uiListSize;
    u32 uiBufferSize;
};

/// The texture that a record's glyph lies on, of `uiTextures`: each makes meshes of its own, as
/// the glyphs of one table page may lie on several. kNoGlyph for a record without a glyph.
s32 TextureOf(const RZFont& font, const HUDRenderChar& rec, u32 uiTextures)
{
    if (rec.iPageNumber < 0)
        return HUDRenderChar::kNoGlyph;
    const RZFontChar* pGlyph = font.FindChar(
        static_cast<u32>(rec.iPageNumber) * RZFont::kCharsPerPage + rec.uiCharIndexInPage);
    // A record whose glyph is not found, or whose texture lies beyond the table, is counted for
    // texture 0. If there is no glyph to draw, the writing loop skips the record and a degenerate
    // quad takes its place.
    return pGlyph && pGlyph->uiTextureIndex < uiTextures ? pGlyph->uiTextureIndex : 0;
}

s32 WithIndexWidth(s32 iFormat, u32 uiVertices)
{
    // The old index bits are cleared first, so a format never carries both widths.
    return (iFormat & ~kVtxFormat_Indexed) |
           (uiVertices > kMaxIndex8Vertices ? kVtxFormat_Index16 : kVtxFormat_Index8);
}

// Glyph vertices are not shared between quads, so the indices simply count up and each indexed
// attribute of a vertex gets the same one.
void WriteDisplayList(u8* pList, const MeshPlan& plan, u8 uiMatrixIndex)
{
    GEWriteGatherPipe pipe;
    pipe.Redirect(pList, plan.uiListSize);
    // Vertex format 3 is used for short texture coordinates, format 2 for float ones.
    const u8 uiFormat = plan.iFormat & kVtxFormat_ShortUV ? GX_VTXFMT3 : GX_VTXFMT2;
    GXWrite(u8{GX_NOP}, static_cast<u8>(u8{GX_QUADS} | uiFormat),
            static_cast<u16>(plan.uiVertices));
    const u32 uiIndices = GRGetIndexCount(plan.iFormat);
    for (u32 i = 0; i < plan.uiVertices; ++i) {
        // The matrix index precedes the other indices of each vertex, and the whole text uses the
        // one taken from the source rectangle.
        if (plan.iFormat & kVtxFormat_MatrixIndex)
            GXWrite(uiMatrixIndex);
        for (u32 k = 0; k < uiIndices; ++k) {
            if (plan.iFormat & kVtxFormat_Index16)
                GXWrite(static_cast<u16>(i));
            else
                GXWrite(static_cast<u8>(i));
        }
    }
    // Zero is the GPU's no-op, so the padding is harmless when the list runs. With an index stride
    // of 3, four vertices take 4 + 12 = 16 bytes and 16 zeros follow.
    for (u32 uiUsed = kListHeaderSize + CalculateIdxStride(plan.iFormat) * plan.uiVertices;
         uiUsed < plan.uiListSize; ++uiUsed)
        GXWrite(u8{0});
    pipe.Restore();
}

} // namespace

u32 HUDTxtMgr::GenerateText3D(s32 iVtxFmt, u32, const u8* pVtxBuf, const u8* pDL, GRMaterial* pMat,
                              Text3DInfo* pInfo, u8** ppVtxBuffers, u32* puiVtxCount, u8** ppDL,
                              u32* puiDLSize, RZTexture** ppTextures, s32* piVtxFmt,
                              u32& uiNumShadowMeshes, u32& uiNumDiffuseMeshes,
                              u32& uiTotalSizeAllocated, float fOpacity)
{
    // Cleared before any check, so a caller that gets 0 meshes also reads zero counts and a zero
    // size.
    uiNumShadowMeshes = uiNumDiffuseMeshes = uiTotalSizeAllocated = 0;
    const MaterialText3DInfo* pMatInfo = pMat ? pMat->GetTextInfo() : nullptr;
    if (!pMatInfo || !pMat->mpText3D)
        return 0;
    // The offsets of the rectangle's vertices are looked up at the first use and kept with the
    // material. This has to come before the call below, which reads them through ExtractInfos.
    if (pMat->mpText3D->uiVtxOffsets[0] == CMMaterialText3DDataWii::kNoOffset)
        pMat->FillText3DDataInfos(iVtxFmt, 0, const_cast<u8*>(pVtxBuf));
    pMat->AdoptFontState();
    return GenerateText3D(iVtxFmt, pVtxBuf, pDL, *pMatInfo, *pMat->mpText3D, pInfo,
                          {ppVtxBuffers, puiVtxCount, ppDL, puiDLSize, ppTextures, piVtxFmt},
                          uiNumShadowMeshes, uiNumDiffuseMeshes, uiTotalSizeAllocated, fOpacity);
}

// Lays the text out, counts the records of each texture, plans the meshes, allocates one block and
// fills it. Checks that can fail come before the allocation or are the allocation itself, so a
// return of 0 leaves no memory taken.
u32 HUDTxtMgr::GenerateText3D(s32 iVtxFmt, const u8* pVtxBuf, const u8* pDL,
                              const MaterialText3DInfo& matInfo,
                              const CMMaterialText3DDataWii& rect, Text3DInfo* pInfo,
                              const Text3DMeshes& out, u32& uiNumShadowMeshes,
                              u32& uiNumDiffuseMeshes, u32& uiTotalSizeAllocated, float fOpacity)
{
    const MaterialText3DInfo* pMatInfo = &matInfo;
    const RZTextStyle* pStyle = pMatInfo->pStyle;
    if (!pInfo || pInfo->pString.IsEmpty() || !pStyle || !pStyle->mpRefFont)
        return 0;
    const RZFont& font = *pStyle->mpRefFont;
    const auto [ppVtxBuffers, puiVtxCount, ppDL, puiDLSize, ppTextures, piVtxFmt] = out;

    // Layout in the rectangle's own units.
    TextInfo info;
    FillTextInfoFromMaterial(info, pInfo, pMatInfo);
    const u32 uiVisible = GetStringNbCharsOut(pInfo->pString.data());
    // Sized by the number of visible characters, since the number of records is known only after
    // the layout.
    MMAutoWorkBuffer<u8> records(HUDRenderBufferSize(uiVisible));
    u32 uiNbRecords = 0;
    float fHeight = 0.0f, fWidth = 0.0f;
    ComputeText(records.data(), pInfo->pString.data(), uiNbRecords, &info, fHeight, fWidth);
    // The layout makes a record for each visible character at most, which the buffer holds.
    BUAssert(uiNbRecords <= uiVisible);
    const std::span recs(reinterpret_cast<const HUDRenderChar*>(records.data()), uiNbRecords);

    BUVector4 vShadow = pStyle->mvShadowColor;
    vShadow.w *= fOpacity;
    const bool bShadow = vShadow.w > 0.0f;

    // The records of each texture page; those without a glyph make boxes.
    const u32 uiPages = BUMax(font.mppTextures.GetCount(), 1u);
    MMAutoWorkBuffer<u32> perPage(uiPages);
    std::fill(perPage.begin(), perPage.end(), 0u);
    u32 uiWithGlyph = 0;
    for (const HUDRenderChar& rec : recs) {
        if (const s32 iPage = TextureOf(font, rec, uiPages); iPage >= 0) {
            ++perPage[iPage];
            ++uiWithGlyph;
        }
    }

    TextRectangle src;
    if (!ExtractInfos(rect, iVtxFmt, pVtxBuf, pDL, fOpacity, src))
        return 0;
    // Every glyph vertex carries its own colour, so no constant colour of the primitive stands in.
    const s32 iBaseFormat = (iVtxFmt | kVtxFormat_Color) & ~kVtxFormat_ConstantColor;
    const u32 uiVertexSize = CalculateStride(WithIndexWidth(iBaseFormat, 0));

    // Shadows, glyphs, then boxes; a page beyond what the caller can hold is left out.
    MMAutoWorkBuffer<MeshPlan> plans(kMaxText3DMeshes);
    u32 uiMeshes = 0;
    // Visible characters that the layout left out are reserved as well. With 10 visible, 7 with a
    // glyph and 2 records without, 12 vertices are planned; two boxes are written and the third
    // quad is degenerate.
    const u32 uiBoxVertices = kCorners * (uiVisible - uiWithGlyph);
    // One place is kept for the boxes, and with a shadow each page takes two of the others.
    const u32 uiRoomForPages = (kMaxText3DMeshes - 1) / (bShadow ? 2 : 1);
    u32 uiPagesUsed = 0;
    for (u32 uiPage = 0; uiPage < uiPages; ++uiPage)
        uiPagesUsed += perPage[uiPage] > 0 && uiPagesUsed < uiRoomForPages ? 1 : 0;
    // Appends one plan. The room for pages worked out above keeps the number of calls within
    // kMaxText3DMeshes.
    const auto plan = [&](s32 iPage, bool bIsShadow, u32 uiVertices) {
        MeshPlan& mesh = plans[uiMeshes++];
        mesh = {iPage, bIsShadow, uiVertices, WithIndexWidth(iBaseFormat, uiVertices), 0, 0};
        mesh.uiListSize = BUAlignUp(kListHeaderSize + CalculateIdxStride(mesh.iFormat) * uiVertices,
                                    kPartAlignment);
        // Rounding both sizes up keeps each part on a 32-byte step from the start of the block.
        mesh.uiBufferSize = BUAlignUp(uiVertexSize * uiVertices, kPartAlignment);
    };
    // The shadow pass is planned first, so shadow meshes precede glyph meshes in the arrays.
    for (const bool bPass : {true, false}) {
        if (bPass && !bShadow)
            continue;
        // Both passes stop after the same number of non-empty pages, counted in the same order, so
        // each shadow mesh has its glyph mesh.
        for (u32 uiPage = 0, uiPlanned = 0; uiPage < uiPages && uiPlanned < uiPagesUsed; ++uiPage) {
            if (perPage[uiPage] > 0) {
                plan(static_cast<s32>(uiPage), bPass, kCorners * perPage[uiPage]);
                ++uiPlanned;
            }
        }
    }
    if (uiBoxVertices > 0)
        plan(HUDRenderChar::kNoGlyph, false, uiBoxVertices);
    if (uiMeshes == 0)
        return 0;

    u32 uiTotal = 0;
    for (const MeshPlan& mesh : std::span(plans.data(), uiMeshes))
        uiTotal += mesh.uiListSize + mesh.uiBufferSize;
    // A text too large for one ring allocation yields no mesh at all, not part of them.
    if (uiTotal > GRDynBufferMgr::kMaxAllocSize)
        return 0;
    u8* pMemory = gpDynBufMgr->Allocate(uiTotal);
    if (!pMemory)
        return 0;
    uiTotalSizeAllocated = uiTotal;

    // Display lists first, then vertex buffers.
    u8* pNext = pMemory;
    for (u32 i = 0; i < uiMeshes; ++i) {
        ppDL[i] = pNext;
        puiDLSize[i] = plans[i].uiListSize;
        WriteDisplayList(pNext, plans[i], src.uiMatrixIndex);
        pNext += plans[i].uiListSize;
    }

    const BUVector2 vScale = info.vScale;
    const BUVector2 vShadowOffset = pStyle->mvShadowOffset;
    for (u32 i = 0; i < uiMeshes; ++i) {
        const MeshPlan& mesh = plans[i];
        ppVtxBuffers[i] = pNext;
        puiVtxCount[i] = mesh.uiVertices;
        piVtxFmt[i] = mesh.iFormat;
        // Stays null for the boxes, and for a page on which no glyph has a texture.
        ppTextures[i] = nullptr;
        MeshWriter writer{src, rect, mesh.iFormat, mesh.bShadow};
        GEWriteGatherPipe pipe;
        pipe.Redirect(pNext, mesh.uiBufferSize);
        u32 uiQuads = 0;
        if (mesh.iPage == HUDRenderChar::kNoGlyph) {
            // Boxes as large as the glyph before them, untextured.
            float fLastW = 0.0f, fLastH = 0.0f;
            // Walks the glyph records too, just to follow the last size. Boxes ahead of the first
            // glyph have no size and so do not show.
            for (const HUDRenderChar& rec : recs) {
                if (rec.iPageNumber >= 0) {
                    const RZFontChar* pGlyph =
                        font.FindChar(static_cast<u32>(rec.iPageNumber) * RZFont::kCharsPerPage +
                                      rec.uiCharIndexInPage);
                    fLastW = pGlyph ? pGlyph->fWidth : fLastW;
                    fLastH = pGlyph ? pGlyph->fHeight : fLastH;
                    continue;
                }
                const float x1 = rec.fX + fLastW * vScale.x;
                const float y1 = rec.fY + fLastH * vScale.y;
                Quad quad{.pos = {BUVector2{rec.fX, rec.fY}, BUVector2{x1, rec.fY},
                                  BUVector2{x1, y1}, BUVector2{rec.fX, y1}},
                          .texCoords = {BUVector2{0, 0}, BUVector2{1, 0}, BUVector2{1, 1},
                                        BUVector2{0, 1}},
                          .vColor = {1.0f, 1.0f, 1.0f, 1.0f}};
                writer.StoreQuad(quad);
                ++uiQuads;
            }
        } else {
            for (const HUDRenderChar& rec : recs) {
                // The same test as in the count above; a different one could write more quads than
                // the buffer was planned for.
                if (TextureOf(font, rec, uiPages) != mesh.iPage)
                    continue;
                const RZFontChar* pGlyph =
                    font.FindChar(static_cast<u32>(rec.iPageNumber) * RZFont::kCharsPerPage +
                                  rec.uiCharIndexInPage);
                if (!pGlyph)
                    continue;
                if (!ppTextures[i] && pGlyph->pTexture)
                    ppTextures[i] = pGlyph->pTexture;
                const float x0 = rec.fX + (mesh.bShadow ? vShadowOffset.x : 0.0f);
                const float y0 = rec.fY + (mesh.bShadow ? vShadowOffset.y : 0.0f);
                Quad quad = GlyphQuad(x0, y0, x0 + pGlyph->fWidth * vScale.x,
                                      y0 + pGlyph->fHeight * vScale.y, *pGlyph, rect.vDim);
                const BUVector4 vRecord = ColorFromRGBA(rec.uiCharColor);
                // The style's shadow alpha, already scaled by the opacity, is multiplied by the
                // character's: 0.8 and 0.5 give 0.4.
                quad.vColor =
                    mesh.bShadow ? BUVector4{vShadow.x, vShadow.y, vShadow.z, vShadow.w * vRecord.w}
                                 : vRecord;
                quad.bKeepsOwnColor = pGlyph->uiFlags & RZFontChar::kFlag_KeepsOwnColor;
                writer.StoreQuad(quad);
                ++uiQuads;
            }
        }
        // The counts were fixed in advance; what is left draws nothing.
        for (; uiQuads * kCorners < mesh.uiVertices; ++uiQuads)
            writer.StoreQuad({.bDegenerate = true});
        // With a stride of 28, four vertices take 112 bytes of a 128-byte buffer and 16 zeros
        // follow.
        for (u32 uiUsed = uiVertexSize * mesh.uiVertices; uiUsed < mesh.uiBufferSize; ++uiUsed)
            GXWrite(u8{0});
        pipe.Restore();
        pNext += mesh.uiBufferSize;
    }

    uiNumShadowMeshes = bShadow ? uiPagesUsed : 0;
    // The box mesh is in the returned total but in neither count. Two pages with a shadow and
    // boxes give 2 shadow meshes, 2 glyph meshes and a return of 5, with the boxes last.
    uiNumDiffuseMeshes = uiPagesUsed;
    return uiMeshes;
}
