#pragma once

// The plain records in which matrices cross the API tables, row by row like the engine's own.

#include "BaseUtils/Math/BUMatrix.h"

struct BXMatrix3 {
    float mfMatrix[9];

    [[nodiscard]] constexpr BUVector3 Right() const
    {
        return {mfMatrix[0], mfMatrix[1], mfMatrix[2]};
    }
    [[nodiscard]] constexpr BUVector3 Up() const { return {mfMatrix[3], mfMatrix[4], mfMatrix[5]}; }
    [[nodiscard]] constexpr BUVector3 At() const { return {mfMatrix[6], mfMatrix[7], mfMatrix[8]}; }
};

struct BXMatrix4 {
    float mfMatrix[16];
};

inline BUMatrix3 ToBUMatrix(const BXMatrix3& mat)
{
    return std::bit_cast<BUMatrix3>(mat);
}
inline BUMatrix ToBUMatrix(const BXMatrix4& mat)
{
    return std::bit_cast<BUMatrix>(mat);
}
inline BXMatrix3 ToBXMatrix(const BUMatrix3& mat)
{
    return std::bit_cast<BXMatrix3>(mat);
}
inline BXMatrix4 ToBXMatrix(const BUMatrix& mat)
{
    return std::bit_cast<BXMatrix4>(mat);
}
