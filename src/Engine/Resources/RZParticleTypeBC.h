#pragma once

#include "API/APIModelRecords.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "Engine/Resources/RZResource.h"

class RZTexture;

enum ParticleDataAxis_e : u32 {
    kParticleDataAxis_Right = 0,
    kParticleDataAxis_Up = 1,
    kParticleDataAxis_At = 2,
    kParticleDataAxis_Invalid = 0xFFFFFFFF,
};

/// What emitters need to know of one kind of particle. Times are in seconds, angles in radians.
struct GOParticleType {
    u32 muiFlags;
    ParticleTypeFlags2_e muiFlags2;
    BUVector3 mOrientRight; ///< The plane of a particle that does not face the camera.
    BUVector3 mOrientUp;
    float mfMinLifetime;
    float mfMaxLifetime;
    float mfMinScale;
    float mfMaxScale;
    float mfTimes[kParticleKeyCount - 1]; ///< Of the later keys, as fractions of the life.
    BUVector2 mSize[kParticleKeyCount];
    BUVector4 mColors[kParticleKeyCount];
    u32 muiAnimFrameCount;
    float mfAnimFramePerSecond;
    float mfAnimCycleCount;
    float mfAngle[kParticleKeyCount];
    float mfSpeedScale;
    float mf3dParticleAngleStartFade; ///< Both are cosines of the angle of view.
    float mf3dParticleAngleCompletelyFaded;
    float mfMinAngularVelo;
    float mfMaxAngularVelo;
    float mfEndLifeAngVeloMultiplier;
    ParticleDataAxis_e muiAngularRotationAxis;
};

/// The part of the texture that a particle shows in one frame of its animation.
struct CMParticleAnimFrame {
    u32 uiFramePos;
    BUVector2 vTextureCoord[4]; ///< By corner.
};

struct RZParticleSampleEntry {
    float fSize; ///< The length of the size vector.
    float fAlpha;
};

/// The portable part of a particle type. Read and changed on the main thread.
class RZParticleTypeBC : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_ParticleDesc;
    static constexpr u32 kCurveSampleCount = 32;

    RZParticleTypeBC(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    [[nodiscard]] GOParticleType* GetParticleTypeData() { return &mParticleTypeData; }
    [[nodiscard]] u32 GetPartFlags() const { return mParticleTypeData.muiFlags; }
    [[nodiscard]] static u32 GetParticlePivot(u32 uiFlags) { return uiFlags >> 16 & 0xF; }

    void GetDesc(ParticleTypeDesc* pDesc) const;

    /// Fills `mpParticleCurveSample`. Entry i holds the curves at i / 32 of a particle's life.
    void ComputeParticleCurveSample();

    GOParticleType mParticleTypeData = {};
    RZTexture* mpTexture = nullptr; ///< Holds a usage. Null if there was none of its name.
    BUHeapArray<CMParticleAnimFrame> mpAnimFrames;
    u32 muiAlphaTestRef = 1;
    BUHeapArray<RZParticleSampleEntry> mpParticleCurveSample; ///< Empty until computed.
};
