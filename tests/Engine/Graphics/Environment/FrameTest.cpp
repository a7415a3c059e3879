// Whole frames of an environment, asked for through the logic's tables.

#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWGeometry.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Support/MathMatchers.h"
#include "Support/TestRandom.h"
#include "Support/TestResource.h"
#include "TestScenery.h"

#include <algorithm>

namespace {

constexpr BUVector3 kvAhead = {0, 0, 10};
constexpr BURect kWholeScreen(0, 0, 1, 1);

/// The middle of all pixels of a colour, if there are any.
std::optional<BUVector2> FindColor(const GXImage& image, const auto& isWanted)
{
    // Pixel centres are averaged, hence the added half: a lone pixel at (3, 7) gives (3.5, 7.5).
    // With no match the count stays 0 and nothing is divided.
    BUVector2 vSum{};
    float fCount = 0;
    for (u32 y = 0; y < TestPicture::kHeight; ++y) {
        for (u32 x = 0; x < TestPicture::kWidth; ++x) {
            if (isWanted(image.At(x, y))) {
                vSum += {x + 0.5f, y + 0.5f};
                ++fCount;
            }
        }
    }
    return fCount > 0 ? std::optional(vSum / fCount) : std::nullopt;
}

bool IsSeen(const GOCamera& camera, const GROctreePrim& prim)
{
    // The visible list holds pointers into the octree, so prim has to be the octree's own element
    // and not a copy. The list belongs to the camera's clip camera, so a frame must have been
    // drawn first.
    const auto seen =
        gpClippingMgrPtr->GetVisibleEnvMeshes(TestPicture::RenderCamOf(camera).muiClipCamHandle);
    return std::ranges::count(seen, &prim) != 0;
}

/// Ahead, a red square and a monitor. Behind, a green wall that fills the view of whoever turns.
DWScenery RoomWithMonitor()
{
    DWScenery scenery = Primaries();
    AddMaterial(scenery,
                {"Monitor", {{.texture = "Screen", .bClamp = true}}, kMaterialFlag_NoLighting});
    // The squares face the origin from z = 10. The wall at z = -10 has to be turned inside out to
    // face it too.
    scenery.meshes = {{Square({-4, 0, 10}), "Red"},
                      {Square({3, 0, 10}, 2), "Monitor"},
                      {Square({0, 0, -10}, 20).TurnInsideOut(), "Green"}};
    return scenery;
}

DWResource BlueScreen()
{
    // 160 by 120 is a quarter of the picture's width and height, the same size as the view that
    // the texture camera gets below.
    return DWPlainTexture("Screen", {0, 0, 255, 255}, 160, 120);
}

} // namespace

TEST(Frame, DrawsAPointWhereWorldToScreenSays)
{
    // Off the middle, so that mirroring moves it to the other side.
    constexpr BUVector3 kvPoint = {1, 0, 10};
    const struct {
        const char* pszName;
        CamTypes_e eType;
        bool bMirrored;
        BURect view;
        BUVector3 vEye;
    } kCases[] = {{"plain", kCamType_Projection, false, kWholeScreen, kvZero},
                  {"from aside", kCamType_Projection, false, kWholeScreen, {4, 3, 1}},
                  {"mirrored", kCamType_Projection, true, kWholeScreen, {4, 3, 1}},
                  {"mirrored corner", kCamType_Projection, true, {0.5f, 0.5f, 0.5f, 0.5f}, kvZero},
                  {"parallel", kCamType_Parallel, false, kWholeScreen, {4, 3, 1}}};
    DWScenery scenery = Primaries();
    scenery.meshes = {{Square(kvPoint, 0.1f), "Red"}};
    TestScenery picture(scenery);
    const APICamera& api = *gpAPICamera;
    const GameObjHandle hCam = picture.Camera().GetHandle();
    api.SetParallelViewArea(hCam, nullptr, 16, 12);

    for (const auto& test : kCases) {
        // The cases share one camera, so each sets mode, mirroring and rectangle anew; otherwise a
        // setting would leak into the next case.
        SCOPED_TRACE(test.pszName);
        api.SetMode(hCam, nullptr, test.eType);
        api.SetMirrorXMode(hCam, nullptr, test.bMirrored);
        api.SetViewRect(hCam, nullptr, test.view);
        // Looking at a point shifted by half the eye's offset makes the view oblique: from (4, 3,
        // 1) it looks at (2, 1.5, 10.5), and the square is off the centre.
        picture.Place(picture.Camera(), test.vEye, kvAhead + test.vEye * 0.5f);

        BUVector3 vSaid{};
        api.WorldToScreen(hCam, nullptr, kvPoint, kWorldToScreen_None, vSaid);
        const auto vDrawn = FindColor(picture.Draw(), [](GXColor color) { return color.r > 200; });
        ASSERT_TRUE(vDrawn);
        // WorldToScreen answers in fractions of the view, not of the picture. In the corner case a
        // fraction of 0.5 becomes 640 * (0.5 + 0.5 * 0.5) = pixel 480.
        EXPECT_NEAR(vDrawn->x, picture.kWidth * (test.view.x + test.view.w * vSaid.x), 0.75f);
        EXPECT_NEAR(vDrawn->y, picture.kHeight * (test.view.y + test.view.h * vSaid.y), 0.75f);
    }
}

