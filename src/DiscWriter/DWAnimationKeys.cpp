/*
 * Turns key frames into big-endian streams. DWKeyframes has PutFrame write each frame as a 12-byte
 * header followed by sphere, camera, bone and morph keys. Absent parts leave no gap; flags written
 * ahead of them say what follows, so flags and writes have to agree. DWSampledKeyFrames builds
 * such frames from sampled poses, and DWKeyBuffers splits frames into several streams padded to
 * one size.
 */
#include "DiscWriter/DWAnimationKeys.h"

#include "Engine/Animation/Jobs/ANKeyframeFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using namespace ANKeyframeFormat;

constexpr u8 kEndRecord = 255;
constexpr u32 kHeaderSize = 12;

// Rounds to the nearest whole number of steps: with a step of 0.01, 0.256 becomes 26.
template <class Int>
Int Quantise(float fValue, float fStep)
{
    const float fSteps = std::nearbyint(fValue / fStep);
    // The test is negated so that NaN, which fails every comparison, throws too. It comes before
    // the cast because converting an out-of-range float to an integer is undefined.
    if (!(fSteps >= std::numeric_limits<Int>::min() && fSteps <= std::numeric_limits<Int>::max()))
        throw std::invalid_argument("a key's value " + std::to_string(fValue) +
                                    " does not fit its encoding");
    return static_cast<Int>(fSteps);
}

template <class Int>
void PutQuantised3(DWBytes& out, const BUVector3& v, float fStep)
{
    out.Align(sizeof(Int));
    for (const float f : {v.x, v.y, v.z})
        out.Put(Quantise<Int>(f, fStep));
}

void PutVector(DWBytes& out, const BUVector3& v, DWKeyEncoding_e eEncoding, float fI16Step)
{
    switch (eEncoding) {
    case kDWKeys_I8: PutQuantised3<s8>(out, v, kfTransStepI8); break;
    case kDWKeys_I16: PutQuantised3<s16>(out, v, fI16Step); break;
    default: out.Align(4).F32(v.x).F32(v.y).F32(v.z); break;
    }
}

void PutRotation(DWBytes& out, const BUQuaternion& q)
{
    PutQuantised3<s16>(out, q.XYZ(), kfRotStep);
    out.S16(Quantise<s16>(q.w, kfRotStep));
}

// An absent length writes nothing, and the channel's EndTime flag stays clear to say so. Count
// sets the range: 0 to 255 as u8, -128 to 127 as s8.
template <class Count>
void PutFrames(DWBytes& out, const std::optional<int>& frames)
{
    if (!frames)
        return;
    if (*frames < std::numeric_limits<Count>::min() || *frames > std::numeric_limits<Count>::max())
        throw std::invalid_argument("a key lasts " + std::to_string(*frames) + " frames");
    out.Put(static_cast<Count>(*frames));
}

constexpr u32 If(bool bCondition, u32 uiBits)
{
    return bCondition ? uiBits : 0;
}

// Gathers the flags of all three channels as the long header stores them. ShortHeader cuts its own
// bits out of this same word.
u32 ChannelWord(const DWBoneKey& key)
{
    u32 uiWord = 0;
    if (const auto& scale = key.scale) {
        uiWord |=
            If(scale->start.has_value(), kScale_Start) | If(scale->end.has_value(), kScale_End);
        uiWord |= If(scale->frames.has_value(), kScale_EndTime);
        uiWord |= If(key.eScale == kDWKeys_I16, kScale_I16);
        uiWord |= If(key.bUnitScaleStart && scale->start, kScale_UnitStart);
    }
    if (const auto& trans = key.translation) {
        uiWord |=
            If(trans->start.has_value(), kTrans_Start) | If(trans->end.has_value(), kTrans_End);
        uiWord |= If(trans->frames.has_value(), kTrans_EndTime);
        uiWord |= If(key.eTranslation == kDWKeys_I16, kTrans_I16);
        uiWord |= If(key.eTranslation == kDWKeys_I8, kTrans_I8);
    }
    if (const auto& rot = key.rotation) {
        uiWord |= If(rot->start.has_value(), kRot_Start) | If(rot->end.has_value(), kRot_End);
        uiWord |= If(rot->frames.has_value(), kRot_EndTime);
    }
    return uiWord;
}

/// The flags of a short header for a key of at most one channel, or 0 for a long one.
u8 ShortHeader(const DWBoneKey& key, u32 uiWord)
{
    const int iChannels =
        key.scale.has_value() + key.translation.has_value() + key.rotation.has_value();
    if (key.bLongHeader || iChannels > 1)
        return 0;
    // Scale's five flags move from bits 4 to 8 down to bits 2 to 6, beside the channel constant: a
    // word of 0x030 contributes 0x03 << 2, or 0x0C.
    if (key.scale)
        return static_cast<u8>(kBoneChannel_Scale | ((uiWord >> 4) & 0x1F) << 2);
    if (key.rotation)
        return static_cast<u8>(kBoneChannel_Rotation | ((uiWord >> 9) & 0x7) << 2);
    // Translation's flags are not contiguous: four lie in bits 0 to 3, and the I8 flag is brought
    // down nine places to join them.
    if (key.translation)
        return static_cast<u8>(kBoneChannel_Translation |
                               ((uiWord & 0xF) | ((uiWord & kTrans_I8) >> 9)) << 2);
    return 0x04; // A key of no channel still marks its bone as animated.
}

