#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector4.h"
#include "Engine/Resources/RZResource.h"

class RZTexture;

/// Times are in seconds, lengths and distances in world units.
struct RZMotionTrailData {
    static constexpr u32 kNbColorRows = 4;
    static constexpr u32 kNbColorKeys = 4;
    static constexpr u32 kMaxFrames = 1024;
    static constexpr u32 kFlag_SizedByDistance = 0x40;

    BUVector4 mColors[kNbColorRows][kNbColorKeys];
    BUVector4 mColorsDiff[kNbColorRows][kNbColorKeys - 1]; ///< From each key to the next.
    float mfDuration;
    float mfTime[kNbColorKeys - 1]; ///< Not negative, and in order.
    u32 muiFlags;
    float mfSampleFreq;
    u32 muiInterpolationSampleCount; ///< Between two sampled frames.
    u32 muiNbMaxFrames;
    float mfUVRepeatFrequency;
    float mfCullDistance;
    float mfFadeDistance;
    float mfPauseDistance;
    float mfLengthMinimum;
    float mfLengthStartTransparency;
    float mfMaxDistance;
};

/// The settings of one kind of ribbon behind moving objects.
class RZMotionTrail final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_MotionTrail;
    BU_POOLED(RZMotionTrail, 16, 8, 4, kMemoryHeap_Main);

    RZMotionTrail(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    [[nodiscard]] u32 GetNbMaxFrames() const { return mMTData.muiNbMaxFrames; }

    RZMotionTrailData mMTData = {};
    RZTexture* mpTexture = nullptr; ///< May be null; holds a usage.
};
