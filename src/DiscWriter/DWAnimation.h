#pragma once

// Writers of keyframed animations, and of the cues and trees that play them.

#include "API/APIFlags.h"
#include "BaseUtils/Math/BUTransform.h"
#include "DiscWriter/DWPackage.h"

struct DWAnimEvent {
    float fTime = 0.0f;
    u32 uiType = 0;
    u32 uiFlags = 0;
    DWParamBlock params = {};
};

struct DWBoneMotion {
    BUVector3 vPosition = {};
    BUVector3 vVelocity = {};
};

/// What an animation is, in its info's flags.
enum DWAnimFlags_e : u32 {
    kDWAnim_Additive = 0x1,
    kDWAnim_RootMotion = 0x2,      ///< Its move bone moves the object.
    kDWAnim_RootMotionTurns = 0x4, ///< And turns it.
};
API_FLAG_OPERATORS(DWAnimFlags_e)

struct DWAnimationDesc {
    std::string hierarchy = {}; ///< Empty for none.
    float fDuration = 1.0f;
    float fFrameTime = 1.0f / 30.0f;
    DWAnimFlags_e uiFlags{};
    u32 uiMoveBone = 255; ///< The bone that moves the object, and where it ends up.
    CMTransforms moveBoneEnd = CMTransforms::Identity();

    /// In the order in which the keys number them.
    std::vector<std::string> bones = {};
    std::vector<std::string> morphTargets = {};

    DWBytes keys = {}; ///< Stored as they are. A cutscene's animation has none of its own.
    /// Further buffers, each of the first one's size (DWKeyBuffers makes them so).
    std::vector<DWBytes> moreKeys = {};
    std::vector<DWAnimEvent> events = {};
    std::vector<DWBoneMotion> boneMotion = {}; ///< The same number for each frame.
};

/// Throws for further key buffers whose size is not the first one's.
DWResource DWAnimation(const std::string& name, const DWAnimationDesc& desc);

struct DWCueEntry {
    std::string name;
    float fProbability = 1.0f;
    bool bNotTwiceInARow = false;
    u32 uiType = 1; ///< 1 a keyframed animation, 2 a tree, 3 a procedural animation.
};

DWResource DWAnimationCue(const std::string& name, const std::vector<DWCueEntry>& entries);

/// A blender if it has children, else a leaf.
struct DWAnimTreeNode {
    std::string name;
    std::string cue = {}; ///< What a leaf plays; empty for nothing.
    u32 uiFlags = 0;      ///< A leaf's flags, or a blender's mode.
    float fBlendFactor = 1.0f;
    std::vector<DWAnimTreeNode> children = {};
};

/// Acquiring the tree acquires its cues.
DWResource DWAnimTree(const std::string& name, const DWAnimTreeNode& root);
