#pragma once

#include "API/APIHUDTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Hud/HUDTxtTypes.h"

#include <cstdarg>
#include <span>

class HUDTextArgs;
class HUDWindow;
class RZFont;
class RZTextStyle;

/// A window's text: a string in a text style, laid out in the window's rectangle within margins,
/// with its scale, alignment, colours, range of lines, tag context and best-fit bounds. Owned by
/// its window; main thread only, but for the package loader, which makes a package's texts.
///
/// Measurements are fractions of the window: widths of its text box, heights of its rectangle.
class HUDTextWindowBC {
public:
    static constexpr u32 kAlternateColorCount = 4;
    static constexpr u32 kNoCRC = 0xFFFFFFFF;

    HUDTextWindowBC(const HUDTextWndParam& param, HUDWindow* pOwner);
    HUDTextWindowBC(const HUDTextWindowBC&) = delete;
    HUDTextWindowBC& operator=(const HUDTextWindowBC&) = delete;
    /// Gives back the style.
    virtual ~HUDTextWindowBC();

    /// The style, the layout values and, with the window's flag for it, the scale.
    void InitFromParam(const HUDTextWndParam* pParam);
    /// Also fetches the string of the record's id, with no arguments. False for null.
    bool SetWndParams(const HUDTextWndParam* pParam);
    bool GetWndParams(HUDTextWndParam* pParam) const;
    /// After a package load: the style and string named by CRC become handles.
    void ResolveCRC();

    /// Ready text; null is an empty text. The window lays it out again.
    void SetString(const char16_t* pText);
    /// At most `uiMax` units, always terminated when `uiMax` is above 0.
    void GetString(char16_t* pBuf, u32 uiMax) const;
    /// The text shown; never null.
    [[nodiscard]] const char16_t* GetString() const;
    /// Gives `pDest` this text.
    void Copy(HUDTextWindowBC* pDest) const;

    /// The string of a localised id with its arguments; returns the text's length. The id is kept
    /// for a language change only when nothing came from arguments or tags.
    u32 SetText(StringHandle hString, bool bEmptyReplace, ...);
    u32 SetText(StringHandle hString, bool bEmptyReplace, va_list args);
    u32 SetText(StringHandle hString, bool bEmptyReplace, HUDTextArgs& args);
    /// Fetches the string again after a language change, when it is the plain text of its id.
    void UpdateActiveLanguage();

    void SetTagContext(u8 uiContext) { muiTagContext = uiContext; }
    /// The window's own scale; 0 takes the style's. Nothing is laid out again.
    void SetXYScale(float fScaleX, float fScaleY);
    /// The scale used: the window's, or the style's where it is 0. Either may be null.
    void GetXYScale(float* pfScaleX, float* pfScaleY) const;

    /// The layout request of the window; false without a style or with an empty window.
    bool FillTextInfo(TextInfo& info) const;
    /// The reference width for a screen of that many pixels, for text made for 4:3.
    [[nodiscard]] float AdjustForWidescreen(u32 uiWidth, u32 uiHeight) const;

    // Measurements of `s`, or of the window's own text when `s` is null.
    [[nodiscard]] float GetStringWidth(const char16_t* s, bool bWordWrap) const;
    [[nodiscard]] float GetStringHeight(const char16_t* s) const;
    [[nodiscard]] float GetLineHeight() const;
    [[nodiscard]] u32 GetNbLines(const char16_t* s) const;

    /// The largest scale from `fMinScale` to `fMaxScale` at which `s` takes at most `uiNbLines`
    /// lines (or as many as it must), `fMaxWidth` and `fMaxHeight`. The window's scale is left as
    /// it was.
    [[nodiscard]] float GetBestScaleToFit(const char16_t* s, float fMinScale, float fMaxScale,
                                          float fMaxWidth, float fMaxHeight, u32 uiNbLines);
    /// For a best-fit window whose string changed: its own bounds, applied.
    void ApplyBestFit();

