/*
 * Draws small environments and compares pixels, draw counts or projected triangles with values
 * worked out by hand. A test fills a DWScenery with materials, with meshes stored where they
 * stand, and with objects that instances place by matrix. TestScenery loads it, and See, or Draw
 * followed by At, reads the colour at a point of the world. Several tests then change live state,
 * such as the camera's place, its effects or the fades, and look again. Some fades take time, so
 * the number of frames run before a reading is part of what is tested.
 */
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "TestScenery.h"

namespace {

constexpr BUVector3 kvAhead = {0, 0, 10};

DWSceneryInstance InstanceAt(const BUVector3& vPosition)
{
    return {0, BUMatrix::Translation(vPosition)};
}

/// Moves the camera until a point on its axis is that far, as objects measure distances.
void StandBack(TestScenery& picture, float fDistance)
{
    // Objects compare the distance times this factor, so it is divided out here: asking for 20
    // with a factor of 2 puts the camera 10 away.
    const float fScale = picture.RenderCamOf(picture.Camera()).GetFoVDistanceMultiplier();
    picture.Place(picture.Camera(), kvAhead - kvAxisZ * (fDistance / fScale), kvAhead);
}

} // namespace

TEST(EnvironmentDrawing, ShowsFrontsWithTheirTexturesColoursAndLightmaps)
{
    DWScenery scenery = Primaries();
    AddMaterial(scenery,
                {"Painted", {{"Orange", kStageFlag_VertexColor}}, kMaterialFlag_NoLighting});
    AddMaterial(scenery, {.name = "Baked",
                          .stages = {{"Orange"}},
                          .uiFlags = kMaterialFlag_NoLighting | kMaterialFlag_LightMap});
    // Green is larger than Red and 1 behind it, so it shows at x = -5.8 and is hidden in the
    // middle. Blue turns its back and leaves the background. Painted is tinted by vertex colours
    // in one mesh and, in the other, which has none, by the mesh's own 0xFF0000FF.
    scenery.meshes = {
        {Square({-4, 2, 10}), "Red"},
        {Square({-4, 2, 11}, 2), "Green"},
        {Square({0, 2, 10}).TurnInsideOut(), "Blue"},
        {Square({4, 2, 10}).Paint(0x80FFFFFF), "Painted", {.bColors = true, .bShortUVs = true}},
        {Square({4, 0, 10}), "Painted", {.bWideIndices = true}, 0xFF0000FF},
        {.mesh = Square({-4, -3, 10}),
         .material = "Baked",
         .layout = {.uiUVSets = 2},
         .lightmap = "Halves"}};
    scenery.objects = {
        {{{{{.mesh = Square(kvZero), .material = "Baked", .bInstanceLightmap = true}}}}}};
    // Both instances share one mesh but read different parts of the light map: u = 0.25 is in the
    // grey half and u = 0.75 in the green one. The formula puts them at x = -1 and x = 3.
    for (const float fU : {0.25f, 0.75f})
        scenery.instances.push_back(
            {0, BUMatrix::Translation({8 * fU - 3, -3, 10}), 1, "Halves", {}, {fU, 0.5f}});
    scenery.instances.push_back(InstanceAt({0, 0, 10}));

    const GXImage halves = DWPaintImage(8, 8, [](u32 uiX, u32) {
        return uiX < 4 ? GXColor{128, 128, 128, 255} : GXColor{0, 255, 0, 255};
    });
    TestScenery picture(
        scenery, {DWPlainTexture("Orange", {240, 120, 0, 255}), DWTexture("Halves", halves)});
    const GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, {-4, 2, 10}), IsRGB(255, 0, 0));
    EXPECT_THAT(picture.At(image, {-5.8f, 2, 11}), IsRGB(0, 255, 0));
    EXPECT_THAT(picture.At(image, {0, 2, 10}), IsRGB(0, 0, 0));
    // The painted red of 0x80 halves Orange's red, 240 x 128 / 255 = 120, and leaves its green at
    // 120. In the light map, the grey half turns (240, 120, 0) into (120, 60, 0), and the green
    // half keeps just the 120.
    EXPECT_THAT(picture.At(image, {4, 2, 10}), IsRGB(120, 120, 0));
    EXPECT_THAT(picture.At(image, {4, 0, 10}), IsRGB(240, 0, 0));
    EXPECT_THAT(picture.At(image, {-4.5f, -3, 10}), IsRGB(120, 60, 0));
    EXPECT_THAT(picture.At(image, {-3.5f, -3, 10}), IsRGB(0, 120, 0));
    EXPECT_THAT(picture.At(image, {-1, -3, 10}), IsRGB(120, 60, 0));
    EXPECT_THAT(picture.At(image, {3, -3, 10}), IsRGB(0, 120, 0));
    EXPECT_THAT(picture.At(image, {0, 0, 10}), IsRGB(240, 120, 0)) << "no lightmap of its own";
}

