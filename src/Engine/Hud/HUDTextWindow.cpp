/*
 * Stores a window's text and style and measures how the text falls in the window. Every text ends
 * in SetString, whether it comes ready or is first formatted from a string id by SetText;
 * SetString drops the id, so callers that want it kept set it again afterwards. Measurements
 * refresh the window's position, gather a TextInfo from window, style and viewport, and hand it to
 * HUDTxtMgr; they need an owning window, which they use without a test. Best fit repeats those
 * measurements while it changes the window's own scale.
 */
#include "Engine/Hud/HUDTextWindow.h"

#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr BUVector4 kvWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr double kStandardAspect = 4.0 / 3.0;
constexpr double kWideAspect = 16.0 / 9.0;

// Best fit.
constexpr float kVanishingScale = 0.00001f;
// Added to the first estimate, so that the search starts a little above it and works downwards.
constexpr float kFirstStep = 0.01f;
constexpr float kBisectLow = 0.001f;
constexpr float kBisectPrecision = 0.00001f;
// Counts only the halvings that raise the low end; a run of lowerings ends through
// kBisectPrecision.
constexpr u32 kMaxBisectRaises = 11;
/// However small the bounds, the search ends: without a cap a minimum scale near 0 shrinks the
/// scale for ever.
constexpr u32 kMaxFitSteps = 64;

u32 Length(const char16_t* s)
{
    u32 n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

} // namespace

HUDTextWindowBC::HUDTextWindowBC(const HUDTextWndParam& param, HUDWindow* pOwner)
    : mpHudWindow(pOwner)
{
    std::fill(std::begin(mAlternateColors), std::end(mAlternateColors), kvWhite);
    InitFromParam(&param);
}

HUDTextWindowBC::~HUDTextWindowBC()
{
    ReleaseStyle();
}

void HUDTextWindowBC::ReleaseStyle()
{
    RZSafeRelease(mpStyle);
}

// Handle 0 is stored as the invalid handle, and the invalid handle borrows the default style while
// muiStyleID stays invalid. Another handle that yields no style leaves mpStyle null, without a
// fallback.
void HUDTextWindowBC::TakeStyle(ResourceHandle hStyle)
{
    ReleaseStyle();
    muiStyleID = hStyle == 0 ? kResourceHandleInvalid : hStyle;
    // A handle that names something other than a style counts as none.
    RZTextStyle* pStyle = RZFromHandle<RZTextStyle>(muiStyleID);
    if (!pStyle && muiStyleID == kResourceHandleInvalid)
        pStyle = RZFromHandle<RZTextStyle>(HUDTxtMgr::GetDefaultStyle());
    if ((mpStyle = pStyle))
        mpStyle->Get();
}

void HUDTextWindowBC::InitFromParam(const HUDTextWndParam* pParam)
{
    // A record that names the style already held leaves its reference alone. With no style held,
    // the lookup is tried again even for the same handle.
    if (pParam->hResStyle != muiStyleID || !mpStyle)
        TakeStyle(pParam->hResStyle);
    mMargins = pParam->margins;
    muiStringID = pParam->hString;
    muiBestFitLineCount = pParam->uiBestFitLineCount;
    mfBestFitMaxScale = pParam->fBestFitMaxScale;
    mfBestFitMinScale = pParam->fBestFitMinScale;
    mfBestFitMaxWidth = pParam->fBestFitMaxWidth;
    mfBestFitMaxHeight = pParam->fBestFitMaxHeight;
    mTextAlignment = pParam->textAlignment;
    mvTextDefaultColor = pParam->vTextDefaultColor;
    // Without the flag the stored scale is not touched. It starts at 0, which GetXYScale reads as
    // "take the style's".
    if (mpHudWindow && (mpHudWindow->muiFlags & kHUDWndFlag_TextOwnScale)) {
        mfScaleX = pParam->vScale.x;
        mfScaleY = pParam->vScale.y;
    }
}

