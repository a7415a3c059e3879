#pragma once

#include "Platform/Types.h"

#include <bit>
#include <cstring>
#include <type_traits>

/// Swaps a number between the console's byte order and the host's.
template <class T>
[[nodiscard]] constexpr T SwapBytes(T value)
{
    static_assert(std::endian::native == std::endian::little);
    if constexpr (sizeof(T) == 2)
        return __builtin_bswap16(value);
    else if constexpr (sizeof(T) == 4)
        return __builtin_bswap32(value);
    else if constexpr (sizeof(T) == 8)
        return __builtin_bswap64(value);
    else
        return value;
}

template <class T>
using BitsOf = std::conditional_t<
    sizeof(T) == 1, u8,
    std::conditional_t<sizeof(T) == 2, u16, std::conditional_t<sizeof(T) == 4, u32, u64>>>;

/// Reads a big-endian integer, enumerator or float from memory of any alignment.
template <class T>
[[nodiscard]] T LoadBigEndian(const void* pSource)
{
    BitsOf<T> bits;
    std::memcpy(&bits, pSource, sizeof(bits));
    return std::bit_cast<T>(SwapBytes(bits));
}

template <class T>
void StoreBigEndian(void* pTarget, T value)
{
    const auto bits = SwapBytes(std::bit_cast<BitsOf<T>>(value));
    std::memcpy(pTarget, &bits, sizeof(bits));
}
