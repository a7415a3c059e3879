// A window's text on the GPU: the shadow, then the glyphs page by page and texture by texture in
// display lists, then red boxes where the font lacks a character.

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRLightsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSCache.h"

#include <cstring>

namespace {

// A clip rectangle this narrow or low, in either direction, shows no text at all.
constexpr float kMinDrawnSize = 0.5f;
/// A no-op that puts the vertices on a word, the draw command and its vertex count.
constexpr u32 kDrawCommandSize = 4;
/// What a display list of the ring begins with.
constexpr u32 kListPadding = 4;
// With 20 bytes a vertex, 6552 quads make 524160 bytes, and their 26208 vertices still fit the
// 16-bit count of the draw command.
constexpr u32 kMaxGlyphsPerList = 6552;
// A box vertex has 12 bytes, so 10920 quads also come to 524160 bytes, with 43680 vertices.
constexpr u32 kMaxBoxesPerList = 10920;
// Position, colour and texture coordinates, in the order in which RenderPage pushes them. A change
// to the vertex needs a change here, as lists are sized and padded from this value.
constexpr u32 kGlyphVertexSize = 2 * sizeof(float) + sizeof(u32) + 2 * sizeof(float);
constexpr u32 kBoxVertexSize = 2 * sizeof(float) + sizeof(u32);
/// The screen that shadow offsets are given for.
constexpr float kShadowScreenWidth = 640.0f;
constexpr float kShadowScreenHeight = 480.0f;
constexpr u32 kOpaqueRed = 0xFF0000FF;

// The font's table is addressed by one running number: index 5 of page 2 is character 2 ×
// kCharsPerPage + 5. A negative page marks a record without a glyph and must be caught before the
// cast, which would turn it into a huge number.
const RZFontChar* GlyphOf(const RZFont& font, const HUDRenderChar& rec)
{
    if (rec.iPageNumber < 0)
        return nullptr;
    return font.FindChar(static_cast<u32>(rec.iPageNumber) * RZFont::kCharsPerPage +
                         rec.uiCharIndexInPage);
}

/// Top-left, top-right, bottom-right, bottom-left; a glyph stored turned has them turned.
void GlyphTexCoords(const RZFontChar& glyph, BUVector2 (&uv)[4])
{
    const BUVector2 tl = glyph.texCoordsTopLeft;
    const BUVector2 br = glyph.texCoordsBottomRight;
    // A turned glyph is recognised by its left edge lying right of its right edge. With top left
    // (0.5, 0.1) and bottom right (0.4, 0.3), the second corner becomes (0.5, 0.3) and the fourth
    // (0.4, 0.1), so the glyph's top edge runs down the texture.
    const bool bTurned = tl.x > br.x;
    uv[0] = tl;
    uv[1] = bTurned ? BUVector2{tl.x, br.y} : BUVector2{br.x, tl.y};
    uv[2] = br;
    uv[3] = bTurned ? BUVector2{br.x, tl.y} : BUVector2{tl.x, br.y};
}

/// One display list of quads at a time, sent and given back when full or finished.
class QuadList {
public:
    /// At most `uiMaxQuads` a list, and no more than the ring lends room for with the command and
    /// the list's padding.
    QuadList(u32 uiVertexSize, u32 uiMaxQuads)
        : muiVertexSize(uiVertexSize),
          muiMax(
              BUMin(uiMaxQuads, (GRDynBufferMgr::kMaxAllocSize - kListPadding - kDrawCommandSize) /
                                    (4 * uiVertexSize)))
    {
    }
    ~QuadList() { Flush(); }

