#pragma once

#include "API/APIWindTypes.h"

/// A force that varies smoothly with time. Owned by the wind manager; main thread only.
class PSWind {
public:
    PSWind() = default;

    /// It does not blow until it is given settings.
    explicit PSWind(u32 uiID) : muiID(uiID) {}

    bool operator==(const PSWind& other) const { return muiID == other.muiID; }

    /// Keeps its running time. It is calm until the next update.
    void SetParams(const PSWindParams& params);
    void Update(float fDeltaT);

    void GetGlobalWindForceXY(float& fDirection, float& fForce) const
    {
        fDirection = mfCurWindDirectionXY;
        fForce = mfCurWindForceXY;
    }

    PSWindParams mWindParams{0.0f, 0.0f, 0.0f, kvZero, 0.0f, 0.0f, 0.0f};
    BUVector3 mCurWindForceNDirection{0.0f};
    float mfCurWindForceXY = 0.0f;
    float mfCurWindDirectionXY = 0.0f; ///< From x towards z, 0 to 2 pi.
    float mfAccumulatedTime = 0.0f;
    float mfForceAmplitude = 0.0f;
    float mfAverageForce = 0.0f;
    float mfPhi = 0.0f;   ///< The base direction's angle from y.
    float mfTheta = 0.0f; ///< Its angle from x towards z.
    bool mbPaused = false;
    u32 muiID = kWindIDNone;
};
