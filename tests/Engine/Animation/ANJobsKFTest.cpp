#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "BaseUtils/Math/BUPoseMath.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWBytes.h"
#include "PoseFixture.h"
#include "Support/MathMatchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr float kfFrame = 0.1f;
constexpr float kfTolerance = 1e-4f;
constexpr u32 kRecord1 = 136; // Where the records start, counted by hand below.
constexpr u32 kRecord2 = 160;
constexpr u32 kEnd = 172;

/// Every encoding of the stream, laid out byte by byte; the offsets are those of the comments.
DWBytes HandWrittenKeys()
{
    DWBytes out;
    // Record at 0 s: a sphere, a camera, five bones and a morph.
    out.F32(0.0f).U16(5).U8(0x3).U8(1).U32(kRecord1);      // 0
    out.F32(1).F32(2).F32(3).F32(4);                       // 12: sphere from
    out.F32(5).F32(6).F32(7).F32(8).F32(1.0f);             // 28: to, until 1 s
    out.U32(0x801).U32(0x2);                               // 48: field of view, far blur on only
    out.F32(kfHalfPi).F32(kfHalfPi).F32(1.0f);             // 56
    out.U8(0).U8(0).U16(0x020B);                           // 68: word: i16 translation, rotation
    out.S16(32767).S16(0).S16(-32767);                     // 72: from (10, 0, −10)
    out.S16(0).S16(16384).S16(0);                          // 78: to (0, 5, 0)
    out.S16(0).S16(0).S16(0).S16(32767);                   // 84: turned by nothing
    out.U8(0x5F).U8(1);                                    // 92: i8 translation with its end byte
    out.S8(127).S8(-127).S8(0).S8(0).S8(0).S8(127).S8(-1); // 94: a frame before its own time
    out.U8(0x7D).U8(2).Zeros(1);                           // 101: unit scale start, i16 end
    out.S16(16383).S16(32766).S16(8191).U8(255);           // 104: to (1, 2, 0.5) in 255 frames
    out.U8(0x04).U8(3);                                    // 111: keyed, but no channel
    out.U8(0).U8(9).Zeros(1).U16(0x0001).Zeros(2);         // 113: a bone that the object lacks
    out.F32(7).F32(8).F32(9);                              // 120
    out.U8(0).U8(10).U8(255).U8(100);                      // 132: morph from 1.55 to 0 in 1 s
    // Record at 0.5 s: the first bone turns 90° about y by 0.6 s.
    out.F32(0.5f).U16(1).U8(0).U8(0).U32(kRecord2);                  // 136
    out.U8(0x0A).U8(0).S16(0).S16(23170).S16(0).S16(23170).Zeros(2); // 148
    out.F32(0.5f).U16(0).U8(0).U8(255).U32(kEnd);                    // 160: the end
    return out;
}

/// Reads the stream into states for four bones and two morphs, which map onto an object's.
struct Decoder {
    explicit Decoder(std::span<const u8> keys) : mKeys(keys.begin(), keys.end())
    {
        out.uiBonesMapCount = 4;
        out.puiBonesMap = mBonesMap;
        out.pCurBoneKF = mBones;
        out.uiMorphsMapCount = 1;
        out.puiMorphsMap = mMorphsMap;
        out.pCurMorphKF = mMorphs;
        out.pBSphereKF = &sphere;
        out.pBuffer = &pose.buffer;
    }

    /// Reads what is due, then evaluates at that time.
    u32 ReadTo(float fTime)
    {
        const ANJobReadKF_IN in = {.fCurrentTime = fTime,
                                   .fFrameTime = kfFrame,
                                   .uiAnimResDataSize = static_cast<u32>(mKeys.size() - muiOffset),
                                   .pAnimResData = mKeys.data() + muiOffset,
                                   .uiAnimResDataOffset = muiOffset};
        out.fCurrentTime = fTime;
        out.uiOffsetChange = 0;
        ANJobsKF::JobReadKF(muiOffset < mKeys.size() ? &in : nullptr, out);
        muiOffset += out.uiOffsetChange;
        return out.uiOffsetChange;
    }
    void EvaluateAt(float fTime)
    {
        out.fCurrentTime = fTime;
        ANJobsKF::JobReadKF(nullptr, out);
    }

