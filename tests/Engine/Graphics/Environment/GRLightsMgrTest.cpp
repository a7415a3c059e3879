/*
 * Checks how lights reach a wall, a camera's lists of lights and the light calls of the API. A
 * test describes its scene as data, with Wall for the surface and Light for the lamps. TestScenery
 * loads it, and the test then reads drawn pixels back or asks the light manager or gpAPILight
 * directly. Live lights are found again by the CRC of their names and changed in place, and the
 * next picture has to show the change. The lookups go through global managers, so a TestScenery
 * must exist before they are called.
 */
#include "Engine/Graphics/GRLightsMgr.h"
#include "API/APIGameObj.h"
#include "API/APILight.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Support/APIEntryNames.h"
#include "TestScenery.h"

namespace {

constexpr BUVector3 kvWall = {0, 0, 10};
constexpr GOLightFlags_e kAmbient = kLightFlag_Ambient, kSun = kLightFlag_Directional;

/// It shines along +z, on environments too.
DWResource Light(const std::string& name, DWLight light, const BUVector3& vPos = {0, 0, 5})
{
    light.uiFlags |= kLightFlag_LightsEnvironment;
    return DWGameObj{.name = name, .local = BUMatrix::Translation(vPos)}.Resource(light);
}

/// With a vertex at each whole coordinate. It is white unless the material says otherwise.
DWScenery Wall(const DWMaterial& material = {"Chalk"})
{
    DWScenery scenery;
    AddMaterial(scenery, material);
    // Half extents of 2 in 4 steps put vertices at -2, -1, 0, 1 and 2, which matters because light
    // is worked out per vertex and blended in between. The second UV set serves the light map of
    // the cel test.
    scenery.meshes = {{.mesh = DWMesh::Quad(kvWall, kvAxisX * 2, kvAxisY * 2, 4, 4),
                       .material = material.name,
                       .layout = {.uiUVSets = 2},
                       .uiLightMask = 0x1}};
    return scenery;
}

GameObjHandle H(const char* pszName)
{
    return gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Light, DWNameCRC(pszName));
}

// Gives the live object, so that a test can write to its fields. It is dereferenced at once: the
// name must belong to a light of the loaded scene, and the reference must not outlive that scene.
GOLight& LightNamed(const char* pszName)
{
    return *static_cast<GOLight*>(
        gpGameObjMgrPtr->GetObj(H(pszName), nullptr, nullptr, GOLight::kType));
}

} // namespace

TEST(Lighting, APointLightIsHalfAsBrightMidwayAndFadesWithTheCamerasDistance)
{
    TestScenery picture(Wall(),
                        {Light("Lamp", {.vColor = {1, 0.5f, 0}, .fAttStart = 2, .fAttEnd = 8})});
    // The lamp is 5 from the wall, halfway between 2 and 8: (8 - 5) / (8 - 2) = 0.5. That leaves
    // 0.5 x 255 = 127 in red and 0.5 x 0.5 x 255 = 63 in green.
    EXPECT_THAT(picture.See(kvWall), IsRGB(127, 63, 0));

    GOLight& lamp = LightNamed("Lamp");
    // Fade limits are measured in the camera's distance times its field of view factor, so the 5
    // between camera and lamp is scaled alike. Limits 1 below and 1 above it then halve the light
    // once more.
    const float fDistance = 5 * picture.RenderCamOf(picture.Camera()).GetFoVDistanceMultiplier();
    lamp.mfFadeDistance = fDistance - 1;
    lamp.mfCullDistance = fDistance + 1;
    EXPECT_THAT(picture.See(kvWall), IsRGB(63, 31, 0));
    // Equal limits leave no width to divide by; at that very distance the lamp counts as culled.
    lamp.mfFadeDistance = lamp.mfCullDistance = fDistance;
    EXPECT_THAT(picture.See(kvWall), IsRGB(0, 0, 0));

    lamp.mfFadeDistance = lamp.mfCullDistance = kfFloatMax;
    lamp.mfAttStart = lamp.mfAttEnd = 5;
    EXPECT_THAT(picture.See(kvWall), IsRGB(127, 63, 0)) << "equal limits";
    gpAPILight->SetRenderCamMask(H("Lamp"), nullptr, 0);
    EXPECT_THAT(picture.See(kvWall), IsRGB(0, 0, 0));
}

