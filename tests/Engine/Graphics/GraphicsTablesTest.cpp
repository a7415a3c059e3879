/*
 * Checks the camera and graphics tables against a small running engine: projection, render slots,
 * range checks, effect settings, texture replacement and ray queries. The fixture builds a disc in
 * memory, starts an engine on it and finds its objects by the CRC of their names. Several tests
 * set a value, clear the local record and read it back, so that what they compare came out of the
 * engine. Visibility is worked out by frames, so those checks run some in between. The last test
 * needs no engine and compares the order of the table entries as text.
 */
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Support/APIEntryNames.h"
#include "Support/MathMatchers.h"
#include "Support/TestEngine.h"

#include <cstring>
#include <utility>

namespace {

// Eye is the one object with a camera, and it starts inactive. Stone has none, so it shows what a
// call does with an object of the wrong kind. The near plane of 1 is what the depth and clipping
// checks below build on.
DWDisc DiscWithCameraAndTextures()
{
    DWDisc disc;
    disc.Main().Add(DWGameObj{.name = "Eye", .bActive = false}.Resource(DWCamera{.fNear = 1.0f}));
    disc.Main().Add(DWGameObj{.name = "Stone"}.Resource());
    // The loop variable is a copy, so its flag has to be set before it goes onto the disc. No
    // object here refers to these textures; they are only looked up by name.
    for (DWResource texture :
         {DWPlainTexture("Small", {}, 8, 8), DWPlainTexture("Wide", {}, 32, 8)}) {
        texture.bPreload = true;
        disc.Main().Add(texture);
    }
    return disc;
}

struct GraphicsTables : testing::Test {
    static GameObjHandle Obj(u32 uiCRC)
    {
        return gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, uiCRC);
    }
    static ResourceHandle Texture(u32 uiCRC)
    {
        return gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, uiCRC);
    }

    static BUVector3 OnScreen(GameObjHandle hCam, const BUVector3& vPoint,
                              WorldToScreenFlags_e uiFlags = kWorldToScreen_None)
    {
        // Starting from zero means that the z of -1 expected for an object without a camera must
        // have been written by the call.
        BUVector3 vResult{};
        gpAPICamera->WorldToScreen(hCam, nullptr, vPoint, uiFlags, vResult);
        return vResult;
    }

    TestEngine engine{DiscWithCameraAndTextures()};
    // Members are initialised in the order of their declaration, and this lookup needs the running
    // engine, so `hEye` has to stay below `engine`.
    GameObjHandle hEye = Obj("Eye"_crc);
};

} // namespace

TEST_F(GraphicsTables, WorldToScreenFollowsTheLens)
{
    // At 60 degrees a unit that is 10 ahead spans 41.569 of the 640 pixels.
    constexpr float kUnit = 41.569f / 640.0f;
    // The view is 480 high: 240 / tan(30 degrees) is 415.69 pixels, and a tenth of that is 41.569,
    // which puts the point at about 0.565 across. Depth runs from 0 at the near plane of 1 to 1 at
    // the far plane of 1000: (1 - 1/10) / (1 - 1/1000) is 0.9 / 0.999.
    EXPECT_THAT(OnScreen(hEye, {1, 0, 10}), IsNear({0.5f + kUnit, 0.5f, 0.9f / 0.999f}, 1e-4f));
    // Screen y grows downwards, so a point above the axis gets a y under 0.5.
    EXPECT_LT(OnScreen(hEye, {0, 1, 10}).y, 0.5f);
    // The plain sum is 0.5 + 100 * 0.06495, about 6.995. By default it stops at the screen's edge,
    // 1; with the flag it comes back whole.
    EXPECT_EQ(OnScreen(hEye, {100, 0, 10}).x, 1.0f);
    EXPECT_NEAR(OnScreen(hEye, {100, 0, 10}, kWorldToScreen_Unclamped).x, 0.5f + 100 * kUnit,
                1e-3f);

    // Taken before the mode changes, so the lens still has perspective. The negative depth is what
    // tells a point behind the camera from one ahead.
    const BUVector3 vBehind = OnScreen(hEye, {1, 1, -10});
    EXPECT_TRUE(vBehind.x < 0.5f && vBehind.y < 0.5f && vBehind.z < 0.0f);

    gpAPICamera->SetMode(hEye, nullptr, kCamType_Parallel);
    gpAPICamera->SetParallelViewArea(hEye, nullptr, 4.0f, 8.0f);
    gpAPICamera->SetMirrorXMode(hEye, nullptr, true);
    // Across a width of 4, one unit to the right is 0.5 + 1/4 = 0.75, which the mirror turns into
    // 0.25. Over a height of 8, one unit up is 0.5 - 1/8 = 0.375. Depth is linear in this mode:
    // (500.5 - 1) / (1000 - 1) = 0.5.
    EXPECT_THAT(OnScreen(hEye, {1, 1, 500.5f}), IsNear({0.25f, 0.375f, 0.5f}, 1e-4f));
    EXPECT_THAT(OnScreen(Obj("Stone"_crc), kvZero), IsNear({0, 0, -1}, 0.0f));
}

