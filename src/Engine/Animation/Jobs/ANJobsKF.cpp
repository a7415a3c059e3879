#include "Engine/Animation/Jobs/ANJobsKF.h"

#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/Animation/Jobs/ANKeyframeFormat.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Platform/Assert.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

using namespace ANKeyframeFormat;

struct CameraChannel {
    u32 uiMask;
    ANCameraChannel_e eChannel;
    ANReadOutFlags_e uiReadFlag; ///< None for a channel that is passed over.
};

/// In the order in which their records follow each other.
constexpr CameraChannel kCameraChannels[] = {
    {kCamera_FOV, kANCameraChannel_FOV, kANReadOut_FOV},
    {kCamera_HDRExposure, kANCameraChannel_HDRExposure, {}},
    {kCamera_HDRThreshold, kANCameraChannel_HDRThreshold, kANReadOut_HDRThreshold},
    {kCamera_FocalDistance, kANCameraChannel_FocalDistance, kANReadOut_FocalDistance},
    {kCamera_FocusLength, kANCameraChannel_FocusLength, kANReadOut_FocusLength},
    {kCamera_FocusFade, kANCameraChannel_FocusFade, kANReadOut_FocusFade},
    {kCamera_CoCRadius, kANCameraChannel_CoCRadius, kANReadOut_CoCRadius},
};

// The readers below run for every key of every bone, so they are inlined whole and check the
// bounds once for each value: the compiler then keeps the values in registers.

/// `N` values of the stream, each turned into a float by `decode`; zeros if it is cut short.
template <class Stored, u32 N, class Stream, class Decode>
[[gnu::always_inline]] inline std::array<float, N> ReadValues(Stream& in, Decode decode)
{
    in.Align(sizeof(Stored));
    std::array<float, N> afValues = {};
    if (const u8* pBytes = in.Take(N * sizeof(Stored))) {
        for (u32 i = 0; i < N; ++i)
            afValues[i] = decode(LoadBigEndian<Stored>(pBytes + i * sizeof(Stored)));
    }
    return afValues;
}

template <class Stream>
[[gnu::always_inline]] inline BUVector3 ReadF32x3(Stream& in)
{
    const auto af = ReadValues<float, 3>(in, [](float f) { return f; });
    return {af[0], af[1], af[2]};
}

template <class Int, class Stream>
[[gnu::always_inline]] inline BUVector3 ReadQuantised3(Stream& in, float fStep)
{
    const auto af =
        ReadValues<Int, 3>(in, [fStep](Int i) { return static_cast<float>(i) * fStep; });
    return {af[0], af[1], af[2]};
}

template <class Stream>
[[gnu::always_inline]] inline BUVector3 ReadScale(Stream& in, u32 uiWord)
{
    return uiWord & kScale_I16 ? ReadQuantised3<s16>(in, kfScaleStep) : ReadF32x3(in);
}

template <class Stream>
[[gnu::always_inline]] inline BUVector3 ReadTranslation(Stream& in, u32 uiWord)
{
    if (uiWord & kTrans_I8)
        return ReadQuantised3<s8>(in, kfTransStepI8);
    return uiWord & kTrans_I16 ? ReadQuantised3<s16>(in, kfTransStepI16) : ReadF32x3(in);
}

template <class Stream>
[[gnu::always_inline]] inline BUQuaternion ReadRotation(Stream& in)
{
    const auto af = ReadValues<s16, 4>(in, [](s16 i) { return static_cast<float>(i) * kfRotStep; });
    return {af[0], af[1], af[2], af[3]};
}

/// A key's end: a frame count after its own time, or one frame without the byte.
template <class Count, class Stream>
[[gnu::always_inline]] inline float ReadEndTime(Stream& in, bool bHasByte, float fTime,
                                                float fFrameTime)
{
    const float fFrames = bHasByte ? static_cast<float>(in.template Read<Count>()) : 1.0f;
    return fTime + fFrames * fFrameTime;
}

struct ChannelKey {
    bool bStart;
    bool bEnd;
};

