/*
 * Packs typed fields into a bit buffer and unpacks them again, guided by a descriptor that names
 * the kind of a field and its parameters, such as range, precision or length. A table gives the
 * size and alignment of each kind in memory, and switches over the kind choose the encoding. No
 * kind is sent along with a value, so reader and writer must use equal descriptors and visit the
 * fields in the same order; descriptors can themselves be sent for this. Matrices take a path of
 * their own, as angles plus an optional scale.
 */
#include "Engine/Network/NWCompressMgr.h"

#include "BaseUtils/Math/BUMatrix3.h"
#include "Platform/Assert.h"
#include "Platform/Online/zrBitBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using Kind = CompressibleFieldType;

/// What a descriptor read from the wire holds when its kind is none of ours.
constexpr Kind kUnknownKind = Kind(0xFF);

// uiAlignM is the boundary a field is placed on, and uiAlignC is what GetSizeOfSubFieldDesc
// answers. They differ only in the entry {8, 8, 4}, whose 8 bytes are placed on a multiple of 4.
struct KindLayout {
    u32 uiStored; ///< 0: from the parameters
    u32 uiAlignC;
    u32 uiAlignM;
};

// Indexed by uiType, so the entries must stand in the order of the enumeration. A kind stored as 0
// needs a case of its own in GetSizeOfFieldDesc.
constexpr KindLayout kLayouts[kCompressibleField_Count] = {
    {4, 4, 4}, {4, 4, 4},  {4, 4, 4},  {8, 8, 8}, {8, 8, 8},  {4, 4, 4},  {4, 4, 4},
    {4, 4, 4}, {4, 4, 4},  {8, 4, 4},  {8, 4, 4}, {12, 4, 4}, {12, 4, 4}, {0, 1, 1},
    {0, 1, 1}, {36, 4, 4}, {36, 4, 4}, {8, 8, 4}, {4, 4, 4},  {36, 4, 4}, {0, 2, 2},
};

bool Known(const CompressibleFieldDesc* pDesc)
{
    return pDesc && pDesc->uiType < kCompressibleField_Count;
}

// Counts the steps in the range and takes the bits for that number. From 0 to 100 at a precision
// of 0.5 there are 200 steps, whose highest bit is bit 7, so 8 bits are needed. However fine the
// precision, the answer stops at 32.
u32 RangedFloatBits(const CompressibleFieldRangedFloatDesc& desc)
{
    const u32 uiSteps = BUFloatToInt<u32>((1.0f / desc.fPrecision) * (desc.fMax - desc.fMin));
    return std::min(zrBitBuffer::highBit(uiSteps) + 1, 32u);
}

// A = min(highBit(u32(2π / yaw-pitch-roll precision)) + 1, 32), S likewise over the scale range.
u32 AngleBits(const CompressibleFieldRangedOrientationDesc& desc)
{
    // A precision of 0.01 gives 628 steps for the full turn, highest bit 9, so 10 bits.
    const u32 uiSteps = BUFloatToInt<u32>(kfTwoPi * (1.0f / desc.fYawPitchRollPrecision));
    return std::min(zrBitBuffer::highBit(uiSteps) + 1, 32u);
}

u32 ScaleBits(const CompressibleFieldRangedOrientationDesc& desc)
{
    const u32 uiSteps =
        BUFloatToInt<u32>((1.0f / desc.fScalePrecision) * (desc.fScaleMax - desc.fScaleMin));
    return std::min(zrBitBuffer::highBit(uiSteps) + 1, 32u);
}

// Uses memcpy because the address may not be aligned for T, and its bytes may belong to an object
// of another type; a cast and dereference would be undefined there.
template <class T>
T Load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void Store(void* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

/// Reads one value with `read` and stores it at `p` only when the read succeeded.
template <class T, class ReadFn>
bool Read(void* p, ReadFn&& read)
{
    T v{};
    const bool bOk = read(v);
    if (bOk)
        Store(p, v);
    return bOk;
}

void WriteFloats(const float* pValues, u32 uiCount, const CompressibleFieldDesc& desc, bool bRanged,
                 zrBitBuffer& out)
{
    const auto& r = desc.rangedFloatDesc;
    for (u32 i = 0; i < uiCount; ++i) {
        if (bRanged)
            out.writeRangedFloat32(pValues[i], r.fMin, r.fMax, r.fPrecision);
        else
            out.writeFloat32(pValues[i]);
    }
}

bool ReadFloats(float* pValues, u32 uiCount, const CompressibleFieldDesc& desc, bool bRanged,
                zrBitBuffer& in)
{
    const auto& r = desc.rangedFloatDesc;
    bool bOk = true;
    for (u32 i = 0; i < uiCount; ++i)
        bOk = bRanged ? in.readRangedFloat32(pValues[i], r.fMin, r.fMax, r.fPrecision)
                      : in.readFloat32(pValues[i]);
    return bOk;
}

} // namespace

