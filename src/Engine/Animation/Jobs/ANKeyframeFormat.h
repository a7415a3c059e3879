#pragma once

// The numbers of the keyframe stream's format, which its reader and its writer share. See
// docs/formats/keyframes.md.

#include "Platform/Types.h"

#include <bit>

namespace ANKeyframeFormat {

// The quantisation steps, with the bits that the stream's encoder used.
constexpr float kfScaleStep = std::bit_cast<float>(0x38800200u);    // 1 / 16383
constexpr float kfTransStepI8 = std::bit_cast<float>(0x39CE69A0u);  // 0.05 / 127
constexpr float kfTransStepI16 = std::bit_cast<float>(0x39A00140u); // 10 / 32767
constexpr float kfRotStep = std::bit_cast<float>(0x38000100u);      // 1 / 32767
constexpr float kfMorphStep = 0.01f;
constexpr int kiMorphZero = 100;

enum FrameFlags_e : u8 {
    kFrame_Sphere = 0x1,
    kFrame_Camera = 0x2,
};

/// The bits of a bone's channel word.
enum ChannelWord_e : u32 {
    kTrans_Start = 0x0001,
    kTrans_End = 0x0002,
    kTrans_EndTime = 0x0004,
    kTrans_I16 = 0x0008,
    kScale_Start = 0x0010,
    kScale_End = 0x0020,
    kScale_EndTime = 0x0040,
    kScale_I16 = 0x0080,
    kScale_UnitStart = 0x0100,
    kRot_Start = 0x0200,
    kRot_End = 0x0400,
    kRot_EndTime = 0x0800,
    kTrans_I8 = 0x2000,
};

/// A bone header whose flags are not 0 names its one channel in its low two bits.
enum BoneChannel_e : u8 {
    kBoneChannel_None = 0,
    kBoneChannel_Scale = 1,
    kBoneChannel_Rotation = 2,
    kBoneChannel_Translation = 3,
};

enum CameraMask_e : u32 {
    kCamera_FOV = 0x1,
    kCamera_HDRExposure = 0x20,
    kCamera_HDRThreshold = 0x40,
    kCamera_FocalDistance = 0x80,
    kCamera_FocusLength = 0x100,
    kCamera_FocusFade = 0x200,
    kCamera_CoCRadius = 0x400,
    kCamera_BlurSwitches = 0x800,
};

enum BlurWord_e : u32 {
    kBlur_Near = 0x1,
    kBlur_Far = 0x2,
};

} // namespace ANKeyframeFormat
