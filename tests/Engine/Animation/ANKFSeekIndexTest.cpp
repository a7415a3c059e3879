/*
 * Checks that reading a keyframe stream from the points of an ANKFSeekIndex ends in the same
 * states and pose, bit for bit, as reading it through from the beginning. RandomFrames makes the
 * records, DWKeyframes encodes them, and two Slots read the same bytes to the same times, one with
 * an index and one without. A Slot carries its offset and channel states from read to read, so
 * both must be given the same times in the same order. The other tests cover streams that get no
 * index and a seek whose bone map is too wide.
 */
#include "Engine/Animation/Jobs/ANKFSeekIndex.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "PoseFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Both the usual spacing of the records and the frame in which key lengths are counted: a key of
// 127 frames lasts 6.35 s, longer than the stream, whose last record lies at 2.65 s at the latest.
constexpr float kfFrame = 0.05f;
constexpr u32 kAnimBones = 6;
constexpr u32 kAnimMorphs = 3;
constexpr u32 kRecords = 60;

/// Keys of every kind at random: chained keys, keys without an end, lengths before their own
/// time, a bone the animation does not have, morphs, spheres; times that tie and one that goes
/// back, so that a read stops there until the time passes the one before.
std::vector<DWKeyFrame> RandomFrames(u32 uiSeed)
{
    std::mt19937 random(uiSeed);
    // The standard library decides how random bits become floats here, so a seed may give other
    // frames elsewhere. Checks should compare two readers rather than expect particular values.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto chance = [&](int iPercent) { return static_cast<int>(random() % 100) < iPercent; };
    const auto vector = [&](float fRange) {
        return BUVector3(unit(random), unit(random), unit(random)) * fRange;
    };
    // Seven times in ten a length from iMin to iMax, both included, otherwise none. For -3 to 127
    // the remainder runs from 0 to 130 before iMin is added.
    const auto frames = [&](int iMin, int iMax) {
        return chance(70)
                   ? std::optional<int>(static_cast<int>(random() % (iMax - iMin + 1)) + iMin)
                   : std::nullopt;
    };
    // A key has a start, an end or both: the stream has no room for one with neither.
    const auto some = [&]() -> std::pair<bool, bool> {
        // 0 gives a start alone, 1 an end alone, 2 and 3 both.
        const u32 uiWhich = random() % 4;
        return {uiWhich != 1, uiWhich != 0};
    };
    std::vector<DWKeyFrame> out;
    float fTime = 0.0f;
    for (u32 i = 0; i < kRecords; ++i) {
        // Record 31 steps back by 0.3 s, which takes six full frames to make up again.
        fTime += i == 31 ? -0.3f : (chance(15) ? 0.0f : kfFrame);
        DWKeyFrame& frame = out.emplace_back(DWKeyFrame{.fTime = fTime});
        if (chance(20))
            frame.sphere = DWSphereKey{{vector(2.0f), 1.0f}, {vector(2.0f), 1.5f}, fTime + 0.2f};
        for (u8 uiBone = 0; uiBone <= kAnimBones; ++uiBone) {
            if (!chance(60))
                continue;
            // The loop runs one past the six bones of the map, and that last turn writes bone 9. A
            // reader has to step over its keys to find the morphs behind them.
            DWBoneKey key = {.uiBone = uiBone == kAnimBones ? u8{9} : uiBone};
            if (chance(60)) {
                const auto [bStart, bEnd] = some();
                // Values stay within 0.04 because the i8 encoding reaches only 0.05 and the writer
                // throws on what an encoding cannot hold. The length is a signed byte, hence the
                // negative ones.
                key.translation = DWChannelKey<BUVector3>{
                    .start = bStart ? std::optional(vector(0.04f)) : std::nullopt,
                    .end = bEnd ? std::optional(vector(0.04f)) : std::nullopt,
                    .frames = frames(-3, 127)};
                key.eTranslation = static_cast<DWKeyEncoding_e>(random() % 3);
            }
            if (chance(60)) {
                const auto [bStart, bEnd] = some();
                // Adding 2 keeps z at 1 or more, so the axis never gets too short to normalize.
                const BUVector3 vAxis = Normalized(vector(1.0f) + BUVector3(0, 0, 2));
                key.rotation = DWChannelKey<BUQuaternion>{
                    .start = bStart
                                 ? std::optional(BUQuaternion::FromAxisAngle(vAxis, unit(random)))
                                 : std::nullopt,
                    .end = bEnd ? std::optional(BUQuaternion::FromAxisAngle(vAxis, 3.0f))
                                : std::nullopt,
                    .frames = frames(-3, 127)};
            }
            if (chance(40)) {
                const auto [bStart, bEnd] = some();
                // A scale's length is an unsigned byte, so it runs to 255 and has no negative
                // values.
                key.scale = DWChannelKey<BUVector3>{
                    .start = bStart ? std::optional(BUVector3(1.0f) + vector(0.5f)) : std::nullopt,
                    .end = bEnd ? std::optional(BUVector3(1.0f) + vector(0.5f)) : std::nullopt,
                    .frames = frames(0, 255)};
                key.eScale = static_cast<DWKeyEncoding_e>(random() % 2);
            }
            frame.bones.push_back(key);
        }
        for (u8 uiMorph = 0; uiMorph < kAnimMorphs; ++uiMorph) {
            if (chance(25))
                frame.morphs.push_back({uiMorph, 0.01f * static_cast<float>(random() % 100), 0.5f,
                                        static_cast<u8>(random() % 8)});
        }
    }
    return out;
}

