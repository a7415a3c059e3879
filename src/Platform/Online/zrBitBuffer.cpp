/*
 * Packs values into a byte vector bit by bit and takes them out in the same order. Writes go
 * through writeBits, which grows the vector and moves muiBits; reads go through readBits, which
 * moves muiReadBit, and one failure clears mbOk for good. Nothing in the stream gives a ranged
 * value's limits, so reader and writer must call matching methods in one order with equal limits.
 * The tags of a typed buffer catch a wrong type, but not wrong limits.
 */
#include "Platform/Online/zrBitBuffer.h"

#include "Platform/Assert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr u32 kTagBits = 5;
constexpr double kLargestStepCount = 4294967296.0;

} // namespace

zrBitBuffer::zrBitBuffer(bool bTyped) : mbTyped(bTyped)
{
    // Written without a tag, since the reader learns from this bit whether tags follow.
    putBit(bTyped);
}

zrBitBuffer::zrBitBuffer(std::span<const u8> bytes)
    : mBytes(bytes.begin(), bytes.end()), muiBits(u32(bytes.size()) * 8)
{
    // Must start at 0, because readBits leaves the seven higher bits as they were.
    u8 uiTyped = 0;
    mbOk = readBits(&uiTyped, 1);
    mbTyped = uiTyped != 0;
}

u32 zrBitBuffer::highBit(u32 x)
{
    return x == 0 ? 0 : u32(31 - std::countl_zero(x));
}

u32 zrBitBuffer::rangeBits(u32 uiSpan)
{
    // A span of 0 allows one value and costs no bits. A span of 5 has its highest bit at 2 and
    // takes 3 bits.
    return uiSpan == 0 ? 0 : highBit(uiSpan) + 1;
}

void zrBitBuffer::putBit(bool b)
{
    const u8 uiBit = b ? 1 : 0;
    writeBits(&uiBit, 1);
}

// Whole bytes go in with two shifts each: the low (8 - off) bits of a byte fill the rest of the
// current output byte, its high bits start the next.
void zrBitBuffer::writeBits(const void* pData, u32 uiBits)
{
    const auto* pBytes = static_cast<const u8*>(pData);
    const u32 uiOffset = muiBits % 8;
    // New bytes must be 0, because the loop ORs into them. From bit 6, 5 more bits need (6 + 5 +
    // 7) / 8 = 2 bytes.
    mBytes.resize((size_t(muiBits) + uiBits + 7) / 8, 0);
    u8* pOut = mBytes.data() + muiBits / 8;
    for (u32 uiDone = 0; uiDone < uiBits; uiDone += 8, ++pOut) {
        const u32 uiTake = std::min(8u, uiBits - uiDone);
        const u32 uiValue = pBytes[uiDone / 8] & ((1u << uiTake) - 1);
        pOut[0] |= u8(uiValue << uiOffset);
        // At offset 6, a whole byte puts 2 bits here and 6 in the next byte. Without the test, a
        // write that just fits would touch pOut[1] beyond the vector's end.
        if (uiOffset + uiTake > 8)
            pOut[1] |= u8(uiValue >> (8 - uiOffset));
    }
    muiBits += uiBits;
}

bool zrBitBuffer::readBits(void* pData, u32 uiBits)
{
    BUAssert(muiReadBit <= muiBits); // Reads advance only over bits that are there.
    // Given the assertion, this subtraction cannot wrap, while muiReadBit + uiBits could.
    if (!mbOk || uiBits > muiBits - muiReadBit) {
        mbOk = false;
        return false;
    }
    auto* pBytes = static_cast<u8*>(pData);
    const u32 uiOffset = muiReadBit % 8;
    const u8* pIn = mBytes.data() + muiReadBit / 8;
    for (u32 uiDone = 0; uiDone < uiBits; uiDone += 8, ++pIn) {
        const u32 uiTake = std::min(8u, uiBits - uiDone);
        u32 uiValue = pIn[0] >> uiOffset;
        if (uiOffset + uiTake > 8)
            uiValue |= u32(pIn[1]) << (8 - uiOffset);
        // The bits of a last partial byte beyond those read stay as they were.
        const u32 uiMask = (1u << uiTake) - 1;
        u8& out = pBytes[uiDone / 8];
        out = u8((out & ~uiMask) | (uiValue & uiMask));
    }
    muiReadBit += uiBits;
    return true;
}

void zrBitBuffer::writeDataType(zrDataType eTag)
{
    if (mbTyped)
        writeRangedBits(eTag, (1u << kTagBits) - 1);
}

bool zrBitBuffer::readDataType(zrDataType eTag)
{
    if (!mbTyped)
        return mbOk;
    u32 uiTag = 0;
    if (!readRangedBits(uiTag, (1u << kTagBits) - 1))
        return false;
    // After a wrong tag the position of later values is in doubt, so the whole buffer fails.
    if (uiTag != eTag)
        mbOk = false;
    return mbOk;
}

