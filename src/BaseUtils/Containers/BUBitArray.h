#pragma once

#include "Platform/Types.h"

/// A set of bits over the caller's words. Bit 0 is the lowest bit of the first word.
class BUBitArray {
public:
    /// The words, `BufferSize(uiBitCount)` of them, are used as they are.
    constexpr BUBitArray(u32 uiBitCount, u32* pWords) : muiBitCount(uiBitCount), mpArray(pWords) {}

    /// In words.
    static constexpr u32 BufferSize(u32 uiBitCount) { return (uiBitCount + 31) >> 5; }
    static constexpr u32 ArrayIndex(u32 uiBit) { return uiBit >> 5; }
    static constexpr u32 ArrayMask(u32 uiBit) { return 1u << (uiBit & 31); }

    [[nodiscard]] bool Test(u32 uiBit) const
    {
        return mpArray[ArrayIndex(uiBit)] & ArrayMask(uiBit);
    }
    void Set(u32 uiBit) { mpArray[ArrayIndex(uiBit)] |= ArrayMask(uiBit); }
    void Clear(u32 uiBit) { mpArray[ArrayIndex(uiBit)] &= ~ArrayMask(uiBit); }

    void ClearAll()
    {
        for (u32 i = 0; i < BufferSize(muiBitCount); ++i)
            mpArray[i] = 0;
    }

    [[nodiscard]] u32 GetBitCount() const { return muiBitCount; }

private:
    u32 muiBitCount;
    u32* mpArray;
};