void NWCompressMgr::AlignFieldOffset(u32& uiOffset, const CompressibleFieldDesc* pDesc)
{
    if (!Known(pDesc))
        return;
    // Rounds up by masking, which works only for powers of two: 13 with an alignment of 4 gives 16
    // & ~3 = 16, and 16 gives 19 & ~3 = 16 again.
    const u32 uiAlign = kLayouts[pDesc->uiType].uiAlignM;
    uiOffset = (uiOffset + uiAlign - 1) & ~(uiAlign - 1);
}

void NWCompressMgr::AlignFieldData(void*& pData, const CompressibleFieldDesc* pDesc)
{
    if (!Known(pDesc))
        return;
    // Must be as wide as a pointer: the complement of a 32-bit mask would widen with zeros and cut
    // the upper half off a 64-bit address.
    const uintptr_t uiAlign = kLayouts[pDesc->uiType].uiAlignM;
    pData = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(pData) + uiAlign - 1) &
                                    ~(uiAlign - 1));
}

u32 NWCompressMgr::GetSizeOfFieldDesc(const CompressibleFieldDesc* pDesc)
{
    if (!Known(pDesc))
        return 0;
    switch (pDesc->uiType) {
    case kCompressibleField_String: return pDesc->stringDesc.uiLength;
    case kCompressibleField_Binary: return pDesc->binaryDesc.uiSize;
    case kCompressibleField_WideString: return 2 * pDesc->stringDesc.uiLength;
    default: return kLayouts[pDesc->uiType].uiStored;
    }
}

u32 NWCompressMgr::GetSizeOfSubFieldDesc(const CompressibleFieldDesc* pDesc)
{
    // For a vector of three floats this is 4, one component, while GetSizeOfFieldDesc gives 12.
    return Known(pDesc) ? kLayouts[pDesc->uiType].uiAlignC : 0;
}

u32 NWCompressMgr::GetNetworkedSizeOfFieldDesc(const CompressibleFieldDesc* pDesc)
{
    if (!Known(pDesc))
        return 0;
    const auto& d = *pDesc;
    switch (d.uiType) {
    case kCompressibleField_Bool: return 1;
    case kCompressibleField_Int32:
    case kCompressibleField_UInt32:
    case kCompressibleField_Float32:
    case kCompressibleField_Date:
    case kCompressibleField_Heading: return 32;
    case kCompressibleField_Int64:
    case kCompressibleField_UInt64:
    case kCompressibleField_Vector2: return 64;
    case kCompressibleField_RangedInt32:
        // Subtracting as unsigned keeps wide ranges from overflowing: -10 to 100 gives 110,
        // highest bit 6, so 7 bits, and the full s32 range gives 0xFFFFFFFF and 32 bits.
        return zrBitBuffer::highBit(u32(d.rangedInt32Desc.iMax) - u32(d.rangedInt32Desc.iMin)) + 1;
    case kCompressibleField_RangedUInt32:
        return zrBitBuffer::highBit(d.rangedUInt32Desc.uiMax - d.rangedUInt32Desc.uiMin) + 1;
    case kCompressibleField_RangedFloat32: return RangedFloatBits(d.rangedFloatDesc);
    case kCompressibleField_RangedVector2: return 2 * RangedFloatBits(d.rangedFloatDesc);
    case kCompressibleField_Vector3: return 96;
    case kCompressibleField_RangedVector3: return 3 * RangedFloatBits(d.rangedFloatDesc);
    case kCompressibleField_String: return d.stringDesc.uiLength;
    case kCompressibleField_Binary: return d.binaryDesc.uiSize;
    // The largest case: three angles and three scales of 32 bits plus four flags, 6 * 32 + 4 =
    // 196. Without pitch, roll and scale only 35 bits are written, the yaw and three cleared
    // flags.
    case kCompressibleField_Orientation: return 196;
    case kCompressibleField_RangedOrientation:
        return 3 * (AngleBits(d.rangedOrientationDesc) + ScaleBits(d.rangedOrientationDesc)) + 4;
    // Hours up to 838 take 10 bits, minutes and seconds 6 each. The 32 bits of a date add up the
    // same way: 6 + 4 + 5 + 5 + 6 + 6.
    case kCompressibleField_Duration: return 22;
    case kCompressibleField_WideString: return 2 * d.stringDesc.uiLength;
    case kCompressibleField_Count: break;
    }
    return 0;
}