TEST(EnvironmentDrawing, CombinesFourLayersAndTestsAlpha)
{
    DWScenery scenery;
    // The stages apply in this order. Glow is added by its alpha of 128, so its 64 and 200 count
    // as 32 and 100. The constant 0.125 counts double, which makes 64 of 255. The last stage has
    // no texture and stands for white, mixed in by Glow's red of 64, a quarter.
    AddMaterial(scenery,
                {.name = "Layers",
                 .stages = {{"Grey"},
                            {.texture = "Glow", .eBlend = kCMStageBlend_Add},
                            {"", kStageFlag_ConstantColor, {0, 0.125f, 0, 1}, kCMStageBlend_Sub},
                            {.eBlend = kCMStageBlend_Lerp, .mask = "Glow", .cMaskComponent = 'r'}},
                 .uiFlags = kMaterialFlag_NoLighting});
    // The reference is one above Glow's alpha of 128, so the whole square fails the test.
    AddMaterial(scenery, {"Holes", {{"Glow"}}, kMaterialFlag_NoLighting, 129});
    // A constant above 1 in red, over the grey texture and alone.
    constexpr BUVector4 kGlare = {1.5f, 0.25f, 0.5f, 1};
    AddMaterial(scenery,
                {"Lit", {{"Grey", kStageFlag_ConstantColor, kGlare}}, kMaterialFlag_NoLighting});
    AddMaterial(scenery,
                {"Glare", {{"", kStageFlag_ConstantColor, kGlare}}, kMaterialFlag_NoLighting});
    // An environment map without its texture, on a red mesh that it would otherwise show.
    AddMaterial(
        scenery,
        {"Chrome", {{"", kStageFlag_EnvMap | kStageFlag_VertexColor}}, kMaterialFlag_NoLighting});
    // Its texture's name is that of data of another kind.
    AddMaterial(scenery, {"Misnamed", {{"Notes"}}, kMaterialFlag_NoLighting});
    scenery.meshes = {{Square(kvAhead), "Layers"},
                      {Square({3, 0, 10}), "Holes"},
                      {Square({-3, 0, 10}), "Lit"},
                      {Square({0, 3, 10}), "Glare"},
                      {Square({0, -3, 10}).Paint(0xFF0000FF), "Chrome", {.bColors = true}},
                      {Square({3, -3, 10}), "Misnamed"}};
    constexpr u8 kNotes[] = {1, 2, 3, 4};
    TestScenery picture(scenery,
                        {DWPlainTexture("Grey", {100, 100, 100, 255}),
                         DWPlainTexture("Glow", {64, 0, 200, 128}), DWBinaryData("Notes", kNotes)});

    // (100, 100, 100) + (32, 0, 100) - (0, 64, 0), and then a quarter of the way to white.
    EXPECT_THAT(picture.See(kvAhead), IsRGB(163, 91, 214));
    EXPECT_THAT(picture.See({3, 0, 10}), IsRGB(0, 0, 0));

    // The constant counts double: 2 x (1.5, 0.25, 0.5) of grey 100, and of white; the 0.25 is
    // 64 of 255 in the constant.
    EXPECT_THAT(picture.See({-3, 0, 10}), IsRGB(255, 50, 100));
    EXPECT_THAT(picture.See({0, 3, 10}), IsRGB(255, 128, 255));
    // White is the fallback for a texture that cannot be had: neither the red of the vertices nor
    // the bytes of Notes may show.
    EXPECT_THAT(picture.See({0, -3, 10}), IsRGB(255, 255, 255));
    EXPECT_THAT(picture.See({3, -3, 10}), IsRGB(255, 255, 255));
}