/// Keys chain: a key without a start value starts where the last one ended.
template <class Value>
void SetChannel(ANChannelKF<Value>& channel, ANBoneKFFlags_e& uiBoneFlags, ANBoneKFFlags_e uiHasEnd,
                ChannelKey key, const Value& start, const Value& end, float fTime, float fEndTime)
{
    if (key.bStart)
        channel.init = start;
    else if (uiBoneFlags & uiHasEnd)
        channel.init = channel.slope;
    if (key.bEnd) {
        channel.slope = end;
        uiBoneFlags |= uiHasEnd;
    } else {
        uiBoneFlags &= ~uiHasEnd;
    }
    channel.fInitTime = fTime;
    channel.fEndTime = fEndTime;
}

/// The channel word that a bone header's flags stand for.
constexpr u32 ExpandChannelWord(u8 uiFlags)
{
    const u32 uiBits = (uiFlags >> 2) & 0x1F;
    switch (uiFlags & 0x3) {
    case kBoneChannel_Scale: return uiBits << 4;
    case kBoneChannel_Rotation: return (uiBits & 0x7) << 9;
    case kBoneChannel_Translation: return (uiBits & 0xF) | ((uiBits & 0x10) << 9);
    default: return 0;
    }
}

/// ExpandChannelWord for every header, so that a record's shape costs one load.
constexpr std::array<u16, 256> kChannelWords = [] {
    std::array<u16, 256> auiWords = {};
    for (u32 i = 0; i < auiWords.size(); ++i)
        auiWords[i] = static_cast<u16>(ExpandChannelWord(static_cast<u8>(i)));
    return auiWords;
}();

/// A position in a bone's record that holds at least the largest record there can be, so that
/// its reads need no checks; the stream around it checks the rest.
class ANKFCursor {
public:
    /// A flag-word header, a channel word, and each channel with both values in its widest
    /// encoding, its alignment and its end-time byte.
    static constexpr u32 kMaxBoneRecordSize = 2 + 1 + 2 + (3 + 12 + 12 + 1) * 2 + (1 + 8 + 8 + 1);

    ANKFCursor(const u8* pBase, u32 uiPosition) : mpBase(pBase), muiPos(uiPosition) {}

    void Align(u32 uiAlignment) { muiPos = (muiPos + uiAlignment - 1) & ~(uiAlignment - 1); }
    template <class T>
    T Read()
    {
        return LoadBigEndian<T>(Take(sizeof(T)));
    }
    [[nodiscard]] const u8* Take(u32 uiSize)
    {
        muiPos += uiSize;
        return mpBase + muiPos - uiSize;
    }
    [[nodiscard]] u32 Position() const { return muiPos; }

private:
    const u8* mpBase;
    u32 muiPos;
};

/// One bone's record, after its header.
template <class Stream>
[[gnu::always_inline]] inline void ReadBoneChannels(Stream& in, u8 uiFlags, float fTime,
                                                    float fFrameTime, ANBoneKF& bone)
{
    u32 uiWord = kChannelWords[uiFlags];
    if (uiFlags == 0) {
        in.Align(2);
        uiWord = in.template Read<u16>();
    }
    ANJobsKF::JobReadKFBoneScaling(in, uiWord, fTime, fFrameTime, bone);
    ANJobsKF::JobReadKFBoneTranslation(in, uiWord, fTime, fFrameTime, bone);
    ANJobsKF::JobReadKFBoneRotation(in, uiWord, fTime, fFrameTime, bone);
}

/// How far a time has gone through the interval of a channel's key: the fraction where the time
/// lies inside it and short of its end, and anything from 1 on (or not a number) where it does
/// not. The channels that one record keys share their interval, and so do the bones that a clip
/// keys together, so the last interval's fraction is kept: the same bits give the same division.
class ProgressCache {
public:
    explicit ProgressCache(float fTime) : mfTime(fTime) {}

