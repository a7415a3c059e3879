#include "Engine/Movie/CriMvSound.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

/// A PCM source that counts: sample n of a channel is n + 1000 × channel, wrapping at `uiTotal`.
struct CountingSource {
    u32 uiNext = 0;
    u32 uiTotal = 0;
    u32 uiCalls = 0;

    static u32 Fill(void* pObject, u32 uiChannels, s16* ppBuffers[], u32 uiSamples)
    {
        auto& source = *static_cast<CountingSource*>(pObject);
        ++source.uiCalls;
        for (u32 i = 0; i < uiSamples; ++i) {
            for (u32 c = 0; c < uiChannels; ++c)
                ppBuffers[c][i] = static_cast<s16>((source.uiNext % 997) + 1000 * c);
            source.uiNext = (source.uiNext + 1) % source.uiTotal;
        }
        return uiSamples;
    }
};

struct Pulled {
    std::vector<s16> left, right;
    u16 uiCopied = 0;
    bool bMore = false;
};

Pulled Pull(MVCriToWwise& bridge, u32 uiIndex, u16 uiFrames)
{
    Pulled out;
    out.left.resize(uiFrames);
    out.right.resize(uiFrames);
    // The input's user data says which output it is; the bridge keeps one per output.
    MVCriToWwiseInfos infos{&bridge, uiIndex};
    const AudioDataCallbackParams params{&infos, out.left.data(), out.right.data(), 2, uiFrames};
    out.bMore = MVCriToWwise::DispatchToMVCriToWwise(&params, out.uiCopied);
    return out;
}

} // namespace

