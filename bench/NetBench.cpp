/*
 * Times a round trip of 1,000 mixed fields through NWCompressMgr: out of a block of memory into a
 * bit buffer, and from there into a second block. Descriptions and offsets are worked out once,
 * before the loop. Writer and reader share them and must go through the fields in the same order.
 */
#include "Engine/Network/NWCompressMgr.h"
#include "Platform/Online/zrBitBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr u32 kNbFields = 1000;

/// A mix of what replicas carry: ranged positions, ranged integers, flags and plain numbers.
std::vector<CompressibleFieldDesc> FieldMix()
{
    std::vector<CompressibleFieldDesc> descs(kNbFields);
    for (u32 i = 0; i < kNbFields; ++i) {
        CompressibleFieldDesc& desc = descs[i];
        desc = {};
        switch (i % 4) {
        case 0:
            desc.uiType = kCompressibleField_RangedVector3;
            desc.rangedFloatDesc = {-100.0f, 100.0f, 0.01f};
            break;
        case 1:
            desc.uiType = kCompressibleField_RangedInt32;
            desc.rangedInt32Desc = {-500, 500};
            break;
        case 2: desc.uiType = kCompressibleField_Bool; break;
        default: desc.uiType = kCompressibleField_Float32;
        }
    }
    return descs;
}

/// Packs and unpacks a block of 1,000 fields; reports the bits it took.
void PackFields(benchmark::State& state)
{
    const std::vector<CompressibleFieldDesc> descs = FieldMix();
    std::vector<u32> offsets;
    u32 uiSize = 0;
    for (const CompressibleFieldDesc& desc : descs) {
        // Aligns uiSize in place for this field, so it must come before the offset is recorded and
        // the size added.
        NWCompressMgr::AlignFieldOffset(uiSize, &desc);
        offsets.push_back(uiSize);
        uiSize += NWCompressMgr::GetSizeOfFieldDesc(&desc);
    }
    std::vector<u8> block(uiSize), back(uiSize);
    // Copies four bytes at a time, so the block's size must be a multiple of 4.
    for (u32 i = 0; i < uiSize; i += 4) {
        // Runs from 0 to 86, which stays within the -100 to 100 of the ranged vectors.
        const float f = float(i % 173) * 0.5f;
        std::memcpy(&block[i], &f, 4);
    }
    u64 uiBits = 0;
    for (auto _ : state) {
        // A fresh buffer each time keeps the count of bits to one block; making it is part of the
        // time.
        zrBitBuffer out;
        for (u32 i = 0; i < kNbFields; ++i)
            NWCompressMgr::WriteFieldToBuffer(&block[offsets[i]], &descs[i], &out);
        zrBitBuffer in(out.getData());
        for (u32 i = 0; i < kNbFields; ++i)
            NWCompressMgr::ReadFieldFromBuffer(&back[offsets[i]], &descs[i], &in);
        uiBits += out.getSizeInBits();
        benchmark::DoNotOptimize(back.data());
    }
    state.counters["bits"] = {static_cast<double>(uiBits), benchmark::Counter::kAvgIterations};
}

BENCHMARK(PackFields)->Name("Net/Fields");

} // namespace