    template <class Value>
    [[gnu::always_inline]] float Of(const ANChannelKF<Value>& channel)
    {
        static_assert(offsetof(ANChannelKF<Value>, fEndTime) ==
                      offsetof(ANChannelKF<Value>, fInitTime) + sizeof(float));
        u64 uiInterval;
        std::memcpy(&uiInterval, &channel.fInitTime, sizeof(uiInterval));
        if (uiInterval != muiInterval) {
            muiInterval = uiInterval;
            mfProgress = 1.0f;
            if (channel.fInitTime <= mfTime && mfTime < channel.fEndTime)
                mfProgress = ANJobsKF::LinearInterpolation(mfTime, channel.fInitTime,
                                                           channel.fEndTime - channel.fInitTime);
        }
        return mfProgress;
    }

private:
    float mfTime;
    // To begin with, the interval from 0 to 0, which no time lies inside.
    u64 muiInterval = 0;
    float mfProgress = 1.0f;
};

/// A channel's value: its key's without an end; else between its key and its end, or the end
/// once the interval is over or has no length.
template <class Value>
[[gnu::always_inline]] inline Value EvaluateChannel(const ANChannelKF<Value>& channel, bool bHasEnd,
                                                    ProgressCache& progress)
{
    if (!bHasEnd)
        return channel.init;
    const float fT = progress.Of(channel);
    if (fT < 1.0f)
        return channel.init + (channel.slope - channel.init) * fT;
    return channel.slope;
}

/// As EvaluateChannel, for a rotation: between its keys it takes the short way round and is
/// normalised as the writer puts it in place.
[[gnu::always_inline]] inline void EvaluateRotation(const ANRotationKF& channel, bool bHasEnd,
                                                    ProgressCache& progress, BUQuaternion& dest,
                                                    BUPoseMath::RotationWriter& rotations)
{
    if (bHasEnd) {
        const float fT = progress.Of(channel);
        if (fT < 1.0f) {
            rotations.Put(
                dest, BUPoseMath::BlendRotationUnnormalised(channel.init, channel.slope, fT), true);
            return;
        }
    }
    rotations.Put(dest, bHasEnd ? channel.slope : channel.init, false);
}

/// One bone's pose at a time. The rotation may reach the pose only when the writer flushes.
[[gnu::always_inline]] inline void EvaluateBone(const ANBoneKF& bone, CMTransforms& trs,
                                                ProgressCache& progress,
                                                BUPoseMath::RotationWriter& rotations)
{
    BUPrefetch(&trs + 1);
    trs.trans = EvaluateChannel(bone.trans, bone.uiFlags & kANBoneKF_TransEnd, progress);
    EvaluateRotation(bone.rot, bone.uiFlags & kANBoneKF_RotEnd, progress, trs.rot, rotations);
    trs.scale = EvaluateChannel(bone.scale, bone.uiFlags & kANBoneKF_ScaleEnd, progress);
}

} // namespace

void ANJobsKF::JobReadKF(const ANJobReadKF_IN* pIn, ANJobReadKF_OUT& out)
{
    if (pIn)
        out.uiOffsetChange = ReadRecords(*pIn, out).uiConsumed;
    if (!(out.uiReadOutFlags & kANReadOut_ReadOnly))
        JobUpdateBuf(out);
    out.uiReadOutFlags |= kANReadOut_Done;
}

ANJobsKF::ReadResult ANJobsKF::ReadRecords(const ANJobReadKF_IN& in, ANJobReadKF_OUT& out,
                                           u32 uiMaxRecords)
{
    const u32 uiStart = in.uiAnimResDataOffset;
    ANKFStream stream(in.pAnimResData - uiStart, uiStart, uiStart + in.uiAnimResDataSize);
    u32 uiConsumed = 0;
    for (u32 uiRecord = 0;; ++uiRecord) {
        if (uiRecord == uiMaxRecords)
            return {uiConsumed, ReadStop::Future};
        if (stream.Remaining() < kFrameHeaderSize)
            return {uiConsumed, stream.Remaining() == 0 ? ReadStop::Exhausted : ReadStop::Short};
        const float fTime = stream.Read<float>();
        const u16 uiBoneCount = stream.Read<u16>();
        const u8 uiFlags = stream.Read<u8>();
        const u8 uiMorphCount = stream.Read<u8>();
        stream.Skip(sizeof(u32)); // The offset of the next record, which follows anyway.
        if (uiMorphCount == kEndRecord)
            return {uiConsumed, ReadStop::End};
        if (!(fTime <= in.fCurrentTime))
            return {uiConsumed, ReadStop::Future};

        if (uiFlags & kFrame_Sphere)
            JobReadKFBSphere(stream, fTime, out);
        if (uiFlags & kFrame_Camera)
            JobReadKFCamera(stream, fTime, out);
        JobReadKFBones(stream, uiBoneCount, fTime, in.fFrameTime, out);
        JobReadKFMorphs(stream, uiMorphCount, fTime, in.fFrameTime, out);
        // A record cut short is not consumed; the stream was checked when it loaded.
        if (!stream.Ok())
            return {uiConsumed, ReadStop::Short};
        uiConsumed = stream.Position() - uiStart;
    }
}

