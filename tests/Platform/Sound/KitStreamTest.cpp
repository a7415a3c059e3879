/*
 * Tests streamed sounds and audio input by what reaches the mix. TestDevice maps file IDs to byte
 * vectors and queues each read; CompleteAll later fills the buffers and calls back. Play
 * alternates those completions with the rig's render, so a read asked for in one frame is answered
 * at the start of the next. A streaming test fills device.files, loads a bank, posts and plays,
 * then checks the mix, the calls or the counts.
 */
#include "KitRig.h"

#include "Platform/Sound/AKStreamMgr.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <map>

namespace {

/// A device over files in memory. Reads wait until the test completes them, as the game's
/// reader completes them once a frame.
class TestDevice final : public AK::StreamMgr::IAkFileLocationResolver,
                         public AK::StreamMgr::IAkIOHookDeferred {
public:
    TestDevice()
    {
        AkStreamMgrSettings settings;
        AK::StreamMgr::GetDefaultSettings(settings);
        EXPECT_NE(AK::StreamMgr::Create(settings), nullptr);
        AkDeviceSettings device;
        AK::StreamMgr::GetDefaultDeviceSettings(device);
        device.uSchedulerTypeFlags = AK_SCHEDULER_DEFERRED_LINED_UP;
        device.uGranularity = 49152;
        device.uIOMemorySize = 6 * AK_STREAM_BUFFER_SIZE;
        AK::StreamMgr::SetFileLocationResolver(this);
        muiDevice = AK::StreamMgr::CreateDevice(device, this);
        EXPECT_NE(muiDevice, AK_INVALID_DEVICE_ID);
    }
    ~TestDevice() override
    {
        AK::StreamMgr::DestroyDevice(muiDevice);
        AK::StreamMgr::SetFileLocationResolver(nullptr);
        AK::IAkStreamMgr::Get()->Destroy();
    }

    AKRESULT Open(const char*, AkOpenMode, AkFileSystemFlags*, bool&, AkFileDesc&) override
    {
        return AK_Fail;
    }
    AKRESULT Open(AkFileID uiID, AkOpenMode, AkFileSystemFlags* pFlags, bool& bSync,
                  AkFileDesc& desc) override
    {
        const auto found = files.find(uiID);
        if (found == files.end() || pFlags == nullptr || pFlags->uCodecID != AKCODECID_WAVE)
            return AK_Fail;
        bSync = true;
        desc.iFileSize = static_cast<AkInt64>(found->second.size());
        // Read gets this pointer back through the descriptor. A std::map never moves its values,
        // so it stays good when other files are added, but not if this entry is erased.
        desc.hFile = &found->second;
        ++uiOpens;
        return AK_Success;
    }
    AKRESULT Close(AkFileDesc&) override
    {
        ++uiCloses;
        return AK_Success;
    }
    AkUInt32 GetBlockSize(AkFileDesc&) override { return 512; }
    void GetDeviceDesc(AkDeviceDesc&) override {}
    AkUInt32 GetDeviceData() override { return 0; }
    AKRESULT Read(AkFileDesc& desc, const AkIoHeuristics&, AkAsyncIOTransferInfo& transfer) override
    {
        EXPECT_EQ(transfer.uFilePosition % 512, 0u);
        EXPECT_LE(transfer.uRequestedSize, transfer.uBufferSize);
        EXPECT_LE(transfer.uBufferSize, 49152u);
        // The transfer is copied, but its pBuffer still points at the caller's memory, which must
        // last until CompleteAll has written to it.
        queued.push_back({static_cast<const std::vector<u8>*>(desc.hFile), transfer});
        return AK_Success;
    }
    AKRESULT Write(AkFileDesc&, const AkIoHeuristics&, AkAsyncIOTransferInfo&) override
    {
        return AK_Fail;
    }
    // Leaves the read in the queue, so a cancelled read is still completed, with AK_Success, by
    // the next CompleteAll.
    void Cancel(AkFileDesc&, AkAsyncIOTransferInfo&, bool&) override {}

    void CompleteAll()
    {
        // The queue is emptied first because a callback may ask for the next read: a push_back to
        // the vector being walked could invalidate the loop's iterators. Such new reads wait for
        // the next call.
        auto reads = std::move(queued);
        queued.clear();
        for (auto& [pFile, transfer] : reads) {
            // The last read of a file may ask for more than is left: 49152 bytes at position 98304
            // of a 100000-byte file gives 1696. The position must not lie past the end, or the
            // unsigned subtraction wraps.
            const size_t uiSize =
                std::min<size_t>(transfer.uRequestedSize, pFile->size() - transfer.uFilePosition);
            std::memcpy(transfer.pBuffer, pFile->data() + transfer.uFilePosition, uiSize);
            transfer.uRequestedSize = static_cast<u32>(uiSize);
            transfer.pCallback(&transfer, AK_Success);
        }
    }

    std::map<AkFileID, std::vector<u8>> files;
    std::vector<std::pair<const std::vector<u8>*, AkAsyncIOTransferInfo>> queued;
    u32 uiOpens = 0;
    u32 uiCloses = 0;

private:
    AkDeviceID muiDevice = AK_INVALID_DEVICE_ID;
};

// Repeatable noise from -0.25 to just under 0.25, by a multiplicative hash of the frame number:
// frame 1 gives 7735 / 65536 - 0.25 = -0.132. Frame 0 gives -0.25 and not zero, so a clip is heard
// from its first sample.
float Noise(u32 f)
{
    return static_cast<float>((f * 2654435761u) >> 16 & 0x7FFF) / 65536.0f - 0.25f;
}

/// Frames of a game: the device's completions, then the kit's render, then time.
void Play(KitRig& rig, TestDevice& device, double dSeconds)
{
    for (double t = 0.0; t < dSeconds; t += 1.0 / 60.0) {
        device.CompleteAll();
        rig.Run(1.0 / 60.0);
    }
}

TEST(SoundKitStreams, StreamedPcmPlaysExactlyItsSamplesForEachPass)
{
    KitRig rig;
    TestDevice device;
    const DWSoundClip clip = KitClip(60000, Noise);
    device.files[500] = DWWriteSoundPCM(clip);
    DWSoundBank bank = KitBank();
    bank.media.push_back({.uiID = 500, .bStreamed = true});
    bank.nodes[0].uiLoopCount = 2;
    rig.Load(bank);
    rig.Post(10);
    Play(rig, device, 3.0);
    const auto mix = rig.Finish();

    const u32 uiStart = FirstSound(mix);
    ASSERT_GE(mix.size() / 2, uiStart + 120000);
    u32 uiWrong = 0;
    for (u32 f = 0; f < 120000; ++f) {
        // The clip is written at a scale of 32767 and played at 32768: -0.25 becomes -8191.75, is
        // stored as -8192 and is heard as -0.25. A float holds such steps exactly.
        const float fExpected = std::lround(clip.samples[f % 60000] * 32767.0f) / 32768.0f;
        uiWrong += mix[2 * (uiStart + f)] != fExpected;
    }
    EXPECT_EQ(uiWrong, 0u);
    EXPECT_EQ(Rms(mix, 0, uiStart + 120000, uiStart + 130000), 0.0);
    EXPECT_EQ(device.uiOpens, 1u);
    EXPECT_EQ(device.uiCloses, 1u);
    ASSERT_FALSE(rig.Calls().empty());
    EXPECT_EQ(rig.Calls().back().eType, AK_EndOfEvent);
}

TEST(SoundKitStreams, ReadsStillWithTheDeviceWhenTheKitEndsCompleteSafely)
{
    KitRig rig;
    TestDevice device;
    device.files[500] = DWWriteSoundPCM(KitClip(60000, Noise));
    DWSoundBank bank = KitBank();
    bank.media.push_back({.uiID = 500, .bStreamed = true});
    rig.Load(bank);
    rig.Post(10);
    Play(rig, device, 0.2);
    // The first buffer is used up after about half a second: the kit then reads into it again.
    for (u32 i = 0; i < 60 && device.queued.empty(); ++i)
        rig.Run(1.0 / 60.0);
    // Nothing completes reads in the loop above, so this one is still pending when Finish ends the
    // kit.
    ASSERT_FALSE(device.queued.empty()) << "a read is with the device";
    (void)rig.Finish();
    EXPECT_EQ(device.uiCloses, 1u) << "the kit closed its file";
    // The device completes the read late, as the game's reader does with a closed file's reads.
    device.CompleteAll();
}

TEST(SoundKitStreams, StreamedVorbisSoundsAsItDoesFromMemory)
{
    const std::vector<u8> file = DWWriteSoundVorbis(KitClip(90000, Noise), 0.5f);
    std::vector<float> mixes[2];
    for (const bool bStreamed : {false, true}) {
        KitRig rig;
        TestDevice device;
        device.files[500] = file;
        DWSoundBank bank = KitBank();
        if (bStreamed)
            bank.media.push_back({.uiID = 500, .bStreamed = true});
        else
            ASSERT_EQ(rig.LoadMedia(500, file), AK_Success);
        rig.Load(bank);
        rig.Post(10);
        Play(rig, device, 2.5);
        auto mix = rig.Finish();
        const u32 uiStart = FirstSound(mix);
        ASSERT_GE(mix.size() / 2, uiStart + 90000) << bStreamed;
        // Lined up on the first sound, since a streamed voice may start later than one from
        // memory; then every sample of both channels must match.
        mixes[bStreamed].assign(mix.begin() + 2 * uiStart, mix.begin() + 2 * (uiStart + 90000));
    }
    EXPECT_EQ(mixes[0], mixes[1]);
}

TEST(SoundKitStreams, SeventhStreamDoesNotPlayWhileSixDo)
{
    KitRig rig;
    TestDevice device;
    device.files[500] = DWWriteSoundPCM(KitClip(48000, Noise));
    DWSoundBank bank = KitBank();
    bank.media.push_back({.uiID = 500, .bStreamed = true});
    rig.Load(bank);
    std::vector<AkPlayingID> posts;
    for (int i = 0; i < 7; ++i)
        posts.push_back(rig.Post(10, 1 + i % 4));
    // A tenth of a second of a one-second clip, so an end recorded here can't come from a sound
    // that played through.
    Play(rig, device, 0.1);
    // The seventh ends at once; the six play on.
    std::vector<AkPlayingID> ended;
    for (const KitCall& call : rig.Calls()) {
        if (call.eType == AK_EndOfEvent)
            ended.push_back(call.uiPlaying);
    }
    EXPECT_THAT(ended, testing::ElementsAre(posts.back()));
    EXPECT_EQ(device.uiOpens, 6u);
}

// ---- Audio input ----

u32 guiDelivered = 0;
constexpr u32 kInputFrames = 12000;

// A ramp that climbs 7 a frame and wraps: frame 0 gives -10000, 2857 gives 9999 and 2858 gives
// -9994. The subtraction is unsigned, and the cast to s16 brings back the sign.
s16 InputSample(u32 f)
{
    return static_cast<s16>((f * 7) % 20000 - 10000);
}

void InputFormat(AkPlayingID, AkAudioFormat& format)
{
    AkChannelConfig mono;
    mono.SetStandard(AK_SPEAKER_SETUP_MONO);
    format.SetAll(24000, mono, 16, 2, AK_INT, AK_NONINTERLEAVED);
}

// guiDelivered keeps the place between calls and never passes kInputFrames, so the subtraction
// can't wrap. The call that hands over the last frames also reports AK_NoMoreData, with those
// frames still valid.
void InputExecute(AkPlayingID, AkAudioBuffer* pBuffer)
{
    auto* pOut = static_cast<s16*>(pBuffer->GetChannel(0));
    const u32 uiCount = std::min<u32>(pBuffer->MaxFrames(), kInputFrames - guiDelivered);
    for (u32 i = 0; i < uiCount; ++i)
        pOut[i] = InputSample(guiDelivered + i);
    guiDelivered += uiCount;
    pBuffer->uValidFrames = static_cast<AkUInt16>(uiCount);
    pBuffer->eState = guiDelivered == kInputFrames ? AK_NoMoreData : AK_DataReady;
}

AkReal32 InputGain(AkPlayingID)
{
    return 0.5f;
}

TEST(SoundKitStreams, AudioInputIsResampledIntoTheMixAndEndsWithItsData)
{
    KitRig rig;
    SetAudioInputCallbacks(InputExecute, InputFormat, InputGain);
    DWSoundBank bank = KitBank();
    bank.nodes[0].eType = kSKNode_AudioInput;
    rig.Load(bank);
    rig.Post(10);
    rig.Run(0.8);
    const auto mix = rig.Finish();
    SetAudioInputCallbacks(nullptr, nullptr, nullptr);

    EXPECT_EQ(guiDelivered, kInputFrames);
    ASSERT_LT(FirstSound(mix), mix.size() / 2);
    const u32 uiStart = FirstSound(mix);
    // Stops one short because each step reads frame f + 1 too. For f = 0, samples -10000 and -9993
    // at half gain give -0.152588 and -0.152481, and the odd frame between them -0.152534.
    for (u32 f = 0; f < kInputFrames - 1; f += 997) {
        // At twice the input's rate: even frames are its samples, odd ones halfway between.
        const double dA = InputSample(f) / 32768.0 * 0.5;
        const double dB = InputSample(f + 1) / 32768.0 * 0.5;
        EXPECT_NEAR(mix[2 * (uiStart + 2 * f)], dA, 1e-6) << f;
        EXPECT_NEAR(mix[2 * (uiStart + 2 * f + 1)], (dA + dB) / 2, 1e-6) << f;
    }
    ASSERT_FALSE(rig.Calls().empty());
    EXPECT_EQ(rig.Calls().back().eType, AK_EndOfEvent);
}

} // namespace
