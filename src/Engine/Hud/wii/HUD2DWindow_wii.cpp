// A window's images: the background quad, then its sprites in one display list, both cut by the
// alpha of a mask when there is one.

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRLightsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Hud/wii/HUDDraw_wii.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/OS/OSCache.h"

#include <utility>

namespace {

// In pixels: a window whose visible part is no wider or no higher than this is skipped.
constexpr float kMinDrawnSize = 0.5f;
/// Bytes of a draw command: the primitive and format, then the vertex count.
constexpr u32 kDrawCommandSize = 3;
/// A draw command counts its vertices in 16 bits.
constexpr u32 kMaxSpritesPerDraw = 0xFFFF / 4;
/// What a display list of the ring begins with.
constexpr u32 kListPadding = 4;
// Position 8 bytes, colour 4, texture coordinates 8: 20 in all, or 28 with the mask's. It must
// match what SpecificRender pushes for each vertex, or the size of its lists comes out wrong.
constexpr u32 kSpriteVertexSize = 2 * sizeof(float) + sizeof(u32) + 2 * sizeof(float);
constexpr u32 kMaskCoordSize = 2 * sizeof(float);

/// A texture that can be drawn this frame, with its GPU side.
struct Texture {
    // Both pointers are set or both are null.
    RZTexture* pResource = nullptr;
    GRTexture* pTexture = nullptr;

    // A resource that is missing or not loaded yet gives an empty Texture, so the drawing code
    // treats it as no image at all.
    explicit Texture(RZTexture* pRez)
    {
        if (pRez && pRez->IsResLoaded(false) && (pTexture = pRez->GetTexture()))
            pResource = pRez;
    }
    explicit operator bool() const { return pTexture != nullptr; }
    [[nodiscard]] bool CanRepeat() const { return pTexture->mTexHeader.CanRepeat(); }
    [[nodiscard]] bool HasAlphaImage() const
    {
        return pTexture->mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A;
    }
};

/// The u of corners 0 and 1 and of 3 and 2 change places, or the v of 0 and 2 and of 1 and 3.
void Flip(BUVector2 (&uv)[4], bool bFlipU, bool bFlipV)
{
    // With the corners in clockwise order from the top left, u {0, 1, 1, 0} becomes {1, 0, 0, 1}.
    if (bFlipU) {
        std::swap(uv[0].x, uv[1].x);
        std::swap(uv[3].x, uv[2].x);
    }
    // v {0, 0, 1, 1} becomes {1, 1, 0, 0}.
    if (bFlipV) {
        std::swap(uv[0].y, uv[2].y);
        std::swap(uv[1].y, uv[3].y);
    }
}

/// The mask's u from left to right, and its v from top to bottom, over some rectangle.
struct MaskSpan {
    // Left may be greater than right, and top greater than bottom, when the mask is flipped.
    float fLeft, fRight, fTop, fBottom;

    // Takes fractions of the rectangle, 0 at the left or top and 1 at the right or bottom.
    [[nodiscard]] BUVector2 At(float fS, float fT) const
    {
        return {HUD2DWindowBC::ComputeMaskTexCoord(fS, fLeft, fRight),
                HUD2DWindowBC::ComputeMaskTexCoord(fT, fTop, fBottom)};
    }
};

/// Sets the stages of one picture and its mask; returns the next free stage.
u32 SetUpImageStages(GRRenderStateMgr& state, const Texture& image, TextureAdressings_e eAddress)
{
    // The first stage multiplies the texture by the vertex colour, and its alpha by the vertex
    // alpha.
    state.SetTexture(image.pTexture, GX_TEXMAP0, 0, eAddress);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    state.SetTevColorCalc(GX_TEVSTAGE0, {.b = GX_CC_TEXC, .c = GX_CC_RASC});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.b = GX_CA_TEXA, .c = GX_CA_RASA});
    if (!image.HasAlphaImage())
        return 1;
    // The alpha lies in a second image.
    state.SetTexture(image.pTexture, GX_TEXMAP1, 1, eAddress);
    state.SetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
    // The colour passes through unchanged. The alpha is built afresh from the second image and the
    // vertex alpha, so that of the first stage is not used.
    state.SetTevColorCalc(GX_TEVSTAGE1, {.d = GX_CC_CPREV});
    state.SetTevAlphaCalc(GX_TEVSTAGE1, {.b = GX_CA_TEXA, .c = GX_CA_RASA});
    return 2;
}

