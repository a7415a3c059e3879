#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"

class BUByteReader;

struct CMSubStringTableEntry {
    u32 uiOffset;     ///< In characters, from the start of the table's text.
    float fStartTime; ///< Seconds.
    float fEndTime;
};

struct CMStringTableEntry {
    u32 uiCRC;
    u32 uiSubStringCount;
    const CMSubStringTableEntry* pSubStrings;
};

/// Texts of one language, each made of timed sub-strings. Owned by its package.
struct StringTable {
    /// Reads the strings' names and sub-strings.
    [[nodiscard]] bool DecodeEntries(BUByteReader& in);

    /// Reads the text, which every sub-string must begin in.
    [[nodiscard]] bool DecodeText(BUByteReader& in);

    BUHeapArray<CMStringTableEntry> stringEntries;
    BUHeapArray<CMSubStringTableEntry> subStringEntries;
    BUHeapArray<char16_t> stringArray; ///< Empty if the file has no text; else it ends with a zero.
    u32 uiStringTableCRC = 0;
};