TEST(Lighting, ASpotLightKeepsToItsCone)
{
    // The centre vertex is on the axis of the cone, while its neighbours 1 away are at atan(1 / 5)
    // = 0.197, past the fall-off of 0.15. A point at x = 1.5 therefore lies between dark vertices.
    TestScenery picture(
        Wall(),
        {Light("Spot", {.uiFlags = kLightFlag_Spot, .fHotSpot = 0.05f, .fFallOff = 0.15f})});
    EXPECT_THAT(picture.See(kvWall), IsRGB(127, 127, 127)); // The pixel is beside the vertex.
    EXPECT_THAT(picture.See({1.5f, 0, 10}), IsRGB(0, 0, 0));
}

TEST(Lighting, LightsAboveOneBrightenAndWhiteAmbientSwitchesLightingOff)
{
    const DWMaterial grey = {"Grey", {{"Grey"}}};
    TestScenery picture(Wall(grey),
                        {DWPlainTexture("Grey", {60, 60, 60, 255}),
                         Light("Sun", {.uiFlags = kSun, .vColor = {1, 0, 0}, .fIntensity = 3}),
                         Light("Sky", {.uiFlags = kAmbient, .fIntensity = 0.5f}),
                         Light("Masked", {.uiFlags = kSun, .uiObjEffectMask = 0x2})});
    // Red gets 3 from Sun and 0.5 from Sky, 3.5 x 60 = 210, and the others 0.5 x 60 = 30. Masked
    // would add 60 to each, but its 0x2 shares no bit with the wall's 0x1.
    EXPECT_THAT(picture.See(kvWall), IsRGB(210, 30, 30));

    gpAPILight->SetIntensity(H("Sky"), nullptr, 4);
    // The bare texture is left: neither the red of Sun nor the factor of 4 may show.
    EXPECT_THAT(picture.See(kvWall), IsRGB(60, 60, 60));
}

TEST(Lighting, OnlyTheSixStrongestLightsCount)
{
    std::vector<DWResource> lights;
    // The order is mixed so that neither the first six nor the last six are the strongest; they
    // would give 5 x 26 = 130 and 5 x 30 = 150.
    for (const int iStrength : {5, 1, 8, 3, 7, 2, 6, 4})
        lights.push_back(
            Light(std::to_string(iStrength),
                  {.uiFlags = kSun, .fIntensity = (float(iStrength) * 5 + 0.5f) / 255}));
    TestScenery picture(Wall(), lights);

    // Strengths 1 and 2 drop out, which leaves 5 x 33 = 165; all eight would give 180. The extra
    // half in the intensities keeps a light on its whole step when it is cut to 8 bits: strength 8
    // is 40.5 and counts as 40.
    constexpr int kSum = 5 * (3 + 4 + 5 + 6 + 7 + 8);
    EXPECT_THAT(picture.See(kvWall), IsRGB(kSum, kSum, kSum));
}

TEST(Lighting, CelShadingLooksUpTheIntensityAndAddsToTheLightMap)
{
    const DWMaterial cel = {.name = "Cel",
                            .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_CellShading |
                                       kMaterialFlag_LightMap,
                            .lightMap = "Baked",
                            .cellShadingRamp = "Ramp"};
    const GXImage ramp = DWPaintImage(8, 8, [](u32 uiX, u32) {
        return uiX < 4 ? kWhite : GXColor{128, 128, 128, 255};
    });
    TestScenery picture(
        Wall(cel), {DWTexture("Ramp", ramp), DWPlainTexture("Baked", {0, 0, 40, 255}),
                    Light("Sun", {.uiFlags = kSun, .vColor = {0.5f, 1, 0}, .fIntensity = 0.25f})});
    // An intensity of 0.25 falls on the white half of the ramp, so the light stays 0.25 x 0.5 x
    // 255 = 31 and 0.25 x 255 = 63. At 0.75 it falls on the 128 half, and green's 191 comes down
    // to 96. The light map's 40 is added whole both times.
    EXPECT_THAT(picture.See(kvWall), IsRGB(31, 63, 40));
    gpAPILight->SetIntensity(H("Sun"), nullptr, 0.75f);
    EXPECT_THAT(picture.See(kvWall), IsRGB(48, 96, 40));

    // Cel shading reads the light of the vertices; without it, the light map is all that is left.
    picture.Octree().GetMaterial(0)->muiFlags |= kMaterialFlag_NoLighting;
    EXPECT_THAT(picture.See(kvWall), IsRGB(0, 0, 40));
}