/// A slot's states, read as a slot reads: forward reads catch up, a step back starts over, and
/// with an index each read starts from the point that it gives.
struct Slot {
    // Points the reader's output at the slot's own arrays, sphere and pose. A Slot therefore has
    // to stay where it was built, since the pointers in a copy would still lead to the first one.
    Slot(std::span<const u8> keys, const ANKFSeekIndex* pSeek) : mKeys(keys), mpIndex(pSeek)
    {
        for (ANBoneKF& bone : mBones)
            bone.Reset();
        out.uiBonesMapCount = kAnimBones;
        out.puiBonesMap = mBonesMap;
        out.pCurBoneKF = mBones;
        out.uiMorphsMapCount = kAnimMorphs;
        out.puiMorphsMap = mMorphsMap;
        out.pCurMorphKF = mMorphs;
        out.pBSphereKF = &sphere;
        out.pBuffer = &pose.buffer;
    }

    void ReadTo(float fTime)
    {
        // The states keep only the latest keys and cannot be unwound, so an earlier time needs
        // offset 0 and cleared states together. Clearing one without the other would leave keys of
        // later records in an earlier pose.
        if (fTime < mfLast) {
            muiOffset = 0;
            for (ANBoneKF& bone : mBones)
                bone.Reset();
            for (ANMorphKF& morph : mMorphs)
                morph.Reset();
            sphere.Reset();
        }
        mfLast = fTime;
        if (mpIndex) {
            const u32 uiBefore = muiOffset;
            // The returned offset belongs with the states that Seek leaves in these arrays;
            // reading on from it with other states would miss the keys of the records skipped.
            muiOffset = mpIndex->Seek(
                fTime, muiOffset,
                {mBones, mBonesMap, kAnimBones, mMorphs, mMorphsMap, kAnimMorphs, &sphere});
            muiJumps += muiOffset != uiBefore;
        }
        // Pointer and size both count from the current offset, so they have to move together.
        const ANJobReadKF_IN in = {.fCurrentTime = fTime,
                                   .fFrameTime = kfFrame,
                                   .uiAnimResDataSize = static_cast<u32>(mKeys.size() - muiOffset),
                                   .pAnimResData = mKeys.data() + muiOffset,
                                   .uiAnimResDataOffset = muiOffset};
        out.fCurrentTime = fTime;
        // These flags carry requests in as well as results out, so those of the last read are
        // cleared first.
        out.uiReadOutFlags = {};
        ANJobsKF::JobReadKF(&in, out);
        muiOffset += out.uiOffsetChange;
    }

    std::span<const u8> mKeys;
    const ANKFSeekIndex* mpIndex;
    u32 muiOffset = 0;
    u32 muiJumps = 0;
    float mfLast = 0.0f;
    u8 mBonesMap[kAnimBones] = {0, 1, 255, 2, 3, 4}; // The object lacks the animation's bone 2.
    u8 mMorphsMap[kAnimMorphs] = {1, 255, 0};
    ANBoneKF mBones[kAnimBones];
    ANMorphKF mMorphs[kAnimMorphs];
    ANBSphereKF sphere;
    TestPose pose{5, 2};
    ANJobReadKF_OUT out;
};