void zrBitBuffer::writeRangedBits(u32 uiValue, u32 uiSpan)
{
    // Callers clamp the value into its span: a larger one would lose its high bits on the wire.
    BUAssert(uiValue <= uiSpan);
    const u32 uiLittle = uiValue; // the host is little-endian: the bytes are in wire order
    writeBits(&uiLittle, rangeBits(uiSpan));
}

bool zrBitBuffer::readRangedBits(u32& uiValue, u32 uiSpan)
{
    u32 uiLittle = 0;
    if (!readBits(&uiLittle, rangeBits(uiSpan)))
        return false;
    // Span 5 has a 3-bit field that can also hold 6 and 7; both come back as 5.
    uiValue = std::min(uiLittle, uiSpan);
    return true;
}

// Plain values: the tag, then the value's bits. The host is little-endian, so a value's bytes in
// memory are already in the order the wire wants.
#define ZR_PLAIN(Name, Type, Tag)                                                                  \
    void zrBitBuffer::write##Name(Type v)                                                          \
    {                                                                                              \
        writeDataType(Tag);                                                                        \
        writeBits(&v, sizeof(Type) * 8);                                                           \
    }                                                                                              \
    bool zrBitBuffer::read##Name(Type& v)                                                          \
    {                                                                                              \
        Type t{};                                                                                  \
        if (!readDataType(Tag) || !readBits(&t, sizeof(Type) * 8))                                 \
            return false;                                                                          \
        v = t;                                                                                     \
        return true;                                                                               \
    }
// Reads go to a temporary, so v keeps its value on failure. A typed u16 takes 5 + 16 = 21 bits.
ZR_PLAIN(UChar8, u8, ZR_TYPE_UCHAR8)
ZR_PLAIN(UInt16, u16, ZR_TYPE_UINT16)
ZR_PLAIN(Int32, s32, ZR_TYPE_INT32)
ZR_PLAIN(UInt32, u32, ZR_TYPE_UINT32)
ZR_PLAIN(Int64, s64, ZR_TYPE_INT64)
ZR_PLAIN(UInt64, u64, ZR_TYPE_UINT64)
ZR_PLAIN(Float32, float, ZR_TYPE_FLOAT32)
#undef ZR_PLAIN

void zrBitBuffer::writeBool(bool b)
{
    writeDataType(ZR_TYPE_BOOL);
    putBit(b);
}

bool zrBitBuffer::readBool(bool& b)
{
    u8 uiBit = 0;
    if (!readDataType(ZR_TYPE_BOOL) || !readBits(&uiBit, 1))
        return false;
    b = uiBit != 0;
    return true;
}

void zrBitBuffer::writeRangedInt32(s32 v, s32 iMin, s32 iMax)
{
    writeDataType(ZR_TYPE_RANGED_INT32);
    if (iMax < iMin)
        std::swap(iMin, iMax);
    const s32 iClamped = std::clamp(v, iMin, iMax);
    // Unsigned subtraction gives the right distance even where s32 would overflow. In [-10, 10],
    // -3 goes out as 7 in the 5 bits that span 20 needs.
    writeRangedBits(u32(iClamped) - u32(iMin), u32(iMax) - u32(iMin));
}

bool zrBitBuffer::readRangedInt32(s32& v, s32 iMin, s32 iMax)
{
    if (iMax < iMin)
        std::swap(iMin, iMax);
    u32 uiOffset = 0;
    if (!readDataType(ZR_TYPE_RANGED_INT32) || !readRangedBits(uiOffset, u32(iMax) - u32(iMin)))
        return false;
    v = s32(u32(iMin) + uiOffset);
    return true;
}

void zrBitBuffer::writeRangedUInt32(u32 v, u32 uiMin, u32 uiMax)
{
    writeDataType(ZR_TYPE_RANGED_UINT32);
    if (uiMax < uiMin)
        std::swap(uiMin, uiMax);
    writeRangedBits(std::clamp(v, uiMin, uiMax) - uiMin, uiMax - uiMin);
}

bool zrBitBuffer::readRangedUInt32(u32& v, u32 uiMin, u32 uiMax)
{
    if (uiMax < uiMin)
        std::swap(uiMin, uiMax);
    u32 uiOffset = 0;
    if (!readDataType(ZR_TYPE_RANGED_UINT32) || !readRangedBits(uiOffset, uiMax - uiMin))
        return false;
    v = uiMin + uiOffset;
    return true;
}

