#pragma once

#include "Platform/Types.h"

#include <bit>

/// A resampler's position, stepped by its ratio, as a whole count of the position's last place.
///
/// A double between 2^(e−1) and 2^e is a whole multiple of u = 2^(e−53). While the position stays
/// below 2^e, each sum p + r rounds to p + d·u for one whole d, the ratio r in units of u rounded
/// to the nearest: unless r/u lies exactly halfway between two wholes, where the rounding would
/// depend on p. So n sums one after the other give p + n·d·u exactly, and the frames of a block
/// can be worked out side by side, in integers, with the very bits of the sums in doubles.
struct SKPositionSteps {
    static constexpr s64 kLimit = s64{1} << 53; ///< The units where the position's range ends.

    s64 iUnits = 0;  ///< The position, in units of its last place.
    s64 iStep = 0;   ///< The ratio, in the same units.
    u32 uiShift = 0; ///< Units in a frame: 2^uiShift.

    /// Sets up the steps from `dAt` by `dRatio`; false where they cannot stand for the sums: a
    /// position below one, a ratio as large as the range or halfway between two units.
    [[nodiscard]] bool Start(double dAt, double dRatio)
    {
        if (!(dAt >= 1.0) || !(dAt < 0x1p52) || !(dRatio >= 0.0))
            return false;
        // dAt = m·2^e with ½ ≤ m < 1, from its exponent's bits: it is normal, at least one.
        const int iExponent = static_cast<int>((std::bit_cast<u64>(dAt) >> 52) & 0x7FF) - 1022;
        uiShift = static_cast<u32>(53 - iExponent);
        const double dUnits = dRatio * Power(static_cast<int>(uiShift));
        if (!(dUnits < 0x1p52))
            return false;
        const s64 iWhole = static_cast<s64>(dUnits);               // at least zero: the floor
        const double dPart = dUnits - static_cast<double>(iWhole); // exact
        if (dPart == 0.5)
            return false;
        iStep = iWhole + (dPart > 0.5 ? 1 : 0);
        iUnits = static_cast<s64>(dAt * Power(static_cast<int>(uiShift)));
        return true;
    }
    /// The position in frames: exact, as the units are below 2^53 and the scale a power of two.
    [[nodiscard]] double Position() const
    {
        return static_cast<double>(iUnits) * Power(-static_cast<int>(uiShift));
    }
    /// 2^n, for a normal exponent; a product by it is exact wherever it stays normal.
    [[nodiscard]] static double Power(int n)
    {
        return std::bit_cast<double>(static_cast<u64>(1023 + n) << 52);
    }
    /// Whether `uiSteps` more steps stay within the range, and so stand for the sums.
    [[nodiscard]] bool Fits(u64 uiSteps) const
    {
        return iUnits + static_cast<s64>(uiSteps) * iStep < kLimit;
    }
};