void PutBone(DWBytes& out, const DWBoneKey& key)
{
    const u32 uiWord = ChannelWord(key);
    const u8 uiFlags = ShortHeader(key, uiWord);
    out.U8(uiFlags).U8(key.uiBone);
    if (uiFlags == 0)
        out.Align(2).U16(static_cast<u16>(uiWord));

    if (const auto& scale = key.scale) {
        // A unit start is told by its flag alone; writing the vector as well would shift
        // everything a reader takes after it.
        if (scale->start && !key.bUnitScaleStart)
            PutVector(out, *scale->start, key.eScale, kfScaleStep);
        if (scale->end)
            PutVector(out, *scale->end, key.eScale, kfScaleStep);
        PutFrames<u8>(out, scale->frames);
    }
    if (const auto& trans = key.translation) {
        if (trans->start)
            PutVector(out, *trans->start, key.eTranslation, kfTransStepI16);
        if (trans->end)
            PutVector(out, *trans->end, key.eTranslation, kfTransStepI16);
        PutFrames<s8>(out, trans->frames);
    }
    if (const auto& rot = key.rotation) {
        if (rot->start)
            PutRotation(out, *rot->start);
        if (rot->end)
            PutRotation(out, *rot->end);
        PutFrames<s8>(out, rot->frames);
    }
}

// Writes the mask, then the blur switches, then three floats for each channel present. The order
// of `channels` is the order in the stream, and `kMasks` has to match it entry for entry.
void PutCamera(DWBytes& out, const DWCameraKey& key)
{
    const std::optional<DWCameraValue>* const channels[] = {
        &key.fov,         &key.hdrExposure, &key.hdrThreshold, &key.focalDistance,
        &key.focusLength, &key.focusFade,   &key.cocRadius};
    constexpr u32 kMasks[] = {kCamera_FOV,           kCamera_HDRExposure, kCamera_HDRThreshold,
                              kCamera_FocalDistance, kCamera_FocusLength, kCamera_FocusFade,
                              kCamera_CoCRadius};

    u32 uiMask = If(key.bNearBlur.has_value(), kCamera_BlurSwitches);
    for (size_t i = 0; i < std::size(channels); ++i)
        uiMask |= If(channels[i]->has_value(), kMasks[i]);
    out.U32(uiMask);
    if (key.bNearBlur)
        out.U32(If(*key.bNearBlur, kBlur_Near) | If(key.bFarBlur, kBlur_Far));
    for (const auto* pChannel : channels) {
        if (*pChannel)
            out.F32((*pChannel)->fStart).F32((*pChannel)->fEnd).F32((*pChannel)->fEndTime);
    }
}

// Adds 100 to the hundredths so that negative weights fit an unsigned byte: -1 gives 0, 0.5 gives
// 150 and 1.55 gives 255. NaN fails the test and throws.
u8 MorphCode(float fWeight)
{
    const float fCode = std::nearbyint(fWeight / 0.01f) + 100.0f;
    if (!(fCode >= 0.0f && fCode <= 255.0f))
        throw std::invalid_argument("a morph weight of " + std::to_string(fWeight));
    return static_cast<u8>(fCode);
}

void PutFrame(DWBytes& out, const DWKeyFrame& frame)
{
    // A morph count of 255 would read as the end record, which has that value in the same byte, so
    // 254 is the most. The bone count has 16 bits.
    if (frame.morphs.size() >= kEndRecord || frame.bones.size() > 0xFFFF)
        throw std::invalid_argument("a key frame has too many keys");
    const size_t uiStart = out.Size();
    out.F32(frame.fTime).U16(static_cast<u16>(frame.bones.size()));
    out.U8((frame.sphere ? kFrame_Sphere : 0) | (frame.camera ? kFrame_Camera : 0));
    out.U8(static_cast<u8>(frame.morphs.size())).U32(0);

    if (const auto& sphere = frame.sphere) {
        for (const BUSphere& s : {sphere->start, sphere->end})
            out.F32(s.mOrigin.x).F32(s.mOrigin.y).F32(s.mOrigin.z).F32(s.mfRadius);
        out.F32(sphere->fEndTime);
    }
    if (frame.camera)
        PutCamera(out, *frame.camera);
    for (const DWBoneKey& bone : frame.bones)
        PutBone(out, bone);
    // Bone keys can end on any byte. Realigning here puts the four-byte morph keys, and so the
    // next frame's header, on a multiple of 4.
    out.Align(4);
    for (const DWMorphKey& morph : frame.morphs)
        out.U8(morph.uiMorph)
            .U8(morph.uiFrames)
            .U8(MorphCode(morph.fStart))
            .U8(MorphCode(morph.fEnd));
    // Fills the header's placeholder with the offset, from the start of the buffer, at which this
    // frame ends and the next record begins.
    out.Patch(uiStart + 8, static_cast<u32>(out.Size()));
}

} // namespace

