/*
 * Puts small foliage libraries on a disc, loads them as a level package and checks by the green
 * pixels how blades sway, thin out with distance and follow their instances. `Blade` and `Grass`
 * make the meshes, `Start` packs and loads them, and only then can `Library` reach the loaded
 * foliage for the values a test calculates with. Malformed libraries must make their package fail
 * to load. The last test works on a foliage manager of its own and checks how its slots are given
 * out and freed.
 */
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWFoliage.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Engine/Graphics/FX/GRFoliageMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Support/TestPicture.h"

#include <cmath>

namespace {

constexpr u32 kLevel = 2;
constexpr float kDepth = 20.0f;

/// An upright blade across x, from its root at y = -2, which stays, to its tip at y = 2, which
/// the wind moves by its full power.
DWFoliageQuad Blade(float fX, float fHalfWidth = 0.5f)
{
    const auto corner = [&](float fSide, bool bTip) {
        return DWFoliageVertex{.vPosition = {fX + fSide * fHalfWidth, bTip ? 2.0f : -2.0f, kDepth},
                               .uv = {fSide > 0 ? 1.0f : 0.0f, bTip ? 0.0f : 1.0f},
                               .uiLayer = u8(bTip ? 9 : 0)};
    };
    return {corner(-1, true), corner(1, true), corner(1, false), corner(-1, false)};
}

DWFoliageMesh Grass(std::vector<DWFoliageQuad> quads)
{
    DWFoliageMesh mesh{.texture = "Green", .quads = std::move(quads)};
    // Indexed by a vertex's `uiLayer`: roots use layer 0 with no power, tips layer 9 with 1.0.
    mesh.windPower = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f};
    return mesh;
}

class Foliage : public testing::Test {
protected:
    // Builds the picture from the disc as it stands, so further packages must be added before this
    // call. The white ambient light lets the green texture come out as pure (0, 255, 0).
    void Start(const DWFoliageLibrary& library)
    {
        disc.AddPackage({kLevel, "Level"})
            .Add(DWPlainTexture("Green", {0, 255, 0, 255}))
            .Add(library.Chunk())
            .Add(DWGameObj{.name = "Sky"}.Resource(
                DWLight{.uiFlags = kLightFlag_Ambient, .vColor = {1, 1, 1}}));
        picture.emplace(disc);
        ASSERT_TRUE(picture->LoadPackage(kLevel));
        picture->RunFrames(3); // For the texels.
    }

    static GRFoliageInfo& Library()
    {
        return *gpPackageMgrPtr->GetPackage(kLevel)->mpGlobalFoliage;
    }

    static void Blow(float fForce, float fTowardsZ)
    {
        // Equal force limits and zero amplitudes leave a steady wind that the tests can calculate
        // with. `fTowardsZ` is used as 0 (along x) or 1 (along z); values between would give a
        // direction shorter than 1.
        PSWindParams wind{.ForceMin = fForce,
                          .ForceMax = fForce,
                          .Orientation3D = {1.0f - fTowardsZ, 0.0f, fTowardsZ},
                          .OrientationXZAmplitude = 0.0f,
                          .OrientationElevationAmplitude = 0.0f};
        gpPhysicMgrPtr->mWindMgr.GetGlobalWind().SetParams(wind);
    }

    /// The green pixels of a row, as the span of x in world units at the blade's depth.
    std::pair<float, float> GreenAcross(const GXImage& image, float fY)
    {
        const float fRow = TestPicture::Project(picture->Camera(), {0, fY, kDepth}).y;
        // A row without green leaves these extremes in place, and the result then fails any
        // comparison with a blade's edge.
        float fLeft = kfFloatMax, fRight = -kfFloatMax;
        for (u32 x = 0; x < TestPicture::kWidth; ++x) {
            if (image.At(x, static_cast<u32>(fRow)).g > 128) {
                fLeft = BUMin(fLeft, static_cast<float>(x));
                // Takes the right edge of the pixel, so widths come out whole: with 20 pixels to a
                // unit and the centre at 320, green columns 310 to 329 give -0.5 and 0.5.
                fRight = BUMax(fRight, static_cast<float>(x + 1));
            }
        }
        const float fUnit = TestPicture::Project(picture->Camera(), {1, 0, kDepth}).x -
                            TestPicture::Project(picture->Camera(), {0, 0, kDepth}).x;
        const float fCentre = TestPicture::Project(picture->Camera(), {0, 0, kDepth}).x;
        return {(fLeft - fCentre) / fUnit, (fRight - fCentre) / fUnit};
    }