TEST(EnvironmentDrawing, DropsTheStagesAndTexturesThatTheGPUHasNoRoomFor)
{
    // Each layer takes six combiner stages and two textures; the light map a ninth texture.
    const DWMaterialStage layer = {.texture = "Grey",
                                   .uiFlags = kStageFlag_VertexColor | kStageFlag_ConstantColor,
                                   .vColor = {1.5f, 0.5f, 0.5f, 1},
                                   .eBlend = kCMStageBlend_Add,
                                   .mask = "Grey"};
    DWScenery scenery;
    AddMaterial(scenery, {.name = "Crowded",
                          .stages = {layer, layer, layer, layer},
                          .uiFlags = kMaterialFlag_NoLighting | kMaterialFlag_LightMap,
                          .lightMap = "Grey"});
    scenery.meshes = {{.mesh = Square(kvAhead),
                       .material = "Crowded",
                       .layout = {.bColors = true, .uiUVSets = 2}}};
    TestScenery picture(scenery, {DWPlainTexture("Grey", {100, 100, 100, 255})});
    (void)picture.See(kvAhead);
    // Four layers ask for 4 x 6 = 24 combiner stages and 4 x 2 + 1 = 9 textures, where GX has 16
    // and 8. The counts left by the last draw must stop at those limits.
    EXPECT_EQ(gpRSMgrPtr->muiTevStages, u32{GX_MAX_TEVSTAGE});
    EXPECT_EQ(gpRSMgrPtr->muiTexGens, u32{GX_MAX_TEXCOORD});
}

TEST(EnvironmentDrawing, BlendsFarToNearInEitherStoredOrder)
{
    DWScenery scenery;
    AddMaterial(scenery, DWMaterial::Plain("Red", 0xFF000080));
    AddMaterial(scenery, DWMaterial::Plain("Blue", 0x0000FF80));
    // Red is stored before Blue on both sides, but on the left it is the nearer one, at z = 9
    // against 11, and on the right the farther. So one pair is stored near to far and the other
    // far to near.
    for (const float fSide : {-1.0f, 1.0f}) {
        scenery.meshes.push_back(
            {.mesh = Square({3 * fSide, 0, 10 + fSide}), .material = "Red", .bTransparent = true});
        scenery.meshes.push_back(
            {.mesh = Square({3 * fSide, 0, 10 - fSide}), .material = "Blue", .bTransparent = true});
    }
    TestScenery picture(scenery);
    // The nearer colour keeps half of its strength, 128, and the farther one is halved twice, to
    // 64.
    EXPECT_THAT(picture.See({-3, 0, 10}), LooksLike(128, 0, 64));
    EXPECT_THAT(picture.See({3, 0, 10}), LooksLike(64, 0, 128));
}