// The single writes are not checked one by one; the answer is the buffer's state after the whole
// field. A case that changes here must change in ReadFieldFromBuffer as well, with the same order
// and ranges, or the fields behind it are read from the wrong bit.
bool NWCompressMgr::WriteFieldToBuffer(const void* pValue, const CompressibleFieldDesc* pDesc,
                                       zrBitBuffer* pBuffer)
{
    if (!Known(pDesc) || !pValue || !pBuffer)
        return false;
    const auto& d = *pDesc;
    zrBitBuffer& out = *pBuffer;
    const auto* pBytes = static_cast<const u8*>(pValue);
    switch (d.uiType) {
    // The stored form is a whole u32 in which any value but 0 is true. It comes back as 1, so a 5
    // does not survive the trip.
    case kCompressibleField_Bool: out.writeBool(Load<u32>(pBytes) != 0); break;
    case kCompressibleField_Int32: out.writeInt32(Load<s32>(pBytes)); break;
    case kCompressibleField_UInt32: out.writeUInt32(Load<u32>(pBytes)); break;
    case kCompressibleField_Int64: out.writeInt64(Load<s64>(pBytes)); break;
    case kCompressibleField_UInt64: out.writeUInt64(Load<u64>(pBytes)); break;
    case kCompressibleField_RangedInt32:
        out.writeRangedInt32(Load<s32>(pBytes), d.rangedInt32Desc.iMin, d.rangedInt32Desc.iMax);
        break;
    case kCompressibleField_RangedUInt32:
        out.writeRangedUInt32(Load<u32>(pBytes), d.rangedUInt32Desc.uiMin,
                              d.rangedUInt32Desc.uiMax);
        break;
    case kCompressibleField_Float32:
    case kCompressibleField_RangedFloat32:
    case kCompressibleField_Vector2:
    case kCompressibleField_RangedVector2:
    case kCompressibleField_Vector3:
    case kCompressibleField_RangedVector3: {
        const u32 uiCount = GetSizeOfFieldDesc(pDesc) / 4;
        float afValues[3];
        BUAssert(uiCount >= 1 && uiCount <= std::size(afValues)); // One to three floats by type.
        std::memcpy(afValues, pBytes, uiCount * 4);
        const bool bRanged = d.uiType == kCompressibleField_RangedFloat32 ||
                             d.uiType == kCompressibleField_RangedVector2 ||
                             d.uiType == kCompressibleField_RangedVector3;
        WriteFloats(afValues, uiCount, d, bRanged, out);
        break;
    }
    case kCompressibleField_String:
        // A length of 0 puts nothing in the buffer, and the reader takes nothing out for such a
        // field.
        if (d.stringDesc.uiLength > 0)
            out.writeString(reinterpret_cast<const char*>(pBytes), d.stringDesc.uiLength);
        break;
    case kCompressibleField_Binary:
        if (d.binaryDesc.uiSize > 0)
            out.writeBlob(pBytes, d.binaryDesc.uiSize);
        break;
    case kCompressibleField_WideString:
        if (d.stringDesc.uiLength > 0) {
            // On the wire each character is a big-endian u16.
            std::vector<u8> wire(2 * size_t(d.stringDesc.uiLength));
            for (u32 i = 0; i < d.stringDesc.uiLength; ++i) {
                const u16 uiChar = Load<u16>(pBytes + 2 * i);
                // 0x0041 goes out as 00 41 whatever the byte order of the machine, which copying
                // the memory as it is would not give.
                wire[2 * i] = u8(uiChar >> 8);
                wire[2 * i + 1] = u8(uiChar);
            }
            out.writeBlob(wire.data(), u32(wire.size()));
        }
        break;
    case kCompressibleField_Orientation:
    case kCompressibleField_RangedOrientation:
    case kCompressibleField_Heading: {
        BUMatrix3 matrix;
        std::memcpy(&matrix, pBytes, sizeof matrix);
        return WriteOrientationToBuffer(&matrix, pDesc, pBuffer);
    }
    case kCompressibleField_Date: {
        const auto date = Load<CompressibleFieldDate>(pBytes);
        // The reader repeats these limits in the same order. They also set the number of bits:
        // years up to 2100 would need 7 instead of 6 and so change the wire format.
        out.writeRangedInt32(date.uiYear, 2009, 2050);
        out.writeRangedInt32(date.uiMonth, 0, 12);
        out.writeRangedInt32(date.uiDay, 0, 31);
        out.writeRangedInt32(date.uiHour, 0, 24);
        out.writeRangedInt32(date.uiMinute, 0, 60);
        out.writeRangedInt32(date.uiSecond, 0, 60);
        break;
    }
    case kCompressibleField_Duration: {
        const auto duration = Load<CompressibleFieldDuration>(pBytes);
        out.writeRangedInt32(duration.uiHours, 0, 838);
        out.writeRangedInt32(duration.uiMinutes, 0, 60);
        out.writeRangedInt32(duration.uiSeconds, 0, 60);
        break;
    }
    case kCompressibleField_Count: return false;
    }
    return out.ok();
}