const char* ANJobsKF::Validate(std::span<const u8> buffer)
{
    if (buffer.size() > std::numeric_limits<u32>::max() / 2)
        return "the keys are too long";
    ANBSphereKF sphere;
    ANJobReadKF_OUT out;
    out.pBSphereKF = &sphere;
    const ANJobReadKF_IN in = {.fCurrentTime = std::numeric_limits<float>::infinity(),
                               .uiAnimResDataSize = static_cast<u32>(buffer.size()),
                               .pAnimResData = buffer.data()};
    const ReadResult result = ReadRecords(in, out);
    if (result.eStop != ReadStop::Short)
        return nullptr;
    return buffer.size() - result.uiConsumed < kFrameHeaderSize
               ? "the keys end inside a record's header"
               : "a record of keys is cut short";
}

void ANJobsKF::JobReadKFBSphere(ANKFStream& in, float fTime, ANJobReadKF_OUT& out)
{
    BUSphere spheres[2];
    for (BUSphere& sphere : spheres) {
        sphere.mOrigin = ReadF32x3(in);
        sphere.mfRadius = in.Read<float>();
    }
    const float fEndTime = in.Read<float>();
    // A reader that keeps no sphere, such as a voice line's mouth shapes, passes over it.
    if (!out.pBSphereKF)
        return;
    ANBSphereKF& state = *out.pBSphereKF;
    state.init = spheres[0];
    state.end = spheres[1];
    state.fInitTime = fTime;
    state.fEndTime = fEndTime;
    state.uiFlags |= kANBSphereKF_Read | kANBSphereKF_Interpolate;
}

void ANJobsKF::JobReadKFCamera(ANKFStream& in, float fTime, ANJobReadKF_OUT& out)
{
    const u32 uiMask = in.Read<u32>();
    if (uiMask & kCamera_BlurSwitches) {
        const u32 uiBlur = in.Read<u32>();
        out.uiReadOutFlags |= uiBlur & kBlur_Near ? kANReadOut_NearBlurOn : kANReadOut_NearBlurOff;
        out.uiReadOutFlags |= uiBlur & kBlur_Far ? kANReadOut_FarBlurOn : kANReadOut_FarBlurOff;
    }
    for (const CameraChannel& channel : kCameraChannels) {
        if (!(uiMask & channel.uiMask))
            continue;
        ANCameraKFParams params;
        JobReadKFCameraChannel(in, fTime, params);
        if (channel.uiReadFlag) {
            out.pCameraKF[channel.eChannel] = params;
            out.uiReadOutFlags |= channel.uiReadFlag;
        }
    }
}

void ANJobsKF::JobReadKFCameraChannel(ANKFStream& in, float fTime, ANCameraKFParams& channel)
{
    channel.fStart = in.Read<float>();
    channel.fEnd = in.Read<float>();
    channel.fStartTime = fTime;
    channel.fEndTime = in.Read<float>();
}