TEST_F(GraphicsTables, AShownCameraWakesUpAndSeesSpheres)
{
    // Neither call may fill a slot: 4 is out of range, and Stone is not a camera.
    gpAPICamera->SetRenderCam(hEye, nullptr, 4);
    gpAPICamera->SetRenderCam(Obj("Stone"_crc), nullptr, 0);
    EXPECT_EQ(gpAPICamera->GetRenderCam(0), kGameObjHandleInvalid);
    EXPECT_EQ(gpAPICamera->GetRenderCam(4), kGameObjHandleInvalid);

    gpAPICamera->SetRenderCam(hEye, nullptr, 2);
    // Slot 2 would have the bit 0x4. With 0x1 the sphere below can only be seen if slot and mask
    // are allowed to differ.
    gpAPICamera->SetRenderCamMask(hEye, nullptr, 0x1); // Not the bit of its slot.
    const ClippableSphereHandle hSphere = gpAPIGraphics->ClippableSphereRegister({0, 0, 10}, 1.0f);
    // A new sphere has no answer yet; it becomes valid once frames have run.
    EXPECT_FALSE(gpAPIGraphics->ClippableSphereIsValid(hSphere));
    engine.RunFrames();
    EXPECT_EQ(gpAPICamera->GetRenderCam(2), hEye);
    EXPECT_TRUE(gpAPIGraphics->ClippableSphereIsVisible(hSphere));
    // A radius of 1 around 0.5 reaches to 1.5, past the near plane at 1. Around -0.5 it reaches
    // only to 0.5 and stays short of it.
    EXPECT_TRUE(gpAPICamera->IsSphereInFrustum(hEye, nullptr, {0, 0, 0.5f}, 1.0f));
    EXPECT_FALSE(gpAPICamera->IsSphereInFrustum(hEye, nullptr, {0, 0, -0.5f}, 1.0f));

    gpAPIGraphics->ClippableSphereSetSphere(hSphere, {0, 0, -10}, 1.0f);
    // Moving the sphere does not answer for its new place until another frame has run. It stays
    // valid, and only its visibility changes.
    engine.RunFrames();
    EXPECT_TRUE(gpAPIGraphics->ClippableSphereIsValid(hSphere));
    EXPECT_FALSE(gpAPIGraphics->ClippableSphereIsVisible(hSphere));
}