TEST(KeyframeSeekIndex, ReadsFromItsPointsGiveTheStatesAndPoseOfReadingOnFromTheStart)
{
    for (const u32 uiSeed : {1u, 2u, 3u, 4u}) {
        const std::vector<DWKeyFrame> frames = RandomFrames(uiSeed);
        const DWBytes keys = DWKeyframes(frames);
        const BUOwned<ANKFSeekIndex> pIndex =
            ANKFSeekIndex::Build(keys.Span(), kfFrame, kAnimBones, kAnimMorphs);
        ASSERT_TRUE(pIndex) << uiSeed;
        EXPECT_EQ(pIndex->PointCount(), kRecords / ANKFSeekIndex::kMinRecordsApart);

        Slot plain(keys.Span(), nullptr), seeking(keys.Span(), pIndex.Get());
        std::mt19937 random(uiSeed);
        const float fEnd = frames.back().fTime + 0.3f;
        std::uniform_real_distribution<float> anyTime(-0.1f, fEnd);
        // Of every 15 reads, 5 go on by half a frame, 2 hit a record's exact time and 8 land
        // anywhere. The half step wins where both conditions hold, as at 7.
        for (u32 i = 0; i < 400; ++i) {
            // Jumps anywhere, steps on, and the very times of records.
            float fTime = anyTime(random);
            if (i % 3 == 1)
                fTime = plain.mfLast + kfFrame * 0.5f;
            else if (i % 5 == 2)
                fTime = frames[random() % frames.size()].fTime;
            plain.ReadTo(fTime);
            seeking.ReadTo(fTime);
            ASSERT_EQ(seeking.muiOffset, plain.muiOffset) << uiSeed << " at " << fTime;
            for (u32 b = 0; b < kAnimBones; ++b)
                ASSERT_TRUE(SameBits(seeking.mBones[b], plain.mBones[b])) << b << " at " << fTime;
            for (u32 m = 0; m < kAnimMorphs; ++m)
                ASSERT_TRUE(SameBits(seeking.mMorphs[m], plain.mMorphs[m])) << m << " at " << fTime;
            ASSERT_TRUE(SameBits(seeking.sphere, plain.sphere)) << fTime;
            // These are the object's five bones, not the animation's six. Transforms are compared
            // only where the pose has the bone.
            for (u32 b = 0; b < 5; ++b) {
                ASSERT_EQ(seeking.pose->HasBone(b), plain.pose->HasBone(b)) << b;
                if (plain.pose->HasBone(b)) {
                    ASSERT_TRUE(SameBits(seeking.pose->pTRS[b], plain.pose->pTRS[b])) << b;
                }
            }
            ASSERT_EQ(0,
                      std::memcmp(seeking.pose->pfMorphs, plain.pose->pfMorphs, 2 * sizeof(float)));
        }
        // An index that never moved the offset would pass all the comparisons above, as both slots
        // would then read alike.
        EXPECT_GT(seeking.muiJumps, 100u) << "the points were used, back and forward";
    }
}

TEST(KeyframeSeekIndex, ServesNoStreamThatItCannotShorten)
{
    std::vector<DWKeyFrame> frames = RandomFrames(5);
    // uiBones is the count handed to Build, not the number of bones in the stream; the last case
    // raises it to 2000 over ordinary frames.
    struct Case {
        const char* pszWhat;
        std::vector<DWKeyFrame> frames;
        u32 uiBones;
    };
    std::vector<DWKeyFrame> withCamera = frames;
    // A single camera value in one record of sixty is enough to rule the stream out.
    withCamera[40].camera = DWCameraKey{.fov = DWCameraValue{1.0f, 1.2f, 3.0f}};
    const Case cases[] = {
        {"camera keys, which the camera keeps outside the slot", withCamera, kAnimBones},
        {"fewer records than lie between two points",
         {frames.begin(), frames.begin() + ANKFSeekIndex::kMinRecordsApart - 1},
         kAnimBones},
        {"bones too many for one point's share of memory", frames, 2000},
    };
    for (const Case& c : cases) {
        const DWBytes keys = DWKeyframes(c.frames);
        EXPECT_FALSE(ANKFSeekIndex::Build(keys.Span(), kfFrame, c.uiBones, kAnimMorphs))
            << c.pszWhat;
    }
}

TEST(KeyframeSeekIndex, LeavesStatesAloneForMapsWiderThanItsOwn)
{
    const DWBytes keys = DWKeyframes(RandomFrames(6));
    const BUOwned<ANKFSeekIndex> pIndex =
        ANKFSeekIndex::Build(keys.Span(), kfFrame, kAnimBones - 1, kAnimMorphs);
    ASSERT_TRUE(pIndex);
    Slot slot(keys.Span(), nullptr);
    const ANBoneKF before = slot.mBones[0];
    // The index was built for five bones and the map has six. At 100 s every record is due, so a
    // seek that ignored the width would have reason to jump; instead the offset passed in comes
    // back.
    EXPECT_EQ(pIndex->Seek(100.0f, 0,
                           {slot.mBones, slot.mBonesMap, kAnimBones, slot.mMorphs, slot.mMorphsMap,
                            kAnimMorphs, &slot.sphere}),
              0u);
    EXPECT_TRUE(SameBits(slot.mBones[0], before));
}

} // namespace