void ANJobsKF::JobReadKFBones(ANKFStream& in, u32 uiCount, float fTime, float fFrameTime,
                              ANJobReadKF_OUT& out)
{
    // Bones that the object lacks are read into one state, which nothing evaluates. The loader
    // checks streams on its own thread.
    static thread_local ANBoneKF sUnmapped;

    // The states' writes could alias the output's fields as far as the compiler knows, so these
    // are read once here rather than once for each bone.
    const u32 uiMapCount = out.uiBonesMapCount;
    const u8* const puiMap = out.puiBonesMap;
    ANBoneKF* const pBones = out.pCurBoneKF;
    const auto State = [&](u8 uiBone) -> ANBoneKF& {
        const bool bMapped = uiBone < uiMapCount && puiMap[uiBone] != 255;
        ANBoneKF& bone = bMapped ? pBones[uiBone] : sUnmapped;
        bone.uiFlags |= kANBoneKF_HasData;
        return bone;
    };
    for (u32 i = 0; i < uiCount && in.Ok(); ++i) {
        // Most records lie well inside the stream: one check covers the header and all the reads
        // of the record, and the position stays in a register.
        if (in.Has(2 + ANKFCursor::kMaxBoneRecordSize)) {
            ANKFCursor cursor(in.Base(), in.Position());
            const u8 uiFlags = cursor.Read<u8>();
            ANBoneKF& bone = State(cursor.Read<u8>());
            ReadBoneChannels(cursor, uiFlags, fTime, fFrameTime, bone);
            in.Skip(cursor.Position() - in.Position());
        } else {
            const u8 uiFlags = in.Read<u8>();
            ANBoneKF& bone = State(in.Read<u8>());
            ReadBoneChannels(in, uiFlags, fTime, fFrameTime, bone);
        }
    }
    in.Align(4);
}

template <class Stream>
void ANJobsKF::JobReadKFBoneScaling(Stream& in, u32 uiWord, float fTime, float fFrameTime,
                                    ANBoneKF& bone)
{
    const ChannelKey key = {(uiWord & kScale_Start) != 0, (uiWord & kScale_End) != 0};
    if (!key.bStart && !key.bEnd)
        return;
    BUVector3 vStart(1.0f);
    if (key.bStart && !(uiWord & kScale_UnitStart))
        vStart = ReadScale(in, uiWord);
    const BUVector3 vEnd = key.bEnd ? ReadScale(in, uiWord) : vStart;
    const float fEndTime = ReadEndTime<u8>(in, uiWord & kScale_EndTime, fTime, fFrameTime);
    SetChannel(bone.scale, bone.uiFlags, kANBoneKF_ScaleEnd, key, vStart, vEnd, fTime, fEndTime);
}

template <class Stream>
void ANJobsKF::JobReadKFBoneTranslation(Stream& in, u32 uiWord, float fTime, float fFrameTime,
                                        ANBoneKF& bone)
{
    const ChannelKey key = {(uiWord & kTrans_Start) != 0, (uiWord & kTrans_End) != 0};
    if (!key.bStart && !key.bEnd)
        return;
    const BUVector3 vStart = key.bStart ? ReadTranslation(in, uiWord) : kvZero;
    const BUVector3 vEnd = key.bEnd ? ReadTranslation(in, uiWord) : kvZero;
    const float fEndTime = ReadEndTime<s8>(in, uiWord & kTrans_EndTime, fTime, fFrameTime);
    SetChannel(bone.trans, bone.uiFlags, kANBoneKF_TransEnd, key, vStart, vEnd, fTime, fEndTime);
}

template <class Stream>
void ANJobsKF::JobReadKFBoneRotation(Stream& in, u32 uiWord, float fTime, float fFrameTime,
                                     ANBoneKF& bone)
{
    const ChannelKey key = {(uiWord & kRot_Start) != 0, (uiWord & kRot_End) != 0};
    if (!key.bStart && !key.bEnd)
        return;
    const BUQuaternion qStart = key.bStart ? ReadRotation(in) : BUQuaternion::Identity();
    const BUQuaternion qEnd = key.bEnd ? ReadRotation(in) : BUQuaternion::Identity();
    const float fEndTime = ReadEndTime<s8>(in, uiWord & kRot_EndTime, fTime, fFrameTime);
    SetChannel(bone.rot, bone.uiFlags, kANBoneKF_RotEnd, key, qStart, qEnd, fTime, fEndTime);
}