TEST(MovieSound, TwoEmittersReceiveTheSameBlocksAndTheSourceIsAskedOnce)
{
    CountingSource source{.uiTotal = 100'000};
    MVCriToWwise bridge({.uiSampleRate = 48000, .uiNbChannels = 2}, 100'000, 2, false);
    bridge.SetCallback(&CountingSource::Fill, &source);
    for (int iBlock = 0; iBlock < 6; ++iBlock) {
        const Pulled first = Pull(bridge, 0, 256);
        const Pulled second = Pull(bridge, 1, 256);
        ASSERT_EQ(first.uiCopied, 256);
        ASSERT_EQ(second.uiCopied, 256);
        EXPECT_EQ(first.left, second.left) << iBlock;
        EXPECT_EQ(first.right, second.right) << iBlock;
        EXPECT_EQ(first.left[0], static_cast<s16>((iBlock * 256) % 997));
        EXPECT_EQ(first.right[0], first.left[0] + 1000);
    }
    EXPECT_EQ(source.uiCalls, 6u) << "each block is fetched once, then copied";
    EXPECT_NE(bridge.GetInput(0), bridge.GetInput(1));
}

// An emitter whose sound stops while the movie plays on (its sound was stopped, or could not be
// made) is pulled no more: the other one goes on block after block, and no block waits for it.
TEST(MovieSound, AnEmitterWhoseSoundHasGoneHoldsNoBlocksBack)
{
    TestEngine engine;
    CountingSource source{.uiTotal = 100'000};
    MVCriToWwise bridge({.uiSampleRate = 48000, .uiNbChannels = 2}, 100'000, 2, false);
    bridge.SetCallback(&CountingSource::Fill, &source);
    for (int iBlock = 0; iBlock < 3; ++iBlock) {
        ASSERT_EQ(Pull(bridge, 0, 256).uiCopied, 256);
        ASSERT_EQ(Pull(bridge, 1, 256).uiCopied, 256);
    }
    // The second emitter's sound goes: the audio manager refuses it and lets its input go.
    (void)Pull(bridge, 0, 256);
    ADAudioObject* pObject = [] {
        const BUScopedLock lock(gpAudio2MgrPtr->GetObjectsLock());
        return new ADAudioObject(false);
    }();
    pObject->AddPendingEvent();
    ASSERT_EQ(gpAudio2MgrPtr->GetNewAudioHandle(pObject, kResourceHandleInvalid, 1e18f,
                                                kGameObjHandleInvalid, bridge.GetInput(1)),
              kAudioHandleInvalid);
    ASSERT_TRUE(bridge.GetInput(1)->HasEnded());

    for (int iBlock = 4; iBlock < 200; ++iBlock) {
        const Pulled first = Pull(bridge, 0, 256);
        ASSERT_EQ(first.uiCopied, 256) << iBlock;
        EXPECT_EQ(first.left[0], static_cast<s16>((iBlock * 256) % 997)) << iBlock;
    }
    EXPECT_EQ(source.uiCalls, 200u) << "each block is still fetched once";
    EXPECT_LE(bridge.GetNbSharedBlocks(), 2u);
}

TEST(MovieSound, ATrackEndsOnItsLastSampleUnlessItLoops)
{
    for (const bool bLooping : {false, true}) {
        // 1024 samples in blocks of 256: the fourth block lands exactly on the track's length.
        CountingSource source{.uiTotal = 1024};
        MVCriToWwise bridge({.uiSampleRate = 48000, .uiNbChannels = 2}, 1024, 1, bLooping);
        bridge.SetCallback(&CountingSource::Fill, &source);
        bool bMore = true;
        for (int i = 0; i < 4; ++i)
            bMore = Pull(bridge, 0, 256).bMore;
        EXPECT_EQ(bMore, bLooping) << bLooping;
        if (bLooping) {
            EXPECT_TRUE(Pull(bridge, 0, 256).bMore) << "the next pass goes on";
        }
    }
}

TEST(MovieSound, AMonoTrackFillsTheLeftBufferAndSilencesTheRight)
{
    CriMvSound sound(nullptr, false, kResourceHandleInvalid);
    ASSERT_TRUE(sound.CreateOutput(nullptr, 1, 48000));
    CountingSource source{.uiTotal = 100'000};
    struct Asked {
        CountingSource* pSource;
        u32 uiChannels = 0;
    } asked{&source};
    sound.SetCallbackGetSint16PcmData(
        [](void* pObject, u32 uiChannels, s16* ppBuffers[], u32 uiSamples) {
            auto& a = *static_cast<Asked*>(pObject);
            a.uiChannels = uiChannels;
            return CountingSource::Fill(a.pSource, uiChannels, ppBuffers, uiSamples);
        },
        &asked);
    std::vector<s16> left(64, -1), right(64, -1);
    s16* buffers[2] = {left.data(), right.data()};
    EXPECT_EQ(CriMvSound::CriMvSoundCallback(&sound, 2, buffers, 64), 64u);
    EXPECT_EQ(asked.uiChannels, 1u) << "the kit is asked for its one channel";
    EXPECT_EQ(left[10], 10);
    EXPECT_EQ(std::accumulate(right.begin(), right.end(), 0), 0);
}

// The position is what was delivered, and a little of the time since, never past the track's end
// and never back within a pass; once the delivered count wraps, the next pass counts on from the
// track's length.
TEST(MovieSound, ItsPositionNeverPassesTheTrackNorGoesBackUntilItWraps)
{
    TestEngine engine;
    CriMvSound sound(nullptr, false, kResourceHandleInvalid);
    u64 uiCount = 0, uiUnit = 0;
    sound.GetTime(uiCount, uiUnit);
    EXPECT_EQ(uiCount, 0u) << "no output yet";
    EXPECT_EQ(uiUnit, 1000u);

    ASSERT_TRUE(sound.CreateOutput(nullptr, 1, 48000));
    sound.SetNbTotalSamples(1000);
    CountingSource source{.uiTotal = 1000};
    sound.SetCallbackGetSint16PcmData(&CountingSource::Fill, &source);
    std::vector<s16> left(600);
    s16* buffers[1] = {left.data()};
    const auto Deliver = [&](u32 uiSamples) {
        (void)CriMvSound::CriMvSoundCallback(&sound, 1, buffers, uiSamples);
        sound.GetTime(uiCount, uiUnit);
        return uiCount;
    };
    const u64 uiFirst = Deliver(600);
    EXPECT_EQ(uiUnit, 48000u);
    EXPECT_GE(uiFirst, 600u);
    EXPECT_LE(uiFirst, 600u + 512u);
    EXPECT_GE(Deliver(390), 990u);
    EXPECT_LE(uiCount, 1000u);

    engine.RunFrames(6); // A tenth of a second: 4,800 samples' time, far more than the rest.
    sound.GetTime(uiCount, uiUnit);
    EXPECT_EQ(uiCount, 1000u) << "never past the end";
    EXPECT_EQ(Deliver(0), 1000u) << "never back within a pass";
    EXPECT_GE(Deliver(20), 1000u) << "the wrapped count starts the second pass";
    EXPECT_LE(uiCount, 1000u + 10u + 512u);
}
