/*
 * Runs the sound kit inside a test and turns its output into numbers that a test can compare. The
 * console is switched on once per process, while each rig starts the kit in its constructor and
 * ends it in `Finish`, or in the destructor if the test did not. Between the two, a test loads
 * banks and media, posts events and lets simulated time pass with `Run`; callbacks gather in the
 * rig through the cookie. The mix goes to one shared file, which `Finish` reads back once the kit
 * has ended, so rigs must live one after another.
 */
#include "KitRig.h"

#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSThread.h"
#include "Platform/Sound/AKStreamMgr.h"
#include "Support/Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace {
KitRig* gpRig = nullptr;
}

std::vector<void*>& FreedMedia()
{
    static std::vector<void*> freed;
    return freed;
}

// The game's hook, which receives every block that `LoadMedia` gave the kit.
void AK::FreeHook(void* pMemory)
{
    // Only the address is of use to a test, for comparison with the one `LoadMedia` gave out: the
    // memory behind it is gone on return.
    FreedMedia().push_back(pMemory);
    std::free(pMemory);
}

std::string KitRig::RecordingPath()
{
    // The static directory lasts until the process exits, so the path stays the same for every
    // rig.
    static const TempDir dir;
    return (dir.Path() / "mix.wav").string();
}

KitRig::KitRig()
{
    // Has no effect if a test has already called `SwitchOn` with options of its own; those stay in
    // force.
    SwitchOn({});
    gpRig = this;
    AkMemSettings memory;
    EXPECT_EQ(AK::MemoryMgr::Init(&memory), AK_Success);
    AkInitSettings settings;
    AkPlatformInitSettings platform;
    AK::SoundEngine::GetDefaultInitSettings(settings);
    AK::SoundEngine::GetDefaultPlatformInitSettings(platform);
    EXPECT_EQ(AK::SoundEngine::Init(&settings, &platform), AK_Success);
    for (AkGameObjectID uiObject = 1; uiObject <= 4; ++uiObject)
        EXPECT_EQ(AK::SoundEngine::RegisterGameObj(uiObject), AK_Success);
    const AkListenerPosition listener{.OrientationFront = {0, 0, 1},
                                      .OrientationTop = {0, 1, 0},
                                      .Position = {0, 0, 0},
                                      .OrientationSide = {1, 0, 0}};
    EXPECT_EQ(AK::SoundEngine::SetListenerPosition(listener, 0), AK_Success);
}

// Only the first call in the process counts. The clock choice and the recording path overwrite
// whatever `options` holds for them.
void KitRig::SwitchOn(HostOptions options, bool bRealClock)
{
    static bool sbOn = false;
    if (std::exchange(sbOn, true))
        return;
    options.bVirtualClock = !bRealClock;
    options.soundFile = RecordingPath();
    HostSwitchOn(options);
}

KitRig::~KitRig()
{
    // Ending the kit twice is avoided by the flag. The kit must end before the rig goes, because
    // posted events carry `this` as their cookie.
    if (!mbFinished)
        Finish();
    gpRig = nullptr;
}

void KitRig::Load(const DWSoundBank& bank)
{
    const std::vector<u8> image = DWWriteSoundBank(bank);
    AkBankID uiID = 0;
    ASSERT_EQ(AK::SoundEngine::LoadBank(image.data(), static_cast<AkUInt32>(image.size()), uiID),
              AK_Success)
        << AK::SoundEngine::GetLastError();
    EXPECT_EQ(uiID, bank.uiID);
}

AKRESULT KitRig::LoadMedia(AkUniqueID uiID, const std::vector<u8>& file, void** ppBlock)
{
    void* pBlock = std::malloc(file.size());
    if (ppBlock != nullptr)
        *ppBlock = pBlock;
    std::memcpy(pBlock, file.data(), file.size());
    const AKRESULT eResult = AK::SoundEngine::GEWwiseLoadSingleMedia(
        AKCODECID_WAVE, 1, uiID, pBlock, static_cast<AkUInt32>(file.size()), false, false, false);
    // A refused block never becomes the kit's, so it is freed here and does not show up in
    // `FreedMedia`.
    if (eResult != AK_Success)
        std::free(pBlock);
    return eResult;
}

