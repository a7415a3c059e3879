#pragma once

// Maths of the disc writer whose results do not depend on what built it. The compiler works out
// a function of constants itself, correctly rounded, where an optimised build sees them, and
// leaves it to the run-time library, which may be one unit in the last place off, where another
// does not: the same scene would then write other bytes. These are correctly rounded either way.

/// Radians in, as `std::tan` and `std::atan` of a float, correctly rounded.
[[nodiscard]] float DWTan(float fAngle);
[[nodiscard]] float DWAtan(float fValue);
