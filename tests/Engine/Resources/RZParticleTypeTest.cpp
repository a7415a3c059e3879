/*
 * Builds the same particle type twice, once through the disc writer and once as a hand-laid long
 * record, and expects the loader to turn both into identical data. Further tests change a type's
 * curve keys through SetDesc and read back the derived slopes and samples, or feed records that
 * must be refused. Slopes, samples and filled-in animation frames are computed values, so the
 * expected numbers follow from the keys given here.
 */
#include "Engine/Resources/RZParticleType.h"

#include "DiscWriter/DWParticleType.h"
#include "DiscWriter/DWPictureResources.h"
#include "Engine/Resources/RZTexture.h"
#include "ModelFixtures.h"

#include <cstring>

namespace {

/// The long layout by its offsets, with three of four frames stored, of which one is out of range.
DWChunk LongRecord()
{
    // The fixed part is 472 bytes of zeros patched by offset. Whatever is appended afterwards
    // lands behind it, so the stored frames have to come last.
    DWBytes out = DWBytes().Zeros(472);
    // Writes consecutive floats: std::exchange hands Patch the old offset and moves on by 4 bytes.
    const auto put = [&out](size_t uiOffset, std::initializer_list<float> values) {
        for (const float fValue : values)
            out.Patch(std::exchange(uiOffset, uiOffset + 4), fValue);
    };
    out.Patch(0, 0x200040u)
        .Patch(4, "spark"_crc)
        .Patch<u16>(336, 4)
        .Patch<u8>(338, 9)
        .Patch(464, 1u);
    // Fifteen floats fill offsets 8 to 68, where the colours begin. In this layout the maximum
    // lifetime and scale stand before the minimum, the reverse of the desc below.
    put(8, {3, 2, 0.25f, 0.5f, 1, 5, 4, 1, 1, 2, 2, 2, 2, 0, 0});
    // Four colours of four floats end at offset 132. The four 7s behind them have no counterpart
    // in the desc, so the byte comparison fails if they reach the type data.
    put(68, {1.2f, 0, 0, 1, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0, 7, 7, 7, 7});
    put(324, {0, 0, 1});
    put(340, {12, 2, 0, 1, 1, 0});
    put(408, {0.5f, 0, kfPi});
    put(452, {0, 0.5f, 0.1f});
    // A count of 3, then per frame its position and eight floats of texture coordinates. Position
    // 4 lies outside the four frames declared at offset 336.
    out.U32(3).U32(0).F32(10).Zeros(28).U32(2).F32(20).Zeros(28).U32(4).F32(30).Zeros(28);
    return Fields(out, 20);
}

TEST(ParticleType, BothLayoutsAgree)
{
    const DWParticleTypeDesc desc = {
        .uiFlags = kParticleFlag_Subtractive | kParticleFlag_Additive,
        .texture = "spark",
        .fMinLifetime = 2,
        .fMaxLifetime = 3,
        .fMinScale = 4,
        .fMaxScale = 5,
        .fTimes = {0.25f, 0.5f, 1},
        .sizes = {{1, 1}, {2, 2}, {2, 2}, {0, 0}},
        .colors = {{1.2f, 0, 0, 1}, {0, 0, 0, 0.5f}, {0, 0, 0, 0.5f}, {0, 0, 0, 0}},
        .fAngles = {0, 1, 1, 0},
        .uiAlphaTestRef = 9,
        .uiFrameCount = 4,
        .frames = {{0, {{10, 0}}}, {2, {{20, 0}}}},
        .fFramesPerSecond = 12,
        .fCycleCount = 2,
        .fSpeedScale = 0.5f,
        .fFadedAngle = kfPi,
        .fMaxAngularVelocity = 0.5f,
        .fEndAngularVelocityScale = 0.1f,
        .uiSpinAxis = 1,
    };
    DWDisc disc;
    disc.Main().Add(DWParticleType("ember", desc));
    disc.Main().Add(DWTextureResource("spark", {4, 4}, DWBytes().Zeros(64)));
    TestEngine engine(disc);

    RZParticleType* pShort = FindResource<RZParticleType>("ember");
    TestResource<RZParticleType> byHand(LongRecord());
    ASSERT_TRUE(byHand.Ok());
    // Comparing raw bytes covers every field of the struct at once, including ones not checked by
    // name below.
    EXPECT_EQ(std::memcmp(pShort->GetParticleTypeData(), byHand->GetParticleTypeData(),
                          sizeof(GOParticleType)),
              0);

    for (const RZParticleType* pType : {pShort, &*byHand}) {
        const GOParticleType& type = pType->mParticleTypeData;
        EXPECT_EQ(pType->mpTexture, FindResource<RZTexture>("spark"));
        EXPECT_EQ(pType->muiAlphaTestRef, 9u);
        EXPECT_EQ(type.muiFlags, 0x40u);
        EXPECT_EQ(type.muiFlags2, 0x2u);
        EXPECT_EQ(type.mfMaxLifetime, 3.0f);
        // The angle is kept as its cosine: cos(pi) is -1.
        EXPECT_EQ(type.mf3dParticleAngleCompletelyFaded, -1.0f);
        EXPECT_THAT(type.mOrientRight, IsNear({-1, 0, 0}, 0.0f));
        EXPECT_THAT(type.mOrientUp, IsNear({0, 1, 0}, 0.0f));
        // Size goes from 1 to 2 between times 0 and 0.25, so the slope is 1 / 0.25 = 4. The last
        // segment falls from 2 to 0 between 0.5 and 1, which gives -4.
        EXPECT_EQ(pType->mPrecalc.vScaleSlope[0].x, 4.0f);
        EXPECT_EQ(pType->mPrecalc.vScaleSlope[2].y, -4.0f);
        EXPECT_EQ(pType->mPrecalc.uiFlags, 0x1u);
        for (u32 i = 0; i < 4; ++i) {
            EXPECT_EQ(pType->mpAnimFrames[i].uiFramePos, i);
            // Frames without a stored entry repeat the one before: 0 and 1 show 10, 2 and 3 show
            // 20. The 30 of the out-of-range frame must not appear.
            EXPECT_EQ(pType->mpAnimFrames[i].vTextureCoord[0].x, i < 2 ? 10.0f : 20.0f);
        }
    }

    ASSERT_TRUE(AcquireAndWait(engine, pShort));
    EXPECT_TRUE(pShort->mpTexture->IsResLoaded(false));
    Release(pShort);
}

TEST(ParticleType, CurvesFollowTheLogicsChangesAndEqualKeyTimesGiveNoSlope)
{
    TestEngine engine;
    TestResource<RZParticleType> type(DWParticleType("dust", {.vOrientation = -kvAxisY}));
    // An orientation along Y leaves Y unusable as the up vector, so another axis has to take its
    // place.
    EXPECT_THAT(type->mParticleTypeData.mOrientUp, IsNear({0, 0, -1}, 0.0f));
    // Sampled before the keys change, so the samples read below are right only if SetDesc brings
    // them up to date.
    type->ComputeParticleCurveSample();

    ParticleTypeDesc desc;
    type->GetDesc(&desc);
    // Two keys at the same time make a segment of length zero; its slope must be 0 and not a
    // division by zero.
    desc.pTimes[0] = desc.pTimes[1] = 0.5f;
    desc.pTimes[2] = 0.75f;
    desc.color[0].w = desc.color[2].w = 0.0f;
    desc.size[3] = {3, 4};
    type->SetDesc(&desc);

    EXPECT_EQ(type->mPrecalc.vColorSlope[0].w, 2.0f);
    EXPECT_EQ(type->mPrecalc.vColorSlope[1].w, 0.0f);
    // Sample 8 of 32 is time 0.25, and 0.25 times the slope 2 is 0.5. Sample 16 falls on both
    // equal keys, where the later one with alpha 0 wins.
    EXPECT_EQ(type->mpParticleCurveSample[8].fAlpha, 0.5f);
    EXPECT_EQ(type->mpParticleCurveSample[16].fAlpha, 0.0f);
    // The last sample holds the end of the curve: the length of {3, 4} is 5.
    EXPECT_NEAR(type->mpParticleCurveSample[31].fSize, 5.0f, 1e-3f);
}

TEST(ParticleType, RefusesAShortRecordAndAnUnknownAxis)
{
    TestEngine engine;
    using Type = TestResource<RZParticleType>;
    // The same 280 bytes are enough for version 18 but too short for version 17.
    EXPECT_TRUE(Type(Fields(DWBytes().Zeros(280), 18)).Ok());
    EXPECT_TRUE(Type(Fields(DWBytes().Zeros(280), 17)).FailedWith("cut short"));
    EXPECT_TRUE(
        Type(Fields(DWBytes().Zeros(280).Patch<u16>(144, 2).U32(2), 19)).FailedWith("frames"));
    EXPECT_TRUE(Type(DWParticleType("top", {.uiSpinAxis = 3})).FailedWith("axis 3"));
}

} // namespace
