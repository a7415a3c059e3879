#pragma once

// Combines poses: copies, crossfades, additive layers over a base, and mixes of two layers.
// Each operation visits only the bones that its inputs' ranges may hold, and skips those that
// their presence bits leave out, so that partial poses combine with full ones.

#include "API/APIFlags.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

class ANAnimationHandler;
struct ANJobFinalizeUpdate;
struct CMTransforms;

/// The operation of a blend job, and its end.
enum ANBlendFlags_e : u32 {
    kANBlend_Replace = 0x01,
    kANBlend_ReplaceBoth = 0x02,
    kANBlend_Blend = 0x04,
    kANBlend_AddOverLeft = 0x08,  ///< The left is the base, the right the layer.
    kANBlend_AddOverRight = 0x10, ///< The right is the base, the left the layer.
    kANBlend_AddBlend = 0x20,
    kANBlend_AddAdd = 0x40,
    kANBlend_Operations = 0x7F,
    kANBlend_Done = 0x1000,
};
API_FLAG_OPERATORS(ANBlendFlags_e)

/// One combination of two poses that a blender asks for.
struct ANJobBlendBuffers {
    u32 uiLeftInfo = 0; ///< The blender's bookkeeping, as are the parent job and the handler.
    u32 uiRightInfo = 0;
    ANBlendFlags_e uiBlendFlags{};
    float fBlendFactor = 0.0f; ///< The weight of the right buffer.
    ANAnimBuffer* pLeftBuffer = nullptr;
    ANAnimBuffer* pRightBuffer = nullptr;
    ANJobBlendBuffers* pParentBlendBuffersJob = nullptr;
    ANJobFinalizeUpdate* pJobFinalize = nullptr;
    ANAnimBuffer* pResultBuffer = nullptr;
    ANAnimationHandler* pAnimHandler = nullptr;
    u32 uiSubmitIterationIndex = 0;
    u32 uiDummy = 0;
};

/// The blend operations. They keep no state; main thread. The result may be one of the inputs.
/// Morph weights are walked up to the smaller of the result's count and each source's.
class ANJobsBlend {
public:
    /// Runs the operation of the lowest bit of the job's flags, then marks the job done.
    static void JobBlend(ANJobBlendBuffers& job);

    static void Replace(ANAnimBuffer& result, const ANAnimBuffer& source);
    static void ReplaceBoth(ANAnimBuffer& result, const ANAnimBuffer& left,
                            const ANAnimBuffer& right);
    /// fFactor is the weight of the right.
    static void Blend(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right,
                      float fFactor);
    /// The layer's own additive factor weighs it.
    static void Add(ANAnimBuffer& result, const ANAnimBuffer& base, const ANAnimBuffer& layer);
    /// A mix of two layers, each weighed by its own factor, then crossfaded by fFactor.
    static void AddBlend(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right,
                         float fFactor);
    /// Both layers, each weighed by its own factor, the left applied first.
    static void AddAdd(ANAnimBuffer& result, const ANAnimBuffer& left, const ANAnimBuffer& right,
                       float fFactor);

    /// An additive transform taken that far from neutral.
    static void AddGetTRS(CMTransforms& out, const CMTransforms& additive, float fFactor);

    static void ReplaceMorphs(ANAnimBuffer& result, const ANAnimBuffer& source);
    static void BlendMorphs(ANAnimBuffer& result, const ANAnimBuffer& left,
                            const ANAnimBuffer& right, float fFactor);
    static void AddMorphs(ANAnimBuffer& result, const ANAnimBuffer& base, const ANAnimBuffer& layer,
                          float fFactor);
    static void AddBlendMorphs(ANAnimBuffer& result, const ANAnimBuffer& left,
                               const ANAnimBuffer& right, float fFactor);
    /// Each weight is the sum of the layers' weights, each times its own factor.
    static void AddAddMorphs(ANAnimBuffer& result, const ANAnimBuffer& left,
                             const ANAnimBuffer& right, float fLeftFactor, float fRightFactor);

    [[nodiscard]] static bool HasContent(const ANAnimBuffer& buffer)
    {
        return buffer.uiBufferFlags & kANBufferFlag_HasContent;
    }
    [[nodiscard]] static bool IsAdditive(const ANAnimBuffer& buffer)
    {
        return buffer.uiBufferFlags & kANBufferFlag_Additive;
    }

    /// Empty: no bone present, no content, no morph set.
    static void ResetUpdate(ANAnimBuffer* pBuffer);
    static void ResetMorphs(ANAnimBuffer* pBuffer);
};
