/*
 * Draws simple scenes of coloured squares with post effects switched on and reads single pixels,
 * or compares whole pictures. A test adds its squares to the disc, calls `Start`, which builds the
 * picture from that disc, and then changes the camera's effect settings between draws. Points in
 * the world are projected through the same camera to find the pixels to read. Halo settings belong
 * to objects and go through the API, so these tests draw once before setting them. The last test
 * checks the sizes of the work textures without drawing.
 */
#include "API/API3dObj.h"
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "API/APIResource.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GX.h"
#include "Support/TestPicture.h"

namespace {

constexpr float kDepth = 20.0f;

/// Quads facing a camera at the origin, each of its own colour, and a noise texture.
class PostEffects : public testing::Test {
protected:
    // Puts only geometries and the noise on the disc. Each test places its own objects, which name
    // one of these geometries.
    PostEffects()
    {
        for (const auto& [name, uiColor] :
             {std::pair{"red", 0xFF0000FFu}, {"white", 0xFFFFFFFFu}, {"grey", 0x606060FFu}}) {
            disc.Main().Add(DWGeometry(name, DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                                       {name, DWMaterial::Plain(name, uiColor).Chunk()}));
        }
        DWResource noise = DWPlainTexture("Noise", {128, 128, 128, 255}, 8, 8);
        noise.bPreload = true;
        disc.Main().Add(noise);
    }

    /// A square of half size `fSize` around (x, y, z).
    void AddSquare(const std::string& name, const std::string& geometry, BUVector3 vAt,
                   float fSize = 1.0f)
    {
        BUMatrix place = BUMatrix::Translation(vAt);
        // The quad is flat and reaches one unit each way, so scaling its right and up axes is
        // enough to make `fSize` its half size.
        place.Right() *= fSize;
        place.Up() *= fSize;
        disc.Main().Add(
            DWGameObj{.name = name, .local = place}.Resource(DW3dObj{.geometry = geometry}));
    }

    // The picture is built here from the finished disc. The helpers below go through it, so they
    // may only be called after this.
    void Start() { picture.emplace(disc); }
    // A reference into the camera itself: what a test sets stays for later draws until it is
    // changed.
    GOPostFX_Params& Effects() { return picture->Camera().mPostFXParams; }
    GXImage Draw() { return picture->Draw(); }

    /// The pixel on which a point falls, moved by some pixels.
    GXColor At(const GXImage& image, BUVector3 vPoint, float fRight = 0.0f, float fDown = 0.0f)
    {
        // The offsets are in pixels, and negative ones go left and up. The result is unsigned, so
        // the sum has to stay on the picture.
        const BUVector2 v = TestPicture::Project(picture->Camera(), vPoint);
        return image.At(BUFloatToInt<u32>(v.x + fRight), BUFloatToInt<u32>(v.y + fDown));
    }
    /// Where the square's left edge falls, in pixels.
    float LeftEdge(BUVector3 vCentre, float fSize = 1.0f)
    {
        // A centre at x = -4 with a half size of 1 has its edge at x = -5, which is then
        // projected.
        return TestPicture::Project(picture->Camera(), vCentre - kvAxisX * fSize).x;
    }

    static u32 Differing(const GXImage& first, const GXImage& second)
    {
        u32 uiCount = 0;
        for (u32 y = 0; y < first.uiHeight; ++y) {
            for (u32 x = 0; x < first.uiWidth; ++x)
                uiCount += !(first.At(x, y) == second.At(x, y));
        }
        // Pictures of different sizes give the largest count, so they cannot pass for equal ones.
        return first.uiWidth == second.uiWidth && first.uiHeight == second.uiHeight ? uiCount : ~0u;
    }

    static GameObjHandle Handle(const std::string& name)
    {
        return gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(name));
    }

    // Declared before `picture`, so the disc is destroyed after it.
    DWDisc disc;
    std::optional<TestPicture> picture;
};

