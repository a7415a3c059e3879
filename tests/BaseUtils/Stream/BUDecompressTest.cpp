/*
 * Checks the reader of sector-compressed files against a file built byte by byte, then against the
 * output of the compressor. Open feeds the header and tables to a state, and Inflate uses that
 * state to map an uncompressed position to a sector and unpack it, so Open has to succeed first.
 * The refusal tests patch one rule at a time into the same small file, so its offsets and sizes
 * must stay in step with the patches.
 */
#include "BaseUtils/Compression/BUDecompress.h"
#include "BaseUtils/BUFailure.h"
#include "DiscWriter/DWCompress.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

namespace {

constexpr u32 kLookup = 40;
constexpr u32 kSectorTable = 48;
constexpr u32 kSector0 = 64;
constexpr u32 kSector1 = 96;

/// Sectors of 32 bytes, each with one stored block: 18 times 'a' and padding, then 20 times 'b'.
DWBytes HandWrittenFile()
{
    DWBytes file;
    // The compressed size of 59 is one full sector of 32 bytes plus the 27 that the last one uses:
    // 7 bytes of headers and 20 of data. The last sector is not padded.
    file.U32(0xBABEB1B0).U32(32).U32(kSector0).U32(20).U64(59).U64(38).U32(2).U32(0);
    // The sector table holds running totals, not sizes: sector 1 ends at 18 + 20 = 38.
    file.U32(1).U32(1).U64(18).U64(38);
    // Stored blocks keep their length and its complement low byte first, but U16 writes the high
    // byte first, so 18 appears as 0x1200 and its complement as 0xEDFF.
    file.U16(0x7801).U8(0).U16(0x1200).U16(0xEDFF).Array(std::string(18, 'a'));
    file.Zeros(3).U16(0xFFFF).Zeros(2);
    file.U16(0x7801).U8(0).U16(0x1400).U16(0xEBFF).Array(std::string(20, 'b'));
    return file;
}

/// Reads the tables through a buffer that is too small for them.
u32 Open(BUDecompressStruct& state, std::span<const u8> file)
{
    const auto refill = [](void* pFile, u8* pData, u32 uiSize, u32 uiFilePos) {
        const auto rest = static_cast<std::span<const u8>*>(pFile)->subspan(uiFilePos);
        std::copy_n(rest.begin(), std::min<size_t>(uiSize, rest.size()), pData);
        return true;
    };
    // 52 bytes end 4 bytes into the sector table at 48, so InitV2 must call refill. The buffer
    // dies with this call, so the state must not point into it afterwards.
    u8 buffer[52];
    refill(&file, buffer, sizeof(buffer), 0);
    return state.InitV2(buffer, sizeof(buffer), file.size(), &file, refill);
}

/// Empty if the sector is refused.
std::string Inflate(BUDecompressStruct& state, std::span<const u8> file, u64 uiPos)
{
    const u64 uiOffset = state.GetCompPosFromUncompPos(uiPos);
    const u32 uiSector = state.GetCompSectorIndex(uiOffset);
    std::string out(state.GetUncompSize(uiSector), '\0');
    state.mpDecompBuffer = reinterpret_cast<u8*>(out.data());
    return BUDecompress::DecompressSectorBuffer(uiSector, &file[uiOffset],
                                                state.GetCompSize(uiSector), state)
               ? out
               : "";
}

TEST(Decompress, ReadsAHandWrittenFile)
{
    DWBytes file = HandWrittenFile();
    BUDecompressStruct state;
    ASSERT_EQ(Open(state, file), kSector0);
    EXPECT_EQ(Inflate(state, file, 18), std::string(20, 'b'));
    EXPECT_EQ(Inflate(state, file, 17), std::string(18, 'a'));
    // A position past the 38 bytes lands in the last sector.
    EXPECT_EQ(Inflate(state, file, 9999), std::string(20, 'b'));

    EXPECT_EQ(Open(state, file.Patch<u8>(3, 0xB1)), BUDecompressStruct::kNotCompressed);
}

TEST(Decompress, RefusesAFileThatBreaksARule)
{
    // Patches are 32 bits wide, so in a 64-bit field offsets 16 and 24 hit the high half, and 28
    // and kSectorTable + 4 the low half.
    const struct {
        u32 uiOffset;
        u32 uiValue;
        const char* pszReason;
    } cases[] = {
        {4, 0, "size of 0"},
        {4, 32769, "size of 32769"},
        {8, 56, "tables do not fit"},
        {8, 65, "cut short"},
        {12, 262145, "yields 262145"},
        {12, 19, "sector 1 has an impossible size"},
        {16, 0xFFFFFFFF, "cut short"},
        {24, 0xFFFFFFFF, "tables do not fit"},
        {28, 39, "do not add up"},
        {32, 0x40000000, "number of sectors"},
        {kLookup, 2, "entry 0"},
        {kLookup + 4, 0, "entry 1"},
        {kSectorTable + 4, 0, "sector 0 has an impossible size"},
    };
    for (const auto& [uiOffset, uiValue, pszReason] : cases) {
        BUDecompressStruct state;
        EXPECT_EQ(Open(state, HandWrittenFile().Patch(uiOffset, uiValue)), state.kDamaged);
        EXPECT_THAT(BUTakeFailure(), testing::HasSubstr(pszReason));
    }
}

TEST(Decompress, RefusesASectorThatIsShortFinishedOrPaddedWithZeros)
{
    const auto isRefused = [](const DWBytes& file, u64 uiPos) {
        BUDecompressStruct state;
        return Open(state, file) == kSector0 && Inflate(state, file, uiPos).empty();
    };
    // With 58 bytes in all, sector 1 loses its last data byte.
    EXPECT_TRUE(isRefused(HandWrittenFile().Patch<u64>(16, 58), 18));
    EXPECT_TRUE(isRefused(HandWrittenFile().Patch<u16>(kSector0 + 28, 0), 0));

    // A final block and the right checksum: sound to zlib, but not to this format.
    DWBytes finished = HandWrittenFile();
    // Four checksum bytes raise the size from 59 to 63, and the patch at kSector1 + 2 sets the
    // block's final bit.
    finished.U32(0x507807A9).Patch<u64>(16, 63).Patch<u8>(kSector1 + 2, 1);
    EXPECT_TRUE(isRefused(finished, 18));
}

TEST(Compress, FillsSectorsUpToTheirLimitAndGivesUpOnNoise)
{
    BUDecompressStruct state;
    const std::vector<u8> zeros(600'000);
    const DWBytes file = DWCompress(zeros).value();
    ASSERT_NE(Open(state, file), state.kDamaged);
    // A sector yields at most 262,144 bytes, so the third takes the remaining 75,712.
    EXPECT_THAT(state.mpuiSectorTable.Span(), testing::ElementsAre(262'144, 524'288, 600'000));
    EXPECT_EQ(Inflate(state, file, 0), std::string(262'144, '\0'));

    EXPECT_LT(DWCompress(RandomBytes(1'000'000)).value().Size(), 600'000u);
    EXPECT_FALSE(DWCompress(RandomBytes(100'000, 8), 250));
}

} // namespace
