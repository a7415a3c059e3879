#pragma once

#include "Platform/Types.h"

class ANAnimationHandler;
struct ANAnimBuffer;

/// The bits of ANJobBlendBuffers::uiBlendFlags: what to do with the two sides.
enum ANBlendJobFlags_e : u32 {
    kANBlendJob_Copy = 1,           ///< The left side alone.
    kANBlendJob_Layer = 2,          ///< The right side over the left.
    kANBlendJob_Blend = 4,          ///< left · (1 − f) + right · f.
    kANBlendJob_RightAdditive = 8,  ///< The right side added onto the left.
    kANBlendJob_LeftAdditive = 16,  ///< The left side added onto the right.
    kANBlendJob_BothAdditive = 32,  ///< Two additive poses blended.
    kANBlendJob_LayerAdditive = 64, ///< Two additive poses layered.
};

/// One blend of two poses into a third. `uiLeftInfo` and `uiRightInfo` are the job words of the
/// nodes that made the sides.
struct ANJobBlendBuffers {
    u32 uiLeftInfo = 0;
    u32 uiRightInfo = 0;
    u32 uiBlendFlags = 0; ///< ANBlendJobFlags_e
    float fBlendFactor = 1.0f;
    ANAnimBuffer* pLeftBuffer = nullptr;
    ANAnimBuffer* pRightBuffer = nullptr;
    ANJobBlendBuffers* pParentBlendBuffersJob = nullptr;
    struct ANJobFinalizeUpdate* pJobFinalize = nullptr;
    ANAnimBuffer* pResultBuffer = nullptr;
    ANAnimationHandler* pAnimHandler = nullptr;
};

/// The pose arithmetic; comes with the keyframe code.
struct ANJobsBlend {
    static void JobBlend(ANJobBlendBuffers& job);
    /// Empties a pose: no bone present, no morph set.
    static void ResetUpdate(ANAnimBuffer& buffer);
    /// dst becomes src.
    static void Replace(ANAnimBuffer& dst, const ANAnimBuffer& src);
    /// dst = left blended toward right by the weight.
    static void Blend(ANAnimBuffer& dst, const ANAnimBuffer& left, const ANAnimBuffer& right,
                      float fWeight);
};
