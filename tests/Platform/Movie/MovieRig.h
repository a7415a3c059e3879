#pragma once

#include "DiscWriter/DWMovie.h"
#include "Platform/Movie/CriMv.h"

#include <string>
#include <vector>

// A player over a file in memory, with a clock that the test moves and a sound output that
// records what the player gives it.

/// A movie whose frame i is filled with the colour of `NumberColour(i)` and whose tracks carry,
/// in every sample of frame i's time, the value `NumberSample(i, track)`.
DWMovieDesc NumberedMovie(u32 uiFrames, u32 uiWidth = 160, u32 uiHeight = 120, u32 uiTracks = 1);
[[nodiscard]] u32 NumberColour(u32 uiFrame); ///< 0xRRGGBB
[[nodiscard]] s16 NumberSample(u32 uiFrame, u32 uiTrack);
/// The frame whose colour is nearest to the texel at (0, 0) of RGBA8 tiles.
[[nodiscard]] u32 FrameOfTexels(const u8* pTexels);

/// Reads from bytes in memory; a read can be made to wait.
class MemoryReader final : public CriMvFileReaderInterface {
public:
    explicit MemoryReader(std::vector<u8> bytes) : mBytes(std::move(bytes)) {}
    void Open(char*) override { mbOpen = true; }
    void Close() override { mbOpen = false; }
    void Read(u8* pBuffer, s64 iSize) override;
    AsyncStatus GetOpenStatus() override
    {
        return mbOpenFails ? kCriMvAsync_Error : kCriMvAsync_Complete;
    }
    AsyncStatus GetCloseStatus() override { return kCriMvAsync_Complete; }
    AsyncStatus GetReadStatus() override;
    s64 GetReadSize() override { return miLastRead; }
    s64 Seek(s64 iPosition, SeekOrigin) override { return muiAt = static_cast<u64>(iPosition); }
    s64 GetFileSize() override { return static_cast<s64>(mBytes.size()); }

    std::vector<u8> mBytes;
    bool mbOpen = false;
    bool mbOpenFails = false;
    bool mbStarved = false; ///< Reads stay busy.

private:
    u64 muiAt = 0;
    u8* mpPending = nullptr;
    s64 miPendingSize = 0;
    s64 miLastRead = 0;
};

class TestTimer final : public CriMvSystemTimerInterface {
public:
    void Start() override { mbRunning = true, miMs = 0; }
    void Stop() override { mbRunning = false; }
    void Pause(long iSwitch) override { mbPaused = iSwitch != 0; }
    void GetTime(u64& uiCount, u64& uiUnit) override
    {
        uiCount = static_cast<u64>(miMs), uiUnit = 1000;
    }

    s64 miMs = 0;
    bool mbRunning = false;
    bool mbPaused = false;
};

class TestSound final : public CriMvSoundInterface {
public:
    bool CreateOutput(CriHeap, u32 uiChannels, u32 uiRate) override;
    void DestroyOutput() override { mbOutput = false, mpfnPcm = nullptr; }
    CriMvPcmFormat GetPcmFormat() override { return kCriMvPcm_Sint16; }
    void SetCallbackGetFloat32PcmData(CriMvFloat32PcmFunc, void*) override {}
    void SetCallbackGetSint16PcmData(CriMvSint16PcmFunc pfnFunc, void* pObject) override;
    void Start() override { meStatus = kCriMvSound_Exec; }
    void Stop() override { meStatus = kCriMvSound_Stop; }
    CriMvSoundStatus GetStatus() override { return meStatus; }
    void Pause(long iSwitch) override { mbPaused = iSwitch != 0; }
    void GetTime(u64& uiCount, u64& uiUnit) override { uiCount = mLeft.size(), uiUnit = muiRate; }

    /// Pulls up to `uiSamples` from the player; the count it gave.
    u32 Pull(u32 uiSamples);

    bool mbOutput = false;
    bool mbRegisteredBeforeOutput = false;
    bool mbPaused = false;
    u32 muiChannels = 0, muiRate = 0;
    CriMvSoundStatus meStatus = kCriMvSound_Stop;
    CriMvSint16PcmFunc mpfnPcm = nullptr;
    void* mpObject = nullptr;
    std::vector<s16> mLeft, mRight;
};

/// The kit's heap over the host's, counting what is held.
CriHeap TestHeap();
[[nodiscard]] s64 TestHeapBlocks();

/// The last error text that the kit reported.
std::string& LastMovieError();

class MovieRig {
public:
    explicit MovieRig(std::vector<u8> file, bool bLoop = false, TestSound* pSub = nullptr,
                      u32 uiSubTrack = 0);
    ~MovieRig();

    /// Decodes and updates until the status is `eStatus` or 200 steps have passed.
    bool RunUntil(CriMvEasyPlayerStatus eStatus);
    /// Moves the clock on, decodes and updates once.
    void Step(s64 iMs);

    MemoryReader mReader;
    TestTimer mTimer;
    TestSound mSound;
    CriMvEasyPlayer* mpPlayer = nullptr;
};

void SwitchOnForMovies();
