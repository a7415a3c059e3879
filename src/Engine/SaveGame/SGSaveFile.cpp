/*
 * Builds and checks the image of a saved game: a header with name, version, size and CRC, then the
 * data, padded to a multiple of 32 bytes. Its numbers are big-endian. A reader calls
 * IsPossibleLength, then IsIntact, then GetData, as each relies on the one before.
 */
#include "Engine/SaveGame/SGSaveFile.h"

#include "BaseUtils/BUCRC.h"
#include "Platform/BigEndian.h"

#include <algorithm>

namespace SGSaveFile {
namespace {

// One byte less than the name's field, which leaves room for a closing zero.
constexpr u32 kMaxNameBytes = 127;
constexpr u32 kVersionOffset = 128;
constexpr u32 kSizeOffset = 132;
constexpr u32 kCRCOffset = 136;
constexpr u32 kVersion = 1;
constexpr u32 kLengthUnit = 32;
constexpr u32 kImageAlignment = 64;

u64 GetFileLength(u64 uiDataSize)
{
    // 100 bytes of data make 240 with the header, rounded up to 256.
    return BUAlignUp(kHeaderSize + uiDataSize, kLengthUnit);
}

u32 ComputeCRC(std::span<const u8> file)
{
    return BUCRCGenerate(file.data() + kHeaderSize, file.size() - kHeaderSize);
}

// Joins a surrogate pair: D83D DE00 gives 0xF600 + 0x10000 = 0x1F600. A lone half becomes '?', and
// the unit after it, perhaps the terminator, is left unread.
u32 TakeCodePoint(const char16_t*& pwszText)
{
    const u32 uiUnit = *pwszText++;
    if ((uiUnit & 0xF800) != 0xD800)
        return uiUnit;
    const bool bPaired = uiUnit < 0xDC00 && (*pwszText & 0xFC00) == 0xDC00;
    return bPaired ? 0x10000 + ((uiUnit & 0x3FF) << 10 | (*pwszText++ & 0x3FF)) : '?';
}

void WriteUTF8(const char16_t* pwszText, std::span<u8> out)
{
    constexpr u8 kLeadBits[] = {0x00, 0xC0, 0xE0, 0xF0};
    while (*pwszText) {
        const u32 uiCode = TakeCodePoint(pwszText);
        const u32 uiExtra = (uiCode >= 0x80) + (uiCode >= 0x800) + (uiCode >= 0x10000);
        // A character that does not fit whole ends the text, so none is cut in the middle.
        if (uiExtra >= out.size())
            return;
        out[0] = kLeadBits[uiExtra] | uiCode >> 6 * uiExtra;
        for (u32 i = 1; i <= uiExtra; ++i)
            out[i] = 0x80 | (uiCode >> 6 * (uiExtra - i) & 0x3F);
        out = out.subspan(uiExtra + 1);
    }
}

} // namespace

BUHeapArray<u8> Build(const char16_t* pwszDisplayName, std::span<const u8> data)
{
    BUHeapArray<u8> file(GetFileLength(data.size()), kMemoryHeap_Custom, kImageAlignment);
    WriteUTF8(pwszDisplayName ? pwszDisplayName : u"", file.Span().first(kMaxNameBytes));
    StoreBigEndian<u32>(&file[kVersionOffset], kVersion);
    StoreBigEndian<u32>(&file[kSizeOffset], data.size());
    std::ranges::copy(data, &file[kHeaderSize]);
    // Comes after the copy, since it covers the data and padding.
    StoreBigEndian<u32>(&file[kCRCOffset], ComputeCRC(file.Span()));
    return file;
}

bool IsPossibleLength(u32 uiLength)
{
    // The smallest length that passes is 160.
    return uiLength >= kHeaderSize && uiLength % kLengthUnit == 0;
}

bool IsIntact(std::span<const u8> file)
{
    // The CRC does not cover the size, but it covers the padding, which is written as zeros: a
    // size that has shrunk shows data where the padding should be.
    const u32 uiSize = LoadBigEndian<u32>(&file[kSizeOffset]);
    // This comparison comes first because it also keeps the subspan below within the file.
    return GetFileLength(uiSize) == file.size() &&
           LoadBigEndian<u32>(&file[kCRCOffset]) == ComputeCRC(file) &&
           std::ranges::all_of(file.subspan(kHeaderSize + uiSize),
                               [](u8 uiByte) { return uiByte == 0; });
}

std::span<const u8> GetData(std::span<const u8> file)
{
    return file.subspan(kHeaderSize, LoadBigEndian<u32>(&file[kSizeOffset]));
}

void GetDisplayName(std::span<const u8> file, SGSaveGameInfo& info)
{
    *std::copy_n(file.begin(), kMaxNameBytes, info.mszDisplayName) = '\0';
}

} // namespace SGSaveFile