TEST_F(PostEffects, BloomSpreadsOnlyWhatIsAboveItsThresholdAndRestoresTheHalvedScene)
{
    const BUVector3 vWhite(-4, 0, kDepth), vGrey(4, 0, kDepth);
    AddSquare("bright", "white", vWhite);
    AddSquare("dim", "grey", vGrey);
    Start();
    // Drawn at half brightness, white is 0.5 and grey 0.19: only white passes a threshold of 0.5.
    Effects().uiPostFxFlags = kPostFxFlag_Bloom;
    Effects().Bloom = {.fThreshold = 0.5f, .fFactor = 1.0f};
    const GXImage image = Draw();

    // Halving and doubling back may cost a grey its lowest bit, hence the tolerance of 2. White
    // comes back to the full 255.
    EXPECT_THAT(At(image, vGrey), IsRGB(0x60, 0x60, 0x60, 2));
    EXPECT_THAT(At(image, vWhite), IsRGB(255, 255, 255));
    // One half size, so subtracting it from a centre gives the left edge; the -3 and -40 below are
    // pixels outward from there.
    const BUVector3 vBeside = kvAxisX * 1.0f;
    EXPECT_THAT(At(image, vGrey - vBeside, -3), IsRGB(0, 0, 0, 0)) << "nothing spreads from grey";
    EXPECT_GT(At(image, vWhite - vBeside, -3).r, 20) << "white glows beyond its edge";
    EXPECT_THAT(At(image, vWhite - vBeside, -40), IsRGB(0, 0, 0, 0)) << "but not far";

    // Even white, 0.5 in the halved scene, is under 2, so the glow has to go while the effect
    // stays on.
    Effects().Bloom.fThreshold = 2.0f;
    EXPECT_THAT(At(Draw(), vWhite - vBeside, -3), IsRGB(0, 0, 0, 0)) << "nothing is that bright";
}

TEST_F(PostEffects, DepthOfFieldIsSharpBeforeItsNearAndBlurredBeyondItsFar)
{
    // The sharp range ends at 10 and the full blur begins at 20. One square stands before both, at
    // 5, and the other beyond both, at 60.
    const BUVector3 vNear(-1.5f, 0, 5), vFar(18, 0, 60);
    AddSquare("near", "red", vNear, 0.5f);
    AddSquare("far", "red", vFar, 6.0f);
    Start();
    Effects().uiPostFxFlags = kPostFxFlag_DepthOfField;
    Effects().DepthOfField = {.fNear = 10.0f, .fFar = 20.0f, .fFocus = 1.0f};
    const GXImage image = Draw();

    // Across the left edge of each, from outside to inside.
    const auto Across = [&](const BUVector3& vCentre, float fSize) {
        const u32 y = BUFloatToInt<u32>(TestPicture::Project(picture->Camera(), vCentre).y);
        const u32 x = BUFloatToInt<u32>(LeftEdge(vCentre, fSize));
        std::vector<int> reds;
        // Nine pixels in a row: the edge's own is at index 4, with four outside before it and four
        // inside after it.
        for (u32 i = x - 4; i < x + 5; ++i)
            reds.push_back(image.At(i, y).r);
        return reds;
    };
    const std::vector<int> near = Across(vNear, 0.5f);
    EXPECT_EQ(near.back(), 255);
    EXPECT_EQ(At(image, vNear), (GXColor{255, 0, 0, 255}));
    const std::vector<int> far = Across(vFar, 6.0f);
    EXPECT_EQ(At(image, vFar).r, 255) << "the middle of a flat colour stays";
    // A sharp edge jumps from black to red with at most a pixel in between, so two or more middle
    // shades mean blur.
    const int iBetween = std::ranges::count_if(far, [](int r) { return r > 20 && r < 235; });
    EXPECT_GE(iBetween, 2) << "a blurred edge passes through shades";
    // The factor is read at half the size, so the pixels next to the edge blend with the wall's.
    const int iNearBetween =
        std::ranges::count_if(near.begin() + 6, near.end(), [](int r) { return r < 255; });
    EXPECT_EQ(iNearBetween, 0) << "the inside of a near edge keeps its colour";
}