TEST(Frame, SplitZoomedAndMirroredViewsEachShowWhatTheirCullingKeeps)
{
    // Squares that hide none of the others, each known by its amount of red.
    constexpr u32 kSquareCount = 45;
    // Runs from 20 to 240 in steps of 5. It fits a byte, stays clear of the black background, and
    // leaves room for a rounding error of 1 without two squares being confused.
    const auto redOf = [](u32 uiSquare) { return 20 + 5 * uiSquare; };
    DWScenery scenery;
    for (u32 i = 0; i < kSquareCount; ++i) {
        const std::string name = std::to_string(i);
        AddMaterial(scenery, DWMaterial::Plain(name, redOf(i) << 24 | 0xFF));
        // Nine columns and five rows, 3 apart: square 10 is in column 1 of row 1, at (-9, -3).
        scenery.meshes.push_back(
            {Square({3.0f * (i % 9) - 12, 3.0f * (i / 9) - 6, 10}, 0.2f), name});
    }
    TestScenery picture(scenery);

    GOCamera* pCameras[] = {&picture.Camera(), &picture.AddCamera(), &picture.AddCamera(),
                            &picture.AddCamera()};
    TestRandom random;
    for (u32 i = 0; i < 4; ++i) {
        GOCamera& camera = *pCameras[i];
        // The four views take a quarter of the picture each. Odd ones are zoomed and the lower two
        // mirrored, which gives each combination once.
        camera.mViewRect = {0.5f * (i % 2), 0.5f * (i / 2), 0.5f, 0.5f};
        camera.mZoomRect = {0.1f, 0.4f, 0.5f, 0.6f};
        gpAPICamera->SetMode(camera.GetHandle(), nullptr,
                             i % 2 ? kCamType_ZoomedProjection : kCamType_Projection);
        gpAPICamera->SetMirrorXMode(camera.GetHandle(), nullptr, i >= 2);
        picture.Place(camera, random.Point(2), kvAhead + random.Point(2));
        gpCameraMgrPtr->SetRenderCam(&camera, i);
    }

    const GXImage image = picture.Draw();
    for (const GOCamera* pCamera : pCameras) {
        const BURect& rect = pCamera->mScreenViewRect;
        // Indexed by the red value of a pixel, this tells which squares left a trace in the view's
        // rectangle.
        std::array<bool, 256> bShown{};
        for (u32 y = rect.y; y < rect.Bottom(); ++y) {
            for (u32 x = rect.x; x < rect.Right(); ++x)
                bShown[image.At(x, y).r] = true;
        }

        u32 uiShown = 0, uiKept = 0;
        for (const GROctreePrim& prim : picture.Octree().mpPrims) {
            const BUVector3& vCentre = prim.bBox.mOrigin;
            // Turns a position back into the square's number. For (-9, -3) it is 3 / 3 + 3 * 3 =
            // 10; the rounding takes out what floats lose.
            const u32 uiRed = redOf(std::lround((vCentre.x + 12) / 3 + 3 * (vCentre.y + 6)));
            const bool bDrawn = bShown[uiRed - 1] || bShown[uiRed] || bShown[uiRed + 1];
            const BUVector2 vPixel = picture.Project(*pCamera, vCentre);
            const bool bInside = vPixel.x > rect.x && vPixel.x < rect.Right() &&
                                 vPixel.y > rect.y && vPixel.y < rect.Bottom();
            // Goes one way only: a centre inside the view must be drawn, but a square whose centre
            // is just outside may still show an edge.
            EXPECT_TRUE(bDrawn || !bInside) << uiRed;
            uiShown += bDrawn;
            uiKept += IsSeen(*pCamera, prim);
        }
        // Without a few squares in view the comparison below would prove little.
        EXPECT_GE(uiShown, 3u);
        EXPECT_THAT(uiKept, testing::AnyOf(uiShown, uiShown + 1)) << "one may graze the edge";
    }
}