bool HUDTextWindowBC::SetWndParams(const HUDTextWndParam* pParam)
{
    if (!pParam)
        return false;
    // The copy keeps the struct id and size of a freshly made record, whatever the caller's record
    // holds in those two fields.
    HUDTextWndParam param;
    const HUDStructIds_e uiStructId = param.uiStructId;
    const u32 uiSizeof = param.uiSizeof;
    param = *pParam;
    param.uiStructId = uiStructId;
    param.uiSizeof = uiSizeof;
    InitFromParam(&param);
    if (muiStringID != kStringHandleInvalid) {
        // A record has no arguments for the text's placeholders.
        HUDTextArgs none;
        // Saved before the call, because SetString, which SetText runs, resets muiStringID.
        const StringHandle hString = muiStringID;
        SetText(hString, true, none);
        // SetText keeps no id for a text with placeholders. A record's id is put back in either
        // case, so GetWndParams still reports it.
        muiStringID = hString;
        mbInitialString = true;
    }
    if (mpHudWindow)
        mpHudWindow->SetStringChanged(true);
    return true;
}

bool HUDTextWindowBC::GetWndParams(HUDTextWndParam* pParam) const
{
    if (!pParam)
        return false;
    *pParam = {};
    pParam->margins = mMargins;
    pParam->hString = muiStringID;
    pParam->uiBestFitLineCount = muiBestFitLineCount;
    pParam->fBestFitMaxScale = mfBestFitMaxScale;
    pParam->fBestFitMinScale = mfBestFitMinScale;
    pParam->fBestFitMaxWidth = mfBestFitMaxWidth;
    pParam->fBestFitMaxHeight = mfBestFitMaxHeight;
    if (!mpStyle) {
        pParam->hResStyle = kResourceHandleInvalid;
        pParam->textAlignment = mTextAlignment;
        pParam->vTextDefaultColor = mvTextDefaultColor;
        pParam->vScale = {mfScaleX, mfScaleY};
        return true;
    }
    // The record gets the values in effect, not the stored ones: each of alignment, colour and
    // scale is the window's own only if its flag is set. With a style scale of 0.5 and no flag,
    // vScale reads 0.5 even while mfScaleX is 0.
    const u32 uiFlags = mpHudWindow ? mpHudWindow->GetFlags() : 0;
    pParam->hResStyle = mpStyle->GetHandle();
    pParam->textAlignment = {uiFlags & kHUDWndFlag_TextOwnHAlign ? mTextAlignment.horizontal
                                                                 : mpStyle->mAlignment.horizontal,
                             uiFlags & kHUDWndFlag_TextOwnVAlign ? mTextAlignment.vertical
                                                                 : mpStyle->mAlignment.vertical};
    pParam->vTextDefaultColor =
        uiFlags & kHUDWndFlag_TextOwnColor ? mvTextDefaultColor : mpStyle->mvDefaultColor;
    pParam->vScale =
        uiFlags & kHUDWndFlag_TextOwnScale ? BUVector2{mfScaleX, mfScaleY} : mpStyle->mvTextScale;
    return true;
}

// Takes the present state as a record, replaces only the handles that have a CRC, and sends it
// back through SetWndParams, so the string is fetched and the window notified in the usual way.
void HUDTextWindowBC::ResolveCRC()
{
    HUDTextWndParam param;
    GetWndParams(&param);
    if (muiStyleCRC != kNoCRC) {
        RZTextStyle* pStyle = gpResourceMgrPtr->GetResourceByCRC<RZTextStyle>(muiStyleCRC);
        param.hResStyle = pStyle ? pStyle->GetHandle() : kResourceHandleInvalid;
        // The handle has been copied out by now; the reference that this object holds is taken
        // separately, in TakeStyle.
        RZSafeRelease(pStyle);
    }
    if (muiStringCRC != kNoCRC)
        param.hString = gpHUDMgrPtr->FindStringInAnyPackage(muiStringCRC);
    SetWndParams(&param);
}