TEST(Lighting, EachKindOfDrawGetsItsChannels)
{
    constexpr u32 kNone = GRLightApplicationRunTimeParams::kNoChannel;
    constexpr u32 kColor = kLightApply_VertexColor, kBoth = kColor | kLightApply_VertexColor1;
    // Each row has the flags, the number of channels, the channel reported for the light and the
    // scale. A vertex colour takes a channel of its own and moves the light to channel 1, unless a
    // constant or premultiplied colour goes with it. An unlit textured draw needs no channel.
    const struct {
        u32 uiFlags, uiChannels, uiLast;
        GXTevScale scale;
    } cases[] = {
        {0, 1, 0, GX_CS_SCALE_2},
        {kColor, 2, 1, GX_CS_SCALE_2},
        {kBoth, 2, 1, GX_CS_SCALE_2},
        {kColor | kLightApply_ConstantColor, 1, 0, GX_CS_SCALE_2},
        {kColor | kLightApply_Premultiplied, 1, 0, GX_CS_SCALE_2},
        {kLightApply_CellShading, 1, 0, GX_CS_SCALE_1},
        {kLightApply_Unlit, 1, kNone, GX_CS_SCALE_1},
        {kLightApply_Unlit | kLightApply_Textured, 0, kNone, GX_CS_SCALE_1},
        {kLightApply_Unlit | kBoth, 2, 1, GX_CS_SCALE_1},
    };
    TestScenery picture(Wall(), {Light("Sun", {.uiFlags = kSun, .fIntensity = 2})});
    // The selection is made once, ahead of the loop, because ApplySelectedLights works on what was
    // sorted last.
    gpLightsMgr->SortLights(&picture.RenderCamOf(picture.Camera()), 0x1, 0, kvWall, 1);

    for (const auto& [uiFlags, uiChannels, uiLast, scale] : cases) {
        GRLightApplicationRunTimeParams params{.uiFlags = uiFlags};
        EXPECT_EQ(gpLightsMgr->ApplySelectedLights(params), scale) << uiFlags;
        EXPECT_EQ(gpRSMgrPtr->muiNumChans, uiChannels) << uiFlags;
        EXPECT_EQ(params.uiLightingColChanIdx, uiLast) << uiFlags;
    }
}

TEST(Lighting, TheHUDsCameraTakesItsOwnLightsAndNeedsNoIrradianceMap)
{
    TestScenery picture(Wall(), {Light("Glow", {.uiFlags = kLightFlag_IrradianceEnv}),
                                 Light("Lamp", {}), Light("Other", {.uiRenderCamMask = 0x2}),
                                 Light("Off", {.fIntensity = 0})});
    EXPECT_TRUE(picture.RenderCamOf(picture.Camera()).mActiveIrradianceEnvLights.IsEmpty());

    GRHudCamera camera;
    camera.muiRenderMask = 0x1;
    // Other misses the camera's mask and Off has no intensity. Lamp is put behind them, so the
    // list has to close up for its first entry to be the fourth light given.
    GOLight* lights[] = {&LightNamed("Glow"), &LightNamed("Other"), &LightNamed("Off"),
                         &LightNamed("Lamp")};
    gpLightsMgr->UpdateHUDCamera(camera, lights, 4);
    EXPECT_EQ(camera.mActiveIrradianceEnvLights.GetCount(), 1u);
    ASSERT_EQ(camera.mActivePointLigthts.GetCount(), 1u);
    EXPECT_EQ(camera.mActivePointLigthts[0].pLight, lights[3]);
}

