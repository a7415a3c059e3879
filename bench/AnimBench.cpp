/*
 * Times the reading and blending of keyframe clips with no engine running. Clips of random poses
 * are made from fixed seeds, encoded as a keyframe stream in memory and read back by a player,
 * which keeps its stream offset and keyframe states from call to call. The poses it fills are
 * blended and written into a small tree of frames. Because of that kept state, the cost of a read
 * depends on the time asked for before it, so the benchmarks differ mainly in the order of their
 * times: random jumps, steady play, or one jump back from the end.
 */
#include "BaseUtils/Noise/BURand.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "Engine/Animation/ANPoseWriteBack.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "Engine/Animation/Jobs/ANKFSeekIndex.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <random>

namespace {

constexpr float kfFrameTime = 1.0f / 30.0f;
// 61 poses enclose 60 intervals of 1/30 s, so the last keyframe lies at (kFrames - 1) *
// kfFrameTime = 2.0 s.
constexpr u32 kFrames = 61; // Two seconds.

/// A pose buffer with arrays of its own.
struct Pose {
    // The flags take one bit a bone, rounded up to whole bytes: 67 bones need (67 + 7) / 8 = 9.
    // The buffer points into this object's own vectors, so a copied Pose would still point at the
    // arrays of its source.
    explicit Pose(u32 uiBones) : flags((uiBones + 7) / 8), trs(uiBones)
    {
        buffer.uiBonesCount = uiBones;
        buffer.fAdditiveFactor = 1.0f;
        buffer.puiTRSFlags = flags.data();
        buffer.pTRS = trs.data();
        // Comes last: it is given the buffer alone and can reach the arrays only through the
        // pointers set above.
        ANJobsBlend::ResetUpdate(&buffer);
    }
    ANAnimBuffer buffer{};
    std::vector<u8> flags;
    std::vector<CMTransforms> trs;
};

/// A clip of every bone turning and moving at random, once a frame.
std::vector<u8> RandomClip(u32 uiBones, u32 uiSeed)
{
    std::mt19937 random(uiSeed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<std::vector<CMTransforms>> poses(kFrames, std::vector<CMTransforms>(uiBones));
    for (auto& pose : poses) {
        for (CMTransforms& bone : pose) {
            // With z fixed at 1 the vector is at least 1 long, so it never has zero length when it
            // is normalized.
            const BUVector3 vAxis = Normalized(BUVector3(unit(random), unit(random), 1.0f));
            bone = {BUVector3(unit(random), unit(random), unit(random)),
                    BUQuaternion::FromAxisAngle(vAxis, unit(random)), BUVector3(1.0f)};
        }
    }
    const DWBytes keys = DWSampledKeyframes(poses, kfFrameTime);
    // The span views memory of the local keys, so the bytes are copied out before those are
    // destroyed.
    return {keys.Span().begin(), keys.Span().end()};
}

/// Plays one clip as a keyframe slot does: forward reads catch up, a step back starts over, and
/// from the first step back on each read starts from the nearest point of the clip's seek index
/// where that saves reading.
struct Player {
    Player(u32 uiBones, u32 uiSeed)
        : keys(RandomClip(uiBones, uiSeed)), bones(uiBones), map(uiBones)
    {
        std::iota(map.begin(), map.end(), u8{0});
        // The count and the map's entries are bytes, so a player can hold 255 bones at most, which
        // is the larger size measured below. These pointers lead to the player's own members, so
        // it has to stay where it was built.
        out.uiBonesMapCount = static_cast<u8>(uiBones);
        out.puiBonesMap = map.data();
        out.pCurBoneKF = bones.data();
        out.pBSphereKF = &sphere;
    }

    void Evaluate(float fTime, ANAnimBuffer& pose)
    {
        // The keyframe states match the stream only up to uiOffset. For an earlier time they are
        // reset together with the offset; resetting one without the other would pair old states
        // with the wrong bytes. An equal time counts as forward.
        if (fTime < fLastTime) {
            uiOffset = 0;
            for (ANBoneKF& bone : bones)
                bone.Reset();
            sphere.Reset();
            // The flag is kept apart from pIndex so that a build that returns null is not tried
            // again at every later step back.
            if (!bIndexTried) {
                bIndexTried = true;
                pIndex = ANKFSeekIndex::Build(keys, kfFrameTime, static_cast<u32>(bones.size()), 0);
            }
        }
        fLastTime = fTime;
        if (pIndex) {
            uiOffset = pIndex->Seek(fTime, uiOffset,
                                    {.pBones = bones.data(),
                                     .puiBonesMap = map.data(),
                                     .uiBonesMapCount = static_cast<u32>(map.size()),
                                     .pSphere = &sphere});
        }
        // Pointer and size move together so that the range ends with the stream: at offset 400 of
        // 1,000 bytes, 600 remain.
        const ANJobReadKF_IN in = {.fCurrentTime = fTime,
                                   .fFrameTime = kfFrameTime,
                                   .uiAnimResDataSize = static_cast<u32>(keys.size() - uiOffset),
                                   .pAnimResData = keys.data() + uiOffset,
                                   .uiAnimResDataOffset = uiOffset};
        out.fCurrentTime = fTime;
        out.pBuffer = &pose;
        // The output record lives as long as the player, so what the last read left in its flags
        // is cleared.
        out.uiReadOutFlags = {};
        ANJobsKF::JobReadKF(&in, out);
        // The next forward read resumes here instead of at the start of the stream.
        uiOffset += out.uiOffsetChange;
    }

    std::vector<u8> keys;
    std::vector<ANBoneKF> bones;
    std::vector<u8> map;
    ANBSphereKF sphere;
    ANJobReadKF_OUT out;
    u32 uiOffset = 0;
    float fLastTime = 0.0f;
    BUOwned<ANKFSeekIndex> pIndex;
    bool bIndexTried = false;
};

struct Skeleton {
    explicit Skeleton(u32 uiBones) : frames(uiBones + 1)
    {
        // The extra last element is the root above bone 0. The vector never grows after
        // construction, so the pointers into it stay valid.
        BUFrame& root = frames.back();
        root.mWorldMat = BUMatrix::Identity();
        for (u32 i = 0; i < uiBones; ++i) {
            frames[i].mpRoot = &root;
            // A binary tree: bones 1 and 2 hang from bone 0, bones 3 and 4 from bone 1. A parent's
            // index is lower than its child's.
            frames[i].mpParent = i == 0 ? &root : &frames[(i - 1) / 2];
        }
    }
    std::span<BUFrame> Bones() { return std::span(frames).first(frames.size() - 1); }
    std::vector<BUFrame> frames;
};

/// Two clips crossfaded and written into the bones. With a step of 0 each frame jumps to random
/// times, half of them behind the last; otherwise the clips play on from random times.
void BlendClips(benchmark::State& state, float fStep)
{
    const u32 uiBones = static_cast<u32>(state.range(0));
    Player walk(uiBones, 1), run(uiBones, 2);
    Pose left(uiBones), right(uiBones), result(uiBones);
    Skeleton skeleton(uiBones);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> time(0.0f, (kFrames - 1) * kfFrameTime);

    const float fLength = (kFrames - 1) * kfFrameTime;
    float fWalk = time(random), fRun = time(random);
    for (auto _ : state) {
        // Playing on wraps at 2.0 s: 1.99 plus 1/60 gives about 0.007. To the player that is a
        // step back, so even steady play resets it once a loop, and the first wrap builds the
        // index.
        fWalk = fStep > 0.0f ? std::fmod(fWalk + fStep, fLength) : time(random);
        fRun = fStep > 0.0f ? std::fmod(fRun + fStep, fLength) : time(random);
        walk.Evaluate(fWalk, left.buffer);
        run.Evaluate(fRun, right.buffer);
        ANJobsBlend::Blend(result.buffer, left.buffer, right.buffer, 0.3f);
        BUSphere sphere;
        bool bStarted = false;
        ANPoseWriteBack::WriteBones(result.buffer, skeleton.Bones(), 0, nullptr, sphere, bStarted);
        benchmark::DoNotOptimize(skeleton.frames.data());
    }
    // An inverted rate is seconds divided by the value, here in units of 1e-9 bones. 1,000
    // iterations of 255 bones in 0.00255 s give 10 ns a bone.
    state.counters["ns/bone"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * uiBones * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BlendClips, Random, 0.0f)
    ->Name("Anim/Blend/255")
    ->Arg(255)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlendClips, Random, 0.0f)
    ->Name("Anim/Blend/67")
    ->Arg(67)
    ->Unit(benchmark::kMicrosecond);
// A step of 1/60 s is half the keyframe spacing, so about every second frame passes a keyframe.
BENCHMARK_CAPTURE(BlendClips, Playing, 1.0f / 60.0f)
    ->Name("Anim/BlendPlaying/255")
    ->Arg(255)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BlendClips, Playing, 1.0f / 60.0f)
    ->Name("Anim/BlendPlaying/67")
    ->Arg(67)
    ->Unit(benchmark::kMicrosecond);

/// From the clip's end back to its first tenth of a second: the stream is read again from the
/// start.
void SeekBack(benchmark::State& state)
{
    const u32 uiBones = static_cast<u32>(state.range(0));
    Player clip(uiBones, 4);
    Pose pose(uiBones);
    const float fEnd = (kFrames - 1) * kfFrameTime;
    for (auto _ : state) {
        state.PauseTiming();
        // Brings the player's last time to 2.0 s outside the measurement, so that the timed read
        // below is a step back in every iteration. In the first iteration that read also builds
        // the seek index.
        clip.Evaluate(fEnd, pose.buffer);
        state.ResumeTiming();
        clip.Evaluate(0.1f, pose.buffer);
        benchmark::DoNotOptimize(pose.trs.data());
    }
}
BENCHMARK(SeekBack)->Name("Anim/SeekBack/255")->Arg(255)->Unit(benchmark::kMicrosecond);

} // namespace