void HUDTextWindowBC::SetString(const char16_t* pText)
{
    HUDTxtMgr::ReplaceString(pText, muiNbCharsOut, mpString);
    // Counts every call, even one with equal text, so that a layout made from an earlier string
    // can be told from the current one.
    ++muiStringStamp;
    // The text no longer comes from the id, so the record must not name it.
    muiStringID = kStringHandleInvalid;
    mbInitialString = false;
    if (mpHudWindow)
        mpHudWindow->SetStringChanged(true);
}

const char16_t* HUDTextWindowBC::GetString() const
{
    return mpString.IsEmpty() ? u"" : mpString.data();
}

void HUDTextWindowBC::GetString(char16_t* pBuf, u32 uiMax) const
{
    if (uiMax == 0)
        return;
    const char16_t* pText = GetString();
    // The zero takes one unit: "HELLO" with uiMax 4 gives "HEL" and the zero at index 3. The test
    // above for 0 keeps the unsigned uiMax - 1 from wrapping.
    const u32 uiCount = BUMin(Length(pText), uiMax - 1);
    std::copy_n(pText, uiCount, pBuf);
    pBuf[uiCount] = 0;
}

void HUDTextWindowBC::Copy(HUDTextWindowBC* pDest) const
{
    // Going through SetString means that pDest loses its string id and no longer follows a
    // language change.
    pDest->SetString(GetString());
}

u32 HUDTextWindowBC::SetText(StringHandle hString, bool bEmptyReplace, HUDTextArgs& args)
{
    MMAutoWorkBuffer<char16_t> block(HUDTxtMgr::kMaxTextLength);
    bool bDynamic = false;
    const u32 uiLength = HUDTxtMgr::FormatTextID(block.data(), hString, 0, false, bEmptyReplace,
                                                 muiTagContext, args, &bDynamic);
    // Must come before the id is set, since SetString clears both muiStringID and mbInitialString.
    // A dynamic text stays that way, because its arguments are gone once this call returns.
    SetString(block.data());
    if (!bDynamic) {
        muiStringID = hString;
        mbInitialString = true;
    }
    return uiLength;
}

u32 HUDTextWindowBC::SetText(StringHandle hString, bool bEmptyReplace, va_list args)
{
    // HUDWithArgs walks a copy, so the caller's list is not advanced.
    return HUDWithArgs(
        args, [&](HUDTextArgs& source) { return SetText(hString, bEmptyReplace, source); });
}