TEST(LightTable, ReportsTheStrongestLightsOnAPoint)
{
    const float fCos45 = std::sqrt(0.5f);
    TestScenery picture(
        Wall(),
        {Light("Point", {.fIntensity = 2, .fAttPower = 2}, kvZero),
         Light("Spot",
               {.uiFlags = kLightFlag_Spot, .fAttStart = 10, .fHotSpot = 0, .fFallOff = kfPi / 2},
               kvZero),
         Light("Edge",
               {.uiFlags = kLightFlag_Spot,
                .uiObjEffectMask = 0x2,
                .fAttStart = 10,
                .fHotSpot = 1,
                .fFallOff = 1},
               kvZero),
         Light("Area",
               {.uiFlags = kLightFlag_Area,
                .fHotSpot = 0,
                .fFallOff = kfPi / 2,
                .vAreaSizes = {1, 1, 0.5f, 0}},
               kvZero),
         Light("Sky", {.uiFlags = kAmbient, .vColor = {0, 1, 0}}),
         Light("Sun", {.uiFlags = kSun, .fIntensity = 3})});
    // Point has intensity 2 and power 2; at (3, 4, 0) half of its reach is left, so 2 x 0.5 x 0.5
    // = 0.5. Spot sees (2, 0, 2) at 45 degrees and keeps the cosine of that. Under mask 2 Edge
    // answers at full strength, since 45 degrees is 0.785, inside its cone of 1. Sun meets a
    // normal with z = -0.6, so 3 x 0.6 = 1.8. The 0.587 is the weight of green in luminance.
    const struct {
        u32 uiFlags, uiLightMask;
        BUVector3 vPoint;
        const char* pszLight;
        float fIntensity;
    } cases[] = {
        {kAffectingLights_Point, 1, {3, 4, 0}, "Point", 0.5f},
        {kAffectingLights_Point | kAffectingLights_ForceIntensity, 1, kvZero, "Point", 1},
        {kAffectingLights_Point, 1, {10, 0, 0}, "Nothing", 0},
        {kAffectingLights_Spot, 1, {2, 0, 2}, "Spot", fCos45},
        {kAffectingLights_Spot, 2, {2, 0, 2}, "Edge", 1},
        {kAffectingLights_Area, 1, {4, 0, 2}, "Area", 0.8f * fCos45},
        {kAffectingLights_Area, 1, {0, 0, -1}, "Nothing", 0},
        {kAffectingLights_Ambient | kAffectingLights_UseLuminance, 1, kvZero, "Sky", 0.587f},
        {kAffectingLights_Directional | kAffectingLights_UseNormals, 1, kvZero, "Sun", 1.8f},
        {kAffectingLights_Directional | kAffectingLights_Ambient | kAffectingLights_Point, 1,
         kvZero, "Sun", 3},
    };
    for (const auto& [uiFlags, uiLightMask, vPoint, pszLight, fExpected] : cases) {
        GameObjHandle hLight = 0;
        // No light reports -1, so a buffer left untouched is noticed even where 0 is expected.
        float fIntensity = -1;
        // There is room for one light, so the strongest must win: in the last row Sun has 3
        // against 2 for Point and 1 for Sky.
        AffectingLightsElem elem{.vPoint = vPoint,
                                 .vNormal = {0.8f, 0, -0.6f},
                                 .uiLightsToRetrieveCount = 1,
                                 .pLightBuffer = &hLight,
                                 .pfIntensityBuffer = &fIntensity};
        AffectingLightsParams params{.uiFlags = AffectingLightsFlags_e(uiFlags),
                                     .uiLightMask = uiLightMask,
                                     .uiInputArraySize = 1,
                                     .pElemBuffer = &elem};
        gpAPILight->GetAffectingLights(params);
        EXPECT_EQ(hLight, fExpected > 0 ? H(pszLight) : kGameObjHandleInvalid) << pszLight;
        EXPECT_NEAR(fIntensity, fExpected, 1e-4f) << pszLight;
    }
}

