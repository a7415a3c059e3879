/*
 * Checks render cameras by drawing small red squares and finding where they land in the frame
 * buffer. A test sets up a `GOCamera`, runs frames so that its render camera takes the settings
 * over, then draws with `DrawDot` and compares the result with worked-out pixels, with the stored
 * projection or with the clipping manager's list of visible objects. The last two tests draw no
 * dots: they check the list of distorting meshes and how the camera manager keeps or replaces
 * render cameras at cuts.
 */
#include "Engine/GameObj/GOProcMesh.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Support/TestPicture.h"
#include "Support/TestRandom.h"

#include <algorithm>

namespace {

/// The middle of all red pixels, if there are any.
std::optional<BUVector2> FindRed()
{
    const GXImage image = GXReadFrameBuffer();
    BUVector2 vSum{};
    float fCount = 0;
    for (u32 y = 0; y < TestPicture::kHeight; ++y) {
        for (u32 x = 0; x < TestPicture::kWidth; ++x) {
            if (image.At(x, y) == kRed) {
                // Pixel centres are summed, so a dot on columns 359 and 360 gives 360, the edge
                // between them.
                vSum += {x + 0.5f, y + 0.5f};
                ++fCount;
            }
        }
    }
    return fCount > 0 ? std::optional(vSum / fCount) : std::nullopt;
}

// Clears first, as red left from an earlier dot would shift the mean. It draws through the
// existing render camera, so changes to `camera` need a frame run before this call.
std::optional<BUVector2> DrawDot(const GOCamera& camera, const BUVector3& vPoint, float fHalfSize)
{
    gpGraphicsMgrPtr->Clear(kGRClear_All, {});
    TestPicture::RenderCamOf(camera).SetupCam();
    TestPicture::DrawSquare(vPoint, fHalfSize, kRed);
    return FindRed();
}

TEST(RenderCamera, DrawsAPointWhereGeometryPutsIt)
{
    // At 60 degrees, a unit that is 10 ahead spans 240 / (10 tan 30) pixels.
    constexpr float kUnit = 41.569f;
    constexpr u32 kParallelZoomed = kCamFlag_Parallel | kCamFlag_Zoomed;
    // Parallel views map 16 by 12 units to 640 by 480 pixels, 40 to a unit, so (1, 2) lands on
    // (360, 160). Zooming shows the upper right quarter at twice the size: (2, 1.5) would be at
    // (400, 180), which is (80, 180) from that quarter's upper left corner, and moves to (160,
    // 360).
    const struct {
        const char* pszName;
        u32 uiFlags;
        BURect view;
        BUVector3 vPoint;
        // Empty where the point lies outside the near and far planes and must not be drawn.
        std::optional<BUVector2> vPixel;
        float fNear = 1;
    } kCases[] = {
        {"plain", 0, {0, 0, 1, 1}, {1, 0, 10}, {{320 + kUnit, 240}}},
        {"beyond", 0, {0, 0, 1, 1}, {0, 0, 20.1f}, {}},
        {"right half", 0, {0.5f, 0, 0.5f, 1}, {1, 2, 10}, {{480 + kUnit, 240 - 2 * kUnit}}},
        {"zoomed", kCamFlag_Zoomed, {0, 0, 1, 1}, {2, 1, 10}, {{4 * kUnit, 480 - 2 * kUnit}}},
        {"parallel", kCamFlag_Parallel, {0, 0, 1, 1}, {1, 2, 19}, {{360, 160}}},
        {"parallel, beyond", kCamFlag_Parallel, {0, 0, 1, 1}, {1, 2, 21}, {}},
        {"parallel, too near", kCamFlag_Parallel, {0, 0, 1, 1}, {1, 2, 0.9f}, {}},
        // The quarter zoomed into is 8 by 6 from the axis, at every depth.
        {"zoomed parallel, near", kParallelZoomed, {0, 0, 1, 1}, {2, 1.5f, 5}, {{160, 360}}},
        {"zoomed parallel, far", kParallelZoomed, {0, 0, 1, 1}, {2, 1.5f, 15}, {{160, 360}}},
        // A parallel view's width does not depend on where its near plane lies.
        {"near plane at 1/4", kParallelZoomed, {0, 0, 1, 1}, {2, 1.5f, 5}, {{160, 360}}, .25f},
    };
    TestPicture picture;
    GOCamera& camera = picture.Camera();
    camera.mfFar = 20;
    camera.mZoomRect = {0.5f, 0.5f, 0.5f, 0.5f};
    camera.mfParallelViewWidth = 16;
    camera.mfParallelViewHeight = 12;

    for (const auto& test : kCases) {
        SCOPED_TRACE(test.pszName);
        camera.muiCamFlags = test.uiFlags;
        camera.mfNear = test.fNear;
        camera.mViewRect = test.view;
        // Scaled by the view's shape so that a unit stays equally long both ways: the right half
        // gets 4/3 * 0.5 = 0.667.
        camera.SetAspectRatio(4.0f / 3.0f * test.view.w / test.view.h);
        picture.RunFrames();
        const std::optional<BUVector2> vDrawn = DrawDot(camera, test.vPoint, 0.1f);
        // Ends the test on a mismatch, as `vPixel` is dereferenced below whenever something was
        // drawn.
        ASSERT_EQ(vDrawn.has_value(), test.vPixel.has_value());
        if (vDrawn) {
            EXPECT_LT((*vDrawn - *test.vPixel).Length(), 0.75f) << vDrawn->x << ' ' << vDrawn->y;
            // Visibility works from the stored projection, so it must be the one drawn with.
            const BUVector2 vStored = TestPicture::Project(camera, test.vPoint);
            EXPECT_LT((vStored - *test.vPixel).Length(), 0.75f) << vStored.x << ' ' << vStored.y;
        }
    }
}

TEST(RenderCamera, CullsJustWhatItWouldNotDraw)
{
    TestPicture picture;
    GOCamera& camera = picture.Camera();
    camera.mfFar = 30;
    camera.mZoomRect = {0.1f, 0.4f, 0.5f, 0.6f};
    TestRandom random;

    for (const u32 uiFlags : {0u, u32{kCamFlag_Zoomed}, u32{kCamFlag_Zoomed | kCamFlag_Mirrored}}) {
        camera.muiCamFlags = uiFlags;
        camera.mViewRect = {0, uiFlags ? 0.5f : 0.0f, 1, 0.5f};
        TestPicture::Place(camera, {3, 1, -8}, {0, 0, 5});
        if (uiFlags & kCamFlag_Mirrored) {
            // Turning the right axis round mirrors the frame. This has to follow `Place`, which
            // sets the camera's frame.
            camera.mFrame.GetLocalMat().Right() *= -1.0f;
            camera.UpdateFrame();
        }

        // Foliage without a mesh: the foliage pass looks at it and draws nothing.
        std::vector<GRFoliage> spheres(40);
        // Clipping results point at the spheres themselves, so the vector has its full size before
        // the first is registered, and each is unregistered before the vector goes.
        for (GRFoliage& sphere : spheres) {
            sphere.Register(GRClipObjType_Foliage);
            sphere.SetBoundingVolume({{random.Float(-25, 25), random.Float(-8, 8), 12}, 0.15f});
        }
        picture.RunFrames(2);

        const auto visible = gpClippingMgrPtr->GetVisibleClippableObjs(
            GRClipObjType_Foliage, TestPicture::RenderCamOf(camera).muiClipCamHandle);
        u32 uiDrawn = 0;
        for (GRFoliage& sphere : spheres) {
            // The square's corners are 0.1 * 1.414 = 0.141 from its centre, inside the sphere's
            // radius of 0.15, so wherever a dot shows, its sphere must be listed.
            const bool bDrawn =
                DrawDot(camera, sphere.GetBoundingVolume().mOrigin, 0.1f).has_value();
            const bool bListed = std::ranges::count(visible, &sphere, &GRObjClipResult::pObj) != 0;
            EXPECT_TRUE(bListed || !bDrawn) << uiFlags;
            uiDrawn += bDrawn;
            sphere.Unregister();
        }
        // Without this, a camera that sees nothing would pass the check in the loop.
        EXPECT_GE(uiDrawn, 5u) << uiFlags;
        EXPECT_LE(visible.size(), uiDrawn + 2) << "only those on the very edge may differ";
    }
}

TEST(RenderCamera, AWideParallelViewKeepsWhatLiesAtItsSides)
{
    // 2,000 wide on a screen of 640 pixels: x = 600 is drawn at pixel 512, a unit is 0.32 pixels.
    TestPicture picture;
    GOCamera& camera = picture.Camera();
    camera.muiCamFlags = kCamFlag_Parallel;
    camera.mfParallelViewWidth = 2000;
    camera.mfParallelViewHeight = 1500;
    camera.mfFar = 100;
    std::vector<GRFoliage> spheres(4);
    const BUVector3 vCentres[] = {{100, 0, 50}, {600, 0, 50}, {0, -700, 50}, {1100, 0, 50}};
    for (u32 i = 0; i < spheres.size(); ++i) {
        spheres[i].Register(GRClipObjType_Foliage);
        spheres[i].SetBoundingVolume({vCentres[i], 1});
    }
    picture.RunFrames(2);

    const auto visible = gpClippingMgrPtr->GetVisibleClippableObjs(
        GRClipObjType_Foliage, TestPicture::RenderCamOf(camera).muiClipCamHandle);
    for (u32 i = 0; i < spheres.size(); ++i) {
        const bool bDrawn = DrawDot(camera, vCentres[i], 5).has_value();
        const bool bListed = std::ranges::count(visible, &spheres[i], &GRObjClipResult::pObj) != 0;
        // Listing and drawing can be held equal here because no sphere lies near an edge: the view
        // ends at x = 1000 and y = -750.
        EXPECT_EQ(bListed, bDrawn) << vCentres[i].x << ' ' << vCentres[i].y;
        EXPECT_EQ(bDrawn, i < 3) << vCentres[i].x << ' ' << vCentres[i].y;
        spheres[i].Unregister();
    }
}

TEST(RenderCamera, ListsADistortingThingOnce)
{
    TestPicture picture;
    GRCamera& cam = TestPicture::RenderCamOf(picture.Camera());
    GOProcMesh first, second;
    // Meshes go in at the head, so the list runs from `second` to `first`. Linking `first` in
    // again would close a ring. As the tail it has a null next pointer although it is listed, so
    // that pointer alone cannot tell whether a mesh is in.
    for (GOProcMesh* pMesh : {&first, &second, &first, &second})
        cam.AddToDistortionList(pMesh);
    EXPECT_EQ(cam.mpDistortionProcMeshList, &second);
    EXPECT_EQ(second.mpNextDistortionList, &first);
    EXPECT_EQ(first.mpNextDistortionList, nullptr);
}

TEST(CameraMgr, KeepsARenderCameraAcrossCutsOfOneSizeOnly)
{
    TestPicture picture;
    GRCameraMgr& cameras = *gpCameraMgrPtr;
    GOCamera& first = picture.Camera();
    GOCamera& same = picture.AddCamera();
    GOCamera& half = picture.AddCamera();
    half.mViewRect.w = 0.5f;
    half.muiRenderCamMask = 0x4;

    // Kept as a number, since the render camera behind it is gone after the cut to `half`.
    const u32 uiHandle = cameras.FindGRCamera(&first)->muiHandle;
    cameras.SetRenderCam(&same, 0);
    EXPECT_EQ(cameras.FindGRCamera(&same)->muiHandle, uiHandle);
    EXPECT_FALSE(first.muiCamFlags & kCamFlag_HasRenderCam);
    cameras.SetRenderCam(&half, 0);
    EXPECT_EQ(cameras.GetRenderCamIdx(uiHandle), -1);

    cameras.SetRenderCam(&first, 4);
    EXPECT_EQ(cameras.FindGRCamera(&first), nullptr);

    // Far more cuts in one frame than there are clip cameras.
    for (u32 i = 0; i < 50; ++i)
        cameras.SetRenderCam(i % 2 ? &half : &same, 2);
    picture.RunFrames();
    // The last cut, i = 49, is odd, so `half` is the one left at index 2, which is bit 0x4 in the
    // clip mask.
    const GRCamera* pShown = cameras.FindGRCamera(&half);
    EXPECT_EQ(cameras.GetRenderCamIdx(pShown->muiHandle), 2);
    EXPECT_TRUE(gpClippingMgrPtr->GetClipCam(pShown->muiClipCamHandle));
    EXPECT_EQ(cameras.muiMainCamCount, 1u);
    EXPECT_EQ(cameras.muiMainCamClipMask, 0x4u);

    half.miGOFlags &= ~kGOFlag_Active;
    picture.RunFrames();
    EXPECT_TRUE(cameras.mpSortedCams[kScreen_Main].IsEmpty());
}

} // namespace
