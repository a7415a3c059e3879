#pragma once

#include "Platform/BigEndian.h"
#include "Platform/Online/zrCore.h"

#include <span>
#include <string>
#include <vector>

/// Big-endian 32-bit values, blobs (a u32 count, then the bytes) and strings (a blob without its
/// NUL), for the lobby's messages. A read past the end fails, and so does every later one.
class zrByteBuffer {
public:
    zrByteBuffer() = default;
    explicit zrByteBuffer(std::span<const u8> bytes) : mBytes(bytes.begin(), bytes.end()) {}

    void writeUInt32(u32 v)
    {
        u8 b[4];
        StoreBigEndian<u32>(b, v);
        mBytes.insert(mBytes.end(), b, b + 4);
    }
    void writeInt32(s32 v) { writeUInt32(u32(v)); }
    void writeUInt64(u64 v)
    {
        writeUInt32(u32(v >> 32));
        writeUInt32(u32(v));
    }
    void writeBlob(std::span<const u8> bytes)
    {
        writeUInt32(u32(bytes.size()));
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    }
    void writeString(std::string_view text)
    {
        writeBlob({reinterpret_cast<const u8*>(text.data()), text.size()});
    }

    [[nodiscard]] u32 readUInt32()
    {
        const auto bytes = take(4);
        return bytes.empty() ? 0 : LoadBigEndian<u32>(bytes.data());
    }
    [[nodiscard]] s32 readInt32() { return s32(readUInt32()); }
    [[nodiscard]] u64 readUInt64()
    {
        const u64 uiHigh = readUInt32();
        return uiHigh << 32 | readUInt32();
    }
    /// At most `uiLimit` bytes; a longer count fails the buffer.
    [[nodiscard]] std::span<const u8> readBlob(u32 uiLimit = ~0u)
    {
        const u32 uiSize = readUInt32();
        if (uiSize > uiLimit) {
            mbOk = false;
            return {};
        }
        return take(uiSize);
    }
    [[nodiscard]] std::string readString(u32 uiLimit = 4096)
    {
        const auto bytes = readBlob(uiLimit);
        return {bytes.begin(), bytes.end()};
    }

    [[nodiscard]] bool ok() const { return mbOk; }
    [[nodiscard]] bool atEnd() const { return muiRead == mBytes.size(); }
    [[nodiscard]] std::span<const u8> getData() const { return mBytes; }

private:
    std::span<const u8> take(size_t n)
    {
        if (!mbOk || n > mBytes.size() - muiRead) {
            mbOk = false;
            return {};
        }
        const std::span<const u8> bytes(mBytes.data() + muiRead, n);
        muiRead += n;
        return bytes;
    }

    std::vector<u8> mBytes;
    size_t muiRead = 0;
    bool mbOk = true;
};