    DWDisc disc;
    std::optional<TestPicture> picture;
};

// The tip moves along the wind by its force, times the blade's own slow and quick sways; the root
// stays where it is.
TEST_F(Foliage, SwaysWithTheWind)
{
    Start({.world = {Grass({Blade(0)})}});
    GXImage image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(0, 255, 0)) << "calm";
    auto [fLeft, fRight] = GreenAcross(image, 1.9f);
    EXPECT_NEAR(fLeft, -0.5f, 0.1f);
    EXPECT_NEAR(fRight, 0.5f, 0.1f);

    constexpr float kForce = 1.5f;
    Blow(kForce, 0.0f);
    picture->RunFrames(1);
    image = picture->Draw();
    const GRFoliage& blade = Library().GetWorldFoliage()[0];
    // Read after the frame has run, so that the phases are those the picture was drawn with. The
    // product lies between 0.8 * 0.96 = 0.768 and 1.2 * 1.04 = 1.248.
    const float fSway = (1.0f + 0.2f * std::sin(blade.mfCurrentWind1)) *
                        (1.0f + 0.04f * std::sin(blade.mfCurrentWind2));
    // Near the tip the blade has gone that far, near the root hardly at all.
    std::tie(fLeft, fRight) = GreenAcross(image, 1.9f);
    // The shift grows evenly from root to tip: at y = 1.9 it is 3.9 / 4 = 0.975 of the tip's, at
    // -1.9 just 0.025, which is under 0.05 units and within the tolerance.
    const float fShift = kForce * fSway * (1.9f + 2.0f) / 4.0f;
    EXPECT_NEAR(fLeft, -0.5f + fShift, 0.1f);
    EXPECT_NEAR(fRight, 0.5f + fShift, 0.1f);
    std::tie(fLeft, fRight) = GreenAcross(image, -1.9f);
    EXPECT_NEAR(fLeft, -0.5f, 0.1f);

    // A wind along the view moves nothing across it.
    Blow(kForce, 1.0f);
    picture->RunFrames(1);
    image = picture->Draw();
    // This row is lower than 1.9 because the tip now leans away from the camera: 1.5 farther off,
    // its height of 2 looks like 2 * 20 / 21.5 = 1.86.
    std::tie(fLeft, fRight) = GreenAcross(image, 1.5f);
    EXPECT_NEAR(fLeft, -0.5f, 0.1f);
    EXPECT_NEAR(fRight, 0.5f, 0.1f);
}

// Ten blades side by side, drawn from the left; from 10 to 30 fewer of them are drawn, from
// all to none.
TEST_F(Foliage, ThinsWithDistance)
{
    std::vector<DWFoliageQuad> blades;
    for (int i = 0; i < 10; ++i)
        blades.push_back(Blade(-4.5f + i, 0.4f));
    DWFoliageMesh mesh = Grass(blades);
    mesh.fStartLODDist = 10.0f;
    mesh.fEndLODDist = 30.0f;
    Start({.world = {mesh}});

    const GRFoliage& grass = Library().GetWorldFoliage()[0];
    GOCamera& camera = picture->Camera();
    const float fFactor = TestPicture::RenderCamOf(camera).GetFoVDistanceMultiplier();
    const BUVector3 vCentre = grass.mBoundingSphere.mOrigin;
    // The share drawn is (30 - distance) / 20, rounded down to whole blades: at 15 it is 0.75 of
    // 10, so 7; at 19 it is 5.5 blades, so 5.
    for (const auto& [fDistance, iDrawn] :
         {std::pair{5.0f, 10}, {15.0f, 7}, {19.0f, 5}, {25.0f, 2}, {31.0f, 0}}) {
        // Thinning measures to the surface of the bounding sphere and scales by the field of view,
        // so both are undone here to get the distance wanted.
        const float fBack = fDistance / fFactor + grass.mBoundingSphere.mfRadius;
        TestPicture::Place(camera, vCentre - kvAxisZ * fBack, vCentre);
        const GXImage image = picture->Draw();
        for (int i = 0; i < 10; ++i) {
            const BUVector3 vBlade(-4.5f + i, 0, kDepth);
            EXPECT_EQ(picture->At(image, vBlade).g > 128, i < iDrawn)
                << fDistance << " blade " << i;
        }
    }
}

