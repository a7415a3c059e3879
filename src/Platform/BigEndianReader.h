#pragma once

#include "Platform/BigEndian.h"

#include <span>

/// Reads big-endian fields from bytes that it does not own: the one bounds-checked reader of the
/// files and records that the engine and its kits decode.
///
/// A read past the end gives zeros and leaves the reader failed for good, so a decoder reads all
/// its fields and asks Ok() once.
class BigEndianReader {
public:
    BigEndianReader() = default;
    explicit BigEndianReader(std::span<const u8> bytes) : mBytes(bytes) {}

    template <class T>
    T Read()
    {
        const std::span<const u8> field = Bytes(sizeof(T));
        return field.empty() ? T{} : LoadBigEndian<T>(field.data());
    }

    u8 U8() { return Read<u8>(); }
    u16 U16() { return Read<u16>(); }
    u32 U32() { return Read<u32>(); }
    u64 U64() { return Read<u64>(); }
    s8 S8() { return Read<s8>(); }
    s16 S16() { return Read<s16>(); }
    s32 S32() { return Read<s32>(); }
    float F32() { return Read<float>(); }

    /// Fills an array of numbers, characters or enumerators.
    template <class Range>
    void Array(Range&& out)
    {
        for (auto& element : out)
            element = Read<std::remove_reference_t<decltype(element)>>();
    }

    /// The next bytes in place; empty if there are not that many.
    std::span<const u8> Bytes(u64 uiSize)
    {
        if (!Require(uiSize <= Remaining()))
            return {};
        muiPosition += uiSize;
        return mBytes.subspan(muiPosition - uiSize, uiSize);
    }

    void Skip(u64 uiSize) { Bytes(uiSize); }
    void Align(size_t uiAlignment)
    {
        Skip((uiAlignment - muiPosition % uiAlignment) % uiAlignment);
    }

    void Seek(u64 uiPosition)
    {
        if (Require(uiPosition <= mBytes.size()))
            muiPosition = uiPosition;
    }

    /// A second reader over the same bytes, standing at an offset from their start.
    [[nodiscard]] BigEndianReader At(u64 uiPosition) const
    {
        BigEndianReader other = *this;
        other.Seek(uiPosition);
        return other;
    }

    /// Fails the reader unless that many records remain. Ask before allocating for a file's count.
    bool Expect(u64 uiCount, size_t uiRecordSize)
    {
        return Require(uiCount <= Remaining() / uiRecordSize);
    }

    /// Fails the reader unless the condition holds. Returns Ok().
    bool Require(bool bCondition)
    {
        mbOk = mbOk && bCondition;
        return mbOk;
    }

    [[nodiscard]] bool Ok() const { return mbOk; }
    [[nodiscard]] size_t Position() const { return muiPosition; }
    [[nodiscard]] size_t Size() const { return mBytes.size(); }
    [[nodiscard]] size_t Remaining() const { return mBytes.size() - muiPosition; }

private:
    std::span<const u8> mBytes;
    size_t muiPosition = 0;
    bool mbOk = true;
};
