#include "API/APIHUD.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWFontRaster.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Platform/GX/GX.h"
#include "Platform/GX/GXInspect.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

/// Words with a number placeholder and a tag in every line, to the longest text there is.
std::u16string LongText()
{
    std::u16string text;
    const std::u16string line = u"The crates \\WHO\\ pushed: \xE008, \xE00F\x0003 left.\n";
    while (text.size() + line.size() < HUDTxtMgr::kMaxTextLength - 1)
        text += line;
    text.append(HUDTxtMgr::kMaxTextLength - 1 - text.size(), u'.');
    return text;
}

/// The placeholders and then the tags of 16,383 units, as a localised string is prepared.
void Format(benchmark::State& state)
{
    [[maybe_unused]] static TestEngine& engine = *new TestEngine;
    HUDTxtMgr::SetTagValue(u"WHO", u"the ball", 0);
    const std::u16string source = LongText();
    std::vector<char16_t> filled(HUDTxtMgr::kMaxTextLength), out(HUDTxtMgr::kMaxTextLength);
    for (auto _ : state) {
        HUDTextArgs none;
        const u32 uiLength = locStringPrintf(filled.data(), HUDTxtMgr::kMaxTextLength - 1,
                                             source.c_str(), false, false, none, nullptr);
        HUDTxtMgr::ReplaceTagInString(out.data(), filled.data(), 0, uiLength, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(source.size()));
}
BENCHMARK(Format)->Name("Text/Format/16383")->Unit(benchmark::kMicrosecond);

/// A disc with the sample's sans-serif font and a style of it, the style loaded.
TestPicture& FontPicture()
{
    static TestPicture& picture = []() -> TestPicture& {
        DWDisc disc;
        const DWRasterFont font = DWRasteriseFont("Sans", {.file = kDWSansFont});
        for (const DWResource& texture : font.textures)
            disc.Main().Add(texture);
        disc.Main().Add(font.font).Add(DWTextStyle("Style", {.font = "Sans"}));
        return *new TestPicture(disc);
    }();
    return picture;
}

/// The largest scale at which a subtitle of two sentences takes two lines of a window in the
/// sample's font: a search of layouts.
void BestFit(benchmark::State& state)
{
    TestPicture& picture = FontPicture();
    RZTextStyle* pStyle = FindResource<RZTextStyle>("Style");
    gpResourceMgrPtr->AcquireDiscardableData(pStyle, kResDiscardablePriority_Medium, true);
    if (!picture.RunUntil([pStyle] { return pStyle->IsResLoaded(true); }))
        return state.SkipWithError("the font does not load");

    HUDWindow& window = *gpHUDMgrPtr->CreateWin(kHUDWndHandleRoot, 0, kPackageID_Main);
    window.mPos = {0.1f, 0.7f, 0.8f, 0.2f};
    window.SetFlags(window.GetFlags() | kHUDWndFlag_Visible);
    HUDTextWindow& text = *window.CreateTextAttribute();
    text.SetStyle(pStyle->GetHandle());
    const char16_t* pText = u"Mind the crates, they fall when the ball pushes them. "
                            u"Then count them in the corner, and mind the clock.";
    text.SetString(pText);
    window.ComputePos(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.GetBestScaleToFit(pText, 0.25f, 4.0f, 1.0f, 1.0f, 2));
}
BENCHMARK(BestFit)->Name("Text/BestFit")->Unit(benchmark::kMicrosecond);

/// 384 windows of a line of text each, with shadows: the CPU's share of drawing them, the pixels
/// left out.
void Draw(benchmark::State& state)
{
    TestPicture& picture = FontPicture();
    RZTextStyle* pStyle = FindResource<RZTextStyle>("Style");
    gpResourceMgrPtr->AcquireDiscardableData(pStyle, kResDiscardablePriority_Medium, true);
    if (!picture.RunUntil([pStyle] { return pStyle->IsResLoaded(true); }))
        return state.SkipWithError("the font does not load");

    constexpr u32 kColumns = 8, kRows = 48;
    for (u32 i = 0; i < kColumns * kRows; ++i) {
        HUDWindow& window = *gpHUDMgrPtr->CreateWin(kHUDWndHandleRoot, 0, kPackageID_Main);
        window.mPos = {(i % kColumns) / float(kColumns), (i / kColumns) / float(kRows),
                       1.0f / kColumns, 1.0f / kRows};
        window.SetFlags(window.GetFlags() | kHUDWndFlag_Visible);
        HUDTextWindow& text = *window.CreateTextAttribute();
        text.SetStyle(pStyle->GetHandle());
        text.SetString(u"Crates: 12");
        window.ComputePos(true);
    }
    picture.RunFrames(2);
    GXDiscardPixels(true);
    for (auto _ : state) {
        gpHUDMgrPtr->Render(kHUDWndHandleRoot);
        GXDrawDone();
    }
    GXDiscardPixels(false);
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(Draw)->Name("Text/Draw/384")->Unit(benchmark::kMicrosecond);

} // namespace