TEST_F(Foliage, InstancesPlaceTheirMeshAndBadLibrariesFailTheirPackage)
{
    DWFoliageLibrary good{.local = {Grass({Blade(0)})},
                          .instances = {{.transform = BUMatrix::Translation({-3, 0, 0})},
                                        {.transform = BUMatrix::Translation({3, 0, 0})}}};
    DWFoliageLibrary stray = good;
    // There is one local mesh, so index 1 is the first that does not exist.
    stray.instances[1].uiLocalMesh = 1;
    // More quads than the list draws: the record's count lies behind the library's header and
    // the headers of the world library and of the mesh.
    DWChunk overcounted = DWFoliageLibrary{.world = {Grass({Blade(0)})}}.Chunk();
    overcounted.Payload().Patch(DWChunk::kHeaderSize + 12 + 2 * DWChunk::kHeaderSize + 12, u32{99});
    DWChunk cut = good.Chunk();
    cut.Payload().Patch(DWChunk::kHeaderSize + 8, u32{3}); // Instances that are not there.

    u16 uiPackage = kLevel + 1;
    for (const DWChunk& bad : {stray.Chunk(), overcounted, cut}) {
        // Braced values are evaluated from left to right, so package 3 is named "Bad4"; the loop
        // at the end loads by number. The texture is the same as in the good package, which leaves
        // the library as the cause of a failed load.
        disc.AddPackage({uiPackage++, "Bad" + std::to_string(uiPackage)})
            .Add(DWPlainTexture("Green", {0, 255, 0, 255}))
            .Add(bad);
    }
    Start(good);
    const GXImage image = picture->Draw();
    EXPECT_THAT(picture->At(image, {-3, 0, kDepth}), IsRGB(0, 255, 0));
    EXPECT_THAT(picture->At(image, {3, 0, kDepth}), IsRGB(0, 255, 0));
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(0, 0, 0));
    for (u32 i = kLevel + 1; i < uiPackage; ++i)
        EXPECT_FALSE(picture->LoadPackage(i)) << i;
}

} // namespace

namespace {

TEST(FoliageMgr, RefusesALibraryBeyondItsSlotsAndReusesAFreedOne)
{
    const TestEngine engine;
    GRFoliageMgr manager;
    std::vector<std::unique_ptr<GRFoliageInfo>> libraries;
    for (u32 i = 0; i <= GRFoliageMgr::kMaxFoliageLists; ++i)
        libraries.push_back(std::make_unique<GRFoliageInfo>());
    for (u32 i = 0; i < GRFoliageMgr::kMaxFoliageLists; ++i)
        EXPECT_EQ(manager.Register(libraries[i].get()), i);

    GRFoliageInfo& extra = *libraries.back();
    EXPECT_EQ(manager.Register(&extra), GRFoliageMgr::kNoSlot);
    EXPECT_EQ(extra.muiRegisteredIndex, GRFoliageInfo::kNotRegistered);
    // The refused library holds no slot, so unregistering it must leave the count as it is.
    manager.Unregister(&extra);
    EXPECT_EQ(manager.muiNbFoliageList, GRFoliageMgr::kMaxFoliageLists);

    manager.Unregister(libraries[7].get());
    EXPECT_EQ(manager.Register(&extra), 7u);
    // Slot 7 now belongs to `extra`, which is unregistered in place of the library it replaced.
    for (u32 i = 0; i < GRFoliageMgr::kMaxFoliageLists; ++i)
        manager.Unregister(i == 7 ? &extra : libraries[i].get());
    EXPECT_EQ(manager.muiNbFoliageList, 0u);
}

} // namespace