    const CMTransforms& Bone(u32 uiObjectBone) const { return pose.buffer.pTRS[uiObjectBone]; }

    std::vector<u8> mKeys;
    u32 muiOffset = 0;
    u8 mBonesMap[4] = {0, 1, 3, 4}; // The object's bone 2 is none of the animation's.
    u8 mMorphsMap[1] = {2};
    ANBoneKF mBones[4];
    ANMorphKF mMorphs[1];
    ANBSphereKF sphere;
    TestPose pose{5, 3};
    ANJobReadKF_OUT out;
};

float AngleDegrees(const BUQuaternion& q)
{
    return BURadToDeg(2.0f * std::atan2(Length(q.XYZ()), q.w));
}

TEST(KeyframeStream, DecodesEveryEncodingAsWrittenByHand)
{
    const DWBytes keys = HandWrittenKeys();
    ASSERT_EQ(keys.Size(), kEnd);
    Decoder decoder(keys);

    EXPECT_EQ(decoder.ReadTo(-0.1f), 0u) << "the first record lies in the future";
    EXPECT_EQ(decoder.ReadTo(0.0f), kRecord1) << "a record of the current time is read";
    EXPECT_EQ(decoder.out.uiReadOutFlags & ~kANReadOut_Done,
              kANReadOut_FOV | kANReadOut_NearBlurOff | kANReadOut_FarBlurOn);
    const ANCameraKFParams& fov = decoder.out.pCameraKF[kANCameraChannel_FOV];
    EXPECT_EQ(fov.fStart, kfHalfPi);
    EXPECT_EQ(fov.fEndTime, 1.0f);
    EXPECT_EQ(decoder.sphere.uiFlags, kANBSphereKF_Read | kANBSphereKF_Interpolate);
    EXPECT_THAT(decoder.sphere.end, IsNear(BUSphere{{5, 6, 7}, 8}));
    EXPECT_EQ(decoder.sphere.fEndTime, 1.0f);

    // i16 32767 is 10; i8 127 is 0.05, shown at once since its key ends before it starts.
    EXPECT_THAT(decoder.Bone(0).trans, IsNear({10, 0, -10}, kfTolerance));
    EXPECT_THAT(decoder.Bone(0).rot, IsNear(BUQuaternion::Identity(), kfTolerance));
    EXPECT_THAT(decoder.Bone(1).trans, IsNear({0, 0, 0.05f}, 1e-6f));
    EXPECT_THAT(decoder.Bone(3).scale, IsNear({1, 1, 1}));
    EXPECT_THAT(decoder.Bone(4), IsNear(CMTransforms::Identity())) << "keyed, but no channel";
    EXPECT_FALSE(decoder.pose->HasBone(2));
    EXPECT_EQ(decoder.pose->uiFirstUsedBone, 0u);
    EXPECT_EQ(decoder.pose->uiLastUsedBone, 4u);
    EXPECT_NEAR(decoder.pose->pfMorphs[2], 1.55f, 1e-6f) << "morph code 255";
    EXPECT_EQ(decoder.pose->pfMorphs[0], kfMorphNotSet);

    decoder.EvaluateAt(0.05f);
    EXPECT_THAT(decoder.Bone(0).trans, IsNear({5, 2.5f, -5}, 1e-3f)) << "halfway to its end";
    decoder.EvaluateAt(12.75f);
    EXPECT_THAT(decoder.Bone(3).scale, IsNear({1, 1.5f, 0.75f}, 1e-3f)) << "255 frames long";

    EXPECT_EQ(decoder.ReadTo(0.55f), kRecord2 - kRecord1);
    EXPECT_NEAR(AngleDegrees(decoder.Bone(0).rot), 45.0f, 0.01f) << "from the last start";
    EXPECT_THAT(decoder.Bone(0).trans, IsNear({0, 5, 0}, 1e-3f)) << "a channel left alone";
    EXPECT_NEAR(decoder.pose->pfMorphs[2], 1.55f * 0.45f, 1e-5f);
    EXPECT_EQ(decoder.ReadTo(5.0f), 0u) << "the end record is never consumed";
    EXPECT_NEAR(AngleDegrees(decoder.Bone(0).rot), 90.0f, 0.01f);
}