DWBytes DWKeyframes(const std::vector<DWKeyFrame>& frames, bool bEndRecord)
{
    DWBytes out;
    for (const DWKeyFrame& frame : frames)
        PutFrame(out, frame);
    if (bEndRecord) {
        // The end record repeats the last frame's start time, has no keys, and points just past
        // itself.
        const float fEnd = frames.empty() ? 0.0f : frames.back().fTime;
        const u32 uiNext = static_cast<u32>(out.Size() + kHeaderSize);
        out.F32(fEnd).U16(0).U8(0).U8(kEndRecord).U32(uiNext);
    }
    return out;
}

// Writes each buffer once to find the largest size, then again with padding to reach it. No frames
// give no buffers; uiFramesPerBuffer has to be above 0 for the split to advance.
std::vector<DWBytes> DWKeyBuffers(const std::vector<DWKeyFrame>& frames, size_t uiFramesPerBuffer)
{
    std::vector<std::vector<DWKeyFrame>> parts;
    for (size_t i = 0; i < frames.size(); i += uiFramesPerBuffer)
        parts.emplace_back(frames.begin() + i,
                           frames.begin() + std::min(frames.size(), i + uiFramesPerBuffer));
    // The last part is recognised by its address, so it has to be passed by reference; a copy
    // would never get the end record.
    const auto write = [&](const std::vector<DWKeyFrame>& part) {
        return DWKeyframes(part, &part == &parts.back());
    };
    size_t uiSize = 0;
    for (const auto& part : parts)
        uiSize = std::max(uiSize, write(part).Size());

    // A key of no channel takes 2 bytes, and the bones end on 4: two more make 4 bytes more.
    constexpr u8 kNoBone = 255;
    std::vector<DWBytes> buffers;
    for (auto& part : parts) {
        DWBytes bytes = write(part);
        while (bytes.Size() < uiSize) {
            // A filler key either uses up existing padding or adds 4 bytes, so the size is
            // measured after each one. Going from 40 bytes to 48 takes three keys if the bones
            // ended on a multiple of 4, and four if they ended two bytes short of it.
            part.back().bones.push_back({.uiBone = kNoBone});
            bytes = write(part);
        }
        if (bytes.Size() != uiSize)
            throw std::logic_error("key buffers cannot be made of one size");
        buffers.push_back(std::move(bytes));
    }
    return buffers;
}

DWBytes DWSampledKeyframes(const std::vector<std::vector<CMTransforms>>& poses, float fFrameTime)
{
    return DWKeyframes(DWSampledKeyFrames(poses, fFrameTime));
}

// Makes one frame for each step between two poses: three poses at 0.5 s give frames at 0 and 0.5,
// and fewer than two poses give none. All poses need the same number of bones, as b indexes each
// of them.
std::vector<DWKeyFrame> DWSampledKeyFrames(const std::vector<std::vector<CMTransforms>>& poses,
                                           float fFrameTime)
{
    std::vector<DWKeyFrame> frames;
    for (size_t i = 0; i + 1 < poses.size(); ++i) {
        DWKeyFrame& frame =
            frames.emplace_back(DWKeyFrame{.fTime = static_cast<float>(i) * fFrameTime});
        for (size_t b = 0; b < poses[i].size(); ++b) {
            // The first key gives where each channel starts; the others only where it goes.
            const auto key = [&](const auto& value) {
                using Value = std::decay_t<decltype(value(poses[0][b]))>;
                DWChannelKey<Value> channel = {.end = value(poses[i + 1][b])};
                if (i == 0)
                    channel.start = value(poses[0][b]);
                return channel;
            };
            DWBoneKey& bone = frame.bones.emplace_back(DWBoneKey{.uiBone = static_cast<u8>(b)});
            bone.translation = key([](const CMTransforms& t) { return t.trans; });
            bone.rotation = key([](const CMTransforms& t) { return t.rot; });
            // Decided over the whole clip, so that a bone has scale keys in all frames or in none.
            // Later keys have no start and rely on the first frame's key.
            bool bScaled = false;
            for (const auto& pose : poses)
                bScaled = bScaled || pose[b].scale != BUVector3(1.0f);
            if (bScaled)
                bone.scale = key([](const CMTransforms& t) { return t.scale; });
        }
    }
    return frames;
}