TEST_F(PostEffects, AHaloSurroundsItsObjectAndNeverCoversIt)
{
    const BUVector3 vCentre(0, 0, kDepth);
    AddSquare("lamp", "red", vCentre);
    AddSquare("post", "grey", {5, 0, kDepth});
    Start();
    Effects().uiPostFxFlags = kPostFxFlag_Halo;
    Effects().Halo = {.fFactor = 1.0f, .fRadiance = 7.0f};
    static_cast<void>(Draw()); // The objects are in the world from now on.

    // Only the post has halo settings so far, and nothing casts a halo, so the pass has no glow to
    // lay on.
    gpAPI3dObj->SetHaloParams(Handle("post"), nullptr, {.bHideHalos = true});
    EXPECT_THAT(At(Draw(), vCentre, 0, 0), IsRGB(255, 0, 0)) << "a hiding object alone glows not";

    gpAPI3dObj->SetHaloParams(Handle("lamp"), nullptr,
                              {.bCastHalo = true, .vHaloColor = {0.0f, 1.5f, 0.0f}});
    // Starts out empty, so the cast flag and the colour must come from the engine. The green of
    // 1.5 given above reads back as 1.
    HaloParams read{};
    gpAPI3dObj->GetHaloParams(Handle("lamp"), nullptr, read);
    EXPECT_TRUE(read.bCastHalo);
    EXPECT_EQ(read.vHaloColor.y, 1.0f) << "a colour beyond 1 is kept at 1";

    const GXImage image = Draw();
    EXPECT_THAT(At(image, vCentre), IsRGB(255, 0, 0));
    const float fEdge = LeftEdge(vCentre);
    const u32 y = BUFloatToInt<u32>(TestPicture::Project(picture->Camera(), vCentre).y);
    // One pixel inside the edge is where a glow spread over the object would show first.
    EXPECT_THAT(image.At(BUFloatToInt<u32>(fEdge) + 1, y), IsRGB(255, 0, 0)) << "its own edge";
    const GXColor beside = image.At(BUFloatToInt<u32>(fEdge) - 4, y);
    EXPECT_GT(beside.g, 30) << "green around it";
    // The glow takes the halo's colour and nothing of the lamp's own red.
    EXPECT_EQ(beside.r, 0);
    EXPECT_THAT(image.At(10, 10), IsRGB(0, 0, 0, 0));

    // Default settings cast no halo, and the same pixel is black again.
    gpAPI3dObj->SetHaloParams(Handle("lamp"), nullptr, {});
    EXPECT_THAT(Draw().At(BUFloatToInt<u32>(fEdge) - 4, y), IsRGB(0, 0, 0, 0));
}

TEST_F(PostEffects, AHaloOfAnObjectNotDrawnThisFrameTakesItsCoarsestShape)
{
    // Near, a small square; the coarse level, never reached here, is three times as wide.
    const auto square = [](float fHalf) {
        return DWGeomPrim{DWMesh::Quad(kvZero, kvAxisX * fHalf, kvAxisY * fHalf)};
    };
    // The second level is set for a distance of 1000 and the lamp stands at 20, so what is drawn
    // is the fine square.
    disc.Main().Add(DWGeometry(
        "levels", {.lods = {{{square(0.5f)}}, {{square(1.5f)}, 1000.0f}},
                   .materials = {{"red", DWMaterial::Plain("red", 0xFF0000FF).Chunk()}}}));
    const BUVector3 vCentre(0, 0, kDepth);
    AddSquare("lamp", "levels", vCentre);
    Start();
    Effects().uiPostFxFlags = kPostFxFlag_Halo;
    Effects().Halo = {.fFactor = 1.0f, .fRadiance = 7.0f};
    static_cast<void>(Draw());
    gpAPI3dObj->SetHaloParams(Handle("lamp"), nullptr,
                              {.bCastHalo = true, .vHaloColor = {0.0f, 1.0f, 0.0f}});

    // Just left of the fine square lies inside the coarse one.
    const float fBetween = LeftEdge(vCentre, 0.5f) - 3.0f;
    const float fBeside = LeftEdge(vCentre, 1.5f) - 3.0f;
    const u32 y = BUFloatToInt<u32>(TestPicture::Project(picture->Camera(), vCentre).y);
    GXImage image = Draw();
    EXPECT_GT(image.At(BUFloatToInt<u32>(fBetween), y).g, 30) << "glow around the drawn square";

    // The cast holds because the lamp was put on the disc with a 3d object resource. The flag is
    // set on the object directly, which keeps it in the world but out of the drawing.
    auto& lamp = *static_cast<GO3dObj*>(gpGameObjMgrPtr->FindObj(Handle("lamp")));
    lamp.mui3dObjFlags |= k3dObjFlag_NotRendered;
    image = Draw();
    // The halo's shape is now the coarse square. It covers this pixel and holds the glow off, and
    // with no lamp drawn the pixel stays black.
    EXPECT_THAT(image.At(BUFloatToInt<u32>(fBetween), y), IsRGB(0, 0, 0, 0)) << "under the mask";
    EXPECT_GT(image.At(BUFloatToInt<u32>(fBeside), y).g, 30) << "glow around the coarse one";
}