TEST(Frame, ALaterViewStartsCleanInsideItsRectangle)
{
    DWScenery scenery = Primaries();
    // The red square is 2 away and covers the first view. The green one is 500 away and stands
    // before the second camera.
    scenery.meshes = {{Square({0, 0, 2}, 5), "Red"}, {Square({100, 0, 500}, 50), "Green"}};
    TestScenery picture(scenery);
    GOCamera& inset = picture.AddCamera();
    inset.mViewRect = {0.5f, 0.5f, 0.5f, 0.5f};
    picture.Place(inset, {100, 0, 0}, {100, 0, 1});
    gpCameraMgrPtr->SetRenderCam(&inset, 1);

    const GXImage image = picture.Draw();
    EXPECT_THAT(image.At(319, 250), LooksLike(255, 0, 0));
    // Column 320 is the first of the inset and row 250 lies near its top, above the green square.
    // Black there means that the first view's red was cleared.
    EXPECT_THAT(image.At(320, 250), LooksLike(0, 0, 0));
    // The middle of the inset. Green at depth 500 can win over red at depth 2 only if the depth
    // was cleared as well.
    EXPECT_THAT(image.At(480, 360), LooksLike(0, 255, 0)) << "though farther than the red wall";
}

TEST(Frame, DomesLieBehindAllInEveryViewInTheOrderOfTheirPriority)
{
    // One dome is nearer than the scenery, and the other beyond the far plane.
    const auto dome = [](const std::string& name, const DWMesh& mesh, u32 uiColor) {
        return DWGeometry(name, mesh, {name, DWMaterial::Plain(name, uiColor).Chunk()});
    };
    DWScenery scenery = Primaries();
    scenery.meshes = {{Square({0, 0, 900}, 100), "Red"}};
    // The sphere is turned inside out because the camera looks at it from within.
    TestScenery picture(scenery, {dome("Sky", DWMesh::Sphere(5).TurnInsideOut(), 0x0000FFFF),
                                  dome("Moon", Square({2000, 0, 5000}, 500), 0xFFFFFFFF),
                                  DWGameObj{.name = "Sky"}.Resource(DW3dObj{.geometry = "Sky"}),
                                  DWGameObj{.name = "Moon"}.Resource(DW3dObj{.geometry = "Moon"})});
    // The moon is added first but has the higher number. It must still be drawn after the sky,
    // which would otherwise cover it.
    for (const auto& [uiCRC, uiPriority] : {std::pair("Moon"_crc, 2u), {"Sky"_crc, 1u}}) {
        gpAPIGraphics->AddDome(gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, uiCRC),
                               nullptr, uiPriority);
    }
    GOCamera& inset = picture.AddCamera();
    inset.mViewRect = {0, 0.7f, 0.3f, 0.3f};
    gpCameraMgrPtr->SetRenderCam(&inset, 1);

    const GXImage image = picture.Draw();
    for (const GOCamera* pCamera : {&picture.Camera(), &inset}) {
        // The points at z = 10 merely name directions. The moon spans 1500 to 2500 at depth 5000,
        // or 0.3 to 0.5 to the side, so the direction 4 / 10 hits its middle; the red wall ends at
        // 100 / 900, about 0.11.
        const auto at = [&](const BUVector3& vPoint) {
            const BUVector2 vPixel = picture.Project(*pCamera, vPoint);
            return image.At(vPixel.x, vPixel.y);
        };
        EXPECT_THAT(at(kvAhead), LooksLike(255, 0, 0));
        EXPECT_THAT(at({-4, 0, 10}), LooksLike(0, 0, 255));
        EXPECT_THAT(at({4, 0, 10}), LooksLike(255, 255, 255));
    }
}

TEST(Frame, ShowsATextureCamerasPictureInTheSameFrame)
{
    TestScenery picture(RoomWithMonitor(), {BlueScreen()});
    constexpr BUVector3 kvMonitor = {3, 0, 10};
    EXPECT_THAT(picture.See(kvMonitor), LooksLike(0, 0, 255));

    GOCamera& spy = picture.AddCamera();
    const BURect rect(0, 0, 0.25f, 0.25f);
    // The spy looks at the green wall, which the main camera has at its back, so green on the
    // monitor can only come from the spy's view.
    picture.Place(spy, kvZero, -kvAhead);
    gpAPICamera->SetRenderToTextureCamera(spy.GetHandle(), nullptr,
                                          FindResource<RZTexture>("Screen")->GetHandle(), &rect);
    const GXImage image = picture.Draw();
    EXPECT_THAT(picture.At(image, kvMonitor), LooksLike(0, 255, 0));
    // Inside the 160 by 120 corner. The main view comes later and covers the spy's picture with
    // its own background.
    EXPECT_THAT(image.At(80, 20), LooksLike(0, 0, 0)) << "where it was drawn";

    // From here the red square fills the lower half of its view.
    picture.Place(spy, {-4, 1, 8.9f}, {-4, 1, 10});
    EXPECT_THAT(picture.See({3, -1, 10}), LooksLike(255, 0, 0));
    EXPECT_THAT(picture.See({3, 1, 10}), LooksLike(0, 0, 0));
}

