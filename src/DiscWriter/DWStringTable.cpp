/*
 * Packs strings into a table chunk: a header with all the name CRCs, then the sub-string records
 * in the same string order, and a separate chunk of zero-terminated text. One pass fills the three
 * buffers, because each record needs the text's length so far.
 */
#include "DiscWriter/DWStringTable.h"

namespace {

constexpr u16 kStringTableVersion = 4;

} // namespace

DWResource DWStringTable(std::string name, const std::vector<DWString>& strings, u32 uiLanguageMask)
{
    DWBytes names, records, text;
    u32 uiSubStringCount = 0;
    for (const DWString& string : strings) {
        names.U32(DWNameCRC(string.name));
        records.U32(static_cast<u32>(string.subStrings.size()));
        for (const DWSubString& sub : string.subStrings) {
            // Counted in UTF-16 units: after "Hi" and its terminator, 6 bytes, the next text
            // starts at 3.
            records.U32(static_cast<u32>(text.Size() / sizeof(char16_t)));
            records.F32(sub.fStartTime).F32(sub.fEndTime);
            text.Array(sub.text).U16(0);
            ++uiSubStringCount;
        }
    }

    DWBytes header;
    header.U32(static_cast<u32>(strings.size())).Bytes(names).U32(uiSubStringCount).Bytes(records);
    DWChunk table(kCMChunkType_StringTable);
    table.Version(kStringTableVersion);
    table.Add({kCMChunkType_StringTable_Header, header}).Add({kCMChunkType_StringTable_Data, text});
    return {.eLibrary = kCMChunkType_Gen_StringTableLibrary,
            .name = std::move(name),
            .data = {table},
            .uiLanguageMask = uiLanguageMask};
}