    /// Opens a list for that many quads; false if there is no room in the ring.
    bool Open(u32 uiQuads)
    {
        // A list still open is drawn first, so a caller can open the next one without closing the
        // last.
        Flush();
        // The caller asks for what it has left and gets at most one list's worth. If the ring
        // allows the full 6552 glyphs, 7000 of them go out as 6552 and then 448.
        muiQuads = BUMin(uiQuads, muiMax);
        const u32 uiBytes = kDrawCommandSize + 4 * muiQuads * muiVertexSize;
        u8* pCommands = GRGraphicsMgrImp::CreateDisplayList(&mpList, &muiListSize, uiBytes);
        if (!pCommands)
            return false;
        // Commands already in the pipe are pushed on to the graphics FIFO before the pipe is
        // turned to the list. From here until Flush the pipe writes into the list, so render state
        // has to be set before a list is opened.
        GXFlush();
        gpGEWGP->Redirect(pCommands, uiBytes);
        // One byte each for the no-op and the command and two for the count make the four bytes of
        // kDrawCommandSize. The count is fixed here, before any quad is known, which is why Flush
        // must fill up a list that stays short.
        GEWriteGatherPipe::Push(u8{GX_NOP}, u8(u8(GX_QUADS) | u8(kGRVtxFmt_Screen)),
                                u16(4 * muiQuads));
        return true;
    }
    // True for a new or flushed object too, as both counts are then zero. The drawing loops rely
    // on this to open their first list.
    [[nodiscard]] bool IsFull() const { return muiWritten == muiQuads; }

    // Calls the given function for corners 0 to 3. It must push exactly one vertex of
    // muiVertexSize bytes each time, or the rest of the list is read out of step.
    template <class Corner>
    void Quad(Corner corner)
    {
        BUAssert(muiWritten < muiQuads); // The callers open the next list when this one is full.
        for (u32 k = 0; k < 4; ++k)
            corner(k);
        ++muiWritten;
    }

    // Does nothing without an open list, so the destructor may run after an explicit flush or
    // after a list that was never opened.
    void Flush()
    {
        if (!mpList)
            return;
        // Quads that were not written stay degenerate and invisible.
        for (; muiWritten < muiQuads; ++muiWritten) {
            // Zero bytes put the four corners on one point with zero alpha, so the quad has no
            // area.
            for (u32 uiByte = 0; uiByte < 4 * muiVertexSize; ++uiByte)
                GEWriteGatherPipe::Push(u8{0});
        }
        // The pipe goes back to its normal target before the list is called; otherwise the call
        // would be written into the list itself.
        gpGEWGP->Restore();
        // The GPU reads the list from main memory, not through the CPU's data cache.
        DCFlushRange(mpList, muiListSize);
        gpRSMgrPtr->CallDisplayList(mpList, muiListSize);
        gpDynBufMgr->Release(muiListSize);
        mpList = nullptr;
        // Both counts return to zero together, which makes IsFull true again.
        muiWritten = muiQuads = 0;
    }

private:
    u32 muiVertexSize;
    // Quads that one list may hold, after both the caller's limit and the ring's.
    u32 muiMax;
    u8* mpList = nullptr;
    u32 muiListSize = 0;
    // Quads promised by the draw command of the open list, as opposed to those written so far.
    u32 muiQuads = 0;
    u32 muiWritten = 0;
};

/// Binds a page texture: colour from the vertices times the texels, alpha from both.
void InitColorTextRendering(GRTexture* pTexture)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetTexture(pTexture, GX_TEXMAP0, 0, kTextureAdressing_Clamp);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    // A TEV stage multiplies its b and c inputs, here texel and vertex colour.
    state.SetTevColorCalc(GX_TEVSTAGE0, {.b = GX_CC_TEXC, .c = GX_CC_RASC});
    if (pTexture->mTexHeader.uiTextureFormat != kCMWiiTextureFormat_CMPR_A) {
        state.SetTevAlphaCalc(GX_TEVSTAGE0, {.b = GX_CA_TEXA, .c = GX_CA_RASA});
        state.SetNumTevStages(1);
        return;
    }
    // The alpha lies in a second image.
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {});
    // Both images are read with the same texture coordinates, so the alpha image needs no
    // coordinates of its own in the vertices.
    state.SetTexture(pTexture, GX_TEXMAP1, 1, kTextureAdressing_Clamp);
    state.SetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
    // Stage 1 passes the colour of stage 0 on unchanged and only works out the alpha.
    state.SetTevColorCalc(GX_TEVSTAGE1, {.d = GX_CC_CPREV});
    state.SetTevAlphaCalc(GX_TEVSTAGE1, {.b = GX_CA_TEXA, .c = GX_CA_RASA});
    state.SetNumTevStages(2);
}

