#pragma once

#include "Engine/Resources/RZParticleTypeBC.h"

/// A particle type's curves as the renderer wants them: at time t of segment i, a curve is its key
/// i plus its slope i times the time since that key.
struct GRParticlePrecalc {
    enum Flags_e : u32 {
        kFlag_Overbright = 0x1, ///< Some key's red, green or blue is above 1.
    };

    float fTimes[kParticleKeyCount - 1];
    BUVector4 vColor[kParticleKeyCount];
    BUVector4 vColorSlope[kParticleKeyCount - 1];
    BUVector2 vScale[kParticleKeyCount];
    BUVector2 vScaleSlope[kParticleKeyCount - 1];
    float fRotation[kParticleKeyCount];
    float fRotationSlope[kParticleKeyCount - 1];
    u32 uiFlags;
};

/// The console's part of a particle type.
class RZParticleTypeImp : public RZParticleTypeBC {
public:
    using RZParticleTypeBC::RZParticleTypeBC;

    void UpdatePrecalc();

    GRParticlePrecalc mPrecalc = {};
};
