/*
 * Loads textures, motion trails, decals, height maps, fonts and text styles from small hand-made
 * records, and checks the values the loaders derive, clamp or refuse. Where a format has several
 * versions, the same content is written in each of the layouts under test and must give the same
 * result. The tests with a disc also follow the data itself: it arrives some frames after a
 * resource is acquired and goes again after the release, so they run the engine until the state is
 * reached. Resources built by hand need a running TestEngine but no disc.
 */
#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWPictureResources.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZHeightMap.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Engine/Resources/RZProjectedDecal.h"
#include "Engine/Resources/RZTextStyle.h"
#include "Engine/Resources/RZTexture.h"
#include "ResourceFixtures.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

DWResource Texture(const std::string& name)
{
    // 4 x 4 pixels at 4 bytes each make the 64 bytes.
    return DWTextureResource(name, {.uiWidth = 4, .uiHeight = 4}, DWBytes().Zeros(64));
}

TEST(Texture, DrawsWithTheEndOfItsReplacementsAndRefusesACycle)
{
    DWDisc disc;
    disc.Main().Add(Texture("a")).Add(Texture("b")).Add(Texture("c"));
    TestEngine engine(disc);
    RZTexture* pA = FindResource<RZTexture>("a");
    RZTexture* pB = FindResource<RZTexture>("b");
    RZTexture* pC = FindResource<RZTexture>("c");
    Acquire(pA);
    ASSERT_TRUE(engine.RunUntil([&] { return pA->IsResLoaded(false); }));

    // This builds the chain a, b, c. The third call would close it into a ring that a walk to its
    // end could not leave, so it must change nothing.
    pA->TextureReplace(pB);
    pB->TextureReplace(pC);
    pC->TextureReplace(pA);
    EXPECT_EQ(pC->mpReplaceTexture, nullptr);
    // The data of a is loaded, but the answer comes from the end of the chain, and c has none yet.
    EXPECT_EQ(pA->GetTexture(), nullptr);
    EXPECT_FALSE(pA->IsResLoaded(false));

    Acquire(pC);
    ASSERT_TRUE(engine.RunUntil([&] { return pC->IsResLoaded(false); }));
    EXPECT_EQ(pA->GetTexture(), pC->mpBaseTexture.Get());
    // New data in c must show through a at once, without linking the chain again.
    pC->ReplaceTextureData(pB->mpBaseTexture.Get());
    EXPECT_EQ(pA->GetTexture(), pB->mpBaseTexture.Get());

    pA->TextureReplace(nullptr);
    // Giving up the replacement also gives back the reference a held on b, which leaves the one
    // from its package.
    EXPECT_EQ(pB->miRefCount, 1);
    EXPECT_EQ(pA->GetTexture(), pA->mpBaseTexture.Get());
    Release(pA);
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(pA->GetTexture(), nullptr);
}