/// Binds a page texture for the shadow: the style's shadow colour, with the alpha of that colour,
/// the texels and the vertices together.
void InitShadowTextRendering(GRTexture* pTexture, u32 uiShadowColor)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    const GXColor shadow = GXColor::FromRGBA(uiShadowColor);
    state.SetTexture(pTexture, GX_TEXMAP0, 0, kTextureAdressing_Clamp);
    // The shadow colour is a TEV constant, so the vertices can be built as for the colour pass and
    // only their alpha is used.
    GXSetTevKColor(GX_KCOLOR0, shadow);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    state.mbCanUseFastCallDL = false;
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // The texel's colour is ignored; the texture only gives the shadow its shape.
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_KONST});
    u32 uiStage = GX_TEVSTAGE1;
    if (pTexture->mTexHeader.uiTextureFormat != kCMWiiTextureFormat_CMPR_A) {
        state.SetTevAlphaCalc(GX_TEVSTAGE0, {.b = GX_CA_TEXA, .c = GX_CA_KONST});
    } else {
        // The alpha lies in a second image, which a stage of its own reads.
        state.SetTevAlphaCalc(GX_TEVSTAGE0, {});
        state.SetTexture(pTexture, GX_TEXMAP1, 1, kTextureAdressing_Clamp);
        GXSetTevKColor(GX_KCOLOR1, shadow);
        GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K1_A);
        state.SetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
        state.SetTevColorCalc(GX_TEVSTAGE1, {.d = GX_CC_CPREV});
        state.SetTevAlphaCalc(GX_TEVSTAGE1, {.b = GX_CA_TEXA, .c = GX_CA_KONST});
        uiStage = GX_TEVSTAGE2;
    }
    // A stage multiplies two alphas, and the shadow needs three, so the vertex alpha gets a stage
    // of its own at the end. A shadow alpha of 0.5, a texel of 1.0 and a vertex alpha of 0.5 give
    // 0.25.
    state.SetTevOrder(uiStage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    state.SetTevColorCalc(uiStage, {.d = GX_CC_CPREV});
    state.SetTevAlphaCalc(uiStage, {.b = GX_CA_APREV, .c = GX_CA_RASA});
    // Two stages for a texture with its alpha in the one image, three for one with a second image.
    state.SetNumTevStages(uiStage + 1);
}

/// The window's corner colours spread over it, times the glyph's.
u32 BlendTxtWithBG(const HUDWindow& window, BUVector2 vPos, u32 uiColor, bool bWhite)
{
    const BURect& a = window.mAbsPos;
    // A corner outside the window, such as that of an overhanging glyph or a shifted shadow, takes
    // the colour of the nearest edge.
    const float rx = BUClamp((vPos.x - a.x) / a.w, 0.0f, 1.0f);
    const float ry = BUClamp((vPos.y - a.y) / a.h, 0.0f, 1.0f);
    BUVector4 c[4];
    for (u32 k = 0; k < 4; ++k)
        c[k] = ColorFromRGBA(window.mVisibleColorCache[k]);
    // The corner colours run clockwise from the top left, so c[3] is the bottom left. On the top
    // edge a quarter of the way across, rx is 0.25 and ry is 0, which gives 0.75 of c[0] and 0.25
    // of c[1].
    const BUVector4 vBack =
        (c[0] * (1.0f - rx) + c[1] * rx) * (1.0f - ry) + (c[3] * (1.0f - rx) + c[2] * rx) * ry;
    const BUVector4 vGlyph = ColorFromRGBA(uiColor);
    BUVector4 vOut{vBack.x * vGlyph.x, vBack.y * vGlyph.y, vBack.z * vGlyph.z, vBack.w * vGlyph.w};
    // Such a glyph shows its texels' own colours, but the alpha still follows the window and the
    // record, so it fades with them.
    if (bWhite)
        vOut.x = vOut.y = vOut.z = 1.0f;
    return vOut.ToRGBA();
}

} // namespace

