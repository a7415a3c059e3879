#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Package/PKStringTable.h"

class BUStream;
class LDChunk;

/// Names one of the bank manager's phoneme slots: slot h − 1. 0 and all ones name none.
using PhonemeHandle = u32;
inline constexpr PhonemeHandle kPhonemeHandleInvalid = 0xFFFFFFFF;

/// What comes with a voice line beside its samples: its subtitles and the mouth shapes that go
/// with it. The sizes are in bytes, of the data that follows the header in the file.
struct CMExtraHeader {
    static constexpr u32 kStoredSize = 20;
    static constexpr u32 kStoredSizeV2 = 16; ///< The older form, without the animation.

    u32 uiFileCRC;
    u32 uiAnimCRC; ///< The speaker's animation; all ones for none.
    u32 uiDataExtraHeaderSize;
    u32 uiSubtitleDataSize;
    u32 uiPhonemeDataSize;
};

/// Decodes the extra header that opens chunk `sub` (its version tells the older form), leaving
/// `stream` at the data it announces. False if the header is cut short or announces more data
/// than the chunk holds; the caller names the failure.
[[nodiscard]] bool ReadExtraHeader(LDChunk& sub, BUStream& stream, CMExtraHeader& out);

/// One subtitle slot of the bank manager, as the text manager reads it: `uiCount` timed sub-strings
/// in `pEntries`, each starting `uiOffset` characters into `pStrings`. Every sub-string's text ends
/// with a zero within `pStrings`. An empty slot has no entries.
struct ADLocalizedStringEntries {
    u32 uiCount = 0;
    const CMSubStringTableEntry* pEntries = nullptr;
    const char16_t* pStrings = nullptr;
};

/// The mouth shapes of a voice line: `uiNbMorphsCRC` morph name CRCs and a keyframe stream of
/// `uiMorphDataSize` bytes that drives them, kept big-endian as it was stored. An empty slot has no
/// CRC list, and no stream.
struct CMPhonemeMorphData {
    u32 uiNbMorphsCRC = 0;
    const u32* pListOfMorphsCRC = nullptr;
    u32 uiMorphDataSize = 0;
    const u8* pMorphData = nullptr;
};

/// The subtitles and phonemes of one voice file, filed by the bank manager under the file's CRC.
/// Owned by the bank manager; the slots it holds point into its decoded copies.
struct ADExtraHeaderInfos : BUListNode<ADExtraHeaderInfos> {
    BU_POOLED(ADExtraHeaderInfos, 16, 16, 8, kMemoryHeap_Custom);

    [[nodiscard]] u32 GetKey() const { return headerSpecs.uiFileCRC; }

    CMExtraHeader headerSpecs{};
    BUHeapArray<u8> pExtraHeaderData; ///< As read: subtitles, then phonemes.
    StringHandle hLocalizedStringHandle = kStringHandleInvalid;
    PhonemeHandle hPhonemeHandle = kPhonemeHandleInvalid;

    // The language's subtitle and the phoneme CRCs, in native order.
    BUHeapArray<CMSubStringTableEntry> subStrings;
    BUHeapArray<char16_t> strings; ///< Ends with a zero that the file need not have.
    BUHeapArray<u32> morphCRCs;
};