TEST(EnvironmentDrawing, SwitchesLevelsAndFadesByDistance)
{
    DWScenery scenery = Primaries();
    const DWMesh box = DWMesh::Box({1, 1, 1});
    // The near fade goes by squared distances: at 7 it is (49 - 25) / (73 - 25) = 0.5, hence the
    // square root here and the 127 below. The last level stays in use past its own 35, until the
    // object goes.
    scenery.objects = {
        {.lods = {{{{box, "Red"}}, 20}, {{{box, "Green"}}, 30}, {{{box, "Blue"}}, 35}},
         .fNearCull = 5,
         .fNearFade = std::sqrt(73.0f),
         .fFarFade = 50,
         .fFarCull = 60}};
    scenery.instances = {InstanceAt(kvAhead)};
    TestScenery picture(scenery);

    const std::pair<float, GXColor> cases[] = {{4.9f, {}},
                                               {7, {127, 0, 0, 0}},
                                               {19.9f, {255, 0, 0, 0}},
                                               {20.1f, {0, 255, 0, 0}},
                                               {30.1f, {0, 0, 255, 0}},
                                               {49, {0, 0, 255, 0}},
                                               {60.1f, {}},
                                               {49, {0, 0, 255, 0}}};
    for (const auto& [fDistance, color] : cases) {
        StandBack(picture, fDistance);
        EXPECT_THAT(picture.See(kvAhead), LooksLike(color.r, color.g, color.b)) << fDistance;
    }

    // Beyond the far fade it goes over time: here in 20 frames.
    gpGraphicsMgrPtr->mfInvFadeDistTransitionTime = 1.5f;
    StandBack(picture, 55);
    // Nine frames and the one that See draws make half of the twenty, so about half of 255 is
    // left. At 55 the object is past its fade distance but short of the cull at 60.
    picture.RunFrames(9);
    EXPECT_THAT(picture.See(kvAhead), LooksLike(0, 0, 126));
    picture.RunFrames(10);
    EXPECT_THAT(picture.See(kvAhead), LooksLike(0, 0, 0));
}

TEST(EnvironmentDrawing, FadesWhatIsInTheWayWithoutShowingItsInside)
{
    DWScenery scenery = Primaries();
    // Green stands 1 behind Red in the same object. Were the two blended one after the other,
    // Green would show through the faded Red.
    scenery.objects = {{{{{{Square({0, 0, 1}), "Green"}, {Square(kvZero), "Red"}}}}}};
    scenery.instances = {InstanceAt(kvAhead), InstanceAt({4, 0, 10})};
    TestScenery picture(scenery);

    // The first and third rays both meet the instance ahead, which must fade once to 0.5 and not
    // twice to 0.25. The second ray has no length and must fade nothing, although its 9 is more
    // than the 4 to the other instance.
    const FadinvEnvInstanceRaycastInput rays[] = {
        {kvZero, {0, 0, 20}, 0.5f}, {kvAhead, kvAhead, 9}, {{0, 5, 10}, {0, -5, 10}, 0.5f}};
    gpAPIEnvironment->EnvInstanceSetFadeOpacity(0.5f);
    gpAPIEnvironment->EnvInstanceFadeAlongRaycast(3, rays);
    picture.RunFrames(15);
    EXPECT_THAT(picture.See(kvAhead), LooksLike(127, 0, 0));
    EXPECT_THAT(picture.See({4, 0, 10}), LooksLike(255, 0, 0));

    // Without rays the faded instance has to return to full strength, again within 15 frames.
    gpAPIEnvironment->EnvInstanceFadeAlongRaycast(0, nullptr);
    picture.RunFrames(15);
    EXPECT_THAT(picture.See(kvAhead), LooksLike(255, 0, 0));
}

TEST(EnvironmentDrawing, TurnsBillboardsAndDrawsOutlinesFromBehind)
{
    DWScenery scenery = Primaries();
    AddMaterial(scenery, {.name = "Ink", .uiOutlineColor = 0xFFFF00FF});
    // Left as stored, this square would show its back to the first view and its edge to the
    // second, from x = 14. It is seen from both because it turns to the camera.
    scenery.objects = {
        {{{{{Square(kvZero).TurnInsideOut(), "Green"}}, kfDWAnyDistance, kFaceCamera_Full}}}};
    scenery.instances = {InstanceAt({4, 0, 10})};
    // The outline sphere encloses the red one, so its front faces would cover Red in the middle.
    // With its back faces drawn, yellow is left between the radii of 1 and 1.5, as at x = 1.25.
    scenery.meshes = {
        {DWMesh::Sphere(1).Move(kvAhead), "Red"},
        {.mesh = DWMesh::Sphere(1.5f).Move(kvAhead), .material = "Ink", .bOutline = true}};
    TestScenery picture(scenery);
    EXPECT_THAT(picture.See(kvAhead), LooksLike(255, 0, 0));
    EXPECT_THAT(picture.See({1.25f, 0, 10}), LooksLike(255, 255, 0));
    EXPECT_THAT(picture.See({4, 0, 10}), LooksLike(0, 255, 0));
    picture.Place(picture.Camera(), {14, 0, 10}, {4, 0, 10});
    EXPECT_THAT(picture.See({4, 0, 10}), LooksLike(0, 255, 0));
}

