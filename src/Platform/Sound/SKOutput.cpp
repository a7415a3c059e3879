#include "Platform/Sound/SKOutput.h"

#include "Platform/BigEndian.h"
#include "Platform/Host/HostExit.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Sound/AKTypes.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <utility>

u32 SKRing::Room() const
{
    return kFrames - static_cast<u32>(muiWritten.load(std::memory_order_relaxed) -
                                      muiRead.load(std::memory_order_acquire));
}

void SKRing::Push(const float* pStereo, u32 uiFrames)
{
    u64 uiAt = muiWritten.load(std::memory_order_relaxed);
    uiFrames = std::min(uiFrames, Room());
    for (u32 i = 0; i < uiFrames; ++i, ++uiAt) {
        const u32 uiSlot = static_cast<u32>(uiAt % kFrames);
        mfFrames[2 * uiSlot] = pStereo[2 * i];
        mfFrames[2 * uiSlot + 1] = pStereo[2 * i + 1];
    }
    muiWritten.store(uiAt, std::memory_order_release);
}

void SKRing::Pop(float* pStereo, u32 uiFrames)
{
    u64 uiAt = muiRead.load(std::memory_order_relaxed);
    const u64 uiEnd = muiWritten.load(std::memory_order_acquire);
    u32 i = 0;
    for (; i < uiFrames && uiAt < uiEnd; ++i, ++uiAt) {
        const u32 uiSlot = static_cast<u32>(uiAt % kFrames);
        pStereo[2 * i] = mfFrames[2 * uiSlot];
        pStereo[2 * i + 1] = mfFrames[2 * uiSlot + 1];
    }
    std::fill(pStereo + 2 * i, pStereo + 2 * uiFrames, 0.0f);
    if (i < uiFrames && uiEnd > 0)
        muiUnderruns.fetch_add(1, std::memory_order_relaxed);
    muiRead.store(uiAt, std::memory_order_release);
}