bool NWCompressMgr::ReadFieldFromBuffer(void* pValue, const CompressibleFieldDesc* pDesc,
                                        zrBitBuffer* pBuffer)
{
    if (!Known(pDesc) || !pValue || !pBuffer)
        return false;
    const auto& d = *pDesc;
    zrBitBuffer& in = *pBuffer;
    auto* pBytes = static_cast<u8*>(pValue);
    const auto ranged = [&in](s32 iMin, s32 iMax, auto& field) {
        s32 v = 0;
        const bool bOk = in.readRangedInt32(v, iMin, iMax);
        if (bOk)
            field = static_cast<std::remove_reference_t<decltype(field)>>(v);
        return bOk;
    };
    switch (d.uiType) {
    case kCompressibleField_Bool: {
        bool b = false;
        const bool bOk = in.readBool(b);
        if (bOk)
            Store<u32>(pBytes, b ? 1 : 0);
        return bOk;
    }
    case kCompressibleField_Int32:
        return Read<s32>(pBytes, [&](s32& v) { return in.readInt32(v); });
    case kCompressibleField_UInt32:
        return Read<u32>(pBytes, [&](u32& v) { return in.readUInt32(v); });
    case kCompressibleField_Int64:
        return Read<s64>(pBytes, [&](s64& v) { return in.readInt64(v); });
    case kCompressibleField_UInt64:
        return Read<u64>(pBytes, [&](u64& v) { return in.readUInt64(v); });
    case kCompressibleField_RangedInt32:
        return Read<s32>(pBytes, [&](s32& v) {
            return in.readRangedInt32(v, d.rangedInt32Desc.iMin, d.rangedInt32Desc.iMax);
        });
    case kCompressibleField_RangedUInt32:
        return Read<u32>(pBytes, [&](u32& v) {
            return in.readRangedUInt32(v, d.rangedUInt32Desc.uiMin, d.rangedUInt32Desc.uiMax);
        });
    case kCompressibleField_Float32:
    case kCompressibleField_RangedFloat32:
    case kCompressibleField_Vector2:
    case kCompressibleField_RangedVector2:
    case kCompressibleField_Vector3:
    case kCompressibleField_RangedVector3: {
        const u32 uiCount = GetSizeOfFieldDesc(pDesc) / 4;
        float afValues[3] = {};
        BUAssert(uiCount >= 1 && uiCount <= std::size(afValues));
        std::memcpy(afValues, pBytes, uiCount * 4);
        const bool bRanged = d.uiType == kCompressibleField_RangedFloat32 ||
                             d.uiType == kCompressibleField_RangedVector2 ||
                             d.uiType == kCompressibleField_RangedVector3;
        const bool bOk = ReadFloats(afValues, uiCount, d, bRanged, in);
        if (bOk)
            std::memcpy(pBytes, afValues, uiCount * 4);
        return bOk;
    }
    case kCompressibleField_String: {
        if (d.stringDesc.uiLength == 0)
            return true;
        // Only the text and its terminator are copied back, so what stands behind them in the
        // field stays. After a failed read the old text stays too, but is made to end inside the
        // field: 8 letters without a zero in a field of 8 lose the last one.
        std::vector<char> text(d.stringDesc.uiLength);
        const bool bOk = in.readString(text.data(), d.stringDesc.uiLength);
        if (bOk)
            std::memcpy(pBytes, text.data(), std::strlen(text.data()) + 1);
        else if (!std::memchr(pBytes, 0, d.stringDesc.uiLength))
            pBytes[d.stringDesc.uiLength - 1] = 0;
        return bOk;
    }
    case kCompressibleField_Binary: {
        u32 uiSent = 0;
        return d.binaryDesc.uiSize == 0 || in.readBlob(pBytes, d.binaryDesc.uiSize, uiSent);
    }
    case kCompressibleField_WideString: {
        if (d.stringDesc.uiLength == 0)
            return true;
        std::vector<u8> wire(2 * size_t(d.stringDesc.uiLength));
        u32 uiSent = 0;
        if (!in.readBlob(wire.data(), u32(wire.size()), uiSent)) {
            bool bEnded = false;
            for (u32 i = 0; i < d.stringDesc.uiLength && !bEnded; ++i)
                bEnded = Load<u16>(pBytes + 2 * i) == 0;
            if (!bEnded)
                Store<u16>(pBytes + 2 * (d.stringDesc.uiLength - 1), 0);
            return false;
        }
        // uiSent counts bytes. It is capped at what wire holds and halved, which drops an odd byte
        // at the end: 7 bytes give 3 characters.
        const u32 uiChars = std::min(uiSent, u32(wire.size())) / 2;
        for (u32 i = 0; i < uiChars; ++i)
            Store<u16>(pBytes + 2 * i, u16(wire[2 * i] << 8 | wire[2 * i + 1]));
        // As with narrow strings, the last character of the field is always the end, whatever
        // the sender filled it with.
        Store<u16>(pBytes + 2 * (d.stringDesc.uiLength - 1), 0);
        return true;
    }
    case kCompressibleField_Orientation:
    case kCompressibleField_RangedOrientation:
    case kCompressibleField_Heading: {
        // A local matrix, since ReadOrientationFromBuffer fills its target even when it answers
        // false; the field must keep its old value then.
        BUMatrix3 matrix;
        const bool bOk = ReadOrientationFromBuffer(&matrix, pDesc, pBuffer);
        if (bOk)
            std::memcpy(pBytes, &matrix, sizeof matrix);
        return bOk;
    }
    case kCompressibleField_Date: {
        // The members are read into a copy and the chain stops at the first failure, so the field
        // is replaced as a whole or not at all.
        auto date = Load<CompressibleFieldDate>(pBytes);
        const bool bOk = ranged(2009, 2050, date.uiYear) && ranged(0, 12, date.uiMonth) &&
                         ranged(0, 31, date.uiDay) && ranged(0, 24, date.uiHour) &&
                         ranged(0, 60, date.uiMinute) && ranged(0, 60, date.uiSecond);
        if (bOk)
            Store(pBytes, date);
        return bOk;
    }
    case kCompressibleField_Duration: {
        auto duration = Load<CompressibleFieldDuration>(pBytes);
        const bool bOk = ranged(0, 838, duration.uiHours) && ranged(0, 60, duration.uiMinutes) &&
                         ranged(0, 60, duration.uiSeconds);
        if (bOk)
            Store(pBytes, duration);
        return bOk;
    }
    case kCompressibleField_Count: break;
    }
    return false;
}

