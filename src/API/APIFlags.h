#pragma once

#include <type_traits>

/// Gives an enumeration of flag bits, with a fixed type, the operators of a set of bits, so that a
/// combination of its flags keeps the enumeration's type: `kA | kB` is still a flag word.
#define API_FLAG_OPERATORS(Enum)                                                                   \
    constexpr Enum operator|(Enum a, Enum b)                                                       \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) | std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    constexpr Enum operator&(Enum a, Enum b)                                                       \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) & std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    constexpr Enum operator^(Enum a, Enum b)                                                       \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) ^ std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    constexpr Enum operator~(Enum a)                                                               \
    {                                                                                              \
        return Enum(~std::underlying_type_t<Enum>(a));                                             \
    }                                                                                              \
    constexpr Enum& operator|=(Enum& a, Enum b)                                                    \
    {                                                                                              \
        return a = a | b;                                                                          \
    }                                                                                              \
    constexpr Enum& operator&=(Enum& a, Enum b)                                                    \
    {                                                                                              \
        return a = a & b;                                                                          \
    }                                                                                              \
    constexpr Enum& operator^=(Enum& a, Enum b)                                                    \
    {                                                                                              \
        return a = a ^ b;                                                                          \
    }