TEST_F(GraphicsTables, SettingsOutOfRangeAreIgnoredOrClamped)
{
    // A near plane at zero and a far plane no further than the near one are both dropped, so 1 and
    // 1000 are read back.
    gpAPICamera->SetNearClipping(hEye, nullptr, 0.0f);
    gpAPICamera->SetFarClipping(hEye, nullptr, 1.0f);
    // The rectangle is refused whole instead of being cut to fit: its x of 0.5 is in range, yet it
    // is not kept either.
    gpAPICamera->SetViewRect(hEye, nullptr, {0.5f, 0.0f, 1.0001f, 1.0f});
    BURect rect;
    gpAPICamera->GetViewRect(hEye, nullptr, rect);
    EXPECT_EQ(rect, BURect(0, 0, 1, 1));
    EXPECT_EQ(gpAPICamera->GetNearClipping(hEye, nullptr), 1.0f);
    EXPECT_EQ(gpAPICamera->GetFarClipping(hEye, nullptr), 1000.0f);

    gpAPIGraphics->SetDisplayParameters({.fBrightness = 3.0f});
    // The record states its own size, and with 100 there its -0.5 leaves no trace in the
    // brightness read below.
    gpAPIGraphics->SetDisplayParameters({.uiSizeof = 100, .fBrightness = -0.5f});
    DisplayParams display;
    // Preset to none, so that the flags compared below must have come from the call.
    display.uiQualityFlags = kDisplayQualityFlag_None;
    gpAPIGraphics->GetDisplayParameters(display);
    EXPECT_EQ(display.fBrightness, 1.0f);
    EXPECT_EQ(display.uiScreenWidth, 640);
    EXPECT_EQ(display.uiQualityFlags, DisplayQualityFlags_e(0x88212A41));

    // A new gamma waits for the next flip, even when the logic sets it again before then.
    gpGraphicsMgrPtr->mbSetGamma = false;
    gpAPIGraphics->SetDisplayParameters({.fGamma = 0.5f});
    gpAPIGraphics->SetDisplayParameters({.fGamma = 0.5f});
    // The flag was lowered by hand before the two calls, and no frame runs between them. It is up
    // here only if the first call raised it and the second, which changes nothing, left it alone.
    EXPECT_TRUE(gpGraphicsMgrPtr->mbSetGamma);

    gpAPIGraphics->SetFovMultiplierReference(kfPi / 3.0f);
    // Half a turn is dropped as a reference. The one before it stays, 60 degrees like the lens
    // itself, and equal angles give a multiplier of 1.
    gpAPIGraphics->SetFovMultiplierReference(kfPi);
    EXPECT_NEAR(gpAPICamera->GetFOVDistanceMultiplier(hEye, nullptr), 1.0f, 1e-5f);
}

TEST_F(GraphicsTables, TheDisplayCapsListNothingWhateverAModuleWroteIntoThem)
{
    DisplayCaps& caps = gpAPIGraphics->GetDisplayCaps();
    // The reference leads into the engine's own record, so these writes stay there until the next
    // request, which has to put the numbers back.
    caps.uiNumMultiSample = 4;
    caps.uiNumResolutions = 2;
    const DisplayCaps& again = gpAPIGraphics->GetDisplayCaps();
    EXPECT_EQ(&again, &caps) << "one record";
    EXPECT_EQ(again.uiNumMultiSample, 0u);
    EXPECT_EQ(again.uiNumResolutions, 0u);
    EXPECT_EQ(again.ppResolutions, nullptr);
    EXPECT_EQ(again.uiMaxAnisotropy, 0u);
}

TEST_F(GraphicsTables, AnEffectKeepsItsSettingsWhileItIsOff)
{
    PostFx_Fog fog{5.0f, 5.0f};
    gpAPICamera->PostFxSetFog(hEye, nullptr, &fog);
    EXPECT_TRUE(gpAPICamera->PostFxGetFog(hEye, nullptr, fog));
    // Null turns the effect off but keeps its settings: the getter then returns false and still
    // fills in the record.
    gpAPICamera->PostFxSetFog(hEye, nullptr, nullptr);
    fog = {};
    EXPECT_FALSE(gpAPICamera->PostFxGetFog(hEye, nullptr, fog));
    // Both distances were given as 5, and the end comes back larger, so the fog keeps some depth
    // to grow over.
    EXPECT_GT(fog.fEndDistance, 5.0f);

    PostFx_Colorization grading{.hResTexture = Texture("Small"_crc), .fFactor = 1.0f};
    gpAPICamera->PostFxSetColorization(hEye, nullptr, &grading);
    EXPECT_TRUE(gpAPICamera->PostFxGetColorization(hEye, nullptr, grading));
    // This number came from no lookup. One bad texture turns the whole effect off, although the
    // other is still good.
    grading.hResInterpolTexture = 12345;
    gpAPICamera->PostFxSetColorization(hEye, nullptr, &grading);
    EXPECT_FALSE(gpAPICamera->PostFxGetColorization(hEye, nullptr, grading));
}

