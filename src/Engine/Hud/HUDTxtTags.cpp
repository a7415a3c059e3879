// Tags: names between backslashes whose values the logic sets, in two contexts.

#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"

#include <cstring>
#include <string>

namespace {

constexpr char16_t kTagMark = u'\\';

using TagText = char16_t[HUDTxtMgr::kTagLength];

// The name and the value of a tag share one slot number. Only slots below muiNbTags are in use;
// text beyond it is stale and never read.
struct TagStore {
    u32 muiNbTags;
    TagText mwszTags[HUDTxtMgr::kTagLength];
    TagText mwszValues[HUDTxtMgr::kTagLength];
};

TagStore sTagStores[HUDTxtMgr::kTagContexts];

/// ASCII and Latin-1 letters in upper case; other characters as they are.
char16_t FoldCase(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    // In Latin-1 the two cases lie 0x20 apart, so 0xE9 becomes 0xC9. 0xF7 is the division sign,
    // and 0xFF has its capital outside Latin-1, so both stay as they are.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    return c;
}

bool EqualsIgnoringCase(const char16_t* a, const char16_t* b)
{
    for (; *a && FoldCase(*a) == FoldCase(*b); ++a, ++b) {
    }
    // Decides the match after the loop: for "AB" and "ABC" it compares the terminator with 'C' and
    // fails, so a prefix is no match.
    return FoldCase(*a) == FoldCase(*b);
}

/// Copies at most 127 units and a terminator.
void CopyTagText(TagText& dest, const char16_t* s)
{
    u32 n = 0;
    // A null `s` gives an empty text, so setting a tag to null makes it vanish from strings.
    for (; s && s[n] != 0 && n + 1 < HUDTxtMgr::kTagLength; ++n)
        dest[n] = s[n];
    dest[n] = 0;
}

} // namespace

void HUDTxtMgr::ClearTags()
{
    // Resetting the count is enough, because lookups stop at it.
    for (TagStore& store : sTagStores)
        store.muiNbTags = 0;
}

u32 HUDTxtMgr::FindTag(const char16_t* pTag, u8 uiContext)
{
    if (uiContext >= kTagContexts || !pTag)
        return 0xFFFFFFFF;
    const TagStore& store = sTagStores[uiContext];
    for (u32 i = 0; i < store.muiNbTags; ++i) {
        if (EqualsIgnoringCase(store.mwszTags[i], pTag))
            return i;
    }
    return 0xFFFFFFFF;
}

void HUDTxtMgr::SetTagValue(const char16_t* pTag, const char16_t* pValue, u8 uiContext)
{
    if (uiContext >= kTagContexts || !pTag)
        return;
    TagStore& store = sTagStores[uiContext];
    TagText name;
    // The name is cut before the search. An overlong name then finds the slot it was stored in,
    // where the full name would miss it and take a new slot each time.
    CopyTagText(name, pTag);
    u32 uiSlot = FindTag(name, uiContext);
    if (uiSlot == 0xFFFFFFFF) {
        // A full store refuses new names only; known tags can still change their value.
        if (store.muiNbTags >= kMaxTags)
            return;
        uiSlot = store.muiNbTags++;
        std::memcpy(store.mwszTags[uiSlot], name, sizeof(name));
    }
    CopyTagText(store.mwszValues[uiSlot], pValue);
}

// A tag is \NAME\ or \\NAME\\. An unknown one stays as it was written; one that is not closed, or
// whose name reaches 128 units, ends the text where it opens.
void HUDTxtMgr::ReplaceTagInString(char16_t* pDest, const char16_t* pSrc, u8 uiContext, u32 uiLen,
                                   bool* pbDynString)
{
    // An unknown context falls back to the first one here, whereas FindTag and SetTagValue give
    // up.
    if (uiContext >= kTagContexts)
        uiContext = 0;
    u32 uiEnd = uiLen;
    if (uiEnd == 0) {
        while (pSrc[uiEnd] != 0)
            ++uiEnd;
    }
    const u32 uiCapacity = kMaxTextLength - 1;
    u32 n = 0;
    const auto put = [&](const char16_t* p, u32 uiCount) {
        // `n` never passes uiCapacity, so the subtraction can't wrap, and the last unit stays free
        // for the terminator.
        const u32 uiTaken = BUMin(uiCount, uiCapacity - n);
        std::memcpy(pDest + n, p, uiTaken * sizeof(char16_t));
        n += uiTaken;
    };

    TagText name;
    for (u32 i = 0; i < uiEnd && pSrc[i] != 0 && n < uiCapacity;) {
        if (pSrc[i] != kTagMark) {
            pDest[n++] = pSrc[i++];
            continue;
        }
        // Remembers the opening mark, so an unknown tag can be copied whole. In "Hi \NAME\!" the
        // tag starts at 3 and ends before 9: a value "Bob" gives "Hi Bob!", an unknown name copies
        // those 6 units.
        const u32 uiStart = i++;
        const bool bDoubled = i < uiEnd && pSrc[i] == kTagMark;
        i += bDoubled ? 1 : 0;
        u32 uiNameLength = 0;
        while (i < uiEnd && pSrc[i] != 0 && pSrc[i] != kTagMark && uiNameLength + 1 < kTagLength)
            name[uiNameLength++] = pSrc[i++];
        if (i >= uiEnd || pSrc[i] != kTagMark)
            break;
        name[uiNameLength] = 0;
        ++i;
        // A second closing mark is taken only after a doubled opening. Otherwise it opens the next
        // tag, as in \A\\B\.
        if (bDoubled && i < uiEnd && pSrc[i] == kTagMark)
            ++i;

        if (const u32 uiSlot = FindTag(name, uiContext); uiSlot != 0xFFFFFFFF) {
            const char16_t* pValue = sTagStores[uiContext].mwszValues[uiSlot];
            // The value is copied as it is; marks inside it are not read as tags.
            put(pValue, static_cast<u32>(std::char_traits<char16_t>::length(pValue)));
            // Only ever set to true here, so the caller clears it beforehand.
            if (pbDynString)
                *pbDynString = true;
        } else {
            put(pSrc + uiStart, i - uiStart);
        }
    }
    pDest[n] = 0;
}

void HUDTxtMgr::ConvertToSpecialCaracters(const char16_t* pFormat, u32& uiCount, u32* puiKinds)
{
    uiCount = 0;
    for (const char16_t* p = pFormat; *p; ++p) {
        if (*p != u'%')
            continue;
        if (*++p == u'%')
            ++p;
        u32 uiKind = 0;
        switch (*p) {
        case u'd': uiKind = kTextCode_Int; break;
        case u's': uiKind = kTextCode_WideString; break;
        case u'c': uiKind = kTextCode_Char; break;
        // Here %z stands for a string handle, while HUDWidePrintf reads z as a length modifier.
        case u'z': uiKind = kTextCode_StringID; break;
        case u'f': uiKind = kTextCode_Float; break;
        // Returns at once, since the loop's own step would move past the terminator.
        case 0: return;
        default: break;
        }
        if (uiKind)
            puiKinds[uiCount++] = uiKind;
    }
}