TEST(EnvironmentDrawing, DrawsEdgeLinesWithinTheirDistance)
{
    // The index pairs join opposite corners, so the lines cross in the middle of the square and
    // keep clear of the point 0.7 above it, which must stay red.
    const auto crossed = [](const BUVector3& vCentre, bool bTransparent = false) {
        return DWSceneryMesh{.mesh = Square(vCentre),
                             .material = "Red",
                             .bTransparent = bTransparent,
                             .edgeLines = {{0, 3}, {1, 2}}};
    };
    DWScenery scenery = Primaries();
    // Half a unit away, seen where a square at 10 would be seen at (-2.4, -2.4).
    constexpr BUVector3 kvNear = {-0.12f, -0.12f, 0.5f};
    scenery.meshes = {
        crossed({-3, 0, 10}),
        crossed({0, 6, 30}),
        {.mesh = Square(kvNear, 0.05f), .material = "Red", .edgeLines = {{0, 3}, {1, 2}}}};
    scenery.objects = {{{{{crossed(kvZero)}}}}, {{{{crossed(kvZero, true)}}}}};
    scenery.instances = {InstanceAt(kvAhead), {1, BUMatrix::Translation({3, 0, 10})}};
    TestScenery picture(scenery);
    EXPECT_THAT(picture.See(kvAhead), LooksLike(255, 0, 0));

    auto& effects = picture.Camera().mPostFXParams;
    effects.uiPostFxFlags = PostFxFlags_e(effects.uiPostFxFlags | kPostFxFlag_EdgeFilter);
    // Green lines, nudged by 0.05 towards the eye and fading out between depths 19 and 20: the
    // squares at 10 have them whole, and the one at 30 has none.
    effects.EdgeFilter = {2, 0, {0, 1, 0, 1}, 0.05f, 19, 20};
    const GXImage image = picture.Draw();
    for (const float fX : {-3.0f, 0.0f, 3.0f}) {
        EXPECT_THAT(picture.At(image, {fX, 0, 10}), LooksLike(0, 255, 0)) << fX;
        EXPECT_THAT(picture.At(image, {fX, 0.7f, 10}), LooksLike(255, 0, 0)) << fX;
    }
    EXPECT_THAT(picture.At(image, {0, 6, 30}), LooksLike(255, 0, 0));

    // Without a fade, the depth from the nudged eye is the share of the line's colour: 0.45,
    // which is texel 115 of the ramp.
    effects.EdgeFilter.fDepthFadeOutEnd = 0;
    // The small square is 0.5 away and is cut off unless the near plane is closer than that.
    picture.Camera().mfNear = 0.1f;
    const GXImage unfaded = picture.Draw();
    EXPECT_THAT(picture.At(unfaded, {0, 6, 30}), LooksLike(0, 255, 0));
    // The share of 0.45 is 114.75 of 255, so 115 of the line's green takes the place of as much
    // red.
    EXPECT_THAT(picture.At(unfaded, kvNear), IsRGB(255 - 115, 115, 0));
}