TEST_F(GraphicsTables, EffectsAreClampedOrStayOffOutsideTheirLimits)
{
    PostFx_HeatHaze haze{.SampleOffset = {2.0f, -3.0f}, .DispScale = {0.5f, 1.0f}};
    gpAPICamera->PostFxSetHeatHaze(hEye, nullptr, &haze);
    haze = {};
    EXPECT_TRUE(gpAPICamera->PostFxGetHeatHaze(hEye, nullptr, haze));
    // The limits are -1 and 0.999: 2 comes down to 0.999, -3 up to -1, and 0.5 passes unchanged.
    EXPECT_EQ(haze.SampleOffset, BUVector2(0.999f, -1.0f));
    EXPECT_EQ(haze.DispScale, BUVector2(0.5f, 0.999f));

    // Each is stored as given, and is on only inside its limits.
    const struct {
        // The pairs sit at the limits: the second number may be 99 but not 100, and the first may
        // not be zero.
        PostFx_EdgeFilter edges;
        bool bOn;
    } kEdges[] = {{{1.0f, 99.0f}, true}, {{1.0f, 100.0f}, false}, {{0.0f, 50.0f}, false}};
    for (const auto& [edges, bOn] : kEdges) {
        gpAPICamera->PostFxSetEdgeFilter(hEye, nullptr, &edges);
        // A fresh record for each pair, so the tolerance has to come back from the camera even
        // when the getter returns false.
        PostFx_EdgeFilter stored{};
        EXPECT_EQ(gpAPICamera->PostFxGetEdgeFilter(hEye, nullptr, stored), bOn)
            << edges.fEdgeTolerance;
        EXPECT_EQ(stored.fEdgeTolerance, edges.fEdgeTolerance);
    }
    const struct {
        // Here neither number may be zero.
        PostFx_Halo halo;
        bool bOn;
    } kHalos[] = {{{0.5f, 2.0f}, true}, {{0.5f, 0.0f}, false}, {{0.0f, 2.0f}, false}};
    for (const auto& [halo, bOn] : kHalos) {
        gpAPICamera->PostFxSetHalo(hEye, nullptr, &halo);
        PostFx_Halo stored{};
        EXPECT_EQ(gpAPICamera->PostFxGetHalo(hEye, nullptr, stored), bOn) << halo.fRadiance;
        EXPECT_EQ(stored.fRadiance, halo.fRadiance);
    }

    // Shadow maps are accepted in their record and leave it as it was.
    ShadowMapParams shadows{.uiNbCascades = 3, .bActive = true};
    shadows.Cascades[2].fFarDist = 40.0f;
    gpAPICamera->ShadowMapSetParams(hEye, nullptr, &shadows);
    // Starting as a copy lets the byte comparison catch anything that the getter writes
    // differently, in the cascades too.
    ShadowMapParams read = shadows;
    gpAPICamera->ShadowMapGetParams(hEye, nullptr, read);
    EXPECT_EQ(std::memcmp(&read, &shadows, sizeof(read)), 0);
}

TEST_F(GraphicsTables, ATextureStandsInForAnotherButNeverForItself)
{
    const ResourceHandle hSmall = Texture("Small"_crc), hWide = Texture("Wide"_crc);
    const auto Width = [](ResourceHandle hTexture) {
        // Filled with ones, so the width of 0 for an invalid handle must have been written by the
        // call.
        TextureInfo info{1, 1};
        gpAPIGraphics->TextureGetInfo(hTexture, info);
        return info.uiWidth;
    };

    gpAPIGraphics->TextureReplace(hSmall, hWide);
    // Small already shows Wide, so this would lead Wide back to itself. It keeps its own 32.
    gpAPIGraphics->TextureReplace(hWide, hSmall);
    gpAPIGraphics->TextureReplace(hSmall, kResourceHandleInvalid);
    EXPECT_EQ(Width(hSmall), 32u);
    EXPECT_EQ(Width(hWide), 32u);
    // Naming a texture as its own replacement ends the replacement, and Small is 8 wide again.
    gpAPIGraphics->TextureReplace(hSmall, hSmall);
    EXPECT_EQ(Width(hSmall), 8u);
    EXPECT_EQ(Width(kResourceHandleInvalid), 0u);
}

