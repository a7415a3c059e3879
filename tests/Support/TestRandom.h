#pragma once

#include "BaseUtils/Math/BUMatrix.h"

/// Seeded random geometry, the same with every compiler and library.
class TestRandom {
public:
    explicit TestRandom(u64 uiSeed = 1) : muiState(uiSeed) {}

    u32 Next()
    {
        muiState = muiState * 6364136223846793005u + 1442695040888963407u;
        return static_cast<u32>(muiState >> 32);
    }

    /// From 0 to uiCount - 1.
    u32 Index(u32 uiCount) { return static_cast<u32>(u64{Next()} * uiCount >> 32); }

    float Float(float fMin, float fMax)
    {
        return Lerp(fMin, fMax, static_cast<float>(Next() >> 8) * 0x1p-24f);
    }
    BUVector3 Vector(float fMin, float fMax)
    {
        return {Float(fMin, fMax), Float(fMin, fMax), Float(fMin, fMax)};
    }

    /// In the cube of that half extent around the origin.
    BUVector3 Point(float fExtent) { return Vector(-fExtent, fExtent); }

    BUVector3 Direction() { return NormalizedOr(Point(1.0f), kvAxisY); }
    BUQuaternion Rotation() { return Normalized(BUQuaternion{Point(1.0f), Float(-1.0f, 1.0f)}); }
    BUMatrix Pose(float fExtent) { return {Rotation(), Point(fExtent)}; }

private:
    u64 muiState;
};