TEST_F(PostEffects, AHaloShadedOnlyWhereItsGlowReachesGivesTheWholePassPicture)
{
    // A lamp over the top left corner, a post half over it that hides its glow, and a second
    // lamp that moves across the view and out past its right edge.
    const BUVector3 vCorner(-15.5f, 11.5f, kDepth);
    AddSquare("corner", "red", vCorner, 1.5f);
    // One unit nearer to the camera than the corner lamp, so it stands in front of part of that
    // lamp's glow.
    AddSquare("post", "grey", vCorner + BUVector3(1.5f, -1.5f, -1.0f), 0.75f);
    AddSquare("moving", "white", {0, 0, kDepth}, 0.5f);
    Start();
    Effects().uiPostFxFlags = kPostFxFlag_Halo;
    Effects().Halo = {.fFactor = 1.0f, .fRadiance = 7.0f};
    static_cast<void>(Draw());
    gpAPI3dObj->SetHaloParams(Handle("corner"), nullptr,
                              {.bCastHalo = true, .vHaloColor = {0.0f, 1.0f, 0.0f}});
    gpAPI3dObj->SetHaloParams(Handle("post"), nullptr, {.bHideHalos = true});
    const BUVector2 vCornerPixel = TestPicture::Project(picture->Camera(), vCorner);
    // The rest of the test relies on a glow that is cut by the top left corner, so it stops here
    // if the lamp is not there.
    ASSERT_LT(vCornerPixel.x, 40.0f);
    ASSERT_LT(vCornerPixel.y, 40.0f);

    GRRenderPostEffects& effects = gpGraphicsMgrPtr->mRenderPostEffects;
    // Sets both lamps anew each time. The halo settings go in as one record, so the cast flag and
    // the colour are repeated with the alpha; an alpha of 0 takes a glow away while its lamp still
    // casts.
    const auto setGlow = [&](float fX, float fMovingAlpha, float fCornerAlpha) {
        const BUVector3 vAt(fX, 2.0f, kDepth);
        // Only the position is given; the other pointers are null.
        gpAPIGameObj->SetPos(Handle("moving"), nullptr, nullptr, nullptr, &vAt);
        gpAPI3dObj->SetHaloParams(Handle("moving"), nullptr,
                                  {.bCastHalo = true,
                                   .vHaloColor = {0.0f, 0.0f, 1.0f},
                                   .fAlphaMultiplier = fMovingAlpha});
        gpAPI3dObj->SetHaloParams(Handle("corner"), nullptr,
                                  {.bCastHalo = true,
                                   .vHaloColor = {0.0f, 1.0f, 0.0f},
                                   .fAlphaMultiplier = fCornerAlpha});
    };

    // Frame after frame with the bounds, from the first that glows: the glow moves a little and
    // far, leaves the view, goes out altogether and comes back elsewhere, so that each frame's
    // textures hold outside what it copies what an earlier frame left. The same frames with
    // whole passes give the same pictures.
    struct Step {
        float fX, fMovingAlpha, fCornerAlpha;
    };
    // In the third step the corner goes out, in the fourth both glows do, at 17 the moving lamp is
    // past the right edge, and the last step ends with no glow.
    constexpr Step kSteps[] = {{-9, 1, 1}, {-8, 1, 1},  {4, 1, 0},   {4, 0, 0},  {-3, 1, 1},
                               {17, 1, 1}, {-12, 1, 0}, {-12, 0, 1}, {11, 1, 1}, {11, 0, 0}};
    std::vector<GXImage> steps;
    // The bounded frames run as one unbroken sequence, and the whole passes follow in a second
    // loop. Taking turns would refill the textures with whole passes and hide what a bounded frame
    // leaves behind.
    effects.mbBoundsHalo = true;
    for (const Step& step : kSteps) {
        setGlow(step.fX, step.fMovingAlpha, step.fCornerAlpha);
        steps.push_back(Draw());
    }
    effects.mbBoundsHalo = false;
    for (size_t i = 0; i < std::size(kSteps); ++i) {
        setGlow(kSteps[i].fX, kSteps[i].fMovingAlpha, kSteps[i].fCornerAlpha);
        EXPECT_EQ(Differing(steps[i], Draw()), 0u) << "frame " << i;
    }
    effects.mbBoundsHalo = true;

    // Draws the same scene twice, once each way, and leaves the bounds switched on for whatever
    // comes next.
    const auto drawBoth = [&] {
        effects.mbBoundsHalo = true;
        const GXImage bounded = Draw();
        effects.mbBoundsHalo = false;
        const GXImage whole = Draw();
        effects.mbBoundsHalo = true;
        return std::pair{bounded, whole};
    };
    // The copies clear to the colour that the logic chose, with an alpha of its own here; the
    // passes must not show it.
    const BUVector4 vBlue(0.2f, 0.4f, 0.6f, 0.0f);
    for (const auto& [vClear, uiClearAlpha] :
         {std::pair{BUVector4(), u8(0)}, {vBlue, u8(0)}, {vBlue, u8(200)}}) {
        gpAPIGraphics->ClearScreen(vClear, kScreen_Main);
        // The same colour as `vBlue`, since 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153. Only the
        // alpha differs, and it is set past the API.
        if (uiClearAlpha)
            GXSetCopyClear({51, 102, 153, uiClearAlpha}, 0xFFFFFF);
        for (const float fX : {-9.0f, -3.0f, 4.0f, 11.0f, 15.0f, 17.0f}) {
            const BUVector3 vAt(fX, 2.0f, kDepth);
            // The frame without a glow follows one with a glow at the same place, so anything left
            // over from it would show.
            for (const float fAlpha : {1.0f, 0.0f}) {
                setGlow(fX, fAlpha, fAlpha);
                const auto [bounded, whole] = drawBoth();
                EXPECT_EQ(Differing(bounded, whole), 0u)
                    << fX << ", alpha " << fAlpha << ", clear alpha " << int(uiClearAlpha);
                const GXColor beside = At(whole, vAt - kvAxisX * 0.5f, -4);
                // z is the blue of the clear colour: 0.6 gives 153, so a glow has to bring the
                // pixel above 183 to count.
                const int iBackground = BUFloatToInt<int>(vClear.z * 255.0f);
                // Further right the pixel beside the lamp comes too close to the edge of the view
                // to be judged. The two pictures are still compared there.
                if (fX < 15.0f) {
                    // Works both ways: the glow must be there with an alpha of 1 and must be
                    // absent with 0.
                    EXPECT_EQ(beside.b > iBackground + 30, fAlpha > 0) << fX << ": its glow";
                }
            }
        }
    }
    // Puts the clear colour back, as the last rounds left a blue one.
    gpAPIGraphics->ClearScreen({0, 0, 0, 0}, kScreen_Main);
}