    [[nodiscard]] const RZTextStyle* GetStyle() const { return mpStyle; }
    /// Takes a style by handle: 0 and 0xFFFFFFFF are the default style. Lays out again when it
    /// changes.
    void SetStyle(ResourceHandle hStyle);

    HUDWindow* mpHudWindow;
    u32 muiStyleCRC = kNoCRC;
    u32 muiStringCRC = kNoCRC;
    StringHandle muiStringID = kStringHandleInvalid;
    BUHeapArray<char16_t> mpString; ///< Ends with a zero; grows but never shrinks.
    ResourceHandle muiStyleID = kResourceHandleInvalid;
    RZTextStyle* mpStyle = nullptr; ///< One reference held.
    float mfScaleX = 0.0f;
    float mfScaleY = 0.0f;
    BURect mMargins{0.0f, 0.0f, 0.0f, 0.0f};
    u32 muiNbCharsOut = 0;
    BUVector4 mAlternateColors[kAlternateColorCount];
    u32 muiFirstLineToPrint = 0;
    u32 muiNbLinesToPrint = 1024;
    u32 muiBestFitLineCount = 1;
    float mfBestFitMaxScale = 0.01f;
    float mfBestFitMinScale = 0.01f;
    float mfBestFitMaxWidth = 0.01f;
    float mfBestFitMaxHeight = 0.01f;
    HUDAlignment mTextAlignment{kHUDHAlign_Center, kHUDVAlign_Center};
    BUVector4 mvTextDefaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool mbInitialString = false;
    u8 muiTagContext = 0;
    u32 muiStringStamp = 0; ///< Counts the changes of mpString.

private:
    void TakeStyle(ResourceHandle hStyle);
    void ReleaseStyle();
};

/// The part that draws the text on the GPU, inside the HUD's frame.
class HUDTextWindowImp : public HUDTextWindowBC {
public:
    using HUDTextWindowBC::HUDTextWindowBC;

    /// Lays the text out and draws its shadow, its glyphs page by page, and red boxes for
    /// characters the font lacks. The scissor is already the window's.
    void SpecificRender(u32 uiNbLayers, u32& uiCurLayer);

private:
    /// The glyph records of the text as `info` lays it out: those of the last draw while the
    /// string, the request and the style's font are as they were, else a new layout.
    std::span<const HUDRenderChar> Layout(const TextInfo& info);

    /// The glyphs of one font page in the text's colours, or in the shadow's, offset by the
    /// style's shadow offset (given for a screen of 640 by 480).
    void ColorRender(const HUDRenderChar* pChars, u32 uiNbRenderChars, const RZFont& font,
                     u32 uiPageIdx, u32 uiNbCharInPage, u32 uiScreenW, u32 uiScreenH) const;
    void ShadowRender(const HUDRenderChar* pChars, u32 uiNbRenderChars, const RZFont& font,
                      u32 uiPageIdx, u32 uiNbCharInPage, u32 uiScreenW, u32 uiScreenH) const;
    void RenderPage(const HUDRenderChar* pChars, u32 uiNbRenderChars, const RZFont& font,
                    u32 uiPageIdx, u32 uiNbCharInPage, u32 uiScreenW, u32 uiScreenH,
                    bool bShadow) const;
    void RenderMissing(const HUDRenderChar* pChars, u32 uiNbRenderChars, const RZFont& font,
                       u32 uiNbMissing, u32 uiScreenW, u32 uiScreenH) const;

    // The last layout and what it was made from. A text redrawn unchanged is not laid out again.
    BUHeapArray<u8> mLayout;
    u32 muiLayoutCount = 0;
    TextInfo mLayoutRequest;
    u32 muiLayoutStamp = 0;
    const RZFont* mpLayoutFont = nullptr;
    float mfLayoutLineHeightScale = 0.0f;
    bool mbLayoutValid = false;
};

/// A window's text attribute, from a pool of 384 that grows by 64.
class HUDTextWindow final : public HUDTextWindowImp {
public:
    BU_POOLED(HUDTextWindow, 16, 384, 64, kMemoryHeap_Main);
    using HUDTextWindowImp::HUDTextWindowImp;
};
