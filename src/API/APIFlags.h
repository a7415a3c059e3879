/*
 * Two front macros pass their enumeration to one shared generator, which writes out seven
 * constexpr operators, and they differ only in the prefix put before each one. At namespace scope
 * the prefix is empty; inside a class body it is friend, since a two-operand operator declared
 * there without it would be a member with one parameter too many. Being constexpr, the functions
 * are implicitly inline, so the header that invokes a macro can be included in many source files.
 */
#pragma once

#include <type_traits>

/// Gives an enumeration of flag bits, with a fixed type, the operators of a set of bits, so that a
/// combination of its flags keeps the enumeration's type: `kA | kB` is still a flag word.
#define API_FLAG_OPERATORS(Enum) API_FLAG_OPERATORS_WITH(, Enum)
/// The same for an enumeration that is private to a class, inside whose body it stands.
#define API_FRIEND_FLAG_OPERATORS(Enum) API_FLAG_OPERATORS_WITH(friend, Enum)
// The casts to the underlying type are essential: a | b on the enumeration itself would pick the
// operator being defined and recurse without end. The fixed type makes each bit pattern a valid
// value, which ~ relies on: over a 32-bit unsigned type, ~ of 0x1 is 0xFFFFFFFE, with bits set
// that may have no flag, so 0x5 & ~0x1 leaves 0x4. The assigning forms use the binary operators
// above them, so those must stay first.
#define API_FLAG_OPERATORS_WITH(Prefix, Enum)                                                      \
    Prefix constexpr Enum operator|(Enum a, Enum b)                                                \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) | std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    Prefix constexpr Enum operator&(Enum a, Enum b)                                                \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) & std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    Prefix constexpr Enum operator^(Enum a, Enum b)                                                \
    {                                                                                              \
        return Enum(std::underlying_type_t<Enum>(a) ^ std::underlying_type_t<Enum>(b));            \
    }                                                                                              \
    Prefix constexpr Enum operator~(Enum a)                                                        \
    {                                                                                              \
        return Enum(~std::underlying_type_t<Enum>(a));                                             \
    }                                                                                              \
    Prefix constexpr Enum& operator|=(Enum& a, Enum b)                                             \
    {                                                                                              \
        return a = a | b;                                                                          \
    }                                                                                              \
    Prefix constexpr Enum& operator&=(Enum& a, Enum b)                                             \
    {                                                                                              \
        return a = a & b;                                                                          \
    }                                                                                              \
    Prefix constexpr Enum& operator^=(Enum& a, Enum b)                                             \
    {                                                                                              \
        return a = a ^ b;                                                                          \
    }