TEST_F(GraphicsTables, ARayFindsTheNearestCachedTriangle)
{
    // The highest triangle is in the middle of the array, so a search that kept the first or the
    // last hit would fail.
    GRVertex vertices[9];
    // `i` lives across both loops and numbers the nine vertices in threes, one triangle for each
    // height.
    for (int i = 0; const float fHeight : {3.0f, 7.0f, 5.0f}) {
        for (const BUVector3 vCorner : {BUVector3(-5, 0, -5), {5, 0, -5}, {0, 0, 5}})
            vertices[i++].vPosition = vCorner + kvAxisY * fHeight;
    }
    const GRRayIntersectionCache cache{vertices, 9, 9};
    GRRayIntersectionOut hit{};
    // The second vector is a reach and not just a direction: from 10, a reach of -2 ends at 8,
    // above the top triangle at 7, while -10 goes down to 0 and crosses all three.
    EXPECT_FALSE(gpAPIGraphics->RayIntersect(cache, {{0, 10, 0}, {0, -2, 0}}, hit));
    ASSERT_TRUE(gpAPIGraphics->RayIntersect(cache, {{0, 10, 0}, {0, -10, 0}}, hit));
    EXPECT_THAT(hit.vIntersectionPoint, IsNear({0, 7, 0}, 1e-5f));
    EXPECT_THAT(hit.vNormal, IsNear(kvAxisY, 1e-5f));

    // Either way round, a floor is met from above, and its normal faces the ray's origin.
    std::swap(vertices[3], vertices[4]);
    // Vertices 3 and 4 belong to the triangle at height 7, the one that this ray meets first, so
    // swapping them turns its winding round.
    ASSERT_TRUE(gpAPIGraphics->RayIntersect(cache, {{0, 10, 0}, {0, -10, 0}}, hit));
    EXPECT_THAT(hit.vIntersectionPoint, IsNear({0, 7, 0}, 1e-5f));
    EXPECT_THAT(hit.vNormal, IsNear(kvAxisY, 1e-5f));
    // From below, the triangle at 3 comes first, and its normal points down.
    ASSERT_TRUE(gpAPIGraphics->RayIntersect(cache, {{0, 0, 0}, {0, 10, 0}}, hit));
    EXPECT_THAT(hit.vIntersectionPoint, IsNear({0, 3, 0}, 1e-5f));
    EXPECT_THAT(hit.vNormal, IsNear(-kvAxisY, 1e-5f));

    GRRayIntersectionCache none;
    // Nothing on this disc has geometry, so the cache stays empty. It is ended all the same, as
    // the two calls form a pair.
    gpAPIGraphics->RayIntersectBeginCache(kvZero, kvZero, 1.0f, none);
    EXPECT_EQ(none.uiVertexCount, 0);
    gpAPIGraphics->RayIntersectEndCache(none);
}