TEST(MotionTrail, PutsItsRecordInOrderAndSizesItsFrames)
{
    DWDisc disc;
    disc.Main().Add(Texture("streak"));
    TestEngine engine(disc);

    // Eight leading values, 64 colour floats and seven trailing ones make 79 values, or 316 bytes,
    // the size named by the refusal at the end.
    DWBytes record;
    record.U32(0).U32(DWNameCRC("streak")).F32(2).U32(30).U32(3).F32(-1).F32(0.5f).F32(0.2f);
    for (u32 i = 0; i < 64; ++i)
        record.F32(static_cast<float>(i * i));
    record.F32(1).F32(2).F32(3).F32(4).F32(7).F32(6).F32(8);
    TestResource<RZMotionTrail> trail(Fields(record));
    ASSERT_TRUE(trail.Ok());
    const RZMotionTrailData& data = trail->mMTData;
    EXPECT_EQ(trail->mpTexture, FindResource<RZTexture>("streak"));
    // A duration of 2 at 30 samples needs 60 + 1 = 61 frames, and each is multiplied by 3 + 1 for
    // the 3 extra samples.
    EXPECT_EQ(trail->GetNbMaxFrames(), 61u * 4u);
    // The stored times -1, 0.5 and 0.2 are raised to 0 and then kept from falling, so the third
    // becomes 0.5.
    EXPECT_THAT(data.mfTime, ElementsAre(0.0f, 0.5f, 0.5f));
    // Row 1, column 2 is colour 6, whose y is float 25; the next colour has its y at float 29. The
    // difference is 841 - 625 = 216.
    EXPECT_EQ(data.mColorsDiff[1][2].y, 29.0f * 29.0f - 25.0f * 25.0f);
    EXPECT_EQ(data.mfPauseDistance, 4.0f);
    // Of the stored pair 7 and 6, the smaller one has to end up as the minimum.
    EXPECT_EQ(data.mfLengthMinimum, 6.0f);
    EXPECT_EQ(data.mfMaxDistance, 8.0f);

    // The frame count stops at 1024, even when the duration is too large for an integer and the
    // sample count plus one would wrap to 0. With flag 0x40 the distance takes the place of the
    // duration: 5 x 2 + 1 = 11.
    const std::pair<DWMotionTrailDesc, u32> cases[] = {
        {{.fDuration = 100}, 1024},
        {{.fDuration = 1e30f, .uiSampleCount = 0xFFFFFFFF}, 1024},
        {{.uiFlags = 0x40, .uiSamplingFrequency = 2}, 201},
        {{.uiFlags = 0x40, .uiSamplingFrequency = 2, .fMaxDistance = 5}, 11},
    };
    for (const auto& [desc, uiFrames] : cases)
        EXPECT_EQ(TestResource<RZMotionTrail>(DWMotionTrail("t", desc))->GetNbMaxFrames(),
                  uiFrames);
    EXPECT_TRUE(TestResource<RZMotionTrail>(Words({0})).FailedWith("316"));
}

TEST(ProjectedDecal, KeepsItsAttenuationStartAboveItsEnd)
{
    TestEngine engine;
    const DWChunk material = DWMaterial().Chunk();
    // The first record holds just a clip distance, so the angles come from defaults. The second
    // has equal limits, and its start is lifted by 0.000001. The third is already in order and
    // stays as it is.
    const std::pair<DWChunk, ProjectedDecalData> cases[] = {
        {Group({Floats({5}), material}), {5, -1.0f + 0.000001f, -1}},
        {Group({Floats({5, 0.5f, 0.5f}).Version(2), material}), {5, 0.5f + 0.000001f, 0.5f}},
        {DWProjectedDecal("d", {6, 0.75f, 0.25f}, material).data[0], {6, 0.75f, 0.25f}},
    };
    for (const auto& [data, expected] : cases) {
        TestResource<RZProjectedDecal> decal(data);
        ASSERT_TRUE(decal.Ok());
        EXPECT_EQ(decal->mData.fClipDistance, expected.fClipDistance);
        EXPECT_EQ(decal->mData.fNormalAttenuationStart, expected.fNormalAttenuationStart);
        EXPECT_EQ(decal->mData.fNormalAttenuationEnd, expected.fNormalAttenuationEnd);
    }
}

