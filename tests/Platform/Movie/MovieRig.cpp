/*
 * Supplies what the movie tests need to run a player without files, real time or a sound device.
 * NumberedMovie describes a movie whose pictures and samples carry their frame's number, and
 * FrameOfTexels reads that number back from a decoded picture. MovieRig connects a player to a
 * reader in memory, a timer set by hand and a sound output that keeps what it pulls. The heap's
 * block count and the last error are shared by the whole process.
 */
#include "MovieRig.h"

#include "Platform/Host/HostOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr u32 kRate = 48000;
constexpr u32 kFps = 30;
s64 siHeapBlocks = 0;

void* Alloc(void*, u32 uiSize, const char*, u32 uiAlignment)
{
    ++siHeapBlocks;
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes with no alignment
    // given become 112, at 16.
    const size_t uiAlign = uiAlignment == 0 ? 16 : uiAlignment;
    return std::aligned_alloc(uiAlign, (uiSize + uiAlign - 1) / uiAlign * uiAlign);
}

s32 Free(void*, void* pMemory)
{
    --siHeapBlocks;
    std::free(pMemory);
    return 0;
}

const CriHeapVFunctionTable kHeapTable{&Alloc, &Alloc, &Alloc, &Free};
CriHeapObj sHeap{&kHeapTable};

void OnError(const char* pszWhy, u32, u32, u32*)
{
    LastMovieError() = pszWhy;
}

} // namespace

// Writes the frame's number as three digits to base 8, one for each colour, so numbers repeat
// after 512 frames. The 16 puts each value in the middle of its step of 32, where small coding
// errors cannot change the digit. Frame 83 is 3 + 2 * 8 + 1 * 64, so the colour is (112, 80, 48).
u32 NumberColour(u32 uiFrame)
{
    const u32 r = (uiFrame % 8) * 32 + 16, g = (uiFrame / 8 % 8) * 32 + 16;
    const u32 b = (uiFrame / 64 % 8) * 32 + 16;
    return r << 16 | g << 8 | b;
}

// The 1 keeps frame 0 from looking like silence. Tracks stay apart for 500 frames: then track 0
// reaches 5001, where track 1 began.
s16 NumberSample(u32 uiFrame, u32 uiTrack)
{
    return static_cast<s16>(uiFrame * 10 + uiTrack * 5000 + 1);
}

// Undoes NumberColour: the division drops the 16 and any error from -16 to +15.
u32 FrameOfTexels(const u8* pTexels)
{
    // Texel 0 of tile 0: A, R at bytes 0 and 1; G, B at bytes 32 and 33.
    const u32 r = pTexels[1] / 32, g = pTexels[32] / 32, b = pTexels[33] / 32;
    return r + g * 8 + b * 64;
}

// The first track is stereo and the others mono. With tracks, uiFrames must be at least 1, or
// their unsigned length wraps around.
DWMovieDesc NumberedMovie(u32 uiFrames, u32 uiWidth, u32 uiHeight, u32 uiTracks)
{
    DWMovieDesc desc;
    desc.uiWidth = uiWidth;
    desc.uiHeight = uiHeight;
    desc.uiFrameRate = kFps * 1000;
    desc.uiFrames = uiFrames;
    desc.uiBitRate = 400'000;
    desc.draw = [](u32 uiFrame, std::span<u8> rgba) {
        const u32 uiColour = NumberColour(uiFrame);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = static_cast<u8>(uiColour >> 16);
            rgba[i + 1] = static_cast<u8>(uiColour >> 8);
            rgba[i + 2] = static_cast<u8>(uiColour);
            rgba[i + 3] = 255;
        }
    };
    for (u32 t = 0; t < uiTracks; ++t) {
        DWMovieTrack track;
        track.uiSampleRate = kRate;
        track.uiChannels = t == 0 ? 2 : 1;
        // A length that is no whole number of frames' sound.
        track.uiSamples = uiFrames * (kRate / kFps) - 123 * (t + 1);
        // Captures by value, because the function is called long after this loop. The samples are
        // interleaved, so both channels of one moment get the same value; at 1600 samples a frame,
        // sample 1600 is the first of frame 1.
        track.fill = [t, uiChannels = track.uiChannels](u64 uiFirst, std::span<s16> samples) {
            for (size_t i = 0; i < samples.size(); ++i) {
                const u64 uiSample = uiFirst + i / uiChannels;
                samples[i] = NumberSample(static_cast<u32>(uiSample / (kRate / kFps)), t);
            }
        };
        desc.tracks.push_back(track);
    }
    return desc;
}

