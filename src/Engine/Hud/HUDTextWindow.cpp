#include "Engine/Hud/HUDTextWindow.h"

#include <string_view>

HUDTextWindow::HUDTextWindow(const HUDTextWndParam& param, HUDWindow* pOwner)
    : mpHudWindow(pOwner), mParam(param)
{
}

bool HUDTextWindow::SetWndParams(const HUDTextWndParam* pParam)
{
    if (!pParam)
        return false;
    mParam = *pParam;
    return true;
}

bool HUDTextWindow::GetWndParams(HUDTextWndParam* pParam) const
{
    if (!pParam)
        return false;
    *pParam = mParam;
    return true;
}

void HUDTextWindow::Copy(HUDTextWindow* pDest) const
{
    pDest->SetString(GetString());
}

void HUDTextWindow::SetString(const char16_t* zText)
{
    const std::u16string_view text(zText ? zText : u"");
    mString.Allocate(static_cast<u32>(text.size()) + 1, kMemoryHeap_Custom);
    mString[text.copy(mString.data(), text.size())] = 0;
}

float HUDTextWindow::GetBestScaleToFit(const char16_t*, float, float fMaxScale, float, float,
                                       u32) const
{
    return fMaxScale;
}

void HUDTextWindow::SetXYScale(float fScaleX, float fScaleY)
{
    mParam.vScale = {fScaleX, fScaleY};
}
