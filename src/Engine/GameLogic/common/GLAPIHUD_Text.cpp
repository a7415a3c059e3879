// The HUD table's entries on texts, text styles, tags and subtitles.

#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/GameLogic/common/GLAPIHUD.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTextStyle.h"

namespace {

// Sets and reads the text of HUD windows, the tags replaced in it and the text styles, for callers
// that hold only handles. Handles are resolved within the call and no window pointer is kept.
// Setters that need a text make one through TextToSet, while getters fall back on the default
// window's through TextToGet. Formatting entries build their characters in a Scratch and then hand
// them to the window's text. Subtitle queries split on the string handle: values below
// kFirstPackageString go to the audio banks, the others to a loaded package.
constexpr StringHandle kFirstPackageString = 0x00100000;

// Callers take null to mean that the handle names no window, and turn the call into a no-op or a
// default result.
HUDWindow* Resolve(HUDWndHandle hWindow)
{
    return gpHUDMgrPtr->GetWindow(hWindow);
}

/// For setters: the window's text, made if it has none.
HUDTextWindow* TextToSet(HUDWndHandle hWindow)
{
    HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return nullptr;
    // Creating the text is a lasting change: from then on TextToGet finds the window's own text
    // and no longer the default window's.
    return pWindow->mpTextAttribute ? pWindow->mpTextAttribute : pWindow->CreateTextAttribute();
}

/// For getters: the window's text, or the default window's.
HUDTextWindow* TextToGet(HUDWndHandle hWindow)
{
    HUDWindow* pWindow = Resolve(hWindow);
    if (!pWindow)
        return nullptr;
    // Getters must not create anything, so a window without text reports the default window's
    // values. A caller can't tell these from the window's own.
    return pWindow->mpTextAttribute ? pWindow->mpTextAttribute
                                    : gpHUDMgrPtr->mpDefaultWindow->mpTextAttribute;
}

// Marks the owning window's string as changed after a write to fields its layout depends on. A
// text with no window is left alone.
void Relayout(HUDTextWindow& text)
{
    if (text.mpHudWindow)
        text.mpHudWindow->SetStringChanged(true);
}

/// Colours pass through 8 bits a channel, as the GPU takes them.
BUVector4 Quantised(const BUVector4& vColor)
{
    // The round trip through a packed colour drops whatever 8 bits can't hold, so two colours that
    // differ by less than one step may come out equal.
    return ColorFromRGBA(vColor.ToRGBA());
}

/// A package that has finished loading, by a string's handle.
const PKPackage* LoadedPackage(StringHandle hString)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(StringHandleGetPak(hString));
    // A package still loading counts as absent, so its string tables are not read half filled.
    return pPackage && !pPackage->HasFlag(kPKFlag_Loading) ? pPackage : nullptr;
}

/// Holds a text style for the time of one call; nothing for another kind of resource.
using HeldStyle = RZHeld<RZTextStyle>;

/// The scratch text of a formatting entry, from the calling thread's work buffer.
struct Scratch {
    // The block goes back when the Scratch leaves scope, so its characters must be handed on
    // before the entry returns.
    MMAutoWorkBuffer<char16_t> block{HUDTxtMgr::kMaxTextLength};
    // Starts as an empty string, so that an entry which formats nothing still passes on terminated
    // text.
    Scratch() { block[0] = 0; }
    char16_t* data() { return block.data(); }
};

} // namespace

u32 GLAPIHUD::TextWndSetText(HUDWndHandle hWindow, StringHandle hString, ...)
{
    va_list args;
    va_start(args, hString);
    // The list goes by address, so the VA entry can serve both this call and callers that already
    // hold a va_list. It must have returned before va_end.
    const u32 uiLength = TextWndSetTextVA(hWindow, hString, &args);
    va_end(args);
    return uiLength;
}

u32 GLAPIHUD::TextWndSetTextVA(HUDWndHandle hWindow, StringHandle hString, std::va_list* pArgs)
{
    // Checking the window first leaves the text and the argument list untouched on failure, and
    // lets the result of TextToSet be used below without a test for a missing window. Zero is
    // returned for a bad string or window.
    if (hString == kStringHandleInvalid || !Resolve(hWindow))
        return 0;
    HUDTextArgs args(pArgs);
    return TextToSet(hWindow)->SetText(hString, false, args);
}

u32 GLAPIHUD::TextWndSetString(HUDWndHandle hWindow, const char* zFormat, ...)
{
    va_list args;
    va_start(args, zFormat);
    const u32 uiLength = TextWndSetStringVA(hWindow, zFormat, &args);
    va_end(args);
    return uiLength;
}

