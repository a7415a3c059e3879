#pragma once

#include "BaseUtils/Math/BUMath.h"

/// A screen rectangle: its corner with the smallest coordinates, and its size.
struct BURect {
    float x, y, w, h;

    BURect() = default;
    constexpr BURect(float fX, float fY, float fW, float fH) : x(fX), y(fY), w(fW), h(fH) {}

    constexpr bool operator==(const BURect&) const = default;

    [[nodiscard]] constexpr float Right() const { return x + w; }
    [[nodiscard]] constexpr float Bottom() const { return y + h; }

    /// Grows to hold another rectangle. One without area still contributes its corner.
    constexpr void UnionRect(const BURect& other)
    {
        const float fLeft = BUMin(x, other.x);
        const float fTop = BUMin(y, other.y);
        *this = {fLeft, fTop, BUMax(Right(), other.Right()) - fLeft,
                 BUMax(Bottom(), other.Bottom()) - fTop};
    }
};
