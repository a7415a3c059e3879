// A display list, called as a mesh calls it and from the pipe, with a vertex layout and arrays that
// the input also gives. The list and the indices in it are what the graphics layer checks; whatever
// they hold, it must draw or refuse, never read beyond the list or an array.
//
// The input: for each of the 13 attributes (matrix index, position, normal, two colours, eight
// coordinates) five bytes: its GXAttrType, GXCompCnt, GXCompType, fraction bits and array stride,
// passed to the graphics layer as they are and set alike for all eight formats. Then the list's
// size (u16, big-endian), the list, and the bytes that every indexed attribute's array starts with.

#include "FuzzEngine.h"

#include "Platform/BigEndian.h"
#include "Platform/OS/OSCache.h"
#include "Support/TestGPU.h"

#include <algorithm>
#include <array>

namespace {

constexpr GXAttr kAttributes[] = {GX_VA_PNMTXIDX,
                                  GX_VA_POS,
                                  GX_VA_NRM,
                                  GX_VA_CLR0,
                                  GX_VA_CLR1,
                                  GX_VA_TEX0,
                                  GXAttr(GX_VA_TEX0 + 1),
                                  GXAttr(GX_VA_TEX0 + 2),
                                  GXAttr(GX_VA_TEX0 + 3),
                                  GXAttr(GX_VA_TEX0 + 4),
                                  GXAttr(GX_VA_TEX0 + 5),
                                  GXAttr(GX_VA_TEX0 + 6),
                                  GX_VA_TEX7};
constexpr size_t kBytesPerAttribute = 5;
constexpr size_t kLayoutSize = std::size(kAttributes) * kBytesPerAttribute;
constexpr size_t kHeaderSize = kLayoutSize + sizeof(u16);
/// Room for the largest input that scripts/fuzz lets the fuzzer make.
constexpr size_t kMostBytes = 1 << 20;
/// Frames end now and then, so that the list cache ages its entries as in a game.
constexpr u32 kCallsPerFrame = 16;

struct GPU {
    TestGPU gpu;
    u8* pList = gpu.Reserve(kMostBytes);
    u8* pArrays = gpu.Reserve(kMostBytes);
    u32 uiCalls = 0;
};

GPU& StartGPU()
{
    static GPU* const spGPU = [] {
        auto* const pGPU = new GPU;
        TestGPU::ShowVertexColor();
        return pGPU;
    }();
    return *spGPU;
}

void SetLayout(std::span<const u8, kLayoutSize> layout, const u8* pArrays, u32 uiArraySize)
{
    GXClearVtxDesc();
    for (size_t i = 0; i < std::size(kAttributes); ++i) {
        const u8* const pField = &layout[i * kBytesPerAttribute];
        GXSetVtxDesc(kAttributes[i], GXAttrType(pField[0]));
        for (u8 uiFormat = 0; uiFormat < GX_MAX_VTXFMT; ++uiFormat)
            GXSetVtxAttrFmt(GXVtxFmt(uiFormat), kAttributes[i], GXCompCnt(pField[1]),
                            GXCompType(pField[2]), pField[3]);
        GXSetArray(kAttributes[i], pArrays, pField[4], uiArraySize);
    }
}

/// Copies bytes into the console's memory, as the engine's loader leaves them there.
u8* Place(u8* pMemory, std::span<const u8> bytes)
{
    std::ranges::copy(bytes, pMemory);
    DCFlushRange(pMemory, bytes.size());
    return pMemory;
}

} // namespace

void FuzzDisplayList(std::span<const u8> input)
{
    if (input.size() > kMostBytes)
        return;
    GPU& gpu = StartGPU();
    // A header that is cut short reads as if it went on with zeros.
    std::array<u8, kHeaderSize> header = {};
    std::ranges::copy(input.first(std::min(input.size(), kHeaderSize)), header.begin());
    const std::span<const u8> rest = input.subspan(std::min(input.size(), kHeaderSize));
    const size_t uiListSize =
        std::min<size_t>(LoadBigEndian<u16>(&header[kLayoutSize]), rest.size());
    const std::span<const u8> arrays = rest.subspan(uiListSize);

    u8* const pList = Place(gpu.pList, rest.first(uiListSize));
    u8* const pArrays = Place(gpu.pArrays, arrays);
    SetLayout(std::span(header).first<kLayoutSize>(), pArrays, u32(arrays.size()));
    GXCallDisplayList(pList, u32(uiListSize));
    GXFastCallDisplayList(pList, u32(uiListSize));
    GXDrawDone();
    if (++gpu.uiCalls % kCallsPerFrame == 0)
        gpu.gpu.CopyToDisplay();
}