namespace {

// A square root as the console computes it: x × r, r the reciprocal square root. Exact here.
float ScaleRoot(float fSquared)
{
    // For 0 the reciprocal would be infinite, and 0 times that is NaN, so 0 is answered directly.
    return IsZero(fSquared) ? 0.0f : fSquared * (1.0f / std::sqrt(fSquared));
}

// The angles come from atan2 and from acos with a sign, so they lie between -π and π and the range
// covers them. ReadAngle must use the same limits and precision.
void WriteAngle(zrBitBuffer& out, float fAngle, bool bRanged, float fPrecision)
{
    if (bRanged)
        out.writeRangedFloat32(fAngle, -kfPi, kfPi, fPrecision);
    else
        out.writeFloat32(fAngle);
}

bool ReadAngle(zrBitBuffer& in, float& fAngle, bool bRanged, float fPrecision)
{
    return bRanged ? in.readRangedFloat32(fAngle, -kfPi, kfPi, fPrecision) : in.readFloat32(fAngle);
}

// Keeps the direction of At, takes out of Up the part along At, and builds Right anew from the
// two. At comes first because the projection needs its unit length. The old Right plays no part,
// so a mirrored matrix comes out unmirrored.
void Orthonormalise(BUMatrix3& m)
{
    m.At().Normalize();
    m.Up() = (m.Up() - m.At() * Dot(m.At(), m.Up())).Normalize();
    m.Right() = Cross(m.Up(), m.At());
}

} // namespace