// Only notes the request. The bytes are copied when GetReadStatus is next asked, so pBuffer must
// stay valid until then.
void MemoryReader::Read(u8* pBuffer, s64 iSize)
{
    mpPending = pBuffer;
    miPendingSize = iSize;
}

AsyncStatus MemoryReader::GetReadStatus()
{
    if (mpPending == nullptr)
        return kCriMvAsync_Complete;
    // The request stays pending, so it completes at the first poll after the starving ends.
    if (mbStarved)
        return kCriMvAsync_Busy;
    // A read past the end is cut short: 100 bytes asked with 40 left give 40, and then 0.
    const u64 uiCount = std::min<u64>(static_cast<u64>(miPendingSize), mBytes.size() - muiAt);
    if (uiCount > 0)
        std::memcpy(mpPending, mBytes.data() + muiAt, uiCount);
    muiAt += uiCount;
    miLastRead = static_cast<s64>(uiCount);
    mpPending = nullptr;
    return kCriMvAsync_Complete;
}

bool TestSound::CreateOutput(CriHeap, u32 uiChannels, u32 uiRate)
{
    mbOutput = true;
    muiChannels = uiChannels;
    muiRate = uiRate;
    return true;
}

void TestSound::SetCallbackGetSint16PcmData(CriMvSint16PcmFunc pfnFunc, void* pObject)
{
    // Once set it stays set, so a single registration that came too early is still seen at the
    // end.
    mbRegisteredBeforeOutput |= !mbOutput;
    mpfnPcm = pfnFunc;
    mpObject = pObject;
}

u32 TestSound::Pull(u32 uiSamples)
{
    if (mpfnPcm == nullptr)
        return 0;
    // Two buffers are passed whatever the channel count. They start as zeros, so a callback that
    // fills only the first leaves silence on the right.
    std::vector<s16> left(uiSamples), right(uiSamples);
    s16* buffers[2] = {left.data(), right.data()};
    const u32 uiGot = mpfnPcm(mpObject, muiChannels, buffers, uiSamples);
    mLeft.insert(mLeft.end(), left.begin(), left.begin() + uiGot);
    mRight.insert(mRight.end(), right.begin(), right.begin() + uiGot);
    return uiGot;
}

CriHeap TestHeap()
{
    return &sHeap;
}

s64 TestHeapBlocks()
{
    return siHeapBlocks;
}

std::string& LastMovieError()
{
    static std::string error;
    return error;
}

void SwitchOnForMovies()
{
    static bool sbOn = false;
    // The host is switched on once per process, however many rigs are made.
    if (std::exchange(sbOn, true))
        return;
    HostOptions options;
    options.bVirtualClock = true;
    options.bMute = true;
    HostSwitchOn(options);
    criErr_SetCallback(&OnError);
}

MovieRig::MovieRig(std::vector<u8> file, bool bLoop, TestSound* pSub, u32 uiSubTrack)
    : mReader(std::move(file))
{
    SwitchOnForMovies();
    // Cleared so that an error seen later belongs to this rig.
    LastMovieError().clear();
    mpPlayer = CriMvEasyPlayer::Create(TestHeap(), &mReader, &mTimer, &mSound);
    mpPlayer->SetNumberOfFramePools(2);
    mpPlayer->SetData(mReader.mBytes.data(), static_cast<s64>(mReader.mBytes.size()));
    mpPlayer->SetLoopFlag(bLoop);
    if (pSub != nullptr) {
        mpPlayer->AttachSubAudioInterface(pSub);
        mpPlayer->SetSubAudioTrack(uiSubTrack);
    }
}

MovieRig::~MovieRig()
{
    mpPlayer->Stop();
    EXPECT_EQ(mpPlayer->GetStatus(), kCriMvEasy_Stop);
    mpPlayer->Destroy();
}

// Gives up after 200 rounds and returns false. The timer stands still meanwhile, so a state that
// needs time to pass has to be reached with Step.
bool MovieRig::RunUntil(CriMvEasyPlayerStatus eStatus)
{
    for (int i = 0; i < 200 && mpPlayer->GetStatus() != eStatus; ++i) {
        mpPlayer->ExecuteDecode();
        mpPlayer->Update();
    }
    return mpPlayer->GetStatus() == eStatus;
}

void MovieRig::Step(s64 iMs)
{
    // The time moves first, so that this very update sees it.
    mTimer.miMs += iMs;
    mpPlayer->ExecuteDecode();
    mpPlayer->Update();
}