void ANJobsKF::JobReadKFMorphs(ANKFStream& in, u32 uiCount, float fTime, float fFrameTime,
                               ANJobReadKF_OUT& out)
{
    constexpr u32 kRecordSize = 4;
    if (out.uiMorphsMapCount == 0) {
        in.Skip(uiCount * kRecordSize);
        return;
    }
    for (u32 i = 0; i < uiCount; ++i) {
        const u8 uiMorph = in.Read<u8>();
        const u8 uiFrames = in.Read<u8>();
        const int iStart = in.Read<u8>();
        const int iEnd = in.Read<u8>();
        if (uiMorph >= out.uiMorphsMapCount || out.puiMorphsMap[uiMorph] == 255)
            continue;
        ANMorphKF& morph = out.pCurMorphKF[uiMorph];
        morph.fInitValue = static_cast<float>(iStart - kiMorphZero) * kfMorphStep;
        morph.fEndValue = static_cast<float>(iEnd - kiMorphZero) * kfMorphStep;
        morph.fInitTime = fTime;
        morph.fEndTime = fTime + static_cast<float>(uiFrames) * fFrameTime;
        morph.uiMorphFlags = kANMorphKF_HasData | kANMorphKF_HasEnd;
    }
}

void ANJobsKF::JobUpdateBuf(ANJobReadKF_OUT& out)
{
    // The cue that pushes the job gives it a pose, and states for each mapped bone and morph.
    BUAssert(out.pBuffer && (!out.puiBonesMap || out.pCurBoneKF) &&
             (!out.puiMorphsMap || out.pCurMorphKF));
    ANAnimBuffer& buffer = *out.pBuffer;
    const float fTime = out.fCurrentTime;

    if (out.puiBonesMap) {
        buffer.uiBufferFlags |= kANBufferFlag_HasContent;
        u32 uiFirst = out.uiBonesMapCount;
        u32 uiLast = 0;
        BUPoseMath::RotationWriter rotations;
        ProgressCache progress(fTime);
        // The pose's flag bytes could alias anything as far as the compiler knows: what the loop
        // reads of the output and the pose is read once here.
        const u32 uiMapCount = out.uiBonesMapCount;
        const u8* const puiMap = out.puiBonesMap;
        const ANBoneKF* const pStates = out.pCurBoneKF;
        const u32 uiBonesCount = buffer.uiBonesCount;
        CMTransforms* const pTRS = buffer.pTRS;
        u8* const puiTRSFlags = buffer.puiTRSFlags;
        for (u32 i = 0; i < uiMapCount; ++i) {
            const u32 uiBone = puiMap[i];
            if (uiBone >= uiBonesCount)
                continue;
            const ANBoneKF& state = pStates[i];
            BUPrefetch(&pStates[i + 2]);
            const u8 uiBit = static_cast<u8>(1u << (uiBone & 7));
            if (!(state.uiFlags & kANBoneKF_HasData)) {
                puiTRSFlags[uiBone >> 3] &= static_cast<u8>(~uiBit);
                continue;
            }
            EvaluateBone(state, pTRS[uiBone], progress, rotations);
            puiTRSFlags[uiBone >> 3] |= uiBit;
            uiFirst = BUMin(uiFirst, uiBone);
            uiLast = BUMax(uiLast, uiBone);
        }
        rotations.Flush();
        buffer.uiFirstUsedBone = uiFirst;
        buffer.uiLastUsedBone = uiLast;
    }

    if (out.puiMorphsMap) {
        buffer.uiBufferFlags |= kANBufferFlag_HasContent;
        if (out.uiMorphsMapCount > buffer.uiMorphsCount) {
            for (u32 i = 0; i < buffer.uiMorphsCount; ++i)
                buffer.pfMorphs[i] = kfMorphNotSet;
            return;
        }
        for (u32 i = 0; i < out.uiMorphsMapCount; ++i) {
            const u32 uiMorph = out.puiMorphsMap[i];
            if (uiMorph >= buffer.uiMorphsCount)
                continue;
            const ANMorphKF& state = out.pCurMorphKF[i];
            buffer.pfMorphs[uiMorph] = state.uiMorphFlags & kANMorphKF_HasEnd
                                           ? Interpolate(fTime, state.fInitTime, state.fEndTime,
                                                         state.fInitValue, state.fEndValue)
                                           : state.fInitValue;
        }
    }
}