// The rows of a rotation by yaw a, pitch p and roll r:
//   Right = (cos a cos r + sin r sin p sin a, cos p sin r, −sin a cos r + sin r sin p cos a)
//   Up    = (−cos a sin r + cos r sin p sin a, cos p cos r, sin a sin r + cos r sin p cos a)
//   At    = (cos p sin a, −sin p, cos p cos a)
bool NWCompressMgr::WriteOrientationToBuffer(const BUMatrix3* pMatrix,
                                             const CompressibleFieldDesc* pDesc,
                                             zrBitBuffer* pBuffer)
{
    if (!Known(pDesc) || !pMatrix || !pBuffer)
        return false;
    const Kind eKind = pDesc->uiType;
    const bool bRanged = eKind == kCompressibleField_RangedOrientation;
    const auto& r = pDesc->rangedOrientationDesc;
    zrBitBuffer& out = *pBuffer;

    // Measured before Orthonormalise below, which removes the scale.
    float fSqrR = pMatrix->Right().SqrLength();
    float fSqrU = pMatrix->Up().SqrLength();
    float fSqrA = pMatrix->At().SqrLength();
    if (bRanged) {
        for (float* pSqr : {&fSqrR, &fSqrU, &fSqrA}) {
            // The tests for scale further down compare exactly, so a small drift would cost extra
            // bits. With a precision of 0.01 a squared length of 1.004 counts as 1. Plain
            // orientations are not snapped.
            if (std::fabs(*pSqr - 1.0f) < r.fScalePrecision)
                *pSqr = 1.0f;
        }
    }
    BUMatrix3 m = *pMatrix;
    Orthonormalise(m);
    const BUVector3& at = m.At();
    // At holds the sine and cosine of the yaw in x and z, both times cos p, which atan2 cancels;
    // (1, 0, 0) gives π/2. The pitch comes from y, which is -sin p, against the horizontal length,
    // and so lies between -π/2 and π/2.
    const float fYaw = std::atan2(at.x, at.z);
    const float fPitch = -std::atan2(at.y, BUFastSqrtf(at.x * at.x + at.z * at.z));
    float fRoll = 0.0f;
    const BUVector3 vSide = Cross(kvAxisY, at);
    // vSide points where Right would point without roll, and its squared length is cos² p. Near
    // the vertical it vanishes and gives no direction to measure the roll from, hence the other
    // branch.
    if (vSide.SqrLength() > 1e-12f) {
        const BUVector3 vUpSide = Cross(m.Up(), at);
        // The dot product of the level and the actual Right is cos r. Rounding can carry it just
        // past 1, where acos gives NaN, so it is clamped.
        const float fD = std::clamp(
            Dot(BUVector3(vSide).Normalize(), BUVector3(vUpSide).Normalize()), -1.0f, 1.0f);
        fRoll = std::acos(fD);
        // The result of acos has no sign. Right.y is cos p sin r, and cos p is positive here, so
        // it carries the sign of the roll.
        if (m.Right().y < 0.0f)
            fRoll = -fRoll;
    } else {
        // Looking straight up or down, yaw is 0 and the roll turns Up about the vertical.
        fRoll = std::atan2(-m.Up().x, -at.y * m.Up().z);
    }

    WriteAngle(out, fYaw, bRanged, r.fYawPitchRollPrecision);
    // A heading ends after the yaw, without flags, and the reader looks for none.
    if (eKind == kCompressibleField_Heading)
        return out.ok();
    // Only an exact 0 is left out, at the cost of one bit instead of an angle. A pitch of -0
    // compares equal to 0 and is left out too.
    out.writeBool(fPitch != 0.0f);
    if (fPitch != 0.0f)
        WriteAngle(out, fPitch, bRanged, r.fYawPitchRollPrecision);
    out.writeBool(fRoll != 0.0f);
    if (fRoll != 0.0f)
        WriteAngle(out, fRoll, bRanged, r.fYawPitchRollPrecision);

    const bool bNonUniform = fSqrA != fSqrR || fSqrA != fSqrU;
    const bool bHasScale = bNonUniform || fSqrA != 1.0f;
    out.writeBool(bHasScale);
    if (bHasScale) {
        const auto scale = [&](float fSquared) {
            if (bRanged)
                out.writeRangedFloat32(ScaleRoot(fSquared), r.fScaleMin, r.fScaleMax,
                                       r.fScalePrecision);
            else
                out.writeFloat32(ScaleRoot(fSquared));
        };
        // The order is At, Right, Up, and the reader follows it. Three rows of length 2 go as a
        // single 2 and a cleared flag.
        scale(fSqrA);
        out.writeBool(bNonUniform);
        if (bNonUniform) {
            scale(fSqrR);
            scale(fSqrU);
        }
    }
    return out.ok();
}

