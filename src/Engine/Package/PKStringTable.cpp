/*
 * Decodes a table of timed texts in two steps: DecodeEntries reads names and sub-strings, then
 * DecodeText reads the characters and checks the stored offsets against them, so the order
 * matters.
 */
#include "Engine/Package/PKStringTable.h"

#include "API/APIPackageTypes.h"
#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/BUFailure.h"

namespace {

// A u32 offset and two floats: 4 + 4 + 4 bytes.
constexpr size_t kStoredSubStringSize = 12;

} // namespace

bool StringTable::DecodeEntries(BUByteReader& in)
{
    const u32 uiStringCount = in.U32();
    // Tested before allocating, so a corrupt count cannot claim memory.
    if (uiStringCount > kMaxStringsPerTable || !in.Expect(uiStringCount, sizeof(u32)))
        return BUFail("a string table cannot hold %u strings", uiStringCount);
    stringEntries.Allocate(uiStringCount);
    for (CMStringTableEntry& entry : stringEntries)
        entry.uiCRC = in.U32();

    const u32 uiSubStringCount = in.U32();
    if (!in.Expect(uiSubStringCount, kStoredSubStringSize))
        return BUFail("a string table cannot hold %u sub-strings", uiSubStringCount);
    subStringEntries.Allocate(uiSubStringCount);

    // Each string takes the next slice: counts 2 and 3 give sub-strings 0-1 and 2-4. The entries
    // point into this array, so it must not be reallocated.
    std::span<CMSubStringTableEntry> unused = subStringEntries;
    for (CMStringTableEntry& entry : stringEntries) {
        const u32 uiCount = in.U32();
        if (uiCount > unused.size())
            return BUFail("a string table has more sub-strings than it says");
        entry.uiSubStringCount = uiCount;
        entry.pSubStrings = unused.data();
        for (CMSubStringTableEntry& sub : unused.first(uiCount))
            sub = {in.U32(), in.F32(), in.F32()};
        unused = unused.subspan(uiCount);
    }
    return in.Ok() || BUFail("a string table is cut short");
}

bool StringTable::DecodeText(BUByteReader& in)
{
    // One more zero than the file has, so that the last text ends whatever the file says.
    const u32 uiLength = static_cast<u32>(in.Remaining() / sizeof(char16_t));
    stringArray.Allocate(uiLength + 1);
    in.Array(stringArray.Span().first(uiLength));

    // An offset equal to the length is accepted: it lands on the added zero and reads as empty
    // text.
    for (const CMSubStringTableEntry& sub : subStringEntries)
        if (sub.uiOffset > uiLength)
            return BUFail("a sub-string begins beyond its table's text");
    return in.Ok();
}
