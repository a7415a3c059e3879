/*
 * Times three parts of the HUD's work on the CPU: laying out a tree of windows, marking a deep
 * tree's colours dirty, and drawing sprites and text. The benchmarks build their windows through
 * gpAPIHUD, then call the manager or a window directly, so that the loop holds one stage and not a
 * whole frame. Each keeps its engine in a function-local static that is never deleted, because the
 * benchmark library may call a function several times while it looks for an iteration count. The
 * engine has to come first in the function, as windows and resource handles are made through
 * global managers.
 */
#include "API/APIHUD.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWFontRaster.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDRootWindow.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/GX/GX.h"
#include "Platform/GX/GXInspect.h"
#include "Support/TestPicture.h"

#include <benchmark/benchmark.h>

namespace {

/// A style of a real font, preloaded with the main package.
void AddStyle(DWDisc& disc)
{
    // The style names its font by text, and the lookups by CRC further down do not ask for a load,
    // so the pages, the font and the style are all flagged for preloading.
    DWRasterFont font =
        DWRasteriseFont("BenchFont", {.file = kDWSansFont, .uiPixelHeight = 16, .uiPageSize = 256});
    for (DWResource& page : font.textures) {
        page.bPreload = true;
        disc.Main().Add(page);
    }
    font.font.bPreload = true;
    disc.Main().Add(font.font);
    DWResource style = DWTextStyle("BenchText", {.font = "BenchFont"});
    style.bPreload = true;
    disc.Main().Add(style);
}

ResourceHandle BenchStyle()
{
    return gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_TextStyle,
                                                    DWNameCRC("BenchText"));
}

// Every window of these benchmarks is made here, so each starts active and with a background; a
// caller that wants no background has to take the flag off again, as Draw does for its texts. pos
// is x, y, width and height.
HUDWndHandle Shown(HUDWndHandle hParent, BURect pos, u32 uiPriority = 0)
{
    const HUDWndHandle hWindow = gpAPIHUD->CreateWnd(hParent, uiPriority);
    gpAPIHUD->WndSetPos(hWindow, pos);
    gpAPIHUD->WndAddFlags(hWindow, kHUDWndFlag_Background | kHUDWndFlag_InheritColor);
    gpAPIHUD->Activate(hWindow, true);
    return hWindow;
}

/// 16 panels of 127 windows each: the layout of every window that a frame draws.
void Layout(benchmark::State& state)
{
    [[maybe_unused]] static TestEngine& engine = *new TestEngine;
    for (u32 uiPanel = 0; uiPanel < 16; ++uiPanel) {
        // Four panels to a row: panel 6 falls in column 2 of row 1, and so starts at 0.5, 0.25.
        const HUDWndHandle hPanel =
            Shown(kHUDWndHandleRoot, {(uiPanel % 4) * 0.25f, (uiPanel / 4) * 0.25f, 0.25f, 0.25f});
        // Twelve to a row, so 127 windows need 11 rows: the last, 126, is in column 6 of row 10.
        // The index doubles as the priority, which gives each sibling a different one.
        for (u32 i = 0; i < 127; ++i)
            Shown(hPanel, {(i % 12) / 12.0f, (i / 12) / 11.0f, 1.0f / 12.0f, 1.0f / 11.0f}, i);
    }
    HUDWindow& root = *gpHUDMgrPtr->GetRoot();
    for (auto _ : state) {
        BURect area;
        u32 uiLightMask = 0;
        // Put back to zero by hand, so that each pass starts from the same count.
        gpHUDMgrPtr->muiNbHud3DActive = 0;
        gpHUDMgrPtr->UpdateHuds(&root, &area, &uiLightMask);
        benchmark::DoNotOptimize(root.mpChild->mAbsClipRect);
    }
    // 2048 is 16 panels times 1 + 127 windows; the number has to follow the loop bounds above.
    state.SetItemsProcessed(state.iterations() * 2048);
}
BENCHMARK(Layout)->Name("HUD/Layout/2048")->Unit(benchmark::kMicrosecond);