bool NWCompressMgr::ReadOrientationFromBuffer(BUMatrix3* pMatrix,
                                              const CompressibleFieldDesc* pDesc,
                                              zrBitBuffer* pBuffer)
{
    if (!Known(pDesc) || !pMatrix || !pBuffer)
        return false;
    const Kind eKind = pDesc->uiType;
    const bool bRanged = eKind == kCompressibleField_RangedOrientation;
    const auto& r = pDesc->rangedOrientationDesc;
    zrBitBuffer& in = *pBuffer;
    float a = 0.0f, p = 0.0f, roll = 0.0f;
    bool bOk = ReadAngle(in, a, bRanged, r.fYawPitchRollPrecision);
    bool bFlag = false;
    if (eKind != kCompressibleField_Heading) {
        if (in.readBool(bFlag) && bFlag)
            bOk = ReadAngle(in, p, bRanged, r.fYawPitchRollPrecision);
        if (in.readBool(bFlag) && bFlag)
            bOk = ReadAngle(in, roll, bRanged, r.fYawPitchRollPrecision);
    }
    const float sa = std::sin(a), ca = std::cos(a), sp = std::sin(p), cp = std::cos(p);
    const float sr = std::sin(roll), cr = std::cos(roll);
    // For a heading, p and roll are 0 and the rows become (cos a, 0, -sin a), (0, 1, 0) and (sin
    // a, 0, cos a). A yaw of π/2 gives At = (1, 0, 0), the direction it was written from.
    BUMatrix3 m({ca * cr + sr * sp * sa, cp * sr, -sa * cr + sr * sp * ca},
                {-ca * sr + cr * sp * sa, cp * cr, sa * sr + cr * sp * ca},
                {cp * sa, -sp, cp * ca});
    // Has to come before the scale is applied, since it would normalise the scale away again.
    if (bRanged)
        Orthonormalise(m);
    if (eKind != kCompressibleField_Heading && in.readBool(bFlag) && bFlag) {
        const auto scale = [&](float& f) {
            return bRanged ? in.readRangedFloat32(f, r.fScaleMin, r.fScaleMax, r.fScalePrecision)
                           : in.readFloat32(f);
        };
        float s1 = 1.0f, s2 = 1.0f, s3 = 1.0f;
        bOk = scale(s1);
        bool bNonUniform = false;
        if (in.readBool(bNonUniform) && bNonUniform)
            bOk = scale(s2) && scale(s3);
        else
            s2 = s3 = s1;
        m.At() *= s1;
        m.Right() *= s2;
        m.Up() *= s3;
    }
    *pMatrix = m;
    return bOk && in.ok();
}