TEST(Frame, AGrabHoldsItsFrameAndIsLetGoWithTheResourceThatShowsIt)
{
    TestScenery picture(RoomWithMonitor(), {BlueScreen()});
    const APIGraphics& api = *gpAPIGraphics;
    const DynamicTextureHandle hPhoto = api.DynamicTextureCreate(picture.kWidth, picture.kHeight);

    picture.Place(picture.Camera(), kvZero, -kvAhead);
    api.DynamicTextureGrabScreenshot(hPhoto, kGameObjHandleInvalid, nullptr, true, kScreen_Main);
    // The grab needs a frame to be taken from, so one runs before the camera turns away.
    picture.RunFrames();
    picture.Place(picture.Camera(), kvZero, kvAhead);
    api.DynamicTextureReplaceTexture(hPhoto, FindResource<RZTexture>("Screen")->GetHandle());
    EXPECT_THAT(picture.See({3, 0, 10}), LooksLike(0, 255, 0));
    // Refused while the monitor's texture still shows the grab.
    EXPECT_FALSE(api.DynamicTextureDestroy(hPhoto));

    ASSERT_TRUE(picture.UnloadPackage(kLevel));
    // The texture goes with its package, and frames pass before the grab is expected to be free.
    picture.RunFrames(40);
    EXPECT_TRUE(api.DynamicTextureDestroy(hPhoto));
}

TEST(Frame, APackagesOccluderHidesOnlyWhatIsWhollyBehindIt)
{
    DWScenery scenery = Primaries();
    // Seen from the origin, the wall's half width of 3 at z = 10 covers 6 at z = 20. The red
    // square reaches to 1 and is wholly hidden; the green one, from 5 to 7, crosses the edge.
    scenery.meshes = {{Square({0, 0, 20}), "Red"}, {Square({6, 0, 20}), "Green"}};
    const DWOccluder wall = {"Wall",
                             {{-3, -3, 10}, {3, -3, 10}, {3, 3, 10}, {-3, 3, 10}},
                             GRClipOccluder::kPrimFlag_MainCams};
    DWDisc disc;
    disc.AddPackage({kLevel, "Level"})
        .Add(DWEnvironment("Place", {scenery.Chunk(), DWOccluders({wall})}));
    TestPicture picture(disc);
    gpAPIEnvironment->OccluderSetMinThreshold(1);
    ASSERT_TRUE(picture.LoadPackage(kLevel));

    // Nothing is drawn for an occluder, so what it hides is plainly missing.
    for (u32 uiFrame = 0; uiFrame < 3; ++uiFrame) {
        const GXImage image = picture.Draw();
        EXPECT_THAT(picture.At(image, {0, 0, 20}), LooksLike(0, 0, 0));
        // This point is itself behind the wall, as 5.5 is less than 6. It shows because an
        // occluder drops whole meshes and cuts none.
        EXPECT_THAT(picture.At(image, {5.5f, 0, 20}), LooksLike(0, 255, 0));
    }
    gpAPIEnvironment->OccluderUnregister(
        kPlace, gpAPIEnvironment->FindOccluderIndexFromCRC(kPlace, "Wall"_crc));
    EXPECT_THAT(picture.At(picture.Draw(), {0, 0, 20}), LooksLike(255, 0, 0));
}

TEST(Frame, ARayFindsTheNearestSurfaceThatTakesRays)
{
    constexpr auto kTakesRays = CMMaterialFlags_e(0x2000000);
    DWScenery scenery = Primaries();
    AddMaterial(scenery, {.name = "Stone", .uiFlags = kTakesRays});
    // The red square is the first thing in the ray's way but does not take rays, so it must be
    // passed over. Next come the box's front at z = 9 and the square at z = 12.
    scenery.meshes = {{Square({20, 5, 7}), "Red"},
                      {Square({20, 5, 12}), "Stone"},
                      {DWMesh::Box({1, 1, 1}).Move({20, 5, 10}), "Stone"}};
    TestScenery picture(scenery);
    const APIGraphics& api = *gpAPIGraphics;

    GRRayIntersectionCache cache;
    GRRayIntersectionOut hit{};
    // The cache gathers what lies within 3 of this ray, so the rays tested with it have to stay
    // that close. The first is 2 off and passes beside the squares, which end at x = 21.
    api.RayIntersectBeginCache({20, 5, 0}, {0, 0, 20}, 3, cache);
    EXPECT_FALSE(api.RayIntersect(cache, {{22, 5, 0}, {0, 0, 20}}, hit));
    EXPECT_TRUE(api.RayIntersect(cache, {{20.5f, 5.2f, 0}, {0, 0, 20}}, hit));
    EXPECT_THAT(hit.vIntersectionPoint, IsNear({20.5f, 5.2f, 9}, 1e-4f));
    EXPECT_THAT(hit.vNormal, IsNear(-kvAxisZ, 1e-4f));
    api.RayIntersectEndCache(cache);
}