u32 GLAPIHUD::TextWndSetStringVA(HUDWndHandle hWindow, const char* zFormat, std::va_list* pArgs)
{
    // Only a null format is refused; an empty one goes through and is formatted like any other.
    if (!zFormat || !Resolve(hWindow))
        return 0;
    HUDTextWindow& text = *TextToSet(hWindow);
    Scratch scratch;
    // The window's own tag context goes into the formatting, so the same format can give different
    // text in two windows. A context set afterwards plays no part in this call.
    const u32 uiLength =
        HUDTxtMgr::FormatStrings(scratch.data(), text.muiTagContext, zFormat, *pArgs);
    text.SetString(scratch.data());
    return uiLength;
}

u32 GLAPIHUD::SubTitleWndSetText(HUDWndHandle hWindow, StringHandle hString, u32 uiSubString, ...)
{
    va_list args;
    va_start(args, uiSubString);
    const u32 uiLength = SubTitleWndSetTextVA(hWindow, hString, uiSubString, &args);
    va_end(args);
    return uiLength;
}

u32 GLAPIHUD::SubTitleWndSetTextVA(HUDWndHandle hWindow, StringHandle hString, u32 uiSubString,
                                   std::va_list* pArgs)
{
    // Same guard as in TextWndSetTextVA: nothing is created or formatted for an invalid string or
    // an unknown window.
    if (hString == kStringHandleInvalid || !Resolve(hWindow))
        return 0;
    HUDTextWindow& text = *TextToSet(hWindow);
    Scratch scratch;
    HUDTextArgs args(pArgs);
    // Formats the one substring asked for, so the window receives finished characters rather than
    // the string's handle, unlike TextWndSetTextVA.
    const u32 uiLength = HUDTxtMgr::FormatTextID(scratch.data(), hString, uiSubString, false, false,
                                                 text.muiTagContext, args, nullptr);
    text.SetString(scratch.data());
    return uiLength;
}

void GLAPIHUD::TextWndSetScale(HUDWndHandle hWindow, float fScale)
{
    if (HUDTextWindow* pText = TextToSet(hWindow)) {
        pText->SetXYScale(fScale, fScale);
        Relayout(*pText);
    }
}

void GLAPIHUD::TextWndSetXYScale(HUDWndHandle hWindow, float fScaleX, float fScaleY)
{
    if (HUDTextWindow* pText = TextToSet(hWindow))
        pText->SetXYScale(fScaleX, fScaleY);
}

// Returns false, with both outputs unwritten, only when the handle names no window. A window
// without text yields true and the default window's scale.
bool GLAPIHUD::TextWndGetXYScale(HUDWndHandle hWindow, float* pfScaleX, float* pfScaleY)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    if (!pText)
        return false;
    pText->GetXYScale(pfScaleX, pfScaleY);
    return true;
}

void GLAPIHUD::TextWndSetMargins(HUDWndHandle hWindow, const BURect& margins)
{
    if (HUDTextWindow* pText = TextToSet(hWindow)) {
        pText->mMargins = margins;
        Relayout(*pText);
    }
}

void GLAPIHUD::TextWndGetMargins(HUDWndHandle hWindow, BURect& margins)
{
    if (const HUDTextWindow* pText = TextToGet(hWindow))
        margins = pText->mMargins;
}

// Zero stands for an unknown window; otherwise the count comes from the text that TextToGet picks.
u32 GLAPIHUD::TextWndGetNbLines(HUDWndHandle hWindow)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    return pText ? pText->GetNbLines(nullptr) : 0;
}

void GLAPIHUD::TextWndSetAlternateColor(HUDWndHandle hWindow, u32 uiColorId,
                                        const BUVector4& vColor)
{
    // There are four alternate colours; another id names none.
    HUDTextWindow* pText = TextToSet(hWindow);
    // The id is tested before it indexes the array: with four colours, 3 is the last one accepted
    // and 4 is ignored.
    if (!pText || uiColorId >= HUDTextWindow::kAlternateColorCount)
        return;
    // Conversion to the HUD's colours comes before the rounding, so the 8-bit steps are those of
    // the stored colour and not of the logic's.
    pText->mAlternateColors[uiColorId] = Quantised(HUDColorFromLogic(vColor));
    Relayout(*pText);
}

void GLAPIHUD::TextWndGetAlternateColor(HUDWndHandle hWindow, u32 uiColorId, BUVector4& vColor)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    // Undoes the setter's steps in reverse order. Rounding again means that a slot filled with
    // finer values by another route also reads back in 8-bit steps. A bad id leaves vColor as it
    // was.
    if (pText && uiColorId < HUDTextWindow::kAlternateColorCount)
        vColor = HUDColorToLogic(Quantised(pText->mAlternateColors[uiColorId]));
}