TEST(KeyframeStream, ACutAnywhereFailsCleanly)
{
    const DWBytes keys = HandWrittenKeys();
    EXPECT_EQ(ANJobsKF::Validate(keys), nullptr);
    for (u32 uiCut = 0; uiCut < kEnd; ++uiCut) {
        // A buffer of exactly that size, so that a read past it shows under the sanitizers.
        const std::vector<u8> cut(keys.Span().begin(), keys.Span().begin() + uiCut);
        const bool bBoundary = uiCut == 0 || uiCut == kRecord1 || uiCut == kRecord2;
        EXPECT_EQ(ANJobsKF::Validate(cut) == nullptr, bBoundary) << uiCut;

        Decoder decoder(cut);
        decoder.ReadTo(10.0f);
        const u32 uiWhole = uiCut >= kRecord2 ? kRecord2 : uiCut >= kRecord1 ? kRecord1 : 0;
        EXPECT_EQ(decoder.muiOffset, uiWhole) << "only whole records are consumed, at " << uiCut;
    }
}

template <class Value>
bool Same(const ANChannelKF<Value>& a, const ANChannelKF<Value>& b)
{
    return a.init == b.init && a.slope == b.slope && a.fInitTime == b.fInitTime &&
           a.fEndTime == b.fEndTime;
}

bool Same(const ANBoneKF& a, const ANBoneKF& b)
{
    return a.uiFlags == b.uiFlags && Same(a.trans, b.trans) && Same(a.rot, b.rot) &&
           Same(a.scale, b.scale);
}

TEST(KeyframeStream, ReadsTheSameWhereverTheBufferEnds)
{
    // Bones far from the buffer's end are read with one bounds check for the record, those near
    // it with one for each value: with room after the end record, every bone takes the first way.
    const DWBytes keys = HandWrittenKeys();
    std::vector<u8> padded(keys.Span().begin(), keys.Span().end());
    padded.resize(padded.size() + 128);
    Decoder tight(keys), roomy(padded);
    for (const float fTime : {0.0f, 0.55f, 5.0f}) {
        EXPECT_EQ(tight.ReadTo(fTime), roomy.ReadTo(fTime)) << fTime;
        for (u32 i = 0; i < std::size(tight.mBones); ++i)
            EXPECT_TRUE(Same(tight.mBones[i], roomy.mBones[i])) << "bone " << i << " at " << fTime;
    }
}

TEST(KeyframeStream, AReaderWithoutASpherePassesOverTheSphereSection)
{
    // Mouth shapes read with no sphere state; the first record carries one all the same.
    const DWBytes keys = HandWrittenKeys();
    Decoder decoder(keys);
    decoder.out.pBSphereKF = nullptr;
    EXPECT_EQ(decoder.ReadTo(0.0f), kRecord1);
    EXPECT_THAT(decoder.Bone(0).trans, IsNear({10, 0, -10}, kfTolerance));
    EXPECT_NEAR(decoder.pose->pfMorphs[2], 1.55f, 1e-6f);
}

/// A channel's value at a time, worked out on its own.
template <class Value>
Value ChannelAt(const ANChannelKF<Value>& channel, bool bHasEnd, float fTime)
{
    if (!bHasEnd)
        return channel.init;
    if (channel.fInitTime <= fTime && fTime < channel.fEndTime) {
        const float fT = (fTime - channel.fInitTime) / (channel.fEndTime - channel.fInitTime);
        if (fT < 1.0f)
            return channel.init + (channel.slope - channel.init) * fT;
    }
    return channel.slope;
}

