#pragma once

#include "Platform/Types.h"

#include <array>

/// Names are known at run time only by their CRC-32 (the one of IEEE 802.3). Case matters.
/// Everything here works at compile time too, so `case "Door"_crc:` is a valid label.

/// The lowest `uiWidth` bits of a value in reverse order.
constexpr u32 CRCReflect(u32 uiValue, u32 uiWidth)
{
    u32 uiResult = 0;
    for (u32 uiBit = 0; uiBit < uiWidth; ++uiBit)
        uiResult = uiResult << 1 | (uiValue >> uiBit & 1);
    return uiResult;
}

constexpr std::array<u32, 256> BUCrcInitTable()
{
    constexpr u32 kPolynomial = 0x04C11DB7;
    std::array<u32, 256> table{};
    for (u32 uiByte = 0; uiByte < table.size(); ++uiByte) {
        u32 uiValue = CRCReflect(uiByte, 8) << 24;
        for (int iStep = 0; iStep < 8; ++iStep)
            uiValue = uiValue << 1 ^ (uiValue >> 31 ? kPolynomial : 0);
        table[uiByte] = CRCReflect(uiValue, 32);
    }
    return table;
}

/// Built by the compiler, so that static initialisers may already take CRCs.
inline constexpr std::array<u32, 256> gpuiCrc32_table = BUCrcInitTable();

constexpr u32 BUCRCStep(u32 uiRegister, u8 uiByte)
{
    return uiRegister >> 8 ^ gpuiCrc32_table[(uiRegister ^ uiByte) & 0xFF];
}

/// The CRC of a name, up to its terminator or `uiMaxLength` characters, whichever comes first.
[[nodiscard]] constexpr u32 BUCRCGenerate(const char* pszName, u32 uiMaxLength = ~0u)
{
    u32 uiRegister = ~0u;
    for (u32 i = 0; i < uiMaxLength && pszName[i] != '\0'; ++i)
        uiRegister = BUCRCStep(uiRegister, static_cast<u8>(pszName[i]));
    return ~uiRegister;
}

/// The CRC of exactly `uiLength` bytes, zeros included.
[[nodiscard]] constexpr u32 BUCRCGenerate(const u8* pData, u32 uiLength)
{
    u32 uiRegister = ~0u;
    for (u32 i = 0; i < uiLength; ++i)
        uiRegister = BUCRCStep(uiRegister, pData[i]);
    return ~uiRegister;
}

consteval u32 operator""_crc(const char* pszName, size_t)
{
    return BUCRCGenerate(pszName);
}
