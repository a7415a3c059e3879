#include "DiscWriter/DWRoundedMath.h"

#include <cmath>

// In double precision, whose error the rounding to float hides but for a value that lies
// within a billionth of a unit of the middle between two floats.
float DWTan(float fAngle)
{
    return static_cast<float>(std::tan(static_cast<double>(fAngle)));
}

float DWAtan(float fValue)
{
    return static_cast<float>(std::atan(static_cast<double>(fValue)));
}