// The kind goes as a full 32-bit number, followed by the parameters that belong to it. A kind
// without parameters sends nothing more, and neither does one that is unknown here.
bool NWCompressMgr::WriteDescriptorToBuffer(const CompressibleFieldDesc* pDesc,
                                            zrBitBuffer* pBuffer)
{
    if (!pDesc || !pBuffer)
        return false;
    const auto& d = *pDesc;
    zrBitBuffer& out = *pBuffer;
    out.writeInt32(d.uiType);
    switch (d.uiType) {
    case kCompressibleField_RangedInt32:
    case kCompressibleField_RangedUInt32:
        // Serves signed and unsigned ranges alike: the same 32 bits are sent either way, so
        // 0xFFFFFFFF travels as -1 and is read back through the same members.
        out.writeInt32(d.rangedInt32Desc.iMin);
        out.writeInt32(d.rangedInt32Desc.iMax);
        break;
    case kCompressibleField_RangedFloat32:
    case kCompressibleField_RangedVector2:
    case kCompressibleField_RangedVector3:
        out.writeFloat32(d.rangedFloatDesc.fMin);
        out.writeFloat32(d.rangedFloatDesc.fMax);
        out.writeFloat32(d.rangedFloatDesc.fPrecision);
        break;
    case kCompressibleField_String:
    case kCompressibleField_WideString: out.writeUInt32(d.stringDesc.uiLength); break;
    case kCompressibleField_Binary: out.writeUInt32(d.binaryDesc.uiSize); break;
    case kCompressibleField_RangedOrientation:
        out.writeFloat32(d.rangedOrientationDesc.fScaleMin);
        out.writeFloat32(d.rangedOrientationDesc.fScaleMax);
        out.writeFloat32(d.rangedOrientationDesc.fScalePrecision);
        out.writeFloat32(d.rangedOrientationDesc.fYawPitchRollPrecision);
        break;
    default: break;
    }
    return out.ok();
}

bool NWCompressMgr::ReadDescriptorFromBuffer(CompressibleFieldDesc* pDesc, zrBitBuffer* pBuffer)
{
    if (!pDesc || !pBuffer)
        return false;
    auto& d = *pDesc;
    zrBitBuffer& in = *pBuffer;
    s32 iType = 0;
    // The descriptor is still untouched here. A later failure leaves the new kind with only part
    // of its parameters, so after a false answer it must not be used.
    if (!in.readInt32(iType))
        return false;
    // A kind that no field has stays unknown: cut to eight bits it could pass for another.
    if (iType < 0 || iType >= kCompressibleField_Count) {
        d.uiType = kUnknownKind;
        // The read itself worked, so the answer is true; Known refuses the kind once a field is to
        // be handled with it. No parameters are taken, which matches a writer that sends none for
        // such a kind.
        return true;
    }
    d.uiType = CompressibleFieldType(iType);
    switch (d.uiType) {
    case kCompressibleField_RangedInt32:
    case kCompressibleField_RangedUInt32:
        return in.readInt32(d.rangedInt32Desc.iMin) && in.readInt32(d.rangedInt32Desc.iMax);
    case kCompressibleField_RangedFloat32:
    case kCompressibleField_RangedVector2:
    case kCompressibleField_RangedVector3:
        return in.readFloat32(d.rangedFloatDesc.fMin) && in.readFloat32(d.rangedFloatDesc.fMax) &&
               in.readFloat32(d.rangedFloatDesc.fPrecision);
    case kCompressibleField_String:
    case kCompressibleField_WideString: return in.readUInt32(d.stringDesc.uiLength);
    case kCompressibleField_Binary: return in.readUInt32(d.binaryDesc.uiSize);
    case kCompressibleField_RangedOrientation:
        return in.readFloat32(d.rangedOrientationDesc.fScaleMin) &&
               in.readFloat32(d.rangedOrientationDesc.fScaleMax) &&
               in.readFloat32(d.rangedOrientationDesc.fScalePrecision) &&
               in.readFloat32(d.rangedOrientationDesc.fYawPitchRollPrecision);
    default: return true;
    }
}
