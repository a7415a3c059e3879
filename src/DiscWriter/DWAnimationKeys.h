#pragma once

// Writes keyframe streams: the key buffers of an animation, or of one object in a cutscene.

#include "BaseUtils/Math/BUTransform.h"
#include "DiscWriter/DWBytes.h"

#include <optional>

/// How a channel's values are stored.
enum DWKeyEncoding_e : u8 {
    kDWKeys_F32,
    kDWKeys_I16, ///< Translations within ±10, scales within ±2.
    kDWKeys_I8,  ///< Translations within ±0.05 only.
};

/// One key of one channel. A key without a start starts where the last one ended; one without an
/// end holds its start. Frames count the key's length, negative or up to 255 for scale and 127
/// for the others; without them it lasts one frame.
template <class Value>
struct DWChannelKey {
    std::optional<Value> start = {};
    std::optional<Value> end = {};
    std::optional<int> frames = {};
};

struct DWBoneKey {
    u8 uiBone = 0; ///< The animation's own index.
    std::optional<DWChannelKey<BUVector3>> scale = {};
    std::optional<DWChannelKey<BUVector3>> translation = {};
    std::optional<DWChannelKey<BUQuaternion>> rotation = {};
    DWKeyEncoding_e eScale = kDWKeys_F32;
    DWKeyEncoding_e eTranslation = kDWKeys_F32;
    /// A scale start of exactly (1, 1, 1) takes no bytes.
    bool bUnitScaleStart = false;
    /// A key of one channel, or of none, has a short header; this forces the long one.
    bool bLongHeader = false;
};

struct DWMorphKey {
    u8 uiMorph = 0;      ///< The animation's own index.
    float fStart = 0.0f; ///< From −1 to 1.55, in steps of 0.01.
    float fEnd = 0.0f;
    u8 uiFrames = 1;
};

struct DWSphereKey {
    BUSphere start;
    BUSphere end;
    float fEndTime; ///< Of the animation, not of the key.
};

/// A camera channel: its values, and when the last one is reached, in animation time.
struct DWCameraValue {
    float fStart = 0.0f;
    float fEnd = 0.0f;
    float fEndTime = 0.0f;
};

struct DWCameraKey {
    std::optional<DWCameraValue> fov = {}; ///< Horizontal, in radians.
    std::optional<DWCameraValue> hdrExposure = {};
    std::optional<DWCameraValue> hdrThreshold = {};
    std::optional<DWCameraValue> focalDistance = {};
    std::optional<DWCameraValue> focusLength = {};
    std::optional<DWCameraValue> focusFade = {};
    std::optional<DWCameraValue> cocRadius = {};
    std::optional<bool> bNearBlur = {}; ///< The two switches go together.
    bool bFarBlur = false;
};

/// The keys that start at one time.
struct DWKeyFrame {
    float fTime = 0.0f;
    std::optional<DWSphereKey> sphere = {};
    std::optional<DWCameraKey> camera = {};
    std::vector<DWBoneKey> bones = {};
    std::vector<DWMorphKey> morphs = {};
};

/// One buffer of keys, in order of time. The end record stops a player at the animation's end;
/// a buffer that another follows has none. Throws for a value that its encoding cannot hold.
DWBytes DWKeyframes(const std::vector<DWKeyFrame>& frames, bool bEndRecord = true);

/// The keys in buffers of `uiFramesPerBuffer` frames each, all of one size: the shorter ones end
/// with keys of a bone that no skeleton has. Only the last has the end record.
std::vector<DWBytes> DWKeyBuffers(const std::vector<DWKeyFrame>& frames, size_t uiFramesPerBuffer);

/// The keys of a clip sampled once a frame: pose i of each bone is reached at frame i. Each bone
/// gets f32 translations and scales and quantised rotations.
DWBytes DWSampledKeyframes(const std::vector<std::vector<CMTransforms>>& poses, float fFrameTime);

/// The same keys before they are written, so that others can be added to them.
std::vector<DWKeyFrame> DWSampledKeyFrames(const std::vector<std::vector<CMTransforms>>& poses,
                                           float fFrameTime);
