/*
 * Follows textures from the disc to the screen, and what can take their place while the game runs.
 * A resource's texels have to be asked for after its package has loaded, so the tests load them
 * first, and then draw a textured square and read pixels, or inspect the texture objects. The
 * later tests put a camera's picture, a dynamic texture or a screenshot on show, and watch usage
 * counts, handles and messages.
 */
#include "Engine/Graphics/GRTexture.h"

#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRDynamicTexture.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Support/TestLogic.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

namespace {

/// Asks for the texels and waits for the answer.
RZTexture& Load(TestEngine& engine, const std::string& name)
{
    RZTexture* pTexture = FindResource<RZTexture>(name);
    gpResourceMgrPtr->AcquireDiscardableData(pTexture, kResDiscardablePriority_Medium, true);
    // The flag also comes up for texels that are refused, so callers have to check GetTexture()
    // for null.
    EXPECT_TRUE(engine.RunUntil([&] { return pTexture->HasResFlag(kRZFlag_DataPresent); }));
    engine.RunFrames(2);
    return *pTexture;
}

/// The picture with the texture on a square 4 wide, 10 ahead.
GXImage Show(TestPicture& picture, GRTexture* pTexture, u32 uiImage = 0, GXColor behind = kBlack)
{
    // Frames run first, since they would draw over the picture: clear, set up the camera and draw
    // after them.
    picture.RunFrames();
    gpGraphicsMgrPtr->Clear(kGRClear_All, behind);
    TestPicture::RenderCamOf(picture.Camera()).SetupCam();
    TestPicture::DrawSquare({0, 0, 10}, 2, kWhite, pTexture, uiImage);
    return GXReadFrameBuffer();
}

TEST(Texture, EveryFormatComesFromTheDiscToTheScreen)
{
    using enum DWTextureFormat;
    constexpr GXColor kGlass = {0, 0, 255, 64};
    // Shown over black, RGBA8 keeps 64 of the blue's 255, RGB565 drops the alpha, and CMPR has one
    // bit for it, which makes the glass vanish. CMPRWithAlpha keeps the alpha in a second image as
    // an intensity of 64, which also weighs itself: 64 * 64 / 255 = 16. In the same way I8 turns
    // red into 76 and shows 23, blue into 29 and shows 3.
    const struct {
        DWTextureFormat eFormat;
        GXColor top, bottom, bottomOfSecondImage;
    } kCases[] = {
        {RGBA8, kRed, {0, 0, 64, 255}, {0, 0, 64, 255}},
        {RGB565, kRed, kBlue, kBlue},
        {CMPR, kRed, kBlack, kBlack},
        {CMPRWithAlpha, kRed, kBlue, {16, 16, 16, 255}},
        {I8, {23, 23, 23, 255}, {3, 3, 3, 255}, {3, 3, 3, 255}}, // Its intensity is its alpha too.
    };
    const GXImage image = DWPaintImage(100, 64, [=](u32, u32 y) { return y < 32 ? kRed : kGlass; });
    DWDisc disc;
    for (const auto& test : kCases)
        disc.Main().Add(DWTexture(std::to_string(u32(test.eFormat)), image, {test.eFormat, 3}));
    TestPicture picture(disc);

    for (const auto& test : kCases) {
        SCOPED_TRACE(u32(test.eFormat));
        GRTexture* pTexture = Load(picture, std::to_string(u32(test.eFormat))).GetTexture();
        ASSERT_TRUE(pTexture);
        const GXImage first = Show(picture, pTexture);
        EXPECT_THAT(picture.At(first, {0, 1, 10}), IsColorNear(test.top, 2));
        EXPECT_THAT(picture.At(first, {0, -1, 10}), IsColorNear(test.bottom, 2));
        EXPECT_THAT(picture.At(Show(picture, pTexture, 1), {0, -1, 10}),
                    IsColorNear(test.bottomOfSecondImage, 2));
    }
    EXPECT_EQ(GXGetCounters().uiRefusals, 0u);
}

TEST(Texture, ReadsAHeaderAndTexelsWrittenByHand)
{
    // 4 high and 8 wide, one level of RGB565: a red tile, then a blue one.
    DWBytes header, texels;
    header.U32(4).U32(8).U32(1).U32(1).U32(64).U32(0).U32(0).F32(1.0f).Zeros(24);
    // RGB565 is stored in tiles of 4 by 4, so the first 16 texels fill the left half rather than
    // the two upper rows. 0xF800 sets the five red bits and 0x001F the five blue ones.
    for (u32 i = 0; i < 32; ++i)
        texels.U16(i < 16 ? 0xF800 : 0x001F);
    constexpr u32 kChunk = 401;
    DWDisc disc;
    disc.Main().Add(DWResource{.eLibrary = kCMChunkType_Gen_TextureLibrary,
                               .name = "halves",
                               .data = {DWChunk(kChunk, {DWChunk(kChunk, header)})},
                               .secondStage = {DWChunk(kChunk, texels)}});
    TestPicture picture(disc);

    const GXImage image = Show(picture, Load(picture, "halves").GetTexture());
    EXPECT_THAT(picture.At(image, {-1, 0, 10}), IsColorNear(kRed, 2));
    EXPECT_THAT(picture.At(image, {1, 0, 10}), IsColorNear(kBlue, 2));
}

TEST(Texture, IsRefusedUnlessItsTexelsCoverItsHeader)
{
    // Eight by eight texels of 4 bytes need 256, and a second level of 4 by 4 another 64. With
    // flag 0x1 the second block needs 8 * 8 * 2 = 128. The width 0x10008 has 8 in its lower 16
    // bits, so 256 bytes would pass if it were cut short.
    const struct {
        DWTextureHeader header;
        u32 uiMainSize, uiSecondSize;
        bool bLoads;
    } kCases[] = {
        {{.uiWidth = 8, .uiHeight = 8}, 256, 0, true},
        {{.uiWidth = 8, .uiHeight = 8}, 255, 0, false},
        {{.uiWidth = 8, .uiHeight = 8, .uiNumberMipMap = 2}, 320, 0, true},
        {{.uiWidth = 8, .uiHeight = 8, .uiNumberMipMap = 2}, 319, 0, false},
        {{.uiWidth = 8, .uiHeight = 8, .uiFlags = 0x1}, 256, 128, true},
        {{.uiWidth = 8, .uiHeight = 8, .uiFlags = 0x1}, 256, 127, false},
        {{.uiWidth = 8, .uiHeight = 8, .uiTextureFormat = 4}, 32, 63, false},
        {{.uiWidth = 0x10008, .uiHeight = 8}, 256, 0, false},
        {{.uiWidth = 0, .uiHeight = 8}, 256, 0, false},
    };
    DWDisc disc;
    // The names are places in kCases, found by address, so test has to be bound by reference.
    for (const auto& test : kCases)
        disc.Main().Add(DWTextureResource(std::to_string(&test - kCases), test.header,
                                          DWBytes().Zeros(test.uiMainSize),
                                          DWBytes().Zeros(test.uiSecondSize)));
    // These 64 bytes cover 4 by 4 texels, so it is the anisotropy of 3 that is refused. It fails
    // the whole package, whereas missing texels cost just the texture.
    disc.AddPackage({2, "Bad"})
        .Add(DWTextureResource("filter", {.uiWidth = 4, .uiHeight = 4, .uiAnisotropy = 3},
                               DWBytes().Zeros(64)));
    TestEngine engine(disc);

    for (const auto& test : kCases) {
        const std::string name = std::to_string(&test - kCases);
        EXPECT_EQ(Load(engine, name).GetTexture() != nullptr, test.bLoads) << name;
    }
    EXPECT_FALSE(engine.LoadPackage(2));
}

TEST(Texture, SamplesOnlyTheTopOfASecondImageButTellsTheGPUWhatItHolds)
{
    // Two levels of RGB565, 8 by 8 and 4 by 4, then a second image of one level.
    const struct {
        u32 uiSecondImageFlag;
        bool bMipMapped;
    } kCases[] = {{0x4, true}, {0x1, false}, {0x80, false}};
    DWDisc disc;
    for (const auto& test : kCases) {
        const DWTextureHeader header = {.uiWidth = 8,
                                        .uiHeight = 8,
                                        .uiTextureFormat = 1,
                                        .uiNumberMipMap = 2,
                                        .uiFlags = 0x40 | test.uiSecondImageFlag};
        disc.Main().Add(DWTextureResource(std::to_string(test.uiSecondImageFlag), header,
                                          DWBytes().Zeros(128 + 32), DWBytes().Zeros(256)));
    }
    TestEngine engine(disc);

    for (const auto& test : kCases) {
        SCOPED_TRACE(test.uiSecondImageFlag);
        const GRTexture* pTexture =
            Load(engine, std::to_string(test.uiSecondImageFlag)).GetTexture();
        ASSERT_TRUE(pTexture);
        const GXTexObj& second = pTexture->mppTexObjs[1][kTextureAdressing_Clamp];
        // The first image takes 128 bytes for 8 by 8 and 32 for 4 by 4, so the second one starts
        // at byte 160.
        EXPECT_EQ(second.pTexels, static_cast<const u8*>(pTexture->mpvTextureData) + 128 + 32);
        // The object still says that the 0x4 kind has mipmaps, but the linear filter and a highest
        // level of 0 keep sampling on the top one.
        EXPECT_EQ(second.bMipMap, test.bMipMapped);
        EXPECT_EQ(second.minFilter, GX_LINEAR);
        EXPECT_EQ(second.uiMaxLod, 0);
    }
}

TEST(TextureCamera, IsDrawnFirstAndItsPictureShowsInTheMainView)
{
    DWDisc disc;
    disc.Main().Add(DWPlainTexture("screen", kBlue, 256, 256));
    TestPicture picture(disc);
    GOCamera& spy = picture.AddCamera();
    const BURect rect(0, 0, 0.25f, 0.25f);
    const ResourceHandle hScreen = FindResource<RZTexture>("screen")->GetHandle();
    EXPECT_EQ(gpCameraMgrPtr->SetTextureCam(&spy, hScreen, &rect), -1) << "it has no texels yet";

    RZTexture& screen = Load(picture, "screen");
    const s32 iUsages = screen.miRefCount;
    ASSERT_EQ(gpCameraMgrPtr->SetTextureCam(&spy, hScreen, &rect), 3);
    picture.RunFrames();
    GRCamera& spyCam = TestPicture::RenderCamOf(spy);
    GRCamera& mainCam = TestPicture::RenderCamOf(picture.Camera());
    EXPECT_THAT(gpCameraMgrPtr->mpSortedCams[kScreen_Main].Span(),
                testing::ElementsAre(&spyCam, &mainCam));
    // The texture takes the size of what the camera's rect covers: 0.25 * 640 = 160.
    EXPECT_EQ(screen.GetTexture()->mTexHeader.uiWidth, 160u);

    spyCam.SetupCam();
    TestPicture::DrawSquare({0, 20, 10}, 20, kGreen);
    // PostRender copies the spy's corner into the texture and clears it, so it has to come before
    // the main camera draws.
    spyCam.PostRender();
    mainCam.SetupCam();
    TestPicture::DrawSquare({0, 0, 10}, 2, kWhite, screen.GetTexture());
    const GXImage image = GXReadFrameBuffer();
    EXPECT_EQ(picture.At(image, {0, 1, 10}), kGreen);
    EXPECT_EQ(picture.At(image, {0, -1, 10}), kBlack);
    EXPECT_EQ(image.At(80, 20), kBlack) << "the copy clears what it takes";

    gpCameraMgrPtr->RemoveRenderCam(&spy);
    // The texture stays held for a while after its camera has gone: the usage ends in the sixth
    // frame, and the old size is back by then.
    picture.RunFrames(5);
    EXPECT_EQ(screen.miRefCount, iUsages + 1);
    picture.RunFrames();
    EXPECT_EQ(screen.miRefCount, iUsages);
    EXPECT_EQ(screen.GetTexture()->mTexHeader.uiWidth, 256u);
}

TEST(DynamicTexture, LivesForAsLongAsAResourceShowsIt)
{
    DWDisc disc;
    disc.Main().Add(DWPlainTexture("poster", kBlue));
    TestEngine engine(disc);
    GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    RZTexture& poster = Load(engine, "poster");

    // The failed call takes no place: the 32 after it get handles 0 to 31, and then the table is
    // full.
    EXPECT_EQ(graphics.DynamicTextureCreate(65535, 65535), kDynamicTextureHandleInvalid);
    for (u32 i = 0; i < 32; ++i)
        ASSERT_EQ(graphics.DynamicTextureCreate(8, 8), i);
    EXPECT_EQ(graphics.DynamicTextureCreate(8, 8), kDynamicTextureHandleInvalid);

    graphics.DynamicTextureReplaceTexture(0, poster.GetHandle());
    graphics.DynamicTextureReplaceTexture(1, poster.GetHandle());
    // Restoring by a dynamic texture that isn't on show changes nothing: the poster goes on
    // showing 1, which can't be destroyed until it is taken down.
    graphics.DynamicTextureRestoreTexture(2, poster.GetHandle());
    EXPECT_EQ(poster.GetTexture(), &graphics.DynamicTextureGetObject(1)->mTexture);
    EXPECT_TRUE(graphics.DynamicTextureDestroy(0));
    EXPECT_FALSE(graphics.DynamicTextureDestroy(1));
    EXPECT_TRUE(graphics.DynamicTextureDestroy(2));

    graphics.DynamicTextureRestoreTexture(1, poster.GetHandle());
    EXPECT_EQ(poster.GetTexture(), poster.GetBaseTexture());
    EXPECT_TRUE(graphics.DynamicTextureDestroy(1));
    EXPECT_FALSE(graphics.DynamicTextureDestroy(1));
}

TEST(Screenshot, IsReportedAFrameAfterItIsTakenAndOnlyAsWhatItWas)
{
    DWDisc disc;
    TestLogic logic(disc);
    TestPicture picture(disc);
    GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;

    using Answer = std::pair<DynamicTextureHandle, bool>;
    std::vector<Answer> answers;
    logic.onMessage = [&](const std::string&, u32 uiMessage, void* pData) {
        if (const auto* pTaken = static_cast<GRScreenshotTaken_MsgData*>(pData); uiMessage == 153)
            answers.emplace_back(pTaken->hTexture, pTaken->iResult == 0);
        return 0u;
    };
    const auto grab = [&](DynamicTextureHandle hTarget) {
        logic.Run([&] {
            graphics.DynamicTextureGrabScreenshot(hTarget, kGameObjHandleCurrent, true,
                                                  kScreen_Main);
        });
    };
    const DynamicTextureHandle hWhole = graphics.DynamicTextureCreate(640, 480);
    const DynamicTextureHandle hSmall = graphics.DynamicTextureCreate(64, 48);

    GRTexture& whole = graphics.DynamicTextureGetObject(hWhole)->mTexture;
    // Before the grab the dynamic texture lets the red behind it through; afterwards it covers it
    // with the black frame.
    EXPECT_EQ(Show(picture, &whole, 0, kRed).At(320, 240), kRed);
    grab(hWhole);
    picture.RunFrames();
    EXPECT_THAT(answers, testing::IsEmpty());
    picture.RunFrames();
    EXPECT_EQ(graphics.miScreenshotType, kCMScreenshotType_Engine);
    EXPECT_EQ(Show(picture, &whole, 0, kRed).At(320, 240), kBlack);
    EXPECT_THAT(answers, testing::ElementsAre(Answer(hWhole, true)));

    answers.clear();
    // The second request comes before the first has been answered and takes its place, so hWhole
    // gets no message. hSmall is reported as failed, and so is 17, a handle that was not created.
    grab(hWhole);
    picture.RunFrames();
    grab(hSmall);
    picture.RunFrames(3);
    grab(17);
    picture.RunFrames(2);
    EXPECT_THAT(answers, testing::ElementsAre(Answer(hSmall, false), Answer(17, false)));
}

} // namespace