void GLAPIHUD::TextWndSetLinesToPrint(HUDWndHandle hWindow, u32 uiFirstLine, u32 uiLineCount)
{
    if (HUDTextWindow* pText = TextToSet(hWindow)) {
        pText->muiFirstLineToPrint = uiFirstLine;
        pText->muiNbLinesToPrint = uiLineCount;
    }
}

void GLAPIHUD::TextWndSetFormatedString(HUDWndHandle hWindow, const char16_t* zText, u32)
{
    if (HUDTextWindow* pText = TextToSet(hWindow))
        pText->SetString(zText);
}

void GLAPIHUD::TextWndSetFormatedStringWithTag(HUDWndHandle hWindow, const char16_t* zText,
                                               u32 uiSize)
{
    HUDTextWindow* pText = TextToSet(hWindow);
    if (!pText)
        return;
    Scratch scratch;
    // With null text the replacement is skipped and the scratch is still empty, so the call clears
    // the window's text.
    if (zText)
        HUDTxtMgr::ReplaceTagInString(scratch.data(), zText, pText->muiTagContext, uiSize, nullptr);
    pText->SetString(scratch.data());
}

void GLAPIHUD::TextWndGetFormatedString(HUDWndHandle hWindow, char16_t* pBuffer, u32 uiSize)
{
    // When the window is unknown the buffer is not written at all, not even with a terminator, so
    // a caller should set it beforehand.
    if (const HUDTextWindow* pText = TextToGet(hWindow); pText && pBuffer)
        pText->GetString(pBuffer, uiSize);
}

void GLAPIHUD::TextWndSetTagValue(const char16_t* zTag, const char16_t* zValue)
{
    // Context 0 is also what TextWndGetTagContext reports for an unknown window.
    HUDTxtMgr::SetTagValue(zTag, zValue, 0);
}

void GLAPIHUD::TextWndSetTagValueForContext(const char16_t* zTag, const char16_t* zValue,
                                            u8 uiContext)
{
    HUDTxtMgr::SetTagValue(zTag, zValue, uiContext);
}

void GLAPIHUD::TextWndSetTagContext(HUDWndHandle hWindow, u8 uiContext)
{
    // Unlike the setters built on TextToSet, this does not give the window a text: without one the
    // context is dropped, so set the text first.
    if (HUDWindow* pWindow = Resolve(hWindow); pWindow && pWindow->mpTextAttribute)
        pWindow->mpTextAttribute->SetTagContext(uiContext);
}

u8 GLAPIHUD::TextWndGetTagContext(HUDWndHandle hWindow)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    return pText ? pText->muiTagContext : 0;
}

// Measures the given string with the settings of the window's text, or of the default window's,
// and doesn't set it. The false leaves word wrap out; the next entry passes true.
float GLAPIHUD::TextWndGetStringWidth(HUDWndHandle hWindow, const char16_t* zText)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    return pText ? pText->GetStringWidth(zText, false) : 0.0f;
}

float GLAPIHUD::TextWndGetStringWidthUsingWordWrap(HUDWndHandle hWindow, const char16_t* zText)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    return pText ? pText->GetStringWidth(zText, true) : 0.0f;
}

float GLAPIHUD::TextWndGetStringHeight(HUDWndHandle hWindow, const char16_t* zText)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    return pText ? pText->GetStringHeight(zText) : 0.0f;
}

float GLAPIHUD::TextWndGetLineHeight(HUDWndHandle hWindow)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    return pText ? pText->GetLineHeight() : 0.0f;
}

// Zero means that the window is unknown, and it can lie below fMinScale, so test for it before
// using the result as a scale.
float GLAPIHUD::TextWndGetBestScaleToFit(HUDWndHandle hWindow, const char16_t* zText,
                                         float fMinScale, float fMaxScale, float fMaxWidth,
                                         float fMaxHeight, u32 uiLineCount)
{
    HUDTextWindow* pText = TextToGet(hWindow);
    return pText ? pText->GetBestScaleToFit(zText, fMinScale, fMaxScale, fMaxWidth, fMaxHeight,
                                            uiLineCount)
                 : 0.0f;
}

void GLAPIHUD::TextWndSetStyle(HUDWndHandle hWindow, ResourceHandle hStyle)
{
    if (HUDTextWindow* pText = TextToSet(hWindow))
        pText->SetStyle(hStyle);
}

ResourceHandle GLAPIHUD::TextWndGetStyle(HUDWndHandle hWindow)
{
    const HUDTextWindow* pText = TextToGet(hWindow);
    // A text may have no style, so both the text and the style are tested before the handle is
    // read.
    return pText && pText->GetStyle() ? pText->GetStyle()->GetHandle() : kResourceHandleInvalid;
}