/// A chain 64 deep with a second child at each step, a text fitted to its box: marking the top
/// dirty walks the whole subtree once for the colours and again, from every window, for the
/// text, which is fitted again each time.
void ColorDirty(benchmark::State& state)
{
    [[maybe_unused]] static TestEngine& engine = *[] {
        DWDisc disc;
        AddStyle(disc);
        return new TestEngine(disc);
    }();
    HUDWndHandle hTop = Shown(kHUDWndHandleRoot, {0, 0, 1, 1});
    HUDWndHandle hParent = hTop;
    // The text is a leaf: the next step hangs from its sibling, not from it. So a pass over the
    // top has 128 windows beneath it, 64 texts and 64 links of the chain.
    for (u32 i = 0; i < 64; ++i) {
        const HUDWndHandle hText = Shown(hParent, {0, 0, 0.5f, 0.5f});
        gpAPIHUD->TextWndSetStyle(hText, BenchStyle());
        gpAPIHUD->TextWndSetString(hText, "Step %u of the chain", i);
        gpAPIHUD->WndAddFlags(hText, kHUDWndFlag_TextBestFit);
        hParent = Shown(hParent, {0.5f, 0.5f, 0.5f, 0.5f}, 1);
    }
    HUDWindow& top = *gpHUDMgrPtr->GetWindow(hTop);
    for (auto _ : state) {
        top.SetColorDirty();
        benchmark::DoNotOptimize(top.mbColorDirty);
    }
}
BENCHMARK(ColorDirty)->Name("HUD/ColorDirty")->Unit(benchmark::kMicrosecond);

/// 24 windows of 273 sprites, 6,552 quads, with a background each, and 384 windows of text: the
/// CPU's share of the HUD's frame, the pixels left out.
void Draw(benchmark::State& state)
{
    static TestPicture& picture = []() -> TestPicture& {
        DWDisc disc;
        DWResource white = DWPlainTexture("White", {255, 255, 255, 255});
        white.bPreload = true;
        disc.Main().Add(white);
        AddStyle(disc);
        return *new TestPicture(disc);
    }();
    const ResourceHandle hWhite =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_Texture, DWNameCRC("White"));
    constexpr u32 kSprites = 273;
    for (u32 uiWindow = 0; uiWindow < 24; ++uiWindow) {
        const HUDWndHandle hWindow = Shown(
            kHUDWndHandleRoot, {(uiWindow % 6) / 6.0f, (uiWindow / 6) / 4.0f, 1 / 6.0f, 0.25f});
        u32 uiCount = kSprites;
        gpAPIHUD->SpriteSetup(hWindow, 1, &uiCount);
        HUD2DWindow& images = *gpHUDMgrPtr->GetWindow(hWindow)->mp2DAttribute;
        HUD2DWindowBC::SetTexture(images.mpSpriteTexture, hWhite);
        for (u32 i = 0; i < kSprites; ++i) {
            // 21 columns by 13 rows make 273. A cell is about 0.048 by 0.077 and a sprite 0.04 by
            // 0.07, so neighbours do not overlap; sprite 272 sits in column 20 of row 12.
            const float fX = (i % 21) / 21.0f, fY = (i / 21) / 13.0f;
            HUDSprite sprite{
                .hSprite = gpAPIHUD->SpriteCreate(hWindow, 0),
                .coords = {{fX, fY}, {fX + 0.04f, fY}, {fX + 0.04f, fY + 0.07f}, {fX, fY + 0.07f}},
                .uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                .uiFlags = kHUDSpriteFlag_Shown};
            for (BUVector4& color : sprite.colors)
                color = {1, 0.5f, 0, 1};
            gpAPIHUD->SpriteSet(hWindow, &sprite, 1);
        }
    }
    for (u32 i = 0; i < 384; ++i) {
        const HUDWndHandle hText =
            Shown(kHUDWndHandleRoot, {(i % 16) / 16.0f, (i / 16) / 24.0f, 1 / 16.0f, 1 / 24.0f});
        // Shown has given the window a background, which would be drawn along with the text.
        gpAPIHUD->WndRemoveFlags(hText, kHUDWndFlag_Background);
        gpAPIHUD->TextWndSetStyle(hText, BenchStyle());
        gpAPIHUD->TextWndSetString(hText, "%u pts", 1000 + i);
    }
    // The loop below only renders, so the new windows need whole frames first to be laid out.
    picture.RunFrames(2);
    GXDiscardPixels(true);
    for (auto _ : state) {
        gpHUDMgrPtr->Render(kHUDWndHandleRoot);
        // Waits until the graphics work of this pass is done, so that it counts in its own
        // iteration and does not pile up.
        GXDrawDone();
    }
    // The switch outlasts the function, so it is turned back for whatever draws next in the
    // process.
    GXDiscardPixels(false);
    // Counts the sprites alone, 24 times 273 or 6,552 an iteration; backgrounds and texts are in
    // the time but not in the items.
    state.SetItemsProcessed(state.iterations() * 24 * kSprites);
}
BENCHMARK(Draw)->Name("HUD/Draw")->Unit(benchmark::kMicrosecond);

} // namespace
