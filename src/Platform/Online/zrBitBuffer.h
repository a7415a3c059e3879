#pragma once

#include "Platform/Online/zrCore.h"

#include <span>
#include <vector>

/// Tags of the values a typed bit buffer carries.
enum zrDataType : u8 {
    ZR_TYPE_BOOL = 1,
    ZR_TYPE_CHAR8 = 2,
    ZR_TYPE_UCHAR8 = 3,
    ZR_TYPE_UINT16 = 6,
    ZR_TYPE_INT32 = 7,
    ZR_TYPE_UINT32 = 8,
    ZR_TYPE_INT64 = 9,
    ZR_TYPE_UINT64 = 10,
    ZR_TYPE_RANGED_INT32 = 11,
    ZR_TYPE_RANGED_UINT32 = 12,
    ZR_TYPE_FLOAT32 = 13,
    ZR_TYPE_RANGED_FLOAT32 = 15,
    ZR_TYPE_STRING = 16,
    ZR_TYPE_BLOB = 19,
};

/// A stream of bits, least significant first: the bytes of a value from the least significant,
/// each from its bit 0. The first bit says whether each value is preceded by its 5-bit tag (typed)
/// or not. A buffer is written or read, not both; a read past the end fails and every later read
/// fails too. Main thread only.
class zrBitBuffer : public zrReferencable {
public:
    /// An empty buffer to write.
    explicit zrBitBuffer(bool bTyped = false);
    /// A buffer to read, over a copy of `bytes`; fails every read when the leading bit is missing.
    explicit zrBitBuffer(std::span<const u8> bytes);

    [[nodiscard]] bool isTyped() const { return mbTyped; }
    [[nodiscard]] bool ok() const { return mbOk; }

    void writeBits(const void* pData, u32 uiBits);
    /// False (and `pData` untouched past what was read) when fewer bits remain.
    [[nodiscard]] bool readBits(void* pData, u32 uiBits);
    void writeDataType(zrDataType eTag);
    /// True when the buffer is untyped, or the next tag is `eTag`.
    [[nodiscard]] bool readDataType(zrDataType eTag);

    void writeBool(bool b);
    void writeUChar8(u8 v);
    void writeUInt16(u16 v);
    void writeInt32(s32 v);
    void writeUInt32(u32 v);
    void writeInt64(s64 v);
    void writeUInt64(u64 v);
    void writeFloat32(float f);
    /// The value clamped into [iMin, iMax], minus iMin, in highBit(iMax - iMin) + 1 bits.
    void writeRangedInt32(s32 v, s32 iMin, s32 iMax);
    void writeRangedUInt32(u32 v, u32 uiMin, u32 uiMax);
    /// Quantised to |fPrecision| steps over [fMin, fMax]; a range too large for 32 bits of steps
    /// goes out as a plain float.
    void writeRangedFloat32(float f, float fMin, float fMax, float fPrecision);
    /// The characters up to the first NUL or `uiMaxLength`, then one NUL.
    void writeString(const char* sz, u32 uiMaxLength = ~0u);
    /// A u32 byte count, then the bytes.
    void writeBlob(const void* pData, u32 uiSize);

    [[nodiscard]] bool readBool(bool& b);
    [[nodiscard]] bool readUChar8(u8& v);
    [[nodiscard]] bool readUInt16(u16& v);
    [[nodiscard]] bool readInt32(s32& v);
    [[nodiscard]] bool readUInt32(u32& v);
    [[nodiscard]] bool readInt64(s64& v);
    [[nodiscard]] bool readUInt64(u64& v);
    [[nodiscard]] bool readFloat32(float& f);
    /// Values beyond the range (a sender's lie) come back clamped to it.
    [[nodiscard]] bool readRangedInt32(s32& v, s32 iMin, s32 iMax);
    [[nodiscard]] bool readRangedUInt32(u32& v, u32 uiMin, u32 uiMax);
    [[nodiscard]] bool readRangedFloat32(float& f, float fMin, float fMax, float fPrecision);
    /// Into `szOut` of `uiCapacity` bytes, always terminated; a longer string is cut short but
    /// consumed whole.
    [[nodiscard]] bool readString(char* szOut, u32 uiCapacity);
    /// Copies at most `uiCapacity` bytes and skips the rest; `uiSize` receives the sent count.
    [[nodiscard]] bool readBlob(void* pOut, u32 uiCapacity, u32& uiSize);

    /// Bits needed for a ranged value over a span of `uiSpan` steps.
    [[nodiscard]] static u32 rangeBits(u32 uiSpan);
    [[nodiscard]] static u32 highBit(u32 x);

    [[nodiscard]] std::span<const u8> getData() const { return mBytes; }
    [[nodiscard]] u32 getSizeInBits() const { return muiBits; }
    [[nodiscard]] u32 getBitsRemaining() const { return muiBits - muiReadBit; }

private:
    void putBit(bool b);
    void writeRangedBits(u32 uiValue, u32 uiSpan);
    [[nodiscard]] bool readRangedBits(u32& uiValue, u32 uiSpan);

    std::vector<u8> mBytes;
    u32 muiBits = 0;
    u32 muiReadBit = 0;
    bool mbTyped = false;
    bool mbOk = true;
};
