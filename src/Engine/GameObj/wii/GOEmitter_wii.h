#pragma once

#include "Engine/GameObj/GOEmitterBC.h"

class GRCamera;
class RZParticleType;

/// A particle's look at a point of its life, from its type's curves.
struct GOParticleLook {
    BUVector4 vColor;
    BUVector2 vSize;
    float fAngle;
};

/// The console's part of an emitter: how it draws its particles, as one quad each, through the
/// write-gather pipe. Main thread only.
class GOEmitterImp : public GOEmitterBC {
public:
    /// Around the emitters of one transparency list. Either camera may be null.
    static void BeginRender(GRCamera* pCam);
    static void EndRender(GRCamera* pCam);

    /// The heat flag picks nothing yet: heat haze waits for the picture's effects.
    void Render(GRCamera* pCam, float fDistance, bool bRenderHeat);

    /// At that fraction of its life, from 0 to 1.
    [[nodiscard]] static GOParticleLook LookAt(const RZParticleType& type, float fLife);

protected:
    GOEmitterImp() = default;
    GOEmitterImp(const GOEmitterImp&) = default;

private:
    void WriteQuads(const GOEmitterData& data, const BUMatrix* pOffset, const BUVector3& vRight,
                    const BUVector3& vUp, const BUVector3& vView, float fOpacity) const;
};
