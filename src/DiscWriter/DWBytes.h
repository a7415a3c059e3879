#pragma once

#include "Platform/BigEndian.h"

#include <span>
#include <string_view>
#include <vector>

/// A growing run of big-endian fields. Calls chain, so that a writer reads like its format.
class DWBytes {
public:
    template <class T>
    DWBytes& Put(T value)
    {
        Zeros(sizeof(T));
        return Patch(Size() - sizeof(T), value);
    }

    DWBytes& U8(u8 uiValue) { return Put(uiValue); }
    DWBytes& U16(u16 uiValue) { return Put(uiValue); }
    DWBytes& U32(u32 uiValue) { return Put(uiValue); }
    DWBytes& U64(u64 uiValue) { return Put(uiValue); }
    DWBytes& S8(s8 iValue) { return Put(iValue); }
    DWBytes& S16(s16 iValue) { return Put(iValue); }
    DWBytes& S32(s32 iValue) { return Put(iValue); }
    DWBytes& F32(float fValue) { return Put(fValue); }

    template <class Range>
    DWBytes& Array(const Range& values)
    {
        for (const auto value : values)
            Put(value);
        return *this;
    }

    /// Overwrites a field written earlier, such as an offset that was not yet known.
    template <class T>
    DWBytes& Patch(size_t uiOffset, T value)
    {
        StoreBigEndian(&mBytes.at(uiOffset + sizeof(T) - 1) - (sizeof(T) - 1), value);
        return *this;
    }

    DWBytes& Bytes(std::span<const u8> bytes);
    DWBytes& Zeros(size_t uiCount);
    DWBytes& Align(size_t uiAlignment);

    /// A text in a zero-filled field. Throws if there is no room for its terminator.
    DWBytes& Text(std::string_view text, size_t uiFieldSize);

    [[nodiscard]] size_t Size() const { return mBytes.size(); }
    [[nodiscard]] std::span<const u8> Span() const { return mBytes; }
    operator std::span<const u8>() const { return mBytes; }

private:
    std::vector<u8> mBytes;
};