TEST_F(PostEffects, EveryCombinationMirrorsThePictureExactlyOnce)
{
    const BUVector3 vLeft(-6, 0, kDepth);
    AddSquare("left", "red", vLeft);
    Start();
    gpAPI3dObj->SetHaloParams(Handle("left"), nullptr, {.bHideHalos = true});
    // These settings keep each effect from changing the square itself: nothing passes a threshold
    // of 2, the blur begins at 500 with the square at 20, and the grain has a factor of 0. What
    // remains to be seen is the mirroring.
    Effects().Bloom = {.fThreshold = 2.0f, .fFactor = 1.0f};
    Effects().DepthOfField = {.fNear = 500.0f, .fFar = 600.0f, .fFocus = 1.0f};
    Effects().Halo = {.fFactor = 1.0f, .fRadiance = 1.0f};
    Effects().Grain = {.fFactor = 0.0f, .vLuminance = {0.3f, 0.6f, 0.1f}, .vScale = {1, 1}};

    const u32 kEvery[] = {kPostFxFlag_Bloom, kPostFxFlag_DepthOfField, kPostFxFlag_Grain,
                          kPostFxFlag_Halo,  kPostFxFlag_MotionBlur,   kPostFxFlag_HeatHaze};
    static_cast<void>(Draw());
    // Projected before the camera gets its mirror flag, so this is the plain place. The mirrored
    // one is as far from the right edge as this is from the left.
    const BUVector2 vPixel = TestPicture::Project(picture->Camera(), vLeft);
    const BUVector2 vMirrored(TestPicture::kWidth - vPixel.x, vPixel.y);
    // Not counted: the camera is the test's, and lets it go before it ends.
    RZTexture* pNoise = RZFromHandle<RZTexture>(
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, DWNameCRC("Noise")));
    ASSERT_TRUE(pNoise);
    // Six effects and two extra bits make 256 pictures. In 0x41, for example, bloom is on and the
    // grain texture is set while grain itself is off.
    for (u32 uiSet = 0; uiSet < 1u << (std::size(kEvery) + 2); ++uiSet) {
        // The upper bits choose whether the grain has its texture and the halo a glowing object.
        u32 uiFlags = 0;
        for (u32 i = 0; i < std::size(kEvery); ++i)
            uiFlags |= uiSet >> i & 1 ? kEvery[i] : 0;
        const bool bGrainTexture = uiSet >> 6 & 1, bGlowing = uiSet >> 7 & 1;
        Effects().uiPostFxFlags = PostFxFlags_e(uiFlags);
        Effects().pGrainTex = bGrainTexture ? pNoise : nullptr;
        // The square either casts a halo or hides halos, so the halo pass is met both with and
        // without something to draw.
        gpAPI3dObj->SetHaloParams(Handle("left"), nullptr,
                                  {.bCastHalo = bGlowing, .bHideHalos = !bGlowing});
        picture->Camera().muiCamFlags |= kCamFlag_Mirrored;
        const GXImage image = Draw();
        const GXColor mirrored = image.At(u32(vMirrored.x), u32(vMirrored.y));
        const GXColor plain = image.At(u32(vPixel.x), u32(vPixel.y));
        // If two passes each flipped the picture, or none did, red would be at the plain place and
        // the mirrored one black.
        EXPECT_GT(mirrored.r, 200) << std::hex << uiSet;
        EXPECT_LT(plain.r, 30) << std::hex << uiSet;
    }
    Effects().pGrainTex = nullptr;
}