AkPlayingID KitRig::Post(AkUniqueID uiEvent, AkGameObjectID uiObject, AkUInt32 uiFlags)
{
    return AK::SoundEngine::PostEvent(uiEvent, uiObject, uiFlags, OnCallback, this);
}

void KitRig::Run(double dSeconds)
{
    EXPECT_EQ(AK::SoundEngine::RenderAudio(), AK_Success);
    // The product is cut to whole ticks.
    OSSleepTicks(static_cast<OSTime>(dSeconds * kOSTimerClock));
}

std::vector<float> KitRig::Finish()
{
    mbFinished = true;
    AK::MusicEngine::Term();
    AK::SoundEngine::Term();
    AK::MemoryMgr::Term();
    return ReadFloatWave(RecordingPath());
}

void KitRig::OnCallback(AkCallbackType eType, AkCallbackInfo* pInfo)
{
    // The cookie is the rig that `Post` passed in. The cast to the event info holds for the flags
    // that `Post` sets by default, whose infos all carry a playing id.
    auto& rig = *static_cast<KitRig*>(pInfo->pCookie);
    KitCall call{.eType = eType, .uiPlaying = static_cast<AkEventCallbackInfo*>(pInfo)->playingID};
    if (eType == AK_Duration)
        call.fDuration = static_cast<AkDurationCallbackInfo*>(pInfo)->fDuration;
    if (eType == AK_Marker) {
        const auto* pMarker = static_cast<AkMarkerCallbackInfo*>(pInfo);
        call.label = pMarker->strLabel != nullptr ? pMarker->strLabel : "(none)";
        call.uiMarker = pMarker->uPosition;
    }
    rig.mCalls.push_back(call);
}

DWSoundClip KitClip(u32 uiFrames, float (*pfnSample)(u32 uiFrame))
{
    DWSoundClip clip;
    for (u32 f = 0; f < uiFrames; ++f)
        clip.samples.push_back(pfnSample(f));
    return clip;
}

DWSoundBank KitBank()
{
    DWSoundBank bank{.uiID = 77};
    bank.buses.push_back({.uiID = 900});
    bank.nodes.push_back({.uiID = 100, .uiBusID = 900, .uiMediaID = 500});
    bank.events.push_back({.uiID = 10, .actions = {{.eType = kSKAction_Play, .uiTarget = 100}}});
    return bank;
}

std::vector<float> ReadFloatWave(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_GE(bytes.size(), kRecordingHeaderSize);
    // `EXPECT_GE` does not leave the function; without this return the unsigned subtraction below
    // would wrap around for a short file.
    if (bytes.size() < kRecordingHeaderSize)
        return {};
    u32 uiDataSize = 0;
    // The size of the samples is the last four bytes of the header, read in the host's byte order.
    std::memcpy(&uiDataSize, bytes.data() + kRecordingHeaderSize - 4, 4);
    EXPECT_EQ(uiDataSize, bytes.size() - kRecordingHeaderSize)
        << "the header's size is that of the samples";
    std::vector<float> samples((bytes.size() - kRecordingHeaderSize) / 4);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + kRecordingHeaderSize, samples.size() * 4);
    return samples;
}

// Covers frames `uiFrom` up to but not including `uiTo`, so `uiTo` must be greater than `uiFrom`
// and no greater than the frame count. For a constant signal the result is its absolute level.
double Rms(const std::vector<float>& mix, u32 uiChannel, u32 uiFrom, u32 uiTo)
{
    double dSum = 0.0;
    for (u32 f = uiFrom; f < uiTo; ++f)
        dSum += double{mix[2 * f + uiChannel]} * mix[2 * f + uiChannel];
    return std::sqrt(dSum / (uiTo - uiFrom));
}

// Gives a frame, not a sample index. A mix that is silent throughout gives its frame count, one
// past the last frame.
u32 FirstSound(const std::vector<float>& mix)
{
    for (u32 f = 0; f < mix.size() / 2; ++f) {
        if (mix[2 * f] != 0.0f || mix[2 * f + 1] != 0.0f)
            return f;
    }
    return static_cast<u32>(mix.size() / 2);
}
