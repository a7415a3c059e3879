#pragma once

// The interpolation states into which the keyframe reader decodes a stream, and which the
// evaluation turns into a pose. Times are seconds of animation time, absolute.

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUQuaternion.h"
#include "BaseUtils/Math/BUShapes.h"

/// One channel of one bone: the value at its key and the value at the end of its interval.
template <class Value>
struct ANChannelKF {
    Value init;
    Value slope; ///< The end value, not a rate.
    float fInitTime = 0.0f;
    float fEndTime = 0.0f;
};

struct ANTranslationKF : ANChannelKF<BUVector3> {};
struct ANRotationKF : ANChannelKF<BUQuaternion> {};
struct ANScalingKF : ANChannelKF<BUVector3> {};

/// The bits of ANBoneKF::uiFlags.
enum ANBoneKFFlags_e : u32 {
    kANBoneKF_HasData = 0x1, ///< The stream has keyed it since the last reset.
    kANBoneKF_TransEnd = 0x2,
    kANBoneKF_ScaleEnd = 0x4,
    kANBoneKF_RotEnd = 0x8,
};
API_FLAG_OPERATORS(ANBoneKFFlags_e)

/// Where one bone's channels stand. Main thread only, owned by a keyframe slot.
struct ANBoneKF {
    BU_POOLED(ANBoneKF, 16, 64, 16, kMemoryHeap_Main);

    void Reset()
    {
        uiFlags = {};
        trans = {{kvZero, kvZero}};
        rot = {{BUQuaternion::Identity(), BUQuaternion::Identity()}};
        scale = {{BUVector3(1.0f), BUVector3(1.0f)}};
    }

    ANBoneKFFlags_e uiFlags{};
    ANTranslationKF trans = {{kvZero, kvZero}};
    ANRotationKF rot = {{BUQuaternion::Identity(), BUQuaternion::Identity()}};
    ANScalingKF scale = {{BUVector3(1.0f), BUVector3(1.0f)}};
};

/// The bits of ANMorphKF::uiMorphFlags.
enum ANMorphKFFlags_e : u32 {
    kANMorphKF_HasData = 0x1,
    kANMorphKF_HasEnd = 0x2,
};
API_FLAG_OPERATORS(ANMorphKFFlags_e)

/// One morph target's weight between two keys.
struct ANMorphKF {
    /// The end value is left as it was.
    void Reset()
    {
        fInitValue = 0.0f;
        fInitTime = 0.0f;
        fEndTime = 1.0f;
        uiMorphFlags = {};
    }

    float fInitValue = 0.0f;
    float fEndValue = 0.0f;
    float fInitTime = 0.0f;
    float fEndTime = 1.0f;
    ANMorphKFFlags_e uiMorphFlags{};
};

/// The bits of ANBSphereKF::uiFlags.
enum ANBSphereKFFlags_e : u32 {
    kANBSphereKF_Read = 0x1,
    kANBSphereKF_Interpolate = 0x2,
};
API_FLAG_OPERATORS(ANBSphereKFFlags_e)

/// The animated bounding sphere, in the space of the bone that carries it.
struct ANBSphereKF {
    void Reset()
    {
        init = {kvZero, 1.0f};
        end = {kvZero, 1.0f};
        fInitTime = 0.0f;
        fEndTime = 1.0f;
        uiFlags = {};
    }

    BUSphere init = {kvZero, 1.0f};
    BUSphere end = {kvZero, 1.0f};
    float fInitTime = 0.0f;
    float fEndTime = 1.0f;
    ANBSphereKFFlags_e uiFlags{};
};

/// One camera channel between two keys.
struct ANCameraKFParams {
    float fStart = 0.0f;
    float fEnd = 0.0f;
    float fStartTime = 0.0f;
    float fEndTime = 0.0f;
};