namespace {

/// The draws that the edge lines of a fading instance add to a frame. It is drawn on its own,
/// pass after pass: its lines go over each pass, as the passes of a reflecting, lit material
/// would otherwise cover or lighten them.
u64 EdgeDrawsOfAFadingInstance(CMMaterialFlags_e uiMaterialFlags)
{
    DWScenery scenery;
    AddMaterial(scenery, {.name = "Shiny",
                          .stages = {{.uiFlags = kStageFlag_EnvMap}, {}, {}},
                          .uiFlags = uiMaterialFlags});
    scenery.objects = {{{{{{.mesh = Square(kvZero),
                            .material = "Shiny",
                            .bTransparent = true,
                            .edgeLines = {{0, 3}, {1, 2}}}}}}}};
    scenery.instances = {InstanceAt(kvAhead)};
    // At full strength up to 20, the lamp reaches the instance 5 away, so the material's flags
    // alone decide whether there is a lit pass.
    const DWLight lamp{
        .uiFlags = kLightFlag_Point | kLightFlag_LightsEnvironment, .fAttStart = 20, .fAttEnd = 30};
    TestScenery picture(
        scenery,
        {DWGameObj{.name = "Lamp", .local = BUMatrix::Translation({0, 0, 5})}.Resource(lamp)});
    // The counter runs on from frame to frame, so a frame's draws are the difference across it.
    // The scene is counted with the edge filter off and then on, and the difference of those two
    // counts is the lines alone.
    const auto draws = [&] {
        static_cast<void>(picture.Draw()); // A new setting is settled by its first frame.
        const u64 uiBefore = GXGetCounters().uiDraws;
        static_cast<void>(picture.Draw());
        return GXGetCounters().uiDraws - uiBefore;
    };
    const u64 uiPlain = draws();
    auto& effects = picture.Camera().mPostFXParams;
    effects.uiPostFxFlags = PostFxFlags_e(effects.uiPostFxFlags | kPostFxFlag_EdgeFilter);
    effects.EdgeFilter = {2, 0, {0, 1, 0, 1}, 0.05f, 19, 20};
    return draws() - uiPlain;
}

} // namespace

// Two strips, drawn once after each pass.
TEST(EnvironmentDrawing, DrawsAReflectingLitFadingInstancesEdgeLinesAfterBothItsPasses)
{
    EXPECT_EQ(EdgeDrawsOfAFadingInstance(kMaterialFlag_ZWrite), 4u);
}

TEST(EnvironmentDrawing, DrawsAnUnlitFadingInstancesEdgeLinesAfterItsOnePass)
{
    // Without lighting there is one pass, so the two strips are drawn once.
    EXPECT_EQ(EdgeDrawsOfAFadingInstance(kMaterialFlag_ZWrite | kMaterialFlag_NoLighting), 2u);
}

TEST(EnvironmentDrawing, ShowsATextureCamerasPictureInTheSameFrame)
{
    DWScenery scenery = Primaries();
    AddMaterial(scenery, {"Monitor", {{"Screen"}}, kMaterialFlag_NoLighting});
    // Green and Red stand far to the side, out of the main camera's sight, so their colours can
    // reach the middle of its picture through the spy's texture alone. Blue there would mean that
    // nothing was drawn into it.
    scenery.meshes = {{Square(kvAhead, 2), "Monitor"},
                      {Square({100, 0, 10}, 20), "Green"},
                      {Square({200, 0, 10}, 20), "Red"}};
    TestScenery picture(scenery, {DWPlainTexture("Screen", {0, 0, 255, 255}, 256, 256)});

    RZTexture* pScreen = gpResourceMgrPtr->GetResourceByCRC<RZTexture>("Screen"_crc);
    GOCamera& spy = picture.AddCamera();
    const BURect rect(0, 0, 0.25f, 0.25f);
    ASSERT_GE(gpCameraMgrPtr->SetTextureCam(&spy, pScreen->GetHandle(), &rect), 0);
    // Hands back the reference that the lookup gave this test; the texture camera was set up by
    // handle and has to work without it.
    RZSafeRelease(pScreen);

    picture.Place(spy, {100, 0, 0}, {100, 0, 10});
    EXPECT_THAT(picture.See(kvAhead), LooksLike(0, 255, 0));
    picture.Place(spy, {200, 0, 0}, {200, 0, 10});
    // A texture that lagged one frame behind would still show the green of the spy's former place.
    EXPECT_THAT(picture.See(kvAhead), LooksLike(255, 0, 0));
}