TEST(HeightMap, IgnoresWhatFollowsItsRecordAndHoldsSamplesWhileAcquired)
{
    const u8 samples[] = {1, 2, 3, 4, 5, 6};
    DWDisc disc;
    disc.Main().Add(DWHeightMap("hill", {.uiWidth = 3, .uiHeight = 2}, samples));
    TestEngine engine(disc);

    // Each field gets a different number, so a shifted read is noticed. The 300 characters
    // appended after the twelfth field must not disturb the record.
    DWBytes record;
    record.F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).U32(7).U32(8).U32(9).U32(10).U32(11).U32(12);
    TestResource<RZHeightMap> byHand(Group({Fields(record.Array(std::string(300, 'x')), 2)}));
    ASSERT_TRUE(byHand.Ok());
    EXPECT_EQ(byHand->mData.vDimensions.z, 6.0f);
    EXPECT_EQ(byHand->mData.uiSplitHeight, 12u);
    // Loading the record alone brings no samples; they come with an acquire.
    EXPECT_TRUE(byHand->mData.pData.IsEmpty());

    RZHeightMap* pHill = FindResource<RZHeightMap>("hill");
    gpResourceMgrPtr->AcquireDiscardableData(pHill->GetHandle(), true, kResDiscardablePriority_Low,
                                             false);
    // The acquire only asks for the samples, so the engine has to run before they can be compared.
    ASSERT_TRUE(engine.RunUntil([&] { return pHill->IsResLoaded(true); }));
    EXPECT_EQ(pHill->mData.uiHeight, 2u);
    EXPECT_TRUE(std::ranges::equal(pHill->mData.pData, samples));
    gpResourceMgrPtr->ReleaseDiscardableData(pHill->GetHandle(), false);
    EXPECT_TRUE(engine.RunUntil([&] { return pHill->mData.pData.IsEmpty(); }));
}

/// Two textures and one character, in the layouts of one version.
DWChunk FontChunk(u16 uiInfoVersion, u16 uiCharVersion, u32 uiCode, u32 uiTexture)
{
    DWBytes info;
    info.U32(1).U32(2).F32(1).F32(4).F32(20).F32(0.5f);
    // Only version 5 has this extra float. A loader that took it for the next field would shift
    // the texture names behind it.
    if (uiInfoVersion == 5)
        info.F32(99);
    if (uiInfoVersion != 4)
        info.U32(2).U32(128);
    info.U32(111).U32(222);

    DWBytes character;
    // Before version 4 the texture index takes 32 bits, later 16 bits followed by another 16. Both
    // forms fill four bytes.
    if (uiCharVersion < 4)
        character.U32(uiTexture);
    else
        character.U16(uiTexture).U16(0);
    character.F32(0.1f).F32(0.2f).F32(0.3f).F32(0.4f).U32(uiCode).F32(15).F32(9).F32(12);
    if (uiCharVersion >= 6)
        character.F32(1).F32(2).F32(3).F32(4);
    return Group({Fields(info, uiInfoVersion), Fields(character, uiCharVersion)});
}

TEST(Font, AllLayoutsAgree)
{
    TestEngine engine;
    for (const auto& [uiInfoVersion, uiCharVersion] : {std::pair{4, 3}, {5, 4}, {6, 6}}) {
        SCOPED_TRACE(uiCharVersion);
        TestResource<RZFont> font(FontChunk(uiInfoVersion, uiCharVersion, 0x141, 1));
        ASSERT_TRUE(font.Ok());
        EXPECT_EQ(font->mpuiTexturesCRC.GetLast(), 222u);
        EXPECT_EQ(font->mbIsRenderStateAlphaTesting, uiInfoVersion != 4);
        EXPECT_EQ(font->muiAlphaTestRef, uiInfoVersion != 4 ? 128u : 0u);
        EXPECT_EQ(font->mfBaseCharHeight, 20.0f);
        // Code 0x141 is page 1, character 0x41. Its neighbours must be reported as absent: page 0,
        // another character on the same page, and a page beyond the last.
        EXPECT_FALSE(font->IsPageValid(0) || font->IsCharValid(1, 0x42) || font->IsCharValid(2, 0));

        ASSERT_TRUE(font->IsCharValid(1, 0x41));
        const RZFontChar& character = *font->FindChar(0x141);
        EXPECT_EQ(character.uiTextureIndex, 1);
        EXPECT_EQ(character.texCoordsBottomRight.x, 0.3f);
        // The offset is the base height less the stored value: 20 - 15 = 5.
        EXPECT_EQ(character.fHeightOffset, 5.0f);
        EXPECT_EQ(character.fWidth, 9.0f);
        // Kerning is stored from version 6 on; older layouts must leave it at 0.
        EXPECT_EQ(character.fKerningTR, uiCharVersion >= 6 ? 3.0f : 0.0f);
    }
    // A font that contains the digit 0 takes that character's height, 12, as its base height
    // instead of the stored 20.
    EXPECT_EQ(TestResource<RZFont>(FontChunk(6, 6, '0', 0))->mfBaseCharHeight, 12.0f);
    EXPECT_TRUE(TestResource<RZFont>(FontChunk(6, 6, 0x10000, 0)).FailedWith("code"));
    // Index 2 is the first one past the two textures.
    EXPECT_TRUE(TestResource<RZFont>(FontChunk(6, 6, 'a', 2)).FailedWith("texture"));
    // Needs the old layout, because 0x10000 does not fit the 16-bit index of the later ones.
    EXPECT_TRUE(TestResource<RZFont>(FontChunk(4, 3, 'a', 0x10000)).FailedWith("texture"));
}

