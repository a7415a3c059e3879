/*
 * Sends values through NWCompressMgr into a bit buffer and back, and checks both the exact number
 * of bits and what arrives. Each test describes its field with a CompressibleFieldDesc, writes,
 * opens a second zrBitBuffer on the bytes of the first and reads with a descriptor of its choice,
 * since the descriptor itself does not travel with a field. A buffer counts one bit more than was
 * written to it, which the expected sizes allow for. The last test feeds random bytes to the
 * reader.
 */
#include "Engine/Network/NWCompressMgr.h"
#include "BaseUtils/Math/BUMatrix3.h"
#include "Platform/Online/zrBitBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// The descriptor is zeroed first, so limits that a test does not set are 0 and not leftovers.
CompressibleFieldDesc Field(CompressibleFieldType eType)
{
    CompressibleFieldDesc desc{};
    desc.uiType = eType;
    return desc;
}

u32 BitsOfOrientation(const BUMatrix3& m, const CompressibleFieldDesc& desc)
{
    zrBitBuffer out;
    EXPECT_TRUE(NWCompressMgr::WriteOrientationToBuffer(&m, &desc, &out));
    // Takes off the one bit that the buffer counts besides the field.
    return out.getSizeInBits() - 1;
}

void ExpectNear(const BUMatrix3& a, const BUMatrix3& b, float fTolerance)
{
    for (u32 i = 0; i < 3; ++i)
        for (u32 j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], fTolerance) << i << "," << j;
}

// Four normally distributed numbers scaled to length 1 give a quaternion with no preferred
// direction, so all rotations are equally likely.
BUMatrix3 RandomRotation(std::mt19937& random)
{
    std::normal_distribution<float> gauss;
    BUQuaternion q{gauss(random), gauss(random), gauss(random), gauss(random)};
    const float fLength = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = {q.x / fLength, q.y / fLength, q.z / fLength, q.w / fLength};
    return BUMatrix3::Rotation(q);
}

} // namespace