TEST(EnvironmentProjection, GivesTheTrianglesThatFaceItWithTheirPlaceInTheBox)
{
    constexpr CMMaterialFlags_e kAnyMaterial = kMaterialFlag_NoLighting;
    DWScenery scenery = Primaries();
    AddMaterial(scenery, {.name = "Leaf", .uiFlags = kMaterialFlag_TwoSided | kAnyMaterial});
    // For a projection along +z at x = 0, the box counts, the square at 5 takes no decals and the
    // one at 25 is past the end at 20. The Leaf at x = 20 and the instance at x = 10 are out of
    // its width and get projections of their own.
    scenery.meshes = {{DWMesh::Box({1, 1, 1}).Move(kvAhead), "Red"},
                      {.mesh = Square({0, 0, 5}), .material = "Green", .bTakesDecals = false},
                      {Square({0, 0, 25}), "Green"},
                      {.mesh = Square({20, 0, 10}), .material = "Leaf", .bTransparent = true}};
    scenery.objects = {{{{{{DWMesh::Quad(kvZero, kvAxisX, kvAxisY, 4, 4), "Blue"}}}}}};
    scenery.instances = {InstanceAt({10, 0, 10})};
    TestScenery picture(scenery);

    // The caller owns the array that comes back and frees it with delete[], so the vertices are
    // copied first. The limit counts triangles, while uiCount counts vertices.
    const auto project = [](float fX, u32 uiMaxTriangles, u32 uiFlags, float fLength = 20) {
        u32 uiCount = 0;
        GRVertex* pVertices = nullptr;
        gpGraphicsMgrPtr->ProjectInOctrees({fX, 0, 0}, {fX, 0, fLength}, kvAxisY, 2, uiCount,
                                           pVertices, uiMaxTriangles, uiFlags, false);
        const std::vector<GRVertex> vertices(pVertices, pVertices + uiCount);
        delete[] pVertices;
        return vertices;
    };

    const std::vector<GRVertex> front = project(0, 100, kAnyMaterial);
    // Two triangles make up the near face at z = 9; the sides run along the direction of the
    // projection and the far face looks away.
    ASSERT_EQ(front.size(), 6u);
    for (const GRVertex& vertex : front) {
        EXPECT_FLOAT_EQ(vertex.vPosition.z, 9);
        // The projection is 4 wide, so a corner at x = 1 gets u = 0.5 + 1/4 = 0.75. As v runs
        // against y, a corner at y = 1 gets 0.25.
        EXPECT_NEAR(vertex.vTexCoord.x, 0.5f + vertex.vPosition.x / 4, 1e-5f);
        EXPECT_NEAR(vertex.vTexCoord.y, 0.5f - vertex.vPosition.y / 4, 1e-5f);
    }
    // The winding is fixed too: taken in order, the corners give a cross product along +z, the way
    // the projection goes.
    EXPECT_GT(
        Cross(front[1].vPosition - front[0].vPosition, front[2].vPosition - front[0].vPosition).z,
        0);

    // A grid of 4 x 4 squares has 32 triangles, and a limit of 10 cuts that to 30 vertices, still
    // whole triangles. The two-sided Leaf gives its two triangles once for each side: 2 x 2 x 3 =
    // 12.
    EXPECT_EQ(project(10, 100, kAnyMaterial).size(), 3 * 32u);
    EXPECT_EQ(project(10, 10, kAnyMaterial).size(), 30u);
    EXPECT_EQ(project(20, 100, kAnyMaterial).size(), 12u);
    // Nothing in reach has a material with this flag, and a projection without length holds
    // nothing.
    EXPECT_TRUE(project(0, 100, kMaterialFlag_NoFog).empty());
    EXPECT_TRUE(project(0, 100, kAnyMaterial, 0).empty());
}

TEST(EnvironmentDrawing, ARimLightShowsOnASurfaceStoredWhereItStands)
{
    DWMaterial material = DWMaterial::Plain("Rim", 0x404040FF);
    material.uiFlags |= kMaterialFlag_RimLight;
    material.stages.push_back({.texture = "Blue", .eBlend = kCMStageBlend_Add});
    DWScenery scenery;
    AddMaterial(scenery, material);
    scenery.meshes = {{Square(kvAhead), "Rim"}};
    TestScenery picture(scenery, {DWPlainTexture("Blue", {0, 0, 255, 255})});
    // The first stage gives 64 in each colour, and the added Blue brings the last one to 255,
    // where it stops. Seen face on, the surface gets nothing from the rim light in red and green.
    EXPECT_THAT(picture.See(kvAhead), LooksLike(64, 64, 255));
}
