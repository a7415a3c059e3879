#pragma once

#include "API/APIEmitterTypes.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector4.h"
#include "DiscWriter/DWPackage.h"

/// The part of the texture that is shown from this frame on.
struct DWParticleFrame {
    u32 uiFrame = 0;
    BUVector2 corners[4] = {};
};

/// By default a white square of side 1 that lives for a second. Angles are in radians.
struct DWParticleTypeDesc {
    ParticleTypeFlags_e uiFlags = kParticleFlag_None;
    ParticleTypeFlags2_e uiFlags2 = kParticleFlag2_None;
    std::string texture = {}; ///< Empty for none.
    float fMinLifetime = 1.0f;
    float fMaxLifetime = 1.0f;
    float fMinScale = 1.0f;
    float fMaxScale = 1.0f;

    // Four keys: at birth, and at these fractions of the life.
    float fTimes[3] = {0.25f, 0.75f, 1.0f};
    BUVector2 sizes[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    BUVector4 colors[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    float fAngles[4] = {};

    BUVector3 vOrientation = kvAxisZ;
    u8 uiAlphaTestRef = 1;
    u16 uiFrameCount = 0;
    std::vector<DWParticleFrame> frames = {}; ///< Only where the picture changes; the first is 0.
    float fFramesPerSecond = 0.0f;
    float fCycleCount = 1.0f;
    float fSpeedScale = 0.0f;
    float fStartFadeAngle = 0.0f;
    float fFadedAngle = 0.0f;
    float fMinAngularVelocity = 0.0f;
    float fMaxAngularVelocity = 0.0f;
    float fEndAngularVelocityScale = 1.0f;
    u32 uiSpinAxis = 2; ///< 0 right, 1 up, 2 at.
};

/// Acquiring the type acquires its texture.
DWResource DWParticleType(const std::string& name, const DWParticleTypeDesc& desc);