void SetUpMaskStage(GRRenderStateMgr& state, u32 uiStage, const Texture& mask,
                    TextureAdressings_e eAddress)
{
    // The map has the stage's number, which keeps it clear of the picture's: 1 after a plain
    // picture, 2 after one whose alpha image already occupies map 1.
    const auto map = GXTexMapID(GX_TEXMAP0 + uiStage);
    state.SetTexture(mask.pTexture, map, mask.HasAlphaImage() ? 1 : 0, eAddress);
    state.SetTevOrder(uiStage, GX_TEXCOORD1, map, GX_COLOR0A0);
    state.SetTevColorCalc(uiStage, {.d = GX_CC_CPREV});
    // Multiplies the alpha so far by the mask's and leaves the colour alone, so this stage has to
    // follow the picture's stages.
    state.SetTevAlphaCalc(uiStage, {.b = GX_CA_APREV, .c = GX_CA_TEXA});
}

} // namespace

// Leaves the layer counter untouched, since images take no depth layer. It settles textures,
// coordinates and mask first, returns if nothing can be drawn, and only then changes the GPU's
// state.
void HUD2DWindowImp::SpecificRender(u32, u32&)
{
    const HUDWindow& window = *mpHudWindow;
    const BURect& clip = window.mAbsClipRect;
    if (!window.IsVisible() || clip.w <= kMinDrawnSize || clip.h <= kMinDrawnSize ||
        (muiSpriteCount == 0 && !mpTexture))
        return;

    const BURect& a = window.mAbsPos;
    BUVector2 corners[4];
    HUDDraw::Corners(a, corners);
    HUDDraw::RotateByWindow(window, corners);

    const Texture background(mpTexture);
    const Texture spriteTexture(mpSpriteTexture);
    const Texture ownMask(mpMaskTexture);

    // The background and the window's own mask share one address mode, so if either cannot repeat,
    // both are clamped.
    bool bRepeat = mui2DFlags & kHUD2DFlag_Wrap;
    if (bRepeat && ((background && !background.CanRepeat()) || (ownMask && !ownMask.CanRepeat())))
        bRepeat = false;
    const TextureAdressings_e eAddress =
        bRepeat ? kTextureAdressing_Repeat : kTextureAdressing_Clamp;

    BUVector2 uv[4];
    // The flips work on a copy. Applied to the member itself, they would turn the image back every
    // second frame.
    std::copy(std::begin(mTexCoords), std::end(mTexCoords), uv);
    Flip(uv, mui2DFlags & kHUD2DFlag_FlipTexU, mui2DFlags & kHUD2DFlag_FlipTexV);

    // The mask: the window's own, or that of the nearest ancestor that has one, spread over that
    // ancestor's rectangle.
    Texture mask(nullptr);
    TextureAdressings_e eMaskAddress = eAddress;
    BUVector2 maskUV[4];
    // The window's own mask wins only if its texture is loaded; otherwise an inherited one may
    // still serve.
    if (ownMask) {
        mask = ownMask;
        std::copy(std::begin(mMaskTexCoords), std::end(mMaskTexCoords), maskUV);
        Flip(maskUV, mui2DFlags & kHUD2DFlag_FlipMaskU, mui2DFlags & kHUD2DFlag_FlipMaskV);
    } else if (window.muiFlags & kHUDWndFlag_InheritMask) {
        // The search ends at the first ancestor that names a mask, even if that texture is not
        // loaded. The window is then drawn without a mask rather than with one from further up.
        for (const HUDWindow* pLender = window.mpParent; pLender; pLender = pLender->mpParent) {
            if (!pLender->GetMaskTexture())
                continue;
            mask = Texture(pLender->GetMaskTexture());
            const BUVector2* pCoords = pLender->GetMaskCoord();
            const HUD2DFlags_e eFlags =
                pLender->mp2DAttribute ? pLender->mp2DAttribute->mui2DFlags : HUD2DFlags_e{};
            // Corners 0 and 1 give the left and right u, corners 0 and 3 the top and bottom v. The
            // lender's flips then exchange the ends.
            MaskSpan span{pCoords[0].x, pCoords[1].x, pCoords[0].y, pCoords[3].y};
            if (eFlags & kHUD2DFlag_FlipMaskU)
                std::swap(span.fLeft, span.fRight);
            if (eFlags & kHUD2DFlag_FlipMaskV)
                std::swap(span.fTop, span.fBottom);
            const BURect& lender = pLender->mAbsPos;
            // Each corner becomes a fraction of the lender's rectangle. With the lender at x 100
            // and 200 wide, a corner at 150 gives 0.25. The corners are already rotated, so the
            // mask stays fixed to the lender while this window turns.
            for (u32 k = 0; k < 4; ++k)
                maskUV[k] = span.At((corners[k].x - lender.x) / lender.w,
                                    (corners[k].y - lender.y) / lender.h);
            const bool bLenderRepeats = (eFlags & kHUD2DFlag_Wrap) && mask && mask.CanRepeat();
            eMaskAddress = bLenderRepeats ? kTextureAdressing_Repeat : kTextureAdressing_Clamp;
            break;
        }
    }
    const bool bMask = static_cast<bool>(mask);

    // A sprite counts only if every bit of kHUDSpriteFlags_Drawn is set. The loop that writes the
    // lists must use the same test, because it runs until it has found this many.
    u32 uiVisibleSprites = 0;
    for (u32 i = 0; i < muiSpriteCount; ++i)
        if ((mpSprites[i].muiFlags & kHUDSpriteFlags_Drawn) == kHUDSpriteFlags_Drawn)
            ++uiVisibleSprites;
    if (!background && (uiVisibleSprites == 0 || !spriteTexture))
        return;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    GRLightApplicationRunTimeParams lights{.uiFlags = kLightApply_Unlit | kLightApply_VertexColor |
                                                      (background ? kLightApply_Textured : 0u)};
    gpLightsMgr->ApplySelectedLights(lights);
    // Additive windows add their colour, scaled by alpha, to what is on screen; others blend over
    // it.
    state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA,
                       mui2DFlags & kHUD2DFlag_Additive ? GX_BL_ONE : GX_BL_INVSRCALPHA,
                       GX_LO_NOOP);
    state.SetAlphaRef(0);
    state.SetNumIndStages(0);
    state.SetNumChans(1);
    state.SetNumTexGens(bMask ? 2 : 1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    if (bMask)
        state.SetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX1, GX_IDENTITY);
    // The description fixes what each vertex must supply: position, colour, one set of
    // coordinates, and a second set only with a mask. The writes below follow the same order and
    // condition.
    state.SetVtxDesc(kVtxFormat_Position | kVtxFormat_Color | GRVtxFormatTexSets(bMask ? 2 : 1),
                     GX_DIRECT);

    // Run once for each picture, because the number of stages depends on its format. A picture
    // with a separate alpha image and a mask uses stages 0 and 1, then 2 for the mask, and sets a
    // count of 3.
    const auto SetUpStages = [&](const Texture& image) {
        u32 uiStages = SetUpImageStages(state, image, eAddress);
        if (bMask)
            SetUpMaskStage(state, uiStages++, mask, eMaskAddress);
        state.SetNumTevStages(uiStages);
    };

    if (background) {
        SetUpStages(background);
        state.Begin(GX_QUADS, kGRVtxFmt_Screen, 4);
        for (u32 k = 0; k < 4; ++k) {
            GXWrite(corners[k].x, corners[k].y, window.mVisibleColorCache[k], uv[k].x, uv[k].y);
            if (bMask)
                GXWrite(maskUV[k].x, maskUV[k].y);
        }
        state.End();
    }

    if (uiVisibleSprites == 0 || !spriteTexture)
        return;
    // The sprites have a texture of their own, so the background's stages are replaced.
    SetUpStages(spriteTexture);

    // One list holds as many sprites as the ring lends room for and a draw command can count;
    // more take further lists.
    const MaskSpan span{maskUV[0].x, maskUV[1].x, maskUV[0].y, maskUV[3].y};
    const u32 uiVertexSize = kSpriteVertexSize + (bMask ? kMaskCoordSize : 0);
    // A sprite takes 4 * 20 = 80 bytes, or 4 * 28 = 112 with a mask. The padding and the command
    // come off before the division, so a full list still fits the largest allocation.
    const u32 uiPerList = BUMin(kMaxSpritesPerDraw,
                                (GRDynBufferMgr::kMaxAllocSize - kListPadding - kDrawCommandSize) /
                                    (4 * uiVertexSize));
    // The pivot is stored as a fraction of the window and becomes a screen position here: 0.5 is
    // the middle.
    const BUVector2 vPivot{a.x + a.w * window.mRotationPivot.x,
                           a.y + a.h * window.mRotationPivot.y};
    // Runs on over all the lists and passes hidden sprites too, so each list resumes where the
    // last one stopped.
    u32 uiNext = 0;
    for (u32 uiLeft = uiVisibleSprites; uiLeft > 0;) {
        const u32 uiInList = BUMin(uiLeft, uiPerList);
        uiLeft -= uiInList;
        // Ten sprites without a mask need 3 + 10 * 80 = 803 bytes.
        const u32 uiBytes = kDrawCommandSize + 4 * uiInList * uiVertexSize;
        u8* pList = nullptr;
        u32 uiListSize = 0;
        u8* pCommands = GRGraphicsMgrImp::CreateDisplayList(&pList, &uiListSize, uiBytes);
        // Without room for a list, the remaining sprites are left out; the background and earlier
        // lists are already drawn.
        if (!pCommands)
            return;

        // Pending commands must leave the pipe before it is turned to memory, or they could end up
        // in the list.
        GXFlush();
        gpGEWGP->Redirect(pCommands, uiBytes);
        GEWriteGatherPipe::Push(u8(u8(GX_QUADS) | u8(kGRVtxFmt_Screen)), u16(4 * uiInList));
        for (u32 uiWritten = 0; uiWritten < uiInList; ++uiNext) {
            const HUD2dSprite& sprite = mpSprites[uiNext];
            if ((sprite.muiFlags & kHUDSpriteFlags_Drawn) != kHUDSpriteFlags_Drawn)
                continue;
            ++uiWritten;
            for (const HUDSpriteVertex& point : sprite.mpPoints) {
                // Sprite points are fractions of the window: with the window at x 100 and 200
                // wide, 0.25 lands at 150.
                BUVector2 vPos{a.x + a.w * point.x, a.y + a.h * point.y};
                // Sprites turn with their window only when a mask cuts them.
                if (bMask && window.mfRotation != 0.0f)
                    HUDWindowBC::RotatePoint(vPos, window.mfRotation, vPivot);
                GEWriteGatherPipe::Push(vPos.x, vPos.y, point.color, point.u, point.v);
                if (bMask) {
                    // Uses the point's fraction within the window, not its rotated position.
                    const BUVector2 vMask = span.At(point.x, point.y);
                    GEWriteGatherPipe::Push(vMask.x, vMask.y);
                }
            }
        }
        // The pipe must point at the GPU again before CallDisplayList, or the call would be
        // written into the list itself.
        gpGEWGP->Restore();
        // The GPU reads main memory, not the CPU's cache, so the list has to be written back
        // before it is called.
        DCFlushRange(pList, uiListSize);
        state.CallDisplayList(pList, uiListSize);
        gpDynBufMgr->Release(uiListSize);
    }
}