// An entry's place counts as much as its name. Code built against a table reaches an entry by
// position, so one that is inserted, removed or moved shifts those behind it.
TEST(GraphicsTableOrder, IsTheBinaryInterface)
{
    // The pieces join into one string, so each line but the last needs its trailing space, or two
    // names run together.
    EXPECT_STREQ(
        API_ENTRY_NAMES(APICamera),
        "SetNearClipping GetNearClipping SetFarClipping GetFarClipping SetFOVAngle GetFOVAngle "
        "SetAspectRatio GetAspectRatio SetViewRect GetViewRect SetRenderCam GetRenderCam SetMode "
        "SetClipCam SetRenderCamMask GetRenderCamMask ResetLODTransition "
        "SetLODTransitionResetDistance PostFxGetMotionBlur PostFxSetMotionBlur PostFxGetRadialBlur "
        "PostFxSetRadialBlur PostFxGetHeatVision PostFxSetHeatVision PostFxGetHeatHaze "
        "PostFxSetHeatHaze PostFxGetDOF PostFxSetDOF PostFxGetFog PostFxSetFog ShadowMapGetParams "
        "ShadowMapSetParams PostFxGetColorization PostFxSetColorization PostFxGetFishEye "
        "PostFxSetFishEye PostFxGetEdgeFilter PostFxSetEdgeFilter PostFxGetGrain PostFxSetGrain "
        "PostFxGetHalo PostFxSetHalo ShadowMapSetTransitionTime PostFxGetCameraMotionBlur "
        "PostFxSetCameraMotionBlur ShadowMapResetTransitionTime IsSphereInFrustum "
        "SetRenderToTextureCamera SetCamScreen GetCamScreen WorldToScreen PostFxGetBloom "
        "PostFxSetBloom SetDrawMask PostFxGetBokeh PostFxSetBokeh PostFxGetSSAO PostFxSetSSAO "
        "StereoRenderingSetParams StereoRenderingGetParams QueryVisibility SetShadowSelectorObj "
        "PostFxGetGodRays PostFxSetGodRays PostFxGetFXAA PostFxSetFXAA SetRenderingMode "
        "RenderBestOccluders SetParallelViewArea GetParallelViewArea GlobalSpecularColorSet "
        "GlobalSpecularColorGet GetFOVDistanceMultiplier SetMirrorXMode GetMirrorXMode");
    // An entry marked as deprecated still holds its place here, for the sake of those after it.
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIGraphics),
        "TextureGetInfo GetScreenWidth GetScreenHeight AddDome RemoveDome ClearScreen IsWidescreen "
        "GetScreenCount GetDisplayCaps TakeScreenShot SetLogicDisplayMgr SetTimeOfLODTransition "
        "SetDefaultRenderingFlags GetAspectRatio SetDisplayParameters GetDisplayParameters "
        "IsDisplaySupported IsBuildingShaders EnableLightPrePassLighting TextureReplace "
        "SetShadowMapSceneBox SetLightShaftColor FindLightGridIndexFromCRC SetLightGridActive "
        "IsLightGridActive IsGameRunningInHD ClippableSphereRegister ClippableSphereUnregister "
        "ClippableSphereSetSphere ClippableSphereGetSphere ClippableSphereSetRenderCamMask "
        "ClippableSphereGetRenderCamMask ClippableSphereIsValid ClippableSphereIsVisible "
        "MotionTrailGLCreate MotionTrailGLDestroy MotionTrailGLAddNewPoint RayIntersectBeginCache "
        "RayIntersectEndCache RayIntersect SetEnvMapTexture IsStereo3DModeSupported "
        "ImageCodecEncodeIsSupported ImageCodecDecodeIsSupported ImageCodecEncodeGetRequiredSize "
        "ImageCodecDecodeGetRequiredSize DynamicTextureCreate DynamicTextureDestroy "
        "DynamicTextureRescale DynamicTextureReplaceTexture DynamicTextureRestoreTexture "
        "SetCubeMapIDOffset_deprecated MotionTrailGLSetOpacity SetTimeOfDistanceFadeTransition "
        "GetTimeOfDistanceFadeTransition ImageCodecEncode ImageCodecDecode DynamicTextureSaveImage "
        "DynamicTextureLoadImage DynamicTextureSaveToFile DynamicTextureLoadFromFile "
        "DynamicTextureFileExists DynamicTextureDeleteFile DynamicTextureCheckFileDestination "
        "DynamicTextureSetFileDestination ImageCodecSetQuality GetTargetFramerate "
        "SetTargetFramerate SetFovMultiplierReference GetFovMultiplierReference "
        "DynamicTextureGrabScreenshot");
}
