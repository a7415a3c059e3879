#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DW3dObjShadow.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Platform/GX/GXInspect.h"
#include "Support/TestPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr u32 kLevel = 2;
constexpr float kHeight = 8;     ///< Of the light above the ground.
constexpr float kHotSpot = 0.2f; ///< Radians from its axis.
constexpr float kFallOff = 0.5f;
constexpr float kAttEnd = 80;

/// A spot light shining down on a white ground through a roof that covers its whole cone, so that
/// the shadow is the cone's own shape.
DWDisc MakeDisc()
{
    DWDisc disc;
    DWPackage& package = disc.AddPackage({kLevel, "Level"});
    DWScenery ground;
    ground.materials.push_back({"Ground", DWMaterial::Plain("Ground", 0xFFFFFFFF).Chunk()});
    ground.meshes = {{DWMesh::Plane(10, 10, 10, 10), "Ground"}};
    package.Add(DWEnvironment("Ground", {ground.Chunk()}));

    package.Add(DWGeometry("Roof", DWMesh::Box({6, 0.05f, 6}),
                           {"Roof", DWMaterial::Plain("Roof", 0xFFFFFFFF).Chunk()}));
    package.Add(
        DWGameObj{.name = "Roof",
                  .local = BUMatrix::Translation({0, 5, 0}),
                  .chunks = {DW3dObjShadow{.uiFlags = k3dObjShadowFlag_CastsLightShadow}.Chunk()}}
            .Resource(DW3dObj{.geometry = "Roof"}));

    const BUMatrix down({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, kHeight, 0});
    package.Add(DWGameObj{.name = "Spot", .local = down}.Resource(
        DWLight{.uiFlags = kLightFlag_Spot | kLightFlag_CastLightShadow | kLightFlag_CastLight,
                .fAttEnd = kAttEnd,
                .fHotSpot = kHotSpot,
                .fFallOff = kFallOff}));
    return disc;
}

/// The shadow's strength on the ground at that distance from the axis: the ramp of the cone's
/// fall-off, indexed by the distance across the light's picture, and the fade with depth.
float ExpectedAlpha(float fAcross)
{
    const float fIndex = 255 * fAcross / (kHeight * std::tan(kFallOff));
    const float fLimit = std::trunc(255 * kHotSpot / kFallOff);
    const float fStep = 255 / (256 - fLimit + 1);
    const float fRamp = fIndex < fLimit ? 255 : 255 - std::trunc((fIndex - fLimit) * fStep);
    return fRamp / 255 * (kAttEnd - kHeight) / kAttEnd;
}

} // namespace

TEST(LightShadow, FadesFromTheHotSpotToTheFallOff)
{
    TestPicture picture(MakeDisc());
    ASSERT_TRUE(picture.LoadPackage(kLevel));
    picture.RunFrames(5);
    picture.Place(picture.Camera(), {0, 3, -8}, {0, 0, 0});
    const GXImage image = picture.Draw();

    // Inside the hot spot only the distance fade counts, and it is read from a ramp of whole
    // texels. On the slope one texel of the radial look-up moves the ramp by nearly two levels,
    // and the pixel's point lies up to half a pixel from the one asked for.
    struct Case {
        float fAcross;
        int iTolerance;
    };
    int iPrevious = 0;
    for (const auto& [fAcross, iTolerance] : {Case{0.0f, 1}, {1.0f, 1}, {2.5f, 8}, {3.5f, 8}}) {
        const int iExpected = static_cast<int>(255 * (1 - ExpectedAlpha(fAcross)));
        const int iRed = picture.At(image, {fAcross, 0, 0}).r;
        EXPECT_NEAR(iRed, iExpected, iTolerance) << fAcross;
        EXPECT_GE(iRed, iPrevious) << "it only lightens outwards";
        iPrevious = iRed;
    }
    EXPECT_EQ(picture.At(image, {5.5f, 0, 0}).r, 255) << "outside the cone";
    EXPECT_EQ(GXGetCounters().uiRefusals, 0u);
}

TEST(LightShadow, OnlyALightInTheWorldIsListedToCastAndItIsListedOnce)
{
    TestPicture picture(MakeDisc());
    ASSERT_TRUE(picture.LoadPackage(kLevel));
    auto* pSpot = static_cast<GOLight*>(gpGameObjMgrPtr->FindObj(
        gpGameObjMgrPtr->FindGameObjFromCRC(GOLight::kType, DWNameCRC("Spot"), false)));
    ASSERT_NE(pSpot, nullptr);
    const auto timesListed = [&] {
        return std::ranges::count(gpGraphicsMgrPtr->mLightShadowsMgr.mLights.mItems.Span(), pSpot);
    };
    EXPECT_EQ(timesListed(), 1);

    pSpot->DeActivate(0);
    EXPECT_EQ(timesListed(), 0);
    // Switched off and on again out of the world, it stays out of the list.
    pSpot->SetLightFlag(kLightFlag_CastLightShadow, false);
    pSpot->SetLightFlag(kLightFlag_CastLightShadow, true);
    EXPECT_EQ(timesListed(), 0);

    pSpot->Activate(0);
    EXPECT_EQ(timesListed(), 1);
    pSpot->SetLightFlag(kLightFlag_CastLightShadow, false);
    EXPECT_EQ(timesListed(), 0);
}

TEST(LightShadow, IsLaidOnlyInTheViewsThatSeeTheLight)
{
    TestPicture picture(MakeDisc());
    ASSERT_TRUE(picture.LoadPackage(kLevel));
    picture.Place(picture.Camera(), {0, 3, -8}, {0, 0, 0});
    // Far from the light and looking away from it, this view sees nothing at all.
    GOCamera& away = picture.AddCamera();
    away.mViewRect = {0.5f, 0.5f, 0.5f, 0.5f};
    away.mfFar = 5;
    picture.Place(away, {0, 3, -300}, {0, 3, -400});
    gpCameraMgrPtr->SetRenderCam(&away, 1);
    picture.RunFrames(5);

    // A mask that no light shares, and the main view's own: the view draws the same either way.
    std::vector<u64> draws;
    for (const u32 uiMask : {0x100u, 0xFFu}) {
        away.muiRenderCamMask = uiMask;
        picture.RunFrames(2);
        const u64 uiBefore = GXGetCounters().uiDraws;
        picture.RunFrames();
        draws.push_back(GXGetCounters().uiDraws - uiBefore);
    }
    EXPECT_EQ(draws[0], draws[1]);
}