TEST_F(PostEffects, GrainTakesOnlyATextureAndLeavesThePictureAloneAtFactorZero)
{
    // The API calls below need a camera object to work on. The drawing further down uses the
    // picture's own camera instead.
    disc.Main().Add(DWGameObj{.name = "Eye", .bActive = false}.Resource(DWCamera{}));
    AddSquare("square", "grey", {0, 0, kDepth});
    Start();
    const GameObjHandle hEye = Handle("Eye");
    // Hides the fixture's function of the same name from here on, which is why `hEye` is looked up
    // first.
    const auto Handle = [](CMResourceTypes_e eType, const char* pszName) {
        return gpAPIResource->GetResourceHandleByCRC(eType, DWNameCRC(pszName));
    };
    PostFx_Grain grain{.hResTexture = Handle(kCMResourceType_Geometry, "grey"), .fFactor = 0.5f};
    // The handle must be good, or the refusal below would say nothing about the type of the
    // resource.
    ASSERT_NE(grain.hResTexture, kResourceHandleInvalid);
    gpAPICamera->PostFxSetGrain(hEye, nullptr, &grain);
    EXPECT_FALSE(gpAPICamera->PostFxGetGrain(hEye, nullptr, grain)) << "a geometry is no grain";
    grain.hResTexture = Handle(kCMResourceType_Texture, "Noise");
    gpAPICamera->PostFxSetGrain(hEye, nullptr, &grain);
    EXPECT_TRUE(gpAPICamera->PostFxGetGrain(hEye, nullptr, grain));
    gpAPICamera->PostFxSetGrain(hEye, nullptr, nullptr);

    // Mid-grey noise at full strength darkens the grey, and at none leaves it.
    Effects().pGrainTex = RZFromHandle<RZTexture>(Handle(kCMResourceType_Texture, "Noise"));
    Effects().uiPostFxFlags = kPostFxFlag_Grain;
    for (const GrainBlendModes_e eBlend : {kGrainBlendMode_Modulate, kGrainBlendMode_Add}) {
        Effects().Grain = {
            .fFactor = 0.0f, .vLuminance = {0.3f, 0.6f, 0.1f}, .vScale = {1, 1}, .eBlend = eBlend};
        // At factor 0 the match has to be exact, with either blend.
        EXPECT_THAT(At(Draw(), {0, 0, kDepth}), IsRGB(0x60, 0x60, 0x60, 0)) << eBlend;
        Effects().Grain.fFactor = 1.0f;
        const GXColor grained = At(Draw(), {0, 0, kDepth});
        // The same noise works in opposite directions: modulating darkens the 0x60, and adding
        // brightens it.
        EXPECT_TRUE(eBlend == kGrainBlendMode_Add ? grained.r > 0x60 : grained.r < 0x60) << eBlend;
    }

    // A paused grain stays where it is.
    Effects().Grain.bPaused = true;
    static_cast<void>(Draw());
    // A copy and not a reference, so that it can be compared after more frames. The frame before
    // it was already drawn paused.
    const BUVector2 vOffset = gpGraphicsMgrPtr->mRenderPostEffects.mGrainOffset;
    static_cast<void>(Draw());
    EXPECT_EQ(gpGraphicsMgrPtr->mRenderPostEffects.mGrainOffset, vOffset);
    Effects().Grain.bPaused = false;
    static_cast<void>(Draw());
    EXPECT_NE(gpGraphicsMgrPtr->mRenderPostEffects.mGrainOffset, vOffset);
    // The camera holds a pointer that is not counted, so it is cleared while the texture still
    // exists.
    Effects().pGrainTex = nullptr;
}