namespace {

// The recording's header: RIFF, then a format chunk of the extensible kind, which says plainly
// that the samples are floats and which speakers they are for, a fact chunk with the count of
// frames that a format other than PCM must have, and the data chunk's header.
constexpr u32 kFormatChunkSize = 40;
constexpr u32 kFactOffset = 12 + 8 + kFormatChunkSize;
constexpr u32 kDataOffset = kFactOffset + 8 + 4;
constexpr u32 kWaveHeaderSize = kDataOffset + 8;
constexpr u16 kWaveTag_Extensible = 0xFFFE;
constexpr u32 kSpeakers_FrontLeftRight = 0x3;
/// The subformat of IEEE floats, a GUID as it is stored: its first three fields little-endian.
constexpr u8 kSubformat_Float[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

void PutLE32(u8* p, u32 v)
{
    StoreBigEndian(p, SwapBytes(v));
}
void PutLE16(u8* p, u16 v)
{
    StoreBigEndian(p, SwapBytes(v));
}

} // namespace

bool SKRecorder::Open(const std::string& path)
{
    mpFile = std::fopen(path.c_str(), "wb");
    if (mpFile == nullptr) {
        mError = std::strerror(errno);
        return false;
    }
    muiFrames = muiFramesAtSizes = 0;
    u8 header[kWaveHeaderSize] = {};
    std::memcpy(header, "RIFF\0\0\0\0WAVEfmt ", 16);
    PutLE32(header + 16, kFormatChunkSize);
    PutLE16(header + 20, kWaveTag_Extensible);
    PutLE16(header + 22, 2);
    PutLE32(header + 24, AK_SAMPLE_RATE);
    PutLE32(header + 28, AK_SAMPLE_RATE * 8);
    PutLE16(header + 32, 8);
    PutLE16(header + 34, 32);
    PutLE16(header + 36, kFormatChunkSize - 18); // What follows the basic format.
    PutLE16(header + 38, 32);                    // Every bit of the 32 is valid.
    PutLE32(header + 40, kSpeakers_FrontLeftRight);
    std::memcpy(header + 44, kSubformat_Float, sizeof(kSubformat_Float));
    std::memcpy(header + kFactOffset, "fact", 4);
    PutLE32(header + kFactOffset + 4, 4);
    std::memcpy(header + kDataOffset, "data", 4);
    std::fwrite(header, 1, sizeof(header), mpFile);
    WriteSizes();
    return true;
}

void SKRecorder::Write(const float* pStereo, u32 uiFrames)
{
    if (mpFile == nullptr)
        return;
    static_assert(std::endian::native == std::endian::little);
    std::fwrite(pStereo, sizeof(float) * 2, uiFrames, mpFile);
    muiFrames += uiFrames;
    // Keep the sizes right about every second, so that a program that ends without closing
    // the kit still leaves a whole file.
    if (muiFrames - muiFramesAtSizes >= AK_SAMPLE_RATE)
        WriteSizes();
}

void SKRecorder::WriteSizes()
{
    const u64 uiBytes = muiFrames * 8;
    u8 size[4];
    std::fflush(mpFile);
    const long iEnd = std::ftell(mpFile);
    PutLE32(size, static_cast<u32>(std::min<u64>(uiBytes + kWaveHeaderSize - 8, 0xFFFFFFFF)));
    std::fseek(mpFile, 4, SEEK_SET);
    std::fwrite(size, 1, 4, mpFile);
    PutLE32(size, static_cast<u32>(std::min<u64>(muiFrames, 0xFFFFFFFF)));
    std::fseek(mpFile, kFactOffset + 8, SEEK_SET);
    std::fwrite(size, 1, 4, mpFile);
    PutLE32(size, static_cast<u32>(std::min<u64>(uiBytes, 0xFFFFFFFF)));
    std::fseek(mpFile, kDataOffset + 4, SEEK_SET);
    std::fwrite(size, 1, 4, mpFile);
    std::fseek(mpFile, iEnd, SEEK_SET);
    std::fflush(mpFile);
    muiFramesAtSizes = muiFrames;
}

void SKRecorder::Close()
{
    if (mpFile == nullptr)
        return;
    WriteSizes();
    std::fclose(mpFile);
    mpFile = nullptr;
}

namespace {

void IgnoreALSA(const char*, int, const char*, int, const char*, ...) {}

/// The ALSA library that SDL's driver opens prints lines of its own on standard error when it
/// finds no card, before SDL gives its reason, which says it all. It is opened here first, kept
/// open, and told to keep its lines to itself; without it, there is nothing to quieten.
void QuietenALSA()
{
    static const bool sbDone = [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        void* pLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        const auto pfnSetHandler =
            pLibrary
                ? reinterpret_cast<int (*)(Handler)>(dlsym(pLibrary, "snd_lib_error_set_handler"))
                : nullptr;
        if (pfnSetHandler)
            pfnSetHandler(IgnoreALSA);
        return true;
    }();
    (void)sbDone;
}

} // namespace

std::string SKOutput::Error() const
{
    return "cannot write the sound to " + HostGetOptions().soundFile + ": " + mRecorder.Error();
}

bool SKOutput::Open()
{
    const HostOptions& options = HostGetOptions();
    if (!options.soundFile.empty()) {
        mbRecording = mRecorder.Open(options.soundFile);
        if (!mbRecording)
            return false;
    }
    if (options.bHeadless || options.bMute)
        return true;

    SDL_AudioSpec want{};
    want.freq = AK_SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = DeviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    QuietenALSA();
    const bool bAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (bAudio)
        muiDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (muiDevice == 0) {
        // Said once a run, however often the kit is set up again.
        static bool sbSaid = false;
        if (!std::exchange(sbSaid, true))
            HostWarn("no audio device (%s): the sound is %s", SDL_GetError(),
                     mbRecording ? "only recorded" : "muted");
        if (bAudio)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return true;
    }
    mbReported = false;
    SDL_PauseAudioDevice(muiDevice, 0);
    return true;
}

void SKOutput::ReportUnderruns()
{
    if (muiDevice == 0 || std::exchange(mbReported, true))
        return;
    const u64 uiUnderruns = mRing.Underruns();
    HostWarn("the sound device ran dry %llu time%s", static_cast<unsigned long long>(uiUnderruns),
             uiUnderruns == 1 ? "" : "s");
}

void SKOutput::Close()
{
    if (muiDevice != 0) {
        // Stopped first, so that the count takes in no gap of the closing itself.
        SDL_PauseAudioDevice(muiDevice, 1);
        ReportUnderruns();
        SDL_CloseAudioDevice(muiDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        muiDevice = 0;
    }
    mRecorder.Close();
    mbRecording = false;
}

void SKOutput::Write(const float* pStereo, u32 uiFrames)
{
    if (mbRecording)
        mRecorder.Write(pStereo, uiFrames);
    if (muiDevice != 0)
        mRing.Push(pStereo, uiFrames);
}

void SKOutput::DeviceCallback(void* pSelf, u8* pStream, int iBytes)
{
    auto& self = *static_cast<SKOutput*>(pSelf);
    self.mRing.Pop(reinterpret_cast<float*>(pStream), static_cast<u32>(iBytes) / 8);
}
