/*
 * Puts text into a Text3DInfo record, either looked up from a string handle or handed in ready
 * made, and bInitialString records which of the two the record now holds.
 */
#include "Engine/Hud/HUDTxtMgr.h"

#include "Engine/GameLogic/common/GLAPIString.h"

#include <string_view>

namespace {

u32 ReplaceString(std::u16string_view text, BUHeapArray<char16_t>& buffer)
{
    const auto uiLength = static_cast<u32>(text.size());
    // The count must exceed the length so that the terminator has a unit: 3 units fit a buffer of
    // 4, while a count of 3 allocates again.
    if (uiLength >= buffer.GetCount())
        buffer.Allocate(uiLength + 1, kMemoryHeap_Custom);
    buffer[text.copy(buffer.data(), uiLength)] = 0;
    return uiLength;
}

} // namespace

u32 HUDTxtMgr::SetTextInfo(Text3DInfo* pInfo, StringHandle hText, int bEmptyReplace, ...)
{
    va_list args;
    va_start(args, bEmptyReplace);
    const u32 uiLength = SetTextInfoV(pInfo, hText, bEmptyReplace, args);
    va_end(args);
    return uiLength;
}

u32 HUDTxtMgr::SetTextInfoV(Text3DInfo* pInfo, StringHandle hText, bool, va_list)
{
    pInfo->uiStringID = hText;
    pInfo->bInitialString = true;
    const char16_t* pText = GLAPIString::GetLocalizedString(hText, 0);
    return ReplaceString(pText ? pText : u"", pInfo->pString);
}

void HUDTxtMgr::SetFormatedTextInfo(Text3DInfo*& pInfo, const char16_t* pText)
{
    if (!pInfo)
        pInfo = new Text3DInfo;
    pInfo->bInitialString = false;
    ReplaceString(pText, pInfo->pString);
}