TEST(LightTable, KeepsSettingsAndTakesOnlyTextures)
{
    TestScenery picture(Wall(), {DWPlainTexture("Shaft", kRed), Light("Lamp", {.fAttStart = 1})});
    const APILight& api = *gpAPILight;
    const GOLight& lamp = LightNamed("Lamp");

    LightInfo info;
    api.GetLightInfo(H("Lamp"), nullptr, info);
    info.mfRange = 7;
    // Equal limits are refused, and the lamp keeps the start of 1 it was built with, while the
    // range from the same call is taken and becomes its bounding radius.
    info.mfAttStart = info.mfAttEnd = 3;
    info.mhResTexture = gpResourceMgrPtr->GetResourceHandleByCRC(RZTexture::kType, "Shaft"_crc);
    info.mhIrrEnvMap = 0x12345678;
    api.SetLightInfo(H("Lamp"), nullptr, info);
    EXPECT_EQ(lamp.mfAttStart, 1);
    EXPECT_EQ(lamp.GRClippableObjSphere::GetBoundingVolume().mfRadius, 7);
    EXPECT_EQ(lamp.mpIrrEnvMap, nullptr);
    ASSERT_NE(lamp.mpLightShaftTexture, nullptr);
    EXPECT_TRUE(
        picture.RunUntil([&] { return lamp.mpLightShaftTexture->GetTexture() != nullptr; }));

    // The three lowest bits of the level survive: 0xD is 1101 in binary and comes back as 101,
    // which is 5.
    api.SetLightShadowCast(H("Lamp"), nullptr, {.bCastShadows = true, .uiBlurrinessLevel = 0xD});
    LightShadowCast cast;
    api.GetLightShadowCast(H("Lamp"), nullptr, cast);
    EXPECT_TRUE(cast.bCastShadows);
    EXPECT_EQ(cast.uiBlurrinessLevel, 5u);

    EXPECT_EQ(api.GetIntensity(kGameObjHandleInvalid, nullptr), 0);
    // From here on the lamp may be gone, so the test uses just the handle saved in info. That it
    // leads nowhere after some frames shows that no reference to the texture was left behind.
    EXPECT_TRUE(picture.UnloadPackage(kLevel));
    picture.RunFrames(10);
    EXPECT_EQ(RZFromHandle<RZTexture>(info.mhResTexture), nullptr);
}

TEST(LightTable, TakesNoTextureFromAHandleOfAnotherKind)
{
    constexpr u8 kBytes[] = {1, 2, 3, 4};
    TestScenery picture(Wall(), {DWBinaryData("Notes", kBytes), Light("Lamp", {})});
    LightInfo info;
    gpAPILight->GetLightInfo(H("Lamp"), nullptr, info);
    info.mhResTexture = info.mhIrrEnvMap =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_BinaryData, "Notes"_crc);
    // With an invalid handle, the nulls below would say nothing about the check of its kind.
    ASSERT_NE(info.mhResTexture, kResourceHandleInvalid);
    gpAPILight->SetLightInfo(H("Lamp"), nullptr, info);
    EXPECT_EQ(LightNamed("Lamp").mpLightShaftTexture, nullptr);
    EXPECT_EQ(LightNamed("Lamp").mpIrrEnvMap, nullptr);
    picture.RunFrames(2);
}

TEST(LightTable, KeepsItsOrder)
{
    // The names are compared as one string in table order, so an entry that is added, dropped or
    // moved fails the test.
    EXPECT_STREQ(
        API_ENTRY_NAMES(APILight),
        "SetRange SetIntensity GetIntensity GetCoffee SetRenderCamMask GetRenderCamMask "
        "SetColor GetColor GetLightInfo SetLightInfo GetShadow3dObjCast SetShadow3dObjCast "
        "GetLightShadowCast SetLightShadowCast GetShadowMapCast SetShadowMapCast "
        "GetAffectingLights SetRadiosityCast GetRadiosityCast");
}