void GLAPIHUD::TextWndSetDefaultStyle(ResourceHandle hStyle)
{
    HUDTxtMgr::SetDefaultStyle(hStyle);
}

void GLAPIHUD::TextStyleGetScale(ResourceHandle hStyle, BUVector2& vScale)
{
    // The style is held until the end of the if statement, which covers the copy. A handle that
    // yields no style leaves the output unchanged, as in the other style getters that fill a
    // reference.
    if (const HeldStyle style(hStyle); style)
        vScale = style->mvTextScale;
}

void GLAPIHUD::TextStyleGetAlignment(ResourceHandle hStyle, HUDAlignment& alignment)
{
    if (const HeldStyle style(hStyle); style)
        alignment = style->mAlignment;
}

void GLAPIHUD::TextStyleGetShadowOffset(ResourceHandle hStyle, BUVector2& vOffset)
{
    if (const HeldStyle style(hStyle); style)
        vOffset = style->mvShadowOffset;
}

void GLAPIHUD::TextStyleGetShadowColor(ResourceHandle hStyle, BUVector4& vColor)
{
    // Styles keep colours in the HUD's form, so they are converted on the way out; the shadow
    // offset and scale need no such step.
    if (const HeldStyle style(hStyle); style)
        vColor = HUDColorToLogic(style->mvShadowColor);
}

void GLAPIHUD::TextStyleGetColor(ResourceHandle hStyle, BUVector4& vColor)
{
    if (const HeldStyle style(hStyle); style)
        vColor = HUDColorToLogic(style->mvDefaultColor);
}

float GLAPIHUD::TextStyleGetLineHeightScale(ResourceHandle hStyle)
{
    const HeldStyle style(hStyle);
    return style ? style->mfFontLineHeightScale : 0.0f;
}

void GLAPIHUD::TextStyleSetLineHeightScale(ResourceHandle hStyle, float fScale)
{
    // Writes into the style resource itself and not into one window's text, so the change is not
    // confined to a single window.
    if (const HeldStyle style(hStyle); style)
        style->mfFontLineHeightScale = fScale;
}

u32 GLAPIHUD::SubTitleGetSubStringCount(StringHandle hString)
{
    // The handle's value picks the source: 0x000FFFFF is still an audio bank string, 0x00100000 is
    // the first looked up in a package.
    if (hString < kFirstPackageString)
        return gpAudioBankMgrPtr->GetStreamingSubStringCount(hString);
    const PKPackage* pPackage = LoadedPackage(hString);
    return pPackage ? pPackage->GetSubStringCount(StringHandleGetTable(hString),
                                                  StringHandleGetIdx(hString))
                    : 0;
}

bool GLAPIHUD::SubTitleGetSubStringTimes(StringHandle hString, u32 uiSubString, float* pfStart,
                                         float* pfEnd)
{
    // Either output may be null when the caller wants just one of the times.
    const auto write = [&](float fStart, float fEnd) {
        if (pfStart)
            *pfStart = fStart;
        if (pfEnd)
            *pfEnd = fEnd;
    };
    // The invalid string and the all-ones index are turned away before any lookup, with both times
    // set to zero.
    if (hString == kStringHandleInvalid || uiSubString == 0xFFFFFFFF) {
        write(0.0f, 0.0f);
        return false;
    }
    float fStart = 0.0f, fEnd = 0.0f;
    bool bFound = false;
    if (hString >= kFirstPackageString) {
        const PKPackage* pPackage = LoadedPackage(hString);
        // Here the outputs keep their old values, since write has not run; rely on them only when
        // the result is true.
        if (!pPackage)
            return false;
        bFound = pPackage->GetSubStringTimes(
            StringHandleGetTable(hString), StringHandleGetIdx(hString), uiSubString, fStart, fEnd);
    } else {
        bFound = gpAudioBankMgrPtr->GetStreamingSubStringTimes(hString, uiSubString, fStart, fEnd);
    }
    // Runs whether or not the substring was found; the times start at zero and the lookup may fill
    // them.
    write(fStart, fEnd);
    return bFound;
}

void GLAPIHUD::SubTitleSetManager(GameObjHandle hObj, GetObjParams* pParams)
{
    // The first match of any type; none keeps the one there was.
    if (const GOGameObj* pObj = gpGameObjMgrPtr->GetObj(hObj, pParams))
        HUDTxtMgr::SetSubtitleMgr(pObj->GetHandle());
}

StringHandle GLAPIHUD::FindStringFromCRC(u32 uiCRC)
{
    // The all-ones CRC stands for no string and is answered without searching the packages.
    return uiCRC == 0xFFFFFFFF ? kStringHandleInvalid : gpHUDMgrPtr->FindStringInAnyPackage(uiCRC);
}
