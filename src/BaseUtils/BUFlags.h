#pragma once

#include <type_traits>

/// Gives an enumeration of flag bits that is declared inside a class the operators of a set of
/// bits, as friends found through the enumeration, so that the class's own inline functions may
/// combine and clear its flags and keep their type. Goes inside the class, after the enumeration.
#define BU_MEMBER_FLAG_OPERATORS(Enum)                                                             \
    friend constexpr Enum operator|(Enum a, Enum b)                                                \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) | std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    friend constexpr Enum operator&(Enum a, Enum b)                                                \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) & std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    friend constexpr Enum operator^(Enum a, Enum b)                                                \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) ^ std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    friend constexpr Enum operator~(Enum a)                                                        \
    {                                                                                              \
        return Enum(~std::underlying_type_t<Enum>(a));                                             \
    }                                                                                              \
    friend constexpr Enum& operator|=(Enum& a, Enum b)                                             \
    {                                                                                              \
        return a = a | b;                                                                          \
    }                                                                                              \
    friend constexpr Enum& operator&=(Enum& a, Enum b)                                             \
    {                                                                                              \
        return a = a & b;                                                                          \
    }                                                                                              \
    friend constexpr Enum& operator^=(Enum& a, Enum b)                                             \
    {                                                                                              \
        return a = a ^ b;                                                                          \
    }