BUQuaternion RotationAt(const ANRotationKF& channel, bool bHasEnd, float fTime)
{
    if (bHasEnd && channel.fInitTime <= fTime && fTime < channel.fEndTime) {
        const float fT = (fTime - channel.fInitTime) / (channel.fEndTime - channel.fInitTime);
        if (fT < 1.0f)
            return BUPoseMath::Plain::BlendRotation(channel.init, channel.slope, fT);
    }
    return bHasEnd ? channel.slope : channel.init;
}

// Channels keyed in one record share their interval, as do bones keyed together, and the
// evaluation may lean on that; each bone must still come out as its own channels give it. The
// intervals here repeat, differ only in their start or their end, or in the sign of a zero,
// have no length, go backwards, and hold the time, end at it or begin after it.
TEST(KeyframeStream, EachBoneIsEvaluatedFromItsOwnIntervals)
{
    constexpr u32 kBones = 70;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float afTimes[] = {0.0f, -0.0f, 0.25f, 0.5f, 0.5f + 1e-7f, 0.75f, 1.0f, 2.0f};
    std::uniform_int_distribution<u32> pick(0, std::size(afTimes) - 1);
    // Zeros of both signs, where a fraction of −0 rather than +0 shows.
    const auto Vector = [&] {
        return random() % 4 == 0 ? BUVector3(0.0f, -0.0f, 0.0f)
                                 : BUVector3(unit(random), unit(random), unit(random));
    };
    const auto Turn = [&] {
        return BUQuaternion::FromAxisAngle(Normalized(BUVector3(unit(random), unit(random), 1.0f)),
                                           3.0f * unit(random));
    };
    for (u32 uiRound = 0; uiRound < 200; ++uiRound) {
        std::vector<ANBoneKF> bones(kBones);
        std::vector<u8> map(kBones);
        TestPose pose(kBones);
        float fInit = afTimes[pick(random)], fEnd = afTimes[pick(random)];
        for (u32 i = 0; i < kBones; ++i) {
            map[i] = static_cast<u8>(i);
            ANBoneKF& bone = bones[i];
            bone.uiFlags = kANBoneKF_HasData;
            for (const ANBoneKFFlags_e uiEnd :
                 {kANBoneKF_TransEnd, kANBoneKF_RotEnd, kANBoneKF_ScaleEnd}) {
                if (random() % 5 != 0)
                    bone.uiFlags |= uiEnd;
            }
            // Mostly the interval of the channel before, as a clip's records make them.
            const auto Interval = [&](auto& channel) {
                if (random() % 4 == 0)
                    fInit = afTimes[pick(random)];
                if (random() % 4 == 0)
                    fEnd = afTimes[pick(random)];
                channel.fInitTime = fInit;
                channel.fEndTime = fEnd;
            };
            bone.trans = {{Vector(), Vector()}};
            Interval(bone.trans);
            bone.rot = {{Turn(), Turn()}};
            Interval(bone.rot);
            bone.scale = {{Vector(), Vector()}};
            Interval(bone.scale);
        }
        ANJobReadKF_OUT out;
        out.uiBonesMapCount = kBones;
        out.puiBonesMap = map.data();
        out.pCurBoneKF = bones.data();
        out.pBuffer = &pose.buffer;
        out.fCurrentTime = afTimes[pick(random)];
        ANJobsKF::JobUpdateBuf(out);
        for (u32 i = 0; i < kBones; ++i) {
            const ANBoneKF& bone = bones[i];
            const CMTransforms expected = {
                ChannelAt(bone.trans, bone.uiFlags & kANBoneKF_TransEnd, out.fCurrentTime),
                RotationAt(bone.rot, bone.uiFlags & kANBoneKF_RotEnd, out.fCurrentTime),
                ChannelAt(bone.scale, bone.uiFlags & kANBoneKF_ScaleEnd, out.fCurrentTime)};
            ASSERT_TRUE(SameBits(pose->pTRS[i], expected))
                << "round " << uiRound << ", bone " << i << " at " << out.fCurrentTime;
        }
    }
}

