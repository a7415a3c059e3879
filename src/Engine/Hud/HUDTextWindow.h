#pragma once

#include "API/APIHUDTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"

class HUDWindow;

/// A window's text: it keeps the record and the string it is given, but lays out and draws nothing
/// until the text layout lands. Owned by its window; main thread only.
class HUDTextWindow {
public:
    HUDTextWindow(const HUDTextWndParam& param, HUDWindow* pOwner);
    HUDTextWindow(const HUDTextWindow&) = delete;
    HUDTextWindow& operator=(const HUDTextWindow&) = delete;

    bool SetWndParams(const HUDTextWndParam* pParam);
    bool GetWndParams(HUDTextWndParam* pParam) const;
    void Copy(HUDTextWindow* pDest) const;
    void UpdateActiveLanguage() {}
    void ResolveCRC() {}
    void SpecificRender(u32, u32&) {}

    void SetString(const char16_t* zText);
    [[nodiscard]] const char16_t* GetString() const
    {
        return mString.GetCount() ? &mString[0] : u"";
    }
    /// The largest scale between the bounds at which the text fits.
    [[nodiscard]] float GetBestScaleToFit(const char16_t* zText, float fMinScale, float fMaxScale,
                                          float fMaxWidth, float fMaxHeight, u32 uiLineCount) const;
    void SetXYScale(float fScaleX, float fScaleY);

    HUDWindow* mpHudWindow;
    HUDTextWndParam mParam;
    BUHeapArray<char16_t> mString;
};