TEST(CompressMgr, AnIdentityTakesThirtyFiveBitsAndAUniformScaleOfTwoSixtyEight)
{
    const CompressibleFieldDesc desc = Field(kCompressibleField_Orientation);
    // yaw (32), no pitch (1), no roll (1), no scale (1)
    EXPECT_EQ(BitsOfOrientation(BUMatrix3::Identity(), desc), 35u);
    // ... then the scale (32) and no non-uniform scale (1)
    EXPECT_EQ(BitsOfOrientation(BUMatrix3::Diagonal(BUVector3(2.0f)), desc), 68u);

    // Ranged: an angle over 2π in steps of 0.0005 takes 14 bits (12566 steps), a scale over
    // [0.5, 4] in steps of 0.001 takes 12 (3500 steps).
    CompressibleFieldDesc ranged = Field(kCompressibleField_RangedOrientation);
    ranged.rangedOrientationDesc = {0.5f, 4.0f, 0.001f, 0.0005f};
    // The square roots make the squared length of a row exactly 1.0009, 0.9991 and 1.0011, just
    // inside and just outside the precision of 0.001. An unscaled matrix takes 17 bits, the 14 of
    // the yaw and three flags; a scaled one adds 12 for the scale and a flag, which makes 30.
    const struct {
        float fScale;
        u32 uiBits;
    } cases[] = {
        {1.0f, 14 + 3},
        // Rows whose squared length is within the precision of 1 count as unscaled.
        {std::sqrt(1.0f + 0.0009f), 14 + 3},
        {std::sqrt(1.0f - 0.0009f), 14 + 3},
        {std::sqrt(1.0f + 0.0011f), 14 + 3 + 12 + 1},
        {2.0f, 14 + 3 + 12 + 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BitsOfOrientation(BUMatrix3::Diagonal(BUVector3(c.fScale)), ranged), c.uiBits)
            << c.fScale;
}

TEST(CompressMgr, RandomRotationsRoundTrip)
{
    std::mt19937 random(5);
    CompressibleFieldDesc ranged = Field(kCompressibleField_RangedOrientation);
    ranged.rangedOrientationDesc = {0.5f, 4.0f, 0.001f, 0.0005f};
    for (int i = 0; i < 200; ++i) {
        const BUMatrix3 rotation = RandomRotation(random);
        // The plain form sends whole floats. The ranged one rounds three angles to steps of
        // 0.0005, and their errors can add up in an element of the matrix, so it gets more room.
        for (const auto& [desc, fTolerance] :
             {std::pair{Field(kCompressibleField_Orientation), 1e-4f}, std::pair{ranged, 2e-3f}}) {
            zrBitBuffer out;
            ASSERT_TRUE(NWCompressMgr::WriteOrientationToBuffer(&rotation, &desc, &out));
            zrBitBuffer in(out.getData());
            BUMatrix3 back;
            ASSERT_TRUE(NWCompressMgr::ReadOrientationFromBuffer(&back, &desc, &in));
            ExpectNear(back, rotation, fTolerance);
        }
    }
    // Looking straight up or down, the roll still comes back.
    for (const float fSign : {1.0f, -1.0f}) {
        const float c = std::cos(0.7f), s = std::sin(0.7f);
        // The third row points along the y axis. There yaw and roll turn about the same line and
        // cannot be told apart, so the test compares the matrices and not the angles.
        const BUMatrix3 pole({c, 0.0f, -s * fSign}, {-s, 0.0f, -c * fSign}, {0.0f, fSign, 0.0f});
        const CompressibleFieldDesc desc = Field(kCompressibleField_Orientation);
        zrBitBuffer out;
        ASSERT_TRUE(NWCompressMgr::WriteOrientationToBuffer(&pole, &desc, &out));
        zrBitBuffer in(out.getData());
        BUMatrix3 back;
        ASSERT_TRUE(NWCompressMgr::ReadOrientationFromBuffer(&back, &desc, &in));
        ExpectNear(back, pole, 1e-4f);
    }
}

TEST(CompressMgr, ARangedFloatOfPlusMinusAHundredAtAHundredthTakesFifteenBits)
{
    CompressibleFieldDesc desc = Field(kCompressibleField_RangedFloat32);
    desc.rangedFloatDesc = {-100.0f, 100.0f, 0.01f};
    // The range of 200 in steps of 0.01 has 20000 steps: more than the 16384 that 14 bits can tell
    // apart, fewer than the 32768 of 15.
    EXPECT_EQ(NWCompressMgr::GetNetworkedSizeOfFieldDesc(&desc), 15u);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    for (int i = 0; i < 1000; ++i) {
        const float f = value(random);
        zrBitBuffer out;
        NWCompressMgr::WriteFieldToBuffer(&f, &desc, &out);
        ASSERT_EQ(out.getSizeInBits(), 16u);
        zrBitBuffer in(out.getData());
        float back = 0.0f;
        ASSERT_TRUE(NWCompressMgr::ReadFieldFromBuffer(&back, &desc, &in));
        // Half a step is the most that rounding to the nearest one may cost; the rest is slack for
        // float arithmetic.
        EXPECT_LE(std::fabs(back - f), 0.005f + 1e-4f) << f;
    }
}

TEST(CompressMgr, StringsBlobsAndDatesKeepToTheirFields)
{
    CompressibleFieldDesc string = Field(kCompressibleField_String);
    string.stringDesc.uiLength = 8;
    CompressibleFieldDesc blob = Field(kCompressibleField_Binary);
    blob.binaryDesc.uiSize = 10;
    // The receiver's idea of the same blob, with room for only four of the ten bytes sent.
    CompressibleFieldDesc smallBlob = blob;
    smallBlob.binaryDesc.uiSize = 4;
    const CompressibleFieldDesc date = Field(kCompressibleField_Date);
    const CompressibleFieldDesc number = Field(kCompressibleField_UInt32);

    // All fields share one buffer, so a reader that takes too many or too few bits from one of
    // them spoils those that follow.
    zrBitBuffer out;
    NWCompressMgr::WriteFieldToBuffer("abc", &string, &out);
    EXPECT_EQ(out.getSizeInBits(), 1u + 4 * 8); // three characters and a NUL
    const u8 bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    NWCompressMgr::WriteFieldToBuffer(bytes, &blob, &out);
    // The 99 sits in the unused member, where it would show up on the other side if it were sent.
    const CompressibleFieldDate sent{2031, 7, 14, 99, 23, 59, 58};
    NWCompressMgr::WriteFieldToBuffer(&sent, &date, &out);
    // A wide string that fills its field: its four characters travel, big-endian.
    CompressibleFieldDesc wide = Field(kCompressibleField_WideString);
    wide.stringDesc.uiLength = 4;
    const char16_t full[4] = {u'w', u'x', u'y', u'z'};
    NWCompressMgr::WriteFieldToBuffer(full, &wide, &out);
    {
        zrBitBuffer alone;
        NWCompressMgr::WriteFieldToBuffer(full, &wide, &alone);
        zrBitBuffer raw(alone.getData());
        u32 uiCount = 0;
        // The high byte starts at 1, so that the 0 expected below must have been read. The count
        // before it is in bytes: four characters of two bytes, without a NUL.
        u8 uiHigh = 1, uiLow = 0;
        ASSERT_TRUE(raw.readUInt32(uiCount) && raw.readUChar8(uiHigh) && raw.readUChar8(uiLow));
        EXPECT_EQ(uiCount, 8u);
        EXPECT_EQ(uiHigh, 0); // the high byte of 'w' first
        EXPECT_EQ(uiLow, 'w');
    }
    const u32 uiAfter = 77;
    NWCompressMgr::WriteFieldToBuffer(&uiAfter, &number, &out);

    zrBitBuffer in(out.getData());
    // Left unset on purpose of the check: the terminator that EXPECT_STREQ relies on has to come
    // from the reader.
    char sz[8];
    ASSERT_TRUE(NWCompressMgr::ReadFieldFromBuffer(sz, &string, &in));
    EXPECT_STREQ(sz, "abc");
    u8 four[4] = {};
    // Only the first four bytes are stored, but the other six must be consumed as well, or the
    // date would start in the middle of the blob.
    ASSERT_TRUE(NWCompressMgr::ReadFieldFromBuffer(four, &smallBlob, &in));
    EXPECT_EQ(four[3], 4);
    CompressibleFieldDate got{};
    got.uiUnused = 5;
    ASSERT_TRUE(NWCompressMgr::ReadFieldFromBuffer(&got, &date, &in));
    EXPECT_EQ(got.uiYear, 2031);
    EXPECT_EQ(got.uiSecond, 58);
    EXPECT_EQ(got.uiUnused, 5); // not sent: the receiver's own
    char16_t wideBack[4] = {};
    // All four characters arrive, but the field has room for four in total, so the last gives way
    // to the terminator.
    ASSERT_TRUE(NWCompressMgr::ReadFieldFromBuffer(wideBack, &wide, &in));
    EXPECT_EQ(std::u16string(wideBack), u"wxy"); // ended within its field
    u32 uiNext = 0;
    ASSERT_TRUE(NWCompressMgr::ReadFieldFromBuffer(&uiNext, &number, &in));
    EXPECT_EQ(uiNext, 77u); // read after all ten bytes of the blob
}

TEST(CompressMgr, ADescriptorOfARangedFloatTakesAHundredAndTwentyEightBits)
{
    CompressibleFieldDesc desc = Field(kCompressibleField_RangedFloat32);
    desc.rangedFloatDesc = {-1.0f, 1.0f, 0.5f};
    zrBitBuffer out;
    ASSERT_TRUE(NWCompressMgr::WriteDescriptorToBuffer(&desc, &out));
    // The type and the three floats of the range take 32 bits each; the one is the buffer's own.
    EXPECT_EQ(out.getSizeInBits(), 1u + 128u);
    zrBitBuffer in(out.getData());
    CompressibleFieldDesc back{};
    ASSERT_TRUE(NWCompressMgr::ReadDescriptorFromBuffer(&back, &in));
    EXPECT_EQ(back.uiType, kCompressibleField_RangedFloat32);
    EXPECT_EQ(back.rangedFloatDesc.fPrecision, 0.5f);
}

TEST(CompressMgr, FuzzedFieldsAreReadSafelyAndStringsStayTerminated)
{
    // A fixed seed makes a failing round come back on the next run.
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i) {
        // From 0 to 23 bytes, so many of the reads run out of data, some of them at once.
        std::vector<u8> junk(random() % 24);
        for (u8& b : junk)
            b = u8(random());
        zrBitBuffer in(junk);
        CompressibleFieldDesc desc = Field(CompressibleFieldType(random() % 22));
        desc.stringDesc.uiLength = 6; // also a 6-byte blob; a range of [6, 0] and so on
        alignas(8) u8 field[40];
        // The fill holds no zero byte, so a terminator found below was written by the reader, and
        // a changed last byte shows a write too far.
        std::memset(field, 0xAB, sizeof field);
        // The result is ignored, since junk may well be refused. The checks below hold for a
        // failed read too: even then a string must end within its six characters.
        NWCompressMgr::ReadFieldFromBuffer(field, &desc, &in);
        if (desc.uiType == kCompressibleField_String) {
            EXPECT_NE(std::memchr(field, 0, 6), nullptr);
        }
        if (desc.uiType == kCompressibleField_WideString) {
            const auto* pChars = reinterpret_cast<const char16_t*>(field);
            EXPECT_NE(std::find(pChars, pChars + 6, u'\0'), pChars + 6);
        }
        EXPECT_EQ(field[39], 0xAB); // nothing past the largest field
    }
}