TEST_F(PostEffects, WorkTexturesFollowTheSizeOfTheViewButNotItsPlace)
{
    Start();
    GRRenderPostEffects& effects = gpGraphicsMgrPtr->mRenderPostEffects;
    // A camera of the test's own, whose view can be changed without touching the picture's.
    GRMainCamera cam;
    const auto Size = [&](GRRenderPostEffects::Buffer_e eBuffer) {
        const GXTexObj& texture = effects.GetBuffer(eBuffer).texObj;
        return std::pair<int, int>(texture.uiWidth, texture.uiHeight);
    };
    // 640 x 480 halves to 320 x 240 and again to 160 x 120. The second and third cases differ only
    // in x and must give equal sizes. In the last, 3 x 2 halves to 1 x 1, and its quarter would be
    // 0 without the lower limit.
    const struct {
        BURect rect;
        std::pair<int, int> half, quarter;
    } kCases[] = {
        {{0, 0, 640, 480}, {320, 240}, {160, 120}},
        {{0, 0, 320, 480}, {160, 240}, {80, 120}},
        {{320, 0, 320, 480}, {160, 240}, {80, 120}},
        {{0, 0, 3, 2}, {1, 1}, {1, 1}}, // Never less than one texel.
    };
    for (const auto& test : kCases) {
        cam.mViewRect = test.rect;
        effects.Update(&cam);
        EXPECT_EQ(Size(GRRenderPostEffects::kBuffer_Half), test.half) << test.rect.x;
        EXPECT_EQ(Size(GRRenderPostEffects::kBuffer_Quarter), test.quarter) << test.rect.x;
        // The place is not lost: the rectangle kept for drawing follows the view in x as well.
        EXPECT_EQ(effects.mRenderRect, test.rect);
    }
    cam.mViewRect = {0, 0, 640, 480};
    // The effects belong to the graphics manager and not to this test, so they are given their
    // full size back.
    effects.Update(&cam);
}

} // namespace
