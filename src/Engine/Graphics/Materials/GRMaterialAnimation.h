#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector4.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"

class BUStream;
class LDChunk;

struct MaterialKeyFrameData {
    struct TransformData {
        float fRotation; ///< In radians.
        BUVector2 vTrans;
        BUVector2 vScale;
    };

    float fTime; ///< In seconds.
    CMMaterialKeyFlags_e uiFlags;

    /// The channel's type says which.
    union {
        TransformData Transform;
        u32 uiData; ///< 0xAARRGGBB.
        float fData;
        BUVector4 vData;
    };
};

struct MaterialAnimChannel {
    CMMaterialAnimationTypes_e kType = kCMMaterialAnimationType_UV;
    u32 uiChannel = 0; ///< The set of texture coordinates, or the stage.
    BUVector2 vRotationPivot{};
    BUVector2 vScalePivot{};
    BUHeapArray<MaterialKeyFrameData> pKeyFrameData;
};

/// The keys of one animation. Owned by its material, and only read once it is loaded.
class GRMaterialAnimation {
public:
    /// Missing parts leave it, or a channel, empty. False, with a reason, if one is cut short.
    [[nodiscard]] bool Load(LDChunk& chunk, BUStream& stream);

    /// In seconds: the time of its last key.
    [[nodiscard]] float GetDuration() const { return mfDuration; }

    CMMaterialAnimFlags_e muiFlags{};
    BUHeapArray<MaterialAnimChannel> mpChannels;

private:
    float mfDuration = 0.0f;
};
