#pragma once

#include "Platform/BigEndian.h"

#include <span>
#include <string>

/// Reads big-endian fields from a byte span, checking each against the span's end. Once a read
/// runs past the end, every later read gives 0 and `Ok` stays false.
class SKReader {
public:
    explicit SKReader(std::span<const u8> bytes) : mBytes(bytes) {}

    [[nodiscard]] u8 U8() { return Take<u8>(); }
    [[nodiscard]] u16 U16() { return Take<u16>(); }
    [[nodiscard]] u32 U32() { return Take<u32>(); }
    [[nodiscard]] s32 S32() { return Take<s32>(); }
    [[nodiscard]] float F32() { return Take<float>(); }

    /// The next n bytes, or an empty span past the end.
    [[nodiscard]] std::span<const u8> Bytes(size_t n)
    {
        if (!mbOk || n > mBytes.size() - muiOffset) {
            mbOk = false;
            return {};
        }
        const auto bytes = mBytes.subspan(muiOffset, n);
        muiOffset += n;
        return bytes;
    }
    void Skip(size_t n) { (void)Bytes(n); }

    [[nodiscard]] bool Ok() const { return mbOk; }
    [[nodiscard]] size_t Offset() const { return muiOffset; }
    [[nodiscard]] size_t Left() const { return mbOk ? mBytes.size() - muiOffset : 0; }

private:
    template <class T>
    T Take()
    {
        const auto bytes = Bytes(sizeof(T));
        return bytes.empty() ? T{} : LoadBigEndian<T>(bytes.data());
    }

    std::span<const u8> mBytes;
    size_t muiOffset = 0;
    bool mbOk = true;
};

/// The reason for the calling thread's last refusal, as `AK::SoundEngine::GetLastError` tells it.
void SKSetLastError(std::string reason);
