#pragma once

#include "API/APIResourceTypes.h"
#include "BaseUtils/Math/BUVector3.h"
#include "Engine/Graphics/Clipping/GRClippable.h"

class GRCamera;

/// The bits of GRMotionTrailLoadInfo::uiFlags.
enum GRMotionTrailLoadFlags_e : u32 {
    kMotionTrailLoad_Enabled = 0x1,
    kMotionTrailLoad_FollowsAnimation = 0x2, ///< It moves on only when the animation is evaluated.
    kMotionTrailLoad_Copy = 0x4,             ///< It draws another trail's frames.
    kMotionTrailLoad_NewLogicPosition = 0x8,
    kMotionTrailLoad_RealTime = 0x10, ///< Slow motion does not slow it.
};

/// Which points of an object leave a trail, and what the trail looks like.
struct GRMotionTrailLoadInfo {
    static constexpr u32 kMaxPoints = 4;

    u32 uiFlags = 0; ///< GRMotionTrailLoadFlags_e
    u32 uiCRC = 0xFFFFFFFF;
    ResourceHandle uiRefMotionTrailRezID = kResourceHandleInvalid;
    float fWidth = 0.0f; ///< Of the ribbon that a trail of one point leaves.
    u32 uiBoneCount = 0;
    BoneID uiBonesId[kMaxPoints] = {};
    BUVector3 BoneOffset[kMaxPoints] = {}; ///< In its bone's space.
};

/// The ribbon that a moving thing leaves. It draws nothing yet.
class GRMotionTrail : public GRClippableBox {
public:
    static void BeginRender() {}
    void Render(GRCamera*, float /*fDistance*/, bool /*bRenderHeat*/) {}
    static void EndRender() {}
};