// A ranged float of step p = |precision| over [min, max] has n = (max - min) / p steps and goes
// out as the step index  k = floor(min(n, (value - min) / p + 0.5))  in highBit(u32(n)) + 1 bits.
void zrBitBuffer::writeRangedFloat32(float f, float fMin, float fMax, float fPrecision)
{
    writeDataType(ZR_TYPE_RANGED_FLOAT32);
    const float fStep = std::fabs(fPrecision);
    // A precision of 0 gets a count above the limit, which selects the plain float below and
    // avoids a division by zero.
    const double dSteps = fStep > 0.0f ? double(fMax - fMin) / fStep : kLargestStepCount * 2.0;
    // Negated so that a NaN count takes the plain path too.
    if (!(dSteps <= kLargestStepCount)) {
        zrLog::write("zrCore/bitBuffer", "The numerical space defined by range/precision "
                                         "combination is too large. No compression performed.");
        writeBits(&f, 32);
        return;
    }
    // A count of exactly 2^32 does not fit a u32, so the span stops at the largest one.
    const u32 uiSpan = dSteps >= kLargestStepCount ? ~0u : u32(dSteps);
    // NaN would pass through std::clamp and has no step index, so it goes out as the minimum.
    const float fClamped = std::isnan(f) ? fMin : std::clamp(f, fMin, fMax);
    // Adding 0.5 before the cut rounds to the nearest step. Over [0, 1] with precision 0.25 there
    // are 4 steps: 0.6 gives 2.4 + 0.5 = 2.9, index 2, and reads back as 0.5. For 1.0 the sum is
    // 4.5, which the minimum holds at 4.
    const double dIndex = std::min(dSteps, double(fClamped - fMin) / fStep + 0.5);
    writeRangedBits(dIndex >= kLargestStepCount ? ~0u : u32(dIndex), uiSpan);
}

bool zrBitBuffer::readRangedFloat32(float& f, float fMin, float fMax, float fPrecision)
{
    if (!readDataType(ZR_TYPE_RANGED_FLOAT32))
        return false;
    const float fStep = std::fabs(fPrecision);
    // Must match the writer's calculation, because the stream does not say whether an index or a
    // plain float follows.
    const double dSteps = fStep > 0.0f ? double(fMax - fMin) / fStep : kLargestStepCount * 2.0;
    if (!(dSteps <= kLargestStepCount)) {
        float fPlain = 0.0f;
        if (!readBits(&fPlain, 32))
            return false;
        f = fPlain;
        return true;
    }
    const u32 uiSpan = dSteps >= kLargestStepCount ? ~0u : u32(dSteps);
    u32 uiIndex = 0;
    if (!readRangedBits(uiIndex, uiSpan))
        return false;
    f = std::min(fMax, float(double(fMin) + double(uiIndex) * fStep));
    return true;
}

void zrBitBuffer::writeString(const char* sz, u32 uiMaxLength)
{
    writeDataType(ZR_TYPE_STRING);
    // The limit is tested first, so text of uiMaxLength characters needs no NUL of its own.
    for (u32 i = 0; i < uiMaxLength && sz[i] != '\0'; ++i)
        writeBits(&sz[i], 8);
    const char cEnd = '\0';
    writeBits(&cEnd, 8);
}

bool zrBitBuffer::readString(char* szOut, u32 uiCapacity)
{
    if (uiCapacity > 0)
        szOut[0] = '\0';
    if (!readDataType(ZR_TYPE_STRING))
        return false;
    u32 uiLength = 0;
    for (;;) {
        char c = 0;
        if (!readBits(&c, 8)) {
            if (uiCapacity > 0)
                szOut[std::min(uiLength, uiCapacity - 1)] = '\0';
            return false;
        }
        if (c == '\0')
            break;
        // Keeps a byte for the NUL: with capacity 4, "hello" is stored as "hel" while uiLength
        // runs on to 5.
        if (uiLength + 1 < uiCapacity)
            szOut[uiLength] = c;
        ++uiLength;
    }
    if (uiCapacity > 0)
        szOut[std::min(uiLength, uiCapacity - 1)] = '\0';
    if (uiLength + 1 > uiCapacity)
        zrLog::write("bitbuffer", "Reading STRING (%u bytes) buffer to small (%u bytes).",
                     uiLength + 1, uiCapacity);
    // Cut text still counts as success, since the read position is past the NUL and the next value
    // can follow.
    return true;
}

void zrBitBuffer::writeBlob(const void* pData, u32 uiSize)
{
    writeDataType(ZR_TYPE_BLOB);
    writeBits(&uiSize, 32);
    writeBits(pData, uiSize * 8);
}

bool zrBitBuffer::readBlob(void* pOut, u32 uiCapacity, u32& uiSize)
{
    u32 uiSent = 0;
    if (!readDataType(ZR_TYPE_BLOB) || !readBits(&uiSent, 32))
        return false;
    // Compared in 64 bits, because a sent count of 0x20000000 bytes times 8 would wrap to 0 in 32.
    if (u64(uiSent) * 8 > getBitsRemaining()) {
        mbOk = false;
        return false;
    }
    const u32 uiCopied = std::min(uiSent, uiCapacity);
    if (!readBits(pOut, uiCopied * 8))
        return false;
    if (uiSent > uiCapacity)
        zrLog::write("bitbuffer", "Reading BLOB (%u bytes) buffer too small (%u bytes).", uiSent,
                     uiCapacity);
    // Skips the bytes that did not fit, which the test above found present: 10 sent into a
    // capacity of 4 skips 48 bits.
    muiReadBit += (uiSent - uiCopied) * 8;
    uiSize = uiSent;
    return true;
}