// The arguments follow a bool, which the callers' interface keeps; every compiler that builds the
// engine starts the list after it as after an int, which clang alone warns of.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
u32 HUDTextWindowBC::SetText(StringHandle hString, bool bEmptyReplace, ...)
{
    va_list args;
    va_start(args, bEmptyReplace);
    // A va_list parameter ranks above an ellipsis in overload resolution, so this reaches the
    // va_list overload and does not call itself.
    const u32 uiLength = SetText(hString, bEmptyReplace, args);
    va_end(args);
    return uiLength;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

void HUDTextWindowBC::UpdateActiveLanguage()
{
    // Text given directly, or built from arguments, has no id to fetch it by and stays in the old
    // language.
    if (muiStringID == kStringHandleInvalid || !mbInitialString)
        return;
    HUDTextArgs none;
    SetText(muiStringID, true, none);
}

void HUDTextWindowBC::SetXYScale(float fScaleX, float fScaleY)
{
    mfScaleX = fScaleX;
    mfScaleY = fScaleY;
}

void HUDTextWindowBC::GetXYScale(float* pfScaleX, float* pfScaleY) const
{
    // Each axis falls back by itself: an own scale of (0.8, 0) with a style scale of (1.0, 1.2)
    // gives (0.8, 1.2). Without a style, 0 is returned as it is.
    if (pfScaleX)
        *pfScaleX = mfScaleX == 0.0f && mpStyle ? mpStyle->mvTextScale.x : mfScaleX;
    if (pfScaleY)
        *pfScaleY = mfScaleY == 0.0f && mpStyle ? mpStyle->mvTextScale.y : mfScaleY;
}

float HUDTextWindowBC::AdjustForWidescreen(u32 uiWidth, u32) const
{
    const bool bWide = mpHudWindow && (mpHudWindow->muiFlags & kHUDWndFlag_Wide);
    // The viewport width is narrowed only for a window flagged wide: 1280 becomes 1280 * (4/3) /
    // (16/9) = 960, and stays 1280 otherwise.
    return static_cast<float>(uiWidth * kStandardAspect / (bWide ? kWideAspect : kStandardAspect));
}

bool HUDTextWindowBC::FillTextInfo(TextInfo& info) const
{
    const HUDWindow& window = *mpHudWindow;
    // Rejecting an empty rectangle also protects GetStringHeight, which divides by info.Pos.h. The
    // position must be current, so the measuring methods call ComputePos first.
    if (!mpStyle || window.mAbsPos.w == 0.0f || window.mAbsPos.h == 0.0f)
        return false;
    const BURect& viewport = gpHUDMgrPtr->mScreenViewport[window.GetScreen()];
    const auto uiWidth = static_cast<u32>(BUFloatToInt<u32>(viewport.w));
    const auto uiHeight = static_cast<u32>(BUFloatToInt<u32>(viewport.h));
    info.fRefHeight = static_cast<float>(uiHeight);
    info.fRefWidth = AdjustForWidescreen(uiWidth, uiHeight);

    const u32 uiFlags = window.muiFlags;
    info.Pos = window.mAbsPos;
    info.Margins = mMargins;
    info.pStyle = mpStyle;
    GetXYScale(&info.vScale.x, &info.vScale.y);
    info.uiFirstLineToPrint = muiFirstLineToPrint;
    info.uiNbLinesToPrint = muiNbLinesToPrint;
    info.pParent = window.mpParent;
    info.uiFlags = (uiFlags & kHUDWndFlag_TextNoWordWrap ? TextInfo::kNoWordWrap : 0) |
                   (uiFlags & kHUDWndFlag_TextBlendColors ? TextInfo::kBlendWithBackground : 0);
    info.fOffsetX = info.fOffsetY = 0.0f;
    info.fTextOpacity = 1.0f;
    info.mergedTextAlignment = {uiFlags & kHUDWndFlag_TextOwnHAlign
                                    ? mTextAlignment.horizontal
                                    : mpStyle->mAlignment.horizontal,
                                uiFlags & kHUDWndFlag_TextOwnVAlign ? mTextAlignment.vertical
                                                                    : mpStyle->mAlignment.vertical};
    // Spacing needs the style's font; without one, both fields keep the values the TextInfo was
    // made with.
    if (const RZFont* pFont = mpStyle->mpRefFont) {
        info.fMergedCharSpacing = mpStyle->muiFlags & RZTextStyle::kFlag_OwnCharSpacing
                                      ? mpStyle->mfFontCharSpacing
                                      : pFont->mfBaseCharSpacing;
        info.fMergedSpaceSize = mpStyle->muiFlags & RZTextStyle::kFlag_OwnSpaceSize
                                    ? mpStyle->mfFontSpaceSize
                                    : pFont->mfBaseSpaceSize;
    }
    const BUVector4 vColor =
        uiFlags & kHUDWndFlag_TextOwnColor ? mvTextDefaultColor : mpStyle->mvDefaultColor;
    std::fill(std::begin(info.Colors), std::end(info.Colors), vColor);
    std::copy(std::begin(mAlternateColors), std::end(mAlternateColors), info.AlternateColors);
    return true;
}

float HUDTextWindowBC::GetStringWidth(const char16_t* s, bool bWordWrap) const
{
    mpHudWindow->ComputePos(true);
    TextInfo info;
    if (!FillTextInfo(info))
        return 0.0f;
    TextRenderStruct rd;
    HUDTxtMgr::FillTextRenderStruct(nullptr, rd, &info);
    const float fBox = rd.fRight - rd.fLeft;
    const float fWidth =
        HUDTxtMgr::GetStringWidth(s ? s : GetString(), &rd, info.vScale.x, bWordWrap, &info);
    // May exceed 1: a width of 300 in a box 200 wide gives 1.5. The best-fit search relies on this
    // to see how far a text overshoots.
    return fBox != 0.0f ? fWidth / fBox : 0.0f;
}

float HUDTextWindowBC::GetStringHeight(const char16_t* s) const
{
    mpHudWindow->ComputePos(true);
    TextInfo info;
    if (!FillTextInfo(info) || (!s && mpString.IsEmpty()))
        return 0.0f;
    const char16_t* pText = s ? s : GetString();
    // The window's own text has its visible characters counted already; a foreign string is
    // counted here, so that the buffer has room for its records.
    const u32 uiChars = s ? HUDTxtMgr::GetStringNbCharsOut(s) : muiNbCharsOut;
    MMAutoWorkBuffer<u8> records(HUDRenderBufferSize(uiChars));
    u32 uiRecords = 0;
    float fHeight = 0.0f, fWidth = 0.0f;
    HUDTxtMgr::ComputeText(records.data(), pText, uiRecords, &info, fHeight, fWidth);
    BUAssert(uiRecords <= uiChars); // One record for each visible character at most.
    // A height of 30 in a window 120 high gives 0.25. Text that produces no record counts as
    // having no height.
    return uiRecords > 0 ? fHeight / info.Pos.h : 0.0f;
}

float HUDTextWindowBC::GetLineHeight() const
{
    mpHudWindow->ComputePos(true);
    TextInfo info;
    if (!FillTextInfo(info))
        return 0.0f;
    TextRenderStruct rd;
    HUDTxtMgr::FillTextRenderStruct(nullptr, rd, &info);
    const float fBox = rd.fBottom - rd.fTop;
    // The divisor is the height of the text box in rd, whereas GetStringHeight divides by the
    // window's height.
    return fBox != 0.0f ? rd.fLineHeight / fBox : 0.0f;
}

u32 HUDTextWindowBC::GetNbLines(const char16_t* s) const
{
    const char16_t* p = s ? s : GetString();
    if (*p == 0)
        return 0;
    mpHudWindow->ComputePos(true);
    TextInfo info;
    if (!FillTextInfo(info))
        return 0;
    TextRenderStruct rd;
    HUDTxtMgr::FillTextRenderStruct(nullptr, rd, &info);
    u32 uiLines = 0;
    // GetLine returns how many units it consumed, and 0 ends the walk. Returns of 12 with 0
    // skipped, 3 with 3 skipped, then 0 make one line.
    for (;;) {
        float fWidth = 0.0f, fSpace = 0.0f;
        u32 uiSkipped = 0;
        const u32 n = HUDTxtMgr::GetLine(p, fWidth, &rd, info.vScale.x, info.vScale.y, fSpace,
                                         false, &info, true, &uiSkipped);
        if (n == 0)
            return uiLines;
        // A line of nothing but zero-width codes is none.
        uiLines += n != uiSkipped ? 1 : 0;
        p += n;
    }
}

// Starts from the scale at which the text would fill its hard line count across the box, then
// shrinks to the height and width, and bisects when the text breaks into more lines.
float HUDTextWindowBC::GetBestScaleToFit(const char16_t* s, float fMinScale, float fMaxScale,
                                         float fMaxWidth, float fMaxHeight, u32 uiNbLines)
{
    // The raw fields are saved, not the result of GetXYScale, so that a 0 meaning "the style's
    // scale" is still 0 afterwards. The destructor puts them back on every return path.
    const float fOwnX = mfScaleX, fOwnY = mfScaleY;
    struct Restore {
        HUDTextWindowBC& text;
        float fX, fY;
        ~Restore() { text.SetXYScale(fX, fY); }
    } restore{*this, fOwnX, fOwnY};
    const auto apply = [this](float fScale) { SetXYScale(fScale, fScale); };
    const bool bWrap = !(mpHudWindow->muiFlags & kHUDWndFlag_TextNoWordWrap);

    // At this size the box forces no wrapping, so GetNbLines finds the hard line breaks alone. A
    // scale of 0 would not do, because it selects the style's.
    apply(kVanishingScale);
    // The text cannot take fewer lines than its own breaks demand: three hard lines with uiNbLines
    // 1 give L = 3.
    const u32 L = std::max({1u, uiNbLines, GetNbLines(s)});
    apply(1.0f);
    const float W = GetStringWidth(s, bWrap);
    // Leaves before the division below, for instance when FillTextInfo refuses the window and the
    // width is 0.
    if (W == 0.0f)
        return 1.0f;
    // W was measured at scale 1, so L / W is the scale at which the text fills L box widths: W =
    // 2.5 and L = 1 give 0.4, and the search starts at 0.41.
    const float s0 = static_cast<float>(L) / W;
    if (s0 < fMinScale)
        return fMinScale;

    float fScale = s0 + kFirstStep;
    // Each change of scale goes round again, because line count, height and width all have to be
    // measured anew at the new scale.
    for (u32 uiStep = 0; uiStep < kMaxFitSteps; ++uiStep) {
        fScale = BUMin(fScale, fMaxScale);
        if (fScale < fMinScale)
            break;
        apply(fScale);
        if (GetNbLines(s) <= L) {
            if (const float H = GetStringHeight(s); H > fMaxHeight) {
                // The extra 0.01 makes the result land slightly under the limit instead of
                // creeping up to it: H = 0.8 with a limit of 0.6 turns 0.41 into about 0.304.
                fScale *= fMaxHeight / (H + 0.01f);
                continue;
            }
            if (const float fWidth = GetStringWidth(s, bWrap); fWidth > fMaxWidth) {
                fScale *= fMaxWidth / (fWidth + 0.01f);
                continue;
            }
            break;
        }
        // Halves between lo, moved only to scales that fit, and hi, moved only to scales that do
        // not. From 0.41, mid is 0.205; if that fits, the next is 0.307, and if that breaks into
        // too many lines, 0.256.
        float lo = kBisectLow, hi = fScale - kBisectLow, fPrevious = -1.0f;
        for (u32 uiRaises = 0;;) {
            const float mid = (lo + hi) * 0.5f;
            if (std::fabs(mid - fPrevious) < kBisectPrecision) {
                // The midpoint has stopped moving, so lo is taken rather than mid, which has not
                // been tried. The outer loop then still checks height and width.
                fScale = lo;
                break;
            }
            fPrevious = mid;
            apply(mid);
            if (GetNbLines(s) > L) {
                hi = mid;
            } else {
                lo = mid;
                if (++uiRaises >= kMaxBisectRaises) {
                    fScale = mid;
                    break;
                }
            }
        }
    }
    // The minimum is applied last and wins if the two bounds cross. It also lifts a scale that
    // left the loop for being too small.
    return BUMax(BUMin(fScale, fMaxScale), fMinScale);
}

void HUDTextWindowBC::ApplyBestFit()
{
    const float fScale =
        GetBestScaleToFit(GetString(), mfBestFitMinScale, mfBestFitMaxScale, mfBestFitMaxWidth,
                          mfBestFitMaxHeight, muiBestFitLineCount);
    // Needed because the search has restored the old scale. SetXYScale does not mark the string as
    // changed, so applying the fit does not ask for another one.
    SetXYScale(fScale, fScale);
}

void HUDTextWindowBC::SetStyle(ResourceHandle hStyle)
{
    // Here the default style's real handle is stored, unlike in TakeStyle, so asking for the
    // default twice ends at the test below.
    if (hStyle == 0 || hStyle == kResourceHandleInvalid)
        hStyle = HUDTxtMgr::GetDefaultStyle();
    // The same handle is looked up again while no style is held, in case the earlier lookup found
    // none.
    if (hStyle == muiStyleID && mpStyle)
        return;
    ReleaseStyle();
    muiStyleID = hStyle;
    if ((mpStyle = RZFromHandle<RZTextStyle>(hStyle)))
        mpStyle->Get();
    if (mpHudWindow)
        mpHudWindow->SetStringChanged(true);
}
