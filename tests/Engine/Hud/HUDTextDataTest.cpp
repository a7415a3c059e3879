// Damaged fonts and string tables fail their load, and say why.

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWStringTable.h"
#include "Engine/Resources/RZFont.h"
#include "Support/TestEngine.h"
#include "Support/TestResource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The font has one texture, so index 0 is good and index 1 is just past the end. 0x10000 is the
// first code that does not fit in 16 bits. The first case is a sound glyph, which shows that the
// others fail for their one changed field.
TEST(FontData, AGlyphOfNoTextureOrOfNoCharacterFailsItsLoad)
{
    TestEngine engine;
    const struct {
        DWFontChar glyph;
        const char* pszReason;
    } cases[] = {
        {{.uiCode = u'A'}, nullptr},
        {{.uiCode = u'A', .uiTextureIndex = 1}, "names no texture"},
        {{.uiCode = 0x10000}, "out of range"},
    };
    for (const auto& [glyph, pszReason] : cases) {
        TestResource<RZFont> font(DWFont("font", {.textures = {"page"}, .chars = {glyph}}));
        if (pszReason) {
            EXPECT_TRUE(font.FailedWith(pszReason)) << pszReason;
        } else {
            EXPECT_TRUE(font.Ok());
        }
    }
}

/// A table of one string whose records say what they like.
DWResource Table(const DWBytes& header, const DWBytes& text)
{
    DWChunk table(kCMChunkType_StringTable);
    table.Version(4);
    table.Add({kCMChunkType_StringTable_Header, header}).Add({kCMChunkType_StringTable_Data, text});
    return {.eLibrary = kCMChunkType_Gen_StringTableLibrary, .name = "Texts", .data = {table}};
}

TEST(StringTableData, DamagedTablesFailTheirPackageWithAReason)
{
    const DWBytes text = DWBytes().U16('h').U16('i').U16(0);
    // Writes the total of sub-strings and the string's own count separately so that they can
    // disagree. Only uiCount records follow, each an offset and two floats.
    const auto Header = [](u32 uiStrings, u32 uiSubStrings, u32 uiCount, u32 uiOffset) {
        DWBytes header;
        header.U32(uiStrings);
        for (u32 i = 0; i < uiStrings; ++i)
            header.U32(0x1000 + i);
        header.U32(uiSubStrings).U32(uiCount);
        for (u32 i = 0; i < uiCount; ++i)
            header.U32(uiOffset).F32(0.0f).F32(1.0f);
        return header;
    };
    // The sound table comes first. Then two sub-strings against a total of one, offset 9 into a
    // text of three characters, a total of five with one record present, and a string count with
    // nothing behind it.
    const std::pair<DWResource, const char*> cases[] = {
        {Table(Header(1, 2, 2, 0), text), nullptr},
        {Table(Header(1, 1, 2, 0), text), "more sub-strings than it says"},
        {Table(Header(1, 1, 1, 9), text), "begins beyond its table's text"},
        {Table(Header(1, 5, 1, 0), text), "cannot hold 5 sub-strings"},
        {Table(DWBytes().U32(0x7FFFFFFF), text), "cannot hold 2147483647 strings"},
    };
    DWDisc disc;
    u16 uiPackage = 2;
    // Initializers run in order, so the first package gets ID 2 and the name P3.
    for (const auto& [table, pszReason] : cases)
        disc.AddPackage({.uiID = uiPackage++, .name = "P" + std::to_string(uiPackage)}).Add(table);
    TestEngine engine(disc);
    // Rewound so that each case meets the package made from it.
    uiPackage = 2;
    for (const auto& [table, pszReason] : cases) {
        testing::internal::CaptureStderr();
        const bool bLoaded = engine.LoadPackage(uiPackage++);
        // Ends the capture before any check, so that failures print normally.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bLoaded, pszReason == nullptr) << said;
        if (pszReason) {
            EXPECT_THAT(said, testing::HasSubstr(pszReason));
        }
    }
}

} // namespace