TEST(KeyframeStream, WithoutWeightTheRecordsAreReadButThePoseIsLeft)
{
    const DWBytes keys = HandWrittenKeys();
    Decoder decoder(keys);
    decoder.out.uiReadOutFlags = kANReadOut_ReadOnly;
    EXPECT_EQ(decoder.ReadTo(0.0f), kRecord1);
    EXPECT_FALSE(ANJobsBlend::HasContent(decoder.pose.buffer));
    EXPECT_TRUE(decoder.mBones[0].uiFlags & kANBoneKF_HasData);
}

TEST(KeyframeStream, MoreMorphsThanThePoseHoldsLeavesEveryMorphUnset)
{
    const DWBytes keys = HandWrittenKeys();
    Decoder decoder(keys);
    TestPose small(5, 0);
    decoder.out.pBuffer = &small.buffer;
    decoder.ReadTo(0.0f);
    EXPECT_TRUE(ANJobsBlend::HasContent(small.buffer));

    decoder.pose->pfMorphs[0] = 0.5f;
    decoder.out.pBuffer = &decoder.pose.buffer;
    decoder.out.uiMorphsMapCount = 4; // Three morphs in the pose.
    const u8 map[4] = {2, 255, 255, 255};
    decoder.out.puiMorphsMap = map;
    decoder.EvaluateAt(0.0f);
    EXPECT_EQ(decoder.pose->pfMorphs[0], kfMorphNotSet);
    EXPECT_EQ(decoder.pose->pfMorphs[2], kfMorphNotSet);
}

TEST(KeyframeStream, TheWriterEncodesAsWrittenByHand)
{
    DWKeyFrame first = {.fTime = 0.0f,
                        .sphere = DWSphereKey{{{1, 2, 3}, 4}, {{5, 6, 7}, 8}, 1.0f},
                        .camera = DWCameraKey{.fov = DWCameraValue{kfHalfPi, kfHalfPi, 1.0f},
                                              .bNearBlur = false,
                                              .bFarBlur = true}};
    first.bones.push_back(
        {.uiBone = 0,
         .translation = DWChannelKey<BUVector3>{{{10, 0, -10}}, {{0, 5.0002f, 0}}},
         .rotation = DWChannelKey<BUQuaternion>{{BUQuaternion::Identity()}},
         .eTranslation = kDWKeys_I16});
    first.bones.push_back(
        {.uiBone = 1,
         .translation = DWChannelKey<BUVector3>{{{0.05f, -0.05f, 0}}, {{0, 0, 0.05f}}, -1},
         .eTranslation = kDWKeys_I8});
    first.bones.push_back({.uiBone = 2,
                           .scale = DWChannelKey<BUVector3>{{{1, 1, 1}}, {{1, 2, 0.49997f}}, 255},
                           .eScale = kDWKeys_I16,
                           .bUnitScaleStart = true});
    first.bones.push_back({.uiBone = 3});
    first.bones.push_back(
        {.uiBone = 9, .translation = DWChannelKey<BUVector3>{{{7, 8, 9}}}, .bLongHeader = true});
    first.morphs.push_back({.uiMorph = 0, .fStart = 1.55f, .fEnd = 0.0f, .uiFrames = 10});

    const float fTurn = 23170.0f / 32767.0f;
    DWKeyFrame second = {.fTime = 0.5f};
    second.bones.push_back(
        {.uiBone = 0, .rotation = DWChannelKey<BUQuaternion>{{}, {{0, fTurn, 0, fTurn}}}});

    const DWBytes written = DWKeyframes({first, second});
    const DWBytes byHand = HandWrittenKeys();
    EXPECT_TRUE(std::ranges::equal(written.Span().first(kEnd), byHand.Span().first(kEnd)));
    EXPECT_THROW(DWKeyframes({{.bones = {{.translation = DWChannelKey<BUVector3>{{{0.1f, 0, 0}}},
                                          .eTranslation = kDWKeys_I8}}}}),
                 std::invalid_argument);
}

} // namespace
