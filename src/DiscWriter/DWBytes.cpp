/*
 * Grows the byte run at its end, filling padding and unused room with zeros.
 */
#include "DiscWriter/DWBytes.h"

#include "Platform/Assert.h"

#include <stdexcept>
#include <string>

DWBytes& DWBytes::Bytes(std::span<const u8> bytes)
{
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DWBytes& DWBytes::Zeros(size_t uiCount)
{
    mBytes.resize(mBytes.size() + uiCount);
    return *this;
}

DWBytes& DWBytes::Align(size_t uiAlignment)
{
    BUAssert(uiAlignment != 0); // The writers align to sizes of their own.
    // The outer modulo leaves an aligned size alone: for an alignment of 4, size 6 gets 2 zeros
    // and size 8 none.
    return Zeros((uiAlignment - Size() % uiAlignment) % uiAlignment);
}

DWBytes& DWBytes::Text(std::string_view text, size_t uiFieldSize)
{
    // An exact fit is refused too, as it leaves no terminating zero.
    if (text.size() >= uiFieldSize)
        throw std::length_error("text too long for its field: " + std::string(text));
    return Array(text).Zeros(uiFieldSize - text.size());
}