TEST(Font, BringsItsTexturesWhenItsStyleIsAcquiredAndLeavesNothingBehind)
{
    DWDisc disc;
    // The style stands before its font, and the font before its page, so the links cannot depend
    // on the order in the package. The font also names a texture that is nowhere on the disc,
    // which must not keep the style from becoming loaded.
    disc.AddPackage({2, "Text"})
        .Add(DWTextStyle("title", {.font = "serif", .fFontMonospaceWidth = 8}))
        .Add(DWFont("serif", {.textures = {"missing", "page"}, .chars = {{'A', 1}}}))
        .Add(Texture("page"));
    TestEngine engine(disc);
    ASSERT_TRUE(engine.LoadPackage(2));

    RZTextStyle* pStyle = FindResource<RZTextStyle>("title");
    RZTexture* pPage = FindResource<RZTexture>("page");
    EXPECT_EQ(pStyle->mfFontMonospaceCharWidth, 8.0f);
    // The character already points at its texture here, before anything has been acquired.
    EXPECT_EQ(pStyle->mpRefFont->FindChar('A')->pTexture, pPage);

    Acquire(pStyle);
    EXPECT_FALSE(pStyle->IsResLoaded(true));
    ASSERT_TRUE(engine.RunUntil([&] { return pStyle->IsResLoaded(true); }));
    EXPECT_NE(pPage->GetTexture(), nullptr);

    Release(pStyle);
    ASSERT_TRUE(engine.UnloadPackage(2));
    engine.RunFrames(kSettleFrames);
    EXPECT_EQ(gpResourceMgrPtr->GetNbResToDelete(), 0u);
}

TEST(TextStyle, ReadsTheShortRecordAndUnpacksItsColours)
{
    TestEngine engine;
    DWBytes record;
    // Colours are packed with alpha in the top byte, then red, green and blue: 0x80FF0000 is full
    // red with alpha 128 / 255.
    record.U32(0xFF).U32(1234).U32(2).U32(1).U32(0x80FF0000).F32(2).F32(3).F32(4).F32(5);
    record.U32(0xFF0000FF).F32(6).F32(7);
    TestResource<RZTextStyle> style(Group({Fields(record, 2)}));
    ASSERT_TRUE(style.Ok());
    // Of the stored 0xFF only the two lowest bits remain.
    EXPECT_EQ(style->muiFlags, 3u);
    // No resource has the name 1234, and the style loads without a font.
    EXPECT_EQ(style->mpRefFont, nullptr);
    EXPECT_EQ(style->GetAlignment().horizontal, kHUDHAlign_Right);
    EXPECT_EQ(style->GetDefaultColor(), (BUVector4{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(style->mvShadowColor, (BUVector4{0, 0, 1, 1}));
    EXPECT_EQ(style->GetTextScale().y, 3.0f);
    EXPECT_EQ(style->mvShadowOffset.x, 4.0f);
    EXPECT_EQ(style->mfFontSpaceSize, 7.0f);
    // Version 3 expects a longer record, so the same bytes now end too early.
    EXPECT_TRUE(TestResource<RZTextStyle>(Group({Fields(record, 3)})).FailedWith("cut short"));
}

} // namespace