// Lays the text out, or takes the kept layout, counts the records of each page, sets the state the
// glyph passes share and then draws. The counts let the passes skip empty pages and size their
// lists. Each early return comes before any render state is touched.
void HUDTextWindowImp::SpecificRender(u32, u32&)
{
    const HUDWindow& window = *mpHudWindow;
    const BURect& clip = window.mAbsClipRect;
    if (!window.IsVisible() || clip.w <= kMinDrawnSize || clip.h <= kMinDrawnSize || !mpStyle ||
        !mpStyle->IsResLoaded(false) || !mpStyle->mpRefFont || muiNbCharsOut == 0)
        return;
    const RZFont& font = *mpStyle->mpRefFont;

    TextInfo info;
    if (!FillTextInfo(info))
        return;
    const std::span<const HUDRenderChar> chars = Layout(info);
    const u32 uiCount = static_cast<u32>(chars.size());
    if (uiCount == 0)
        return;
    const HUDRenderChar* pChars = chars.data();

    // Each record counts for its own page, whatever its character.
    const u32 uiPages = font.mppChars.GetCount();
    MMAutoWorkBuffer<u32> perPage(uiPages);
    // The counts are added to below, so they have to start from zero.
    std::fill(perPage.begin(), perPage.end(), 0u);
    u32 uiMissing = 0;
    for (const HUDRenderChar& rec : std::span(pChars, uiCount)) {
        if (rec.iPageNumber >= 0 && static_cast<u32>(rec.iPageNumber) < uiPages)
            ++perPage[rec.iPageNumber];
        else
            ++uiMissing;
    }

    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetNumTexGens(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    // An alpha-tested font overwrites the pixels that pass the test; any other font is blended
    // over the background with the test's reference at zero.
    if (font.mbIsRenderStateAlphaTesting) {
        state.SetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        state.SetAlphaRef(font.muiAlphaTestRef);
    } else {
        state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        state.SetAlphaRef(0);
    }
    state.SetNumIndStages(0);
    state.SetNumChans(1);
    // This must match the vertices that RenderPage pushes: position, colour and one texture set,
    // written directly and not indexed.
    state.SetVtxDesc(kVtxFormat_Position | kVtxFormat_Color | GRVtxFormatTexSets(1), GX_DIRECT);
    GRLightApplicationRunTimeParams lights{.uiFlags = kLightApply_Unlit | kLightApply_VertexColor |
                                                      kLightApply_Textured};
    gpLightsMgr->ApplySelectedLights(lights);

    // The fraction is dropped here, so glyph sizes and shadow offsets are worked out from whole
    // reference sizes.
    const auto uiW = static_cast<u32>(info.fRefWidth);
    const auto uiH = static_cast<u32>(info.fRefHeight);
    // The shadows of all pages are drawn before the first glyph, so no shadow falls over a
    // neighbouring glyph from another page.
    if (mpStyle->mvShadowColor.w > 0.0f) {
        for (u32 uiPage = 0; uiPage < uiPages; ++uiPage)
            if (perPage[uiPage] > 0)
                ShadowRender(pChars, uiCount, font, uiPage, perPage[uiPage], uiW, uiH);
    }
    for (u32 uiPage = 0; uiPage < uiPages; ++uiPage)
        if (perPage[uiPage] > 0)
            ColorRender(pChars, uiCount, font, uiPage, perPage[uiPage], uiW, uiH);
    // The boxes come last because RenderMissing turns off texturing and changes the vertex layout
    // without putting them back.
    if (uiMissing > 0)
        RenderMissing(pChars, uiCount, font, uiMissing, uiW, uiH);
}

namespace {

/// Bit for bit, so that a request is laid out again whenever any of its values moved at all.
template <class T>
bool Same(const T& a, const T& b)
{
    // A NaN matches itself here, so it does not force a new layout each frame, while 0.0 and -0.0
    // count as different.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A value that changes where records land or how they are coloured has to be compared here; a new
// field of TextInfo that is left out would let a stale layout be drawn.
bool SameRequest(const TextInfo& a, const TextInfo& b)
{
    return Same(a.Pos, b.Pos) && Same(a.Margins, b.Margins) && a.pStyle == b.pStyle &&
           Same(a.fRefWidth, b.fRefWidth) && Same(a.fRefHeight, b.fRefHeight) &&
           a.uiFirstLineToPrint == b.uiFirstLineToPrint &&
           a.uiNbLinesToPrint == b.uiNbLinesToPrint && a.uiFlags == b.uiFlags &&
           Same(a.vScale, b.vScale) && Same(a.mergedTextAlignment, b.mergedTextAlignment) &&
           Same(a.fOffsetX, b.fOffsetX) && Same(a.fOffsetY, b.fOffsetY) &&
           Same(a.fTextOpacity, b.fTextOpacity) &&
           Same(a.fMergedCharSpacing, b.fMergedCharSpacing) &&
           Same(a.fMergedSpaceSize, b.fMergedSpaceSize) && a.pParent == b.pParent &&
           Same(a.AlternateColors, b.AlternateColors) && Same(a.Colors, b.Colors);
}

} // namespace

// Returns the kept records while the string's stamp, the font, the line height scale and the
// request are unchanged, and lays the text out again otherwise. The span points into mLayout, so
// it holds only until the next layout writes or reallocates that buffer.
std::span<const HUDRenderChar> HUDTextWindowImp::Layout(const TextInfo& info)
{
    const RZTextStyle& style = *mpStyle;
    if (mbLayoutValid && muiLayoutStamp == muiStringStamp && mpLayoutFont == style.mpRefFont &&
        Same(mfLayoutLineHeightScale, style.mfFontLineHeightScale) &&
        SameRequest(mLayoutRequest, info))
        return {reinterpret_cast<const HUDRenderChar*>(mLayout.data()), muiLayoutCount};

    const u32 uiBytes = HUDRenderBufferSize(muiNbCharsOut);
    // The buffer only ever grows, so a text that gets shorter and longer again does not allocate
    // each time.
    if (mLayout.GetCount() < uiBytes)
        mLayout.AllocateUninitialised(uiBytes, kMemoryHeap_Custom);
    // The layout works on a copy of the request, which it may change.
    TextInfo request = info;
    float fHeight = 0.0f, fWidth = 0.0f;
    muiLayoutCount = 0;
    HUDTxtMgr::ComputeText(mLayout.data(), GetString(), muiLayoutCount, &request, fHeight, fWidth);
    // The untouched request is kept, not the copy handed to ComputeText, since the next call
    // compares against what the caller passes in.
    mLayoutRequest = info;
    muiLayoutStamp = muiStringStamp;
    mpLayoutFont = style.mpRefFont;
    mfLayoutLineHeightScale = style.mfFontLineHeightScale;
    mbLayoutValid = true;
    return {reinterpret_cast<const HUDRenderChar*>(mLayout.data()), muiLayoutCount};
}

void HUDTextWindowImp::ColorRender(const HUDRenderChar* pChars, u32 uiNbRenderChars,
                                   const RZFont& font, u32 uiPageIdx, u32 uiNbCharInPage,
                                   u32 uiScreenW, u32 uiScreenH) const
{
    RenderPage(pChars, uiNbRenderChars, font, uiPageIdx, uiNbCharInPage, uiScreenW, uiScreenH,
               false);
}

void HUDTextWindowImp::ShadowRender(const HUDRenderChar* pChars, u32 uiNbRenderChars,
                                    const RZFont& font, u32 uiPageIdx, u32 uiNbCharInPage,
                                    u32 uiScreenW, u32 uiScreenH) const
{
    RenderPage(pChars, uiNbRenderChars, font, uiPageIdx, uiNbCharInPage, uiScreenW, uiScreenH,
               true);
}

// Draws one page's glyphs, for the shadow or for the colour pass. The records are walked twice for
// each font texture: once to count its glyphs, once to write them. Both walks must use the same
// test, because the count sizes the lists.
void HUDTextWindowImp::RenderPage(const HUDRenderChar* pChars, u32 uiNbRenderChars,
                                  const RZFont& font, u32 uiPageIdx, u32 uiNbCharInPage,
                                  u32 uiScreenW, u32 uiScreenH, bool bShadow) const
{
    const HUDWindow& window = *mpHudWindow;
    float sx = 0.0f, sy = 0.0f;
    GetXYScale(&sx, &sy);
    const float fW = static_cast<float>(uiScreenW), fH = static_cast<float>(uiScreenH);
    // Offsets scale with the reference size: 2 units on a width of 1280 with sx at 1 become 2 ×
    // 1280 / 640 = 4.
    const BUVector2 vOffset =
        bShadow ? BUVector2{mpStyle->mvShadowOffset.x * sx * fW / kShadowScreenWidth,
                            mpStyle->mvShadowOffset.y * sy * fH / kShadowScreenHeight}
                : BUVector2{0.0f, 0.0f};
    const u32 uiShadowColor = mpStyle->mvShadowColor.ToRGBA();
    const bool bBlend = window.muiFlags & kHUDWndFlag_TextBlendColors;
    const BURect& a = window.mAbsPos;
    const BUVector2 vPivot{a.x + a.w * window.mRotationPivot.x,
                           a.y + a.h * window.mRotationPivot.y};
    const std::span records(pChars, uiNbRenderChars);

    // Ends the search through the textures once the page's records are accounted for.
    u32 uiLeftInPage = uiNbCharInPage;
    for (u32 uiTexture = 0; uiTexture < font.mppTextures.GetCount() && uiLeftInPage > 0;
         ++uiTexture) {
        RZTexture* pResource = font.mppTextures[uiTexture];
        u32 uiCount = 0;
        for (const HUDRenderChar& rec : records) {
            const RZFontChar* pGlyph =
                rec.iPageNumber == s32(uiPageIdx) ? GlyphOf(font, rec) : nullptr;
            uiCount += pGlyph && pGlyph->pTexture && pGlyph->uiTextureIndex == uiTexture ? 1 : 0;
        }
        if (uiCount == 0)
            continue;
        // Glyphs are taken off even if their texture turns out not to be loaded; BUMin keeps the
        // unsigned count from wrapping below zero.
        uiLeftInPage -= BUMin(uiLeftInPage, uiCount);
        GRTexture* pTexture =
            pResource && pResource->IsResLoaded(false) ? pResource->GetTexture() : nullptr;
        if (!pTexture)
            continue; // Not loaded yet: its glyphs wait for a later frame.
        if (bShadow)
            InitShadowTextRendering(pTexture, uiShadowColor);
        else
            InitColorTextRendering(pTexture);

        // The list lives inside the texture loop, so its destructor draws it before the next
        // texture is bound. Declared outside, its quads could be drawn with the wrong texture.
        QuadList list(kGlyphVertexSize, kMaxGlyphsPerList);
        u32 uiLeft = uiCount;
        for (const HUDRenderChar& rec : records) {
            const RZFontChar* pGlyph =
                rec.iPageNumber == s32(uiPageIdx) ? GlyphOf(font, rec) : nullptr;
            if (!pGlyph || !pGlyph->pTexture || pGlyph->uiTextureIndex != uiTexture)
                continue;
            // If the ring has no room, the rest of the page is dropped for this frame.
            if (list.IsFull() && !list.Open(uiLeft))
                return;
            --uiLeft;
            const float x0 = rec.fX + vOffset.x, y0 = rec.fY + vOffset.y;
            // Glyph sizes are fractions of the reference screen: a width of 0.025 at 640 with sx
            // at 1 gives 16.
            const float x1 = x0 + pGlyph->fWidth * fW * sx, y1 = y0 + pGlyph->fHeight * fH * sy;
            BUVector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            BUVector2 uv[4];
            GlyphTexCoords(*pGlyph, uv);
            // The offset is already in the corners, so the shadow turns about the window's pivot
            // together with the text.
            if (window.mfRotation != 0.0f)
                for (BUVector2& vCorner : corners)
                    HUDWindowBC::RotatePoint(vCorner, window.mfRotation, vPivot);
            const u32 uiColor = rec.uiCharColor;
            const bool bWhite = pGlyph->uiFlags & RZFontChar::kFlag_KeepsOwnColor;
            list.Quad([&](u32 k) {
                const u32 uiCorner =
                    bBlend ? BlendTxtWithBG(window, corners[k], uiColor, bWhite) : uiColor;
                GEWriteGatherPipe::Push(corners[k].x, corners[k].y, uiCorner, uv[k].x, uv[k].y);
            });
        }
    }
}

// Sets up its own state, as its vertices carry no texture coordinates, and draws one box for each
// record with a negative page.
void HUDTextWindowImp::RenderMissing(const HUDRenderChar* pChars, u32 uiNbRenderChars,
                                     const RZFont& font, u32 uiNbMissing, u32 uiScreenW,
                                     u32 uiScreenH) const
{
    const HUDWindow& window = *mpHudWindow;
    GRRenderStateMgr& state = *gpRSMgrPtr;
    GRLightApplicationRunTimeParams lights{.uiFlags = kLightApply_Unlit | kLightApply_VertexColor};
    gpLightsMgr->ApplySelectedLights(lights);
    // With blending off and the alpha reference at zero, the boxes stay solid whatever state the
    // font had asked for.
    state.SetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    state.SetAlphaRef(0);
    state.SetNumTexGens(0);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_RASC});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_RASA});
    state.SetNumTevStages(1);
    // Position and colour alone make the 12 bytes of kBoxVertexSize.
    state.SetVtxDesc(kVtxFormat_Position | kVtxFormat_Color, GX_DIRECT);

    float sx = 0.0f, sy = 0.0f;
    GetXYScale(&sx, &sy);
    // A missing character has no glyph to measure, so the font's base space size serves for both
    // width and height, each scaled by its own side of the screen.
    const float fBoxW = font.mfBaseSpaceSize * static_cast<float>(uiScreenW) * sx;
    const float fBoxH = font.mfBaseSpaceSize * static_cast<float>(uiScreenH) * sy;
    const BURect& a = window.mAbsPos;
    const BUVector2 vPivot{a.x + a.w * window.mRotationPivot.x,
                           a.y + a.h * window.mRotationPivot.y};
    QuadList list(kBoxVertexSize, kMaxBoxesPerList);
    // The count is an upper bound; quads reserved beyond the records drawn are filled with zeros
    // by Flush.
    u32 uiLeft = uiNbMissing;
    for (const HUDRenderChar& rec : std::span(pChars, uiNbRenderChars)) {
        if (rec.iPageNumber >= 0)
            continue;
        if (list.IsFull() && !list.Open(uiLeft))
            return;
        --uiLeft;
        BUVector2 corners[4] = {{rec.fX, rec.fY},
                                {rec.fX + fBoxW, rec.fY},
                                {rec.fX + fBoxW, rec.fY + fBoxH},
                                {rec.fX, rec.fY + fBoxH}};
        if (window.mfRotation != 0.0f)
            for (BUVector2& vCorner : corners)
                HUDWindowBC::RotatePoint(vCorner, window.mfRotation, vPivot);
        list.Quad([&](u32 k) { GEWriteGatherPipe::Push(corners[k].x, corners[k].y, kOpaqueRed); });
    }
}
