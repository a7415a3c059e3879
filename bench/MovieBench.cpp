/*
 * Encodes a short movie in memory, then times how long the player takes to decode a frame and hand
 * it over as 32-bit texels. The player gets a reader that finishes each request at once, a heap
 * over the C library and a timer that moves only when the benchmark moves it, so neither file
 * access nor the real clock decides when a frame is due. The loop pumps ExecuteDecode and Update
 * until a frame arrives, then advances the timer by one.
 */
#include "DiscWriter/DWMovie.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Movie/CriMv.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr u32 kWidth = 640, kHeight = 480, kFrames = 60;

/// Reads the movie from memory at once.
class BenchReader final : public CriMvFileReaderInterface {
public:
    explicit BenchReader(std::vector<u8> bytes) : mBytes(std::move(bytes)) {}
    void Open(char*) override {}
    void Close() override {}
    // Copies at most what is left, so a read at the end gives 0 bytes. It is finished on return,
    // which is why the status calls can always answer complete; GetReadSize then reports this last
    // count. The position must not pass the end, as it is subtracted from the size.
    void Read(u8* pBuffer, s64 iSize) override
    {
        miLast = std::min<s64>(iSize, static_cast<s64>(mBytes.size() - muiAt));
        std::memcpy(pBuffer, mBytes.data() + muiAt, static_cast<size_t>(miLast));
        muiAt += static_cast<u64>(miLast);
    }
    AsyncStatus GetOpenStatus() override { return kCriMvAsync_Complete; }
    AsyncStatus GetCloseStatus() override { return kCriMvAsync_Complete; }
    AsyncStatus GetReadStatus() override { return kCriMvAsync_Complete; }
    s64 GetReadSize() override { return miLast; }
    // The position counts from the start, whatever the origin.
    s64 Seek(s64 iPosition, SeekOrigin) override { return static_cast<s64>(muiAt = iPosition); }
    s64 GetFileSize() override { return static_cast<s64>(mBytes.size()); }

private:
    std::vector<u8> mBytes;
    u64 muiAt = 0;
    s64 miLast = 0;
};

class BenchTimer final : public CriMvSystemTimerInterface {
public:
    void Start() override {}
    void Stop() override {}
    void Pause(long) override {}
    // The time is muiFrame thirtieths of a second: 45 stands for 1.5 seconds.
    void GetTime(u64& uiCount, u64& uiUnit) override { uiCount = muiFrame, uiUnit = 30; }
    u64 muiFrame = 0;
};

void* Alloc(void*, u32 uiSize, const char*, u32)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so 33 bytes become 64.
    return std::aligned_alloc(32, (uiSize + 31) / 32 * 32);
}

s32 Free(void*, void* p)
{
    std::free(p);
    return 0;
}

const CriHeapVFunctionTable kHeap{&Alloc, &Alloc, &Alloc, &Free};
CriHeapObj sHeap{&kHeap};

/// Rings that move across the picture, so that every frame differs everywhere.
std::vector<u8> Movie()
{
    DWMovieDesc desc{.uiWidth = kWidth, .uiHeight = kHeight, .uiFrames = kFrames};
    desc.draw = [](u32 uiFrame, std::span<u8> rgba) {
        for (u32 y = 0; y < kHeight; ++y) {
            for (u32 x = 0; x < kWidth; ++x) {
                // The centre moves 3 pixels to the left each frame, from x = 320 to x = 143 in
                // frame 59.
                const float d = std::hypot(static_cast<float>(x) - 320.0f + uiFrame * 3.0f,
                                           static_cast<float>(y) - 240.0f);
                u8* p = rgba.data() + (y * kWidth + x) * 4;
                p[0] = static_cast<u8>(128 + 127 * std::sin(d * 0.05f));
                // Wraps past 255: x = 639 in frame 59 gives 213 + 59 = 272, stored as 16.
                p[1] = static_cast<u8>(x / 3 + uiFrame);
                p[2] = static_cast<u8>(y / 2);
                p[3] = 255;
            }
        }
    };
    return DWEncodeMovie(desc);
}

// One frame decoded and turned into RGBA8 tiles, then fetched, on a looping movie.
void BM_MovieDecode(benchmark::State& state)
{
    static bool sbOn = false;
    // exchange returns the old value, so only the first call switches the host on.
    if (!std::exchange(sbOn, true))
        HostSwitchOn({.bVirtualClock = true});
    BenchReader reader(Movie());
    BenchTimer timer;
    CriMvEasyPlayer* pPlayer = CriMvEasyPlayer::Create(&sHeap, &reader, &timer, nullptr);
    pPlayer->SetNumberOfFramePools(1);
    pPlayer->SetLoopFlag(true);
    pPlayer->Start();
    // The bound keeps a movie that does not start from hanging the run; the timed loop has its own
    // check that a frame arrives.
    for (int i = 0; i < 100 && pPlayer->GetStatus() != kCriMvEasy_Playing; ++i) {
        pPlayer->ExecuteDecode();
        pPlayer->Update();
    }
    std::vector<u8> texels(kWidth * kHeight * 4);
    CriMvFrameInfo info;
    for (auto _ : state) {
        // Where the loop starts again, the stream takes a step of its own to reopen.
        bool bFetched = false;
        for (int i = 0; i < 4 && !bFetched; ++i) {
            pPlayer->ExecuteDecode();
            pPlayer->Update();
            bFetched = pPlayer->GetFrameOnTimeAs32bitARGB(texels.data(), kWidth * 4,
                                                          static_cast<u32>(texels.size()), info);
        }
        if (!bFetched)
            state.SkipWithError("no frame was due");
        ++timer.muiFrame;
    }
    benchmark::DoNotOptimize(texels.data());
    pPlayer->Stop();
    pPlayer->Destroy();
}

} // namespace

BENCHMARK(BM_MovieDecode)->Name("Movie/Decode/640x480")->Unit(benchmark::kMillisecond);
