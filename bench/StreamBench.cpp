/*
 * Compares ways of reading 64 MiB of generated bytes: through STIOStream from a plain and from a
 * compressed file, with bare pread calls, and with zlib alone on data already in memory. Each
 * iteration goes through the whole file, and the rates count unpacked bytes.
 */
#include "DiscWriter/DWCompress.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Streaming/STIOStream.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#define ZLIB_CONST
#include <zlib.h>

namespace {

constexpr size_t kFileSize = 64 << 20;

/// What a loader might ask for at a time.
constexpr u32 kPieceSize = 16 << 10;

void ReadThroughStream(benchmark::State& state, const char* pszName, std::span<const u8> file)
{
    // The console can be switched on only once, however often the benchmark is repeated.
    static const TestEngine sEngine({.bVirtualClock = false});
    // Only the name written here tells the plain run from the compressed one. Both open
    // L:/Large.pak below and have to end at the unpacked size.
    DWWriteFile(sEngine.DiscPath() / "Data" / pszName, file);

    std::vector<u8> piece(kPieceSize);
    for (auto _ : state) {
        STIOStream stream(STIOStream::kPriority_Medium, 2);
        stream.OpenStream("L:/Large.pak", BUStream::kR, true);
        while (stream.Read(piece.data(), kPieceSize) != 0) {
        }
        if (stream.GetPos() != kFileSize)
            return state.SkipWithError("the file was not read to its end");
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void Pak(benchmark::State& state)
{
    ReadThroughStream(state, "Large.pak", RandomBytes(kFileSize));
}

void Pkz(benchmark::State& state)
{
    ReadThroughStream(state, "Large.pkz", DWCompress(RandomBytes(kFileSize)).value());
}

void Pread(benchmark::State& state)
{
    const TempDir dir;
    DWWriteFile(dir.Path() / "Large.pak", RandomBytes(kFileSize));
    const int iFile = open((dir.Path() / "Large.pak").c_str(), O_RDONLY);

    std::vector<u8> block(kSTBlockSize);
    for (auto _ : state) {
        for (off_t iPos = 0; pread(iFile, block.data(), kSTBlockSize, iPos) > 0;)
            iPos += kSTBlockSize;
    }
    close(iFile);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void PkzInflate(benchmark::State& state)
{
    const DWBytes file = DWCompress(RandomBytes(kFileSize)).value();
    constexpr size_t kHeaderSizeField = 8;
    // The big-endian word at byte 8 of the header gives the offset at which the compressed sectors
    // start.
    const auto sectors = file.Span().subspan(LoadBigEndian<u32>(&file.Span()[kHeaderSizeField]));

    std::vector<u8> out(BUCompressHeader::kMaxBigChunkSize);
    z_stream zlib{};
    inflateInit(&zlib);
    size_t uiInflated = 0;
    for (auto _ : state) {
        // Each sector begins a zlib stream of its own, so the position moves by whole sectors,
        // whatever inflate consumed. The last one may be shorter.
        for (size_t uiPos = 0; uiPos < sectors.size(); uiPos += kSTBlockSize) {
            zlib.next_in = &sectors[uiPos];
            zlib.avail_in = std::min<size_t>(kSTBlockSize, sectors.size() - uiPos);
            zlib.next_out = out.data();
            zlib.avail_out = out.size();
            inflate(&zlib, Z_SYNC_FLUSH);
            // Has to come before the reset, which sets total_out back to zero.
            uiInflated += zlib.total_out;
            inflateReset(&zlib);
        }
    }
    inflateEnd(&zlib);
    state.SetBytesProcessed(uiInflated);
    // Unpacked size over packed size: a file packed to 32 MiB would give 2.
    state.counters["ratio"] = static_cast<double>(kFileSize) / file.Size();
}

/// A fixed count spares making the large file again for each trial run.
void Configure(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Pak)->Name("Stream/Pak")->Apply(Configure);
BENCHMARK(Pread)->Name("Stream/Pread")->Apply(Configure);
BENCHMARK(Pkz)->Name("Stream/Pkz")->Apply(Configure);
BENCHMARK(PkzInflate)->Name("Stream/PkzInflate")->Apply(Configure);

} // namespace
