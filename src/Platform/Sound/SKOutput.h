#pragma once

#include "Platform/Types.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

/// Frames of the mix that the host's audio device drains: one writer (the mixing thread), one
/// reader (the device's callback, a host thread). Stereo float frames.
class SKRing {
public:
    static constexpr u32 kFrames = 8192;

    /// Frames that fit now.
    [[nodiscard]] u32 Room() const;
    void Push(const float* pStereo, u32 uiFrames);
    /// Fills all the frames asked for, with silence where the ring ran dry.
    void Pop(float* pStereo, u32 uiFrames);
    /// Pops that ran dry once the first frames had come: each is a gap that the listener hears.
    [[nodiscard]] u64 Underruns() const { return muiUnderruns.load(std::memory_order_relaxed); }

private:
    float mfFrames[2 * kFrames] = {};
    std::atomic<u64> muiWritten{0};
    std::atomic<u64> muiRead{0};
    std::atomic<u64> muiUnderruns{0};
};

/// Writes the mix as a 48 kHz stereo WAV file of 32-bit floats, its sizes kept right as it grows.
class SKRecorder {
public:
    /// False if the file cannot be made; the reason is then in `Error`.
    bool Open(const std::string& path);
    void Write(const float* pStereo, u32 uiFrames);
    void Close();
    [[nodiscard]] const std::string& Error() const { return mError; }

private:
    void WriteSizes();

    std::FILE* mpFile = nullptr;
    u64 muiFrames = 0;
    u64 muiFramesAtSizes = 0;
    std::string mError;
};

/// Where the mix goes: the recording and the device. Opened by the kit's set-up from the
/// console's options.
class SKOutput {
public:
    /// Opens the device unless headless or muted (failing to: muted, said once) and the
    /// recording when asked for. False only if the recording cannot be made; `Error` says why.
    bool Open();
    [[nodiscard]] std::string Error() const;
    void Close();
    /// Closes the recording, and says how often the device ran dry; what is mixed later is
    /// neither recorded nor counted.
    void Finish()
    {
        mRecorder.Close();
        mbRecording = false;
        ReportUnderruns();
    }
    /// The mixing thread's block.
    void Write(const float* pStereo, u32 uiFrames);
    [[nodiscard]] bool HasDevice() const { return muiDevice != 0; }
    /// Frames the device could take now.
    [[nodiscard]] u32 DeviceRoom() const { return mRing.Room(); }

private:
    static void DeviceCallback(void* pSelf, u8* pStream, int iBytes);
    /// Once for each opening of the device.
    void ReportUnderruns();

    SKRing mRing;
    SKRecorder mRecorder;
    bool mbRecording = false;
    u32 muiDevice = 0;
    bool mbReported = false;
};
