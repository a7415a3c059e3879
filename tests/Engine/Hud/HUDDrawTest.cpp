/*
 * Draws HUD windows over an empty world and checks single pixels of the picture, and the depth
 * buffer where the order of 3D views matters. Tests on the fixture fill the disc first, call
 * Start(), build and activate windows through gpAPIHUD, then probe what picture->Draw() returns.
 * Window positions go in as fractions of the parent's rectangle while probes are in pixels, so the
 * expected values come from converting one into the other. The HUDView test needs no disc or
 * picture: it checks the view matrix of a clipped 3D view by arithmetic.
 */
#include "API/APIGameObj.h"
#include "API/APIHUD.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/TestPicture.h"

#include <numbers>

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;

/// The HUD over an empty world, on the test's screen of 640 by 480.
class HUDDraw : public testing::Test {
protected:
    // Each test of the fixture adds its resources to the disc before this call and uses gpAPIHUD
    // and the other global pointers only after it.
    void Start() { picture.emplace(disc); }

    /// A shown window at a place in pixels, with a background of one colour.
    static HUDWndHandle Panel(BURect pixels, BUVector4 color, s32 iPriority = 0,
                              HUDWndHandle hParent = kHUDWndHandleRoot)
    {
        const APIHUD& hud = *gpAPIHUD;
        // The signed priority travels through an unsigned parameter: -1 goes in as 0xFFFFFFFF and
        // must still put the window under its parent.
        const HUDWndHandle hWindow = hud.CreateWnd(hParent, static_cast<u32>(iPriority));
        BURect parent = {0, 0, 640, 480};
        // For a real parent this yields its place on the screen. For the root the whole screen is
        // put back, whatever the call wrote.
        hud.WndGetAbsolutePos(hParent, parent);
        if (hParent == kHUDWndHandleRoot)
            parent = {0, 0, 640, 480};
        // Positions are fractions of the parent's rectangle. With a parent of {100, 100, 200,
        // 100}, the pixels {100, 100, 50, 100} become {0, 0, 0.25, 1}.
        hud.WndSetPos(hWindow, {(pixels.x - parent.x) / parent.w, (pixels.y - parent.y) / parent.h,
                                pixels.w / parent.w, pixels.h / parent.h});
        hud.WndSetColors(hWindow, color, color, color, color);
        hud.WndAddFlags(hWindow, kHUDWndFlag_Background);
        hud.Activate(hWindow, true);
        // Works out the absolute position at once, because a later Panel() may name this window as
        // its parent and read that position back.
        hud.RefreshHUDAbsolutePosition(hWindow);
        return hWindow;
    }

    static ResourceHandle Texture(const char* pszName)
    {
        return gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_Texture,
                                                        DWNameCRC(pszName));
    }

    // Declared before the picture that is built from it, so it is destroyed after it.
    DWDisc disc;
    std::optional<TestPicture> picture;
};

TEST_F(HUDDraw, ChildrenOfNegativePriorityLieUnderTheirParent)
{
    Start();
    // All three rectangles start at (100, 100). The green one has exactly its parent's size, so
    // under the parent it shows nowhere; the blue one covers x from 100 to 150 only, which leaves
    // x = 200 to the parent.
    const HUDWndHandle hParent = Panel({100, 100, 200, 100}, {1, 0, 0, 1});
    Panel({100, 100, 200, 100}, {0, 1, 0, 1}, -1, hParent);
    Panel({100, 100, 50, 100}, {0, 0, 1, 1}, 1, hParent);
    const GXImage image = picture->Draw();
    EXPECT_THAT(image.At(200, 150), IsRGB(255, 0, 0)) << "the parent covers its child of -1";
    EXPECT_THAT(image.At(120, 150), IsRGB(0, 0, 255)) << "a child of 1 covers its parent";
    EXPECT_THAT(image.At(350, 150), IsRGB(0, 0, 0));
}

TEST_F(HUDDraw, AQuarterTurnKeepsTheShapeOnWidePixels)
{
    Start();
    // On a 16:9 television a pixel of 640 by 480 is a third wider than tall.
    gpGraphicsMgrPtr->mfAspectRatio[kScreen_Main] = 16.0f / 9.0f;
    // The turn is about the window's middle, (320, 240), so the upright shape spans 200 to 280
    // down and 305 to 335 across. The probes sit a few pixels to either side of those edges.
    const HUDWndHandle hWindow = Panel({290, 220, 60, 40}, {1, 1, 1, 1});
    gpAPIHUD->WndSetRotation(hWindow, kQuarterTurn);
    const GXImage image = picture->Draw();

    // 60 pixels across are 80 units, which a quarter turn stands up as 80 pixels; the 40 pixels
    // down become 30 across.
    EXPECT_THAT(image.At(320, 205), IsRGB(255, 255, 255));
    EXPECT_THAT(image.At(320, 275), IsRGB(255, 255, 255));
    EXPECT_THAT(image.At(307, 240), IsRGB(255, 255, 255));
    // A turn that ignored the shape of the pixels would be 40 wide, from 300 to 340, and paint
    // both 338 and 302 white. It would also be only 60 tall, from 210 to 270, and miss the probes
    // at 205 and 275.
    EXPECT_THAT(image.At(338, 240), IsRGB(0, 0, 0));
    EXPECT_THAT(image.At(302, 240), IsRGB(0, 0, 0));
    EXPECT_THAT(image.At(320, 285), IsRGB(0, 0, 0));
}

TEST_F(HUDDraw, AnInheritedMaskSpreadsOverTheLendersRectangle)
{
    // Opaque on the right half only.
    GXImage mask{.uiWidth = 8, .uiHeight = 8};
    for (u32 i = 0; i < 64; ++i)
        mask.pixels.push_back({255, 255, 255, u8(i % 8 < 4 ? 0 : 255)});
    DWResource maskTexture = DWTexture("Mask", mask);
    maskTexture.bPreload = true;
    disc.Main().Add(maskTexture);
    DWResource white = DWPlainTexture("White", {255, 255, 255, 255});
    white.bPreload = true;
    disc.Main().Add(white);
    Start();

    const APIHUD& hud = *gpAPIHUD;
    const HUDWndHandle hParent = hud.CreateWnd(kHUDWndHandleRoot, 0);
    hud.WndSetPos(hParent, {0.25f, 0.25f, 0.5f, 0.5f});
    // The last argument picks the slot: true sets the mask, false the image. The parent has a mask
    // to lend but no image.
    hud.Wnd2DSetTexture(hParent, Texture("Mask"), true);
    hud.Activate(hParent, true);
    // The right half of the parent: the mask's u runs from 0.5 to 1 across it.
    const HUDWndHandle hChild = hud.CreateWnd(hParent, 0);
    hud.WndSetPos(hChild, {0.5f, 0.0f, 0.5f, 1.0f});
    hud.WndAddFlags(hChild, kHUDWndFlag_InheritMask);
    hud.Wnd2DSetTexture(hChild, Texture("White"), false);
    hud.Activate(hChild, true);
    ASSERT_TRUE(
        picture->RunUntil([&] { return hud.IsUsedResourcesDiscardableDataLoaded(hChild); }));

    const GXImage image = picture->Draw();
    // The child spans pixels 320 to 480; 40% across it, its own u would be 0.4 and transparent.
    EXPECT_THAT(image.At(384, 240), IsRGB(255, 255, 255, 2));
    // The parent spans pixels 160 to 480, so x = 384 has the mask's u at (384 - 160) / 320 = 0.7
    // and x = 470 at about 0.97, both opaque. The pixel at 300 is inside the parent but left of
    // the child.
    EXPECT_THAT(image.At(470, 240), IsRGB(255, 255, 255, 2));
    EXPECT_THAT(image.At(300, 240), IsRGB(0, 0, 0)) << "the parent draws nothing of its own";
}

TEST_F(HUDDraw, SpritesShowOnlyWithTheirSecondFlag)
{
    DWResource white = DWPlainTexture("White", {255, 255, 255, 255});
    white.bPreload = true;
    disc.Main().Add(white);
    Start();

    const APIHUD& hud = *gpAPIHUD;
    const HUDWndHandle hWindow = hud.CreateWnd(kHUDWndHandleRoot, 0);
    hud.WndSetPos(hWindow, {0.0f, 0.0f, 0.5f, 0.5f});
    u32 uiCount = 2;
    hud.SpriteSetup(hWindow, 1, &uiCount);
    HUDWindow& window = *gpHUDMgrPtr->GetWindow(hWindow);
    window.mp2DAttribute->SetTexture(window.mp2DAttribute->mpSpriteTexture, Texture("White"));
    hud.Activate(hWindow, true);

    HUDSprite sprite{.hSprite = hud.SpriteCreate(hWindow, 0),
                     .coords = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}},
                     .uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    for (BUVector4& color : sprite.colors)
        color = {0, 1, 0, 1};
    for (const auto& [uiFlags, bShown] :
         {std::pair{kHUDSpriteFlag_None, false}, {kHUDSpriteFlag_Shown, true}}) {
        // Both rounds write the same sprite with only the flags changed, so nothing else can
        // explain the change from black to green. The probe is the middle of the window, which
        // covers 320 by 240 pixels.
        sprite.uiFlags = uiFlags;
        hud.SpriteSet(hWindow, &sprite, 1);
        EXPECT_THAT(picture->Draw().At(160, 120), bShown ? IsRGB(0, 255, 0) : IsRGB(0, 0, 0))
            << uiFlags;
    }
}

// A view cut down to a clip must be shifted by its view matrix so that its content stays put on
// the screen. The origin belongs in the middle of the whole window, at (200, 150).
TEST(HUDView, AHalfClippedViewShowsItsObjectWhereTheWholeWouldHave)
{
    // Where the view's origin lands on the screen, for the window A seen through its clip V.
    const auto OriginOnScreen = [](const BURect& a, const BURect& v, float fFov) {
        HUDWindow window;
        window.mAbsPos = a;
        const HUD3DWindow view(HUD3dWndParam{.fFov = fFov}, &window);
        // The ratio is that of the whole window, 200 / 100 = 2, even for a square clip; making up
        // for the difference is left to GenerateViewMat().
        const float fRatio = a.w / a.h;
        const BUMatrix projection = view.GetProjection(fRatio);
        BUMatrix matView;
        BUVector3 vEye;
        HUD3DWindow::GenerateViewMat(matView, vEye, projection, fRatio, {1, 1, 1}, a, v);
        const BUVector3 q = projection.ProjectPoint(matView.ProjectPoint({0, 0, 0}));
        // Projected coordinates run from -1 to 1 with y up, while pixels count down from the
        // clip's corner, hence the turned sign of y. For the clip {100, 100, 100, 50} the origin
        // must project to (1, -1), its lower right corner: 100 + 100 = 200 across and 100 + 50 =
        // 150 down.
        return BUVector2{v.x + (q.x + 1.0f) * 0.5f * v.w, v.y + (1.0f - q.y) * 0.5f * v.h};
    };
    const BURect whole{100, 100, 200, 100};
    for (const float fFov : {0.0f, 1.0f}) {
        for (const BURect clip : {BURect{200, 100, 100, 100}, BURect{100, 100, 100, 50}}) {
            const BUVector2 vWhole = OriginOnScreen(whole, whole, fFov);
            const BUVector2 vCut = OriginOnScreen(whole, clip, fFov);
            EXPECT_NEAR(vWhole.x, 200.0f, 1e-3f);
            EXPECT_NEAR(vCut.x, vWhole.x, 1e-3f) << fFov << " " << clip.x;
            EXPECT_NEAR(vCut.y, vWhole.y, 1e-3f) << fFov << " " << clip.x;
        }
    }
}

} // namespace

namespace {

TEST_F(HUDDraw, EachThreeDViewHasADepthLayerOfItsOwnAndLaterOnesLieNearer)
{
    disc.Main().Add(DWGeometry("Card", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                               {"Card", DWMaterial::Plain("Card", 0xFF0000FF).Chunk()}));
    for (const char* pszName : {"First", "Second"})
        disc.Main().Add(DWGameObj{.name = pszName}.Resource(DW3dObj{.geometry = "Card"}));
    Start();

    const APIHUD& hud = *gpAPIHUD;
    u32 uiColumn = 0;
    // The column serves as the priority too: the first view gets 0 and the left half, the second 1
    // and the right half. It is read for the priority before the next line advances it.
    for (const char* pszName : {"First", "Second"}) {
        const HUDWndHandle hView = hud.CreateWnd(kHUDWndHandleRoot, uiColumn);
        hud.WndSetPos(hView, {0.5f * static_cast<float>(uiColumn++), 0.0f, 0.5f, 0.5f});
        hud.Wnd3DSetObj(hView,
                        gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(pszName)),
                        nullptr);
        hud.Activate(hView, true);
    }
    const GXImage image = picture->Draw();
    ASSERT_THAT(image.At(160, 120), IsRGB(255, 0, 0));
    ASSERT_THAT(image.At(480, 120), IsRGB(255, 0, 0));
    // Depth is read as 24 bits, with smaller values nearer, so 0x800000 is the middle of the
    // range. With a nearer half to itself, the later view cannot be hidden by anything the earlier
    // one left in the depth buffer.
    constexpr u32 kHalfDepth = 0x800000;
    EXPECT_GE(GXReadDepth(160, 120), kHalfDepth) << "the first view lies in 0.5 to 1";
    EXPECT_LT(GXReadDepth(480, 120), kHalfDepth) << "the second in 0 to 0.5";
    EXPECT_EQ(GXReadDepth(320, 400), 0xFFFFFFu) << "untouched";
}

} // namespace

namespace {

TEST_F(HUDDraw, MoreSpritesThanOneListHoldsAreAllDrawn)
{
    DWResource white = DWPlainTexture("White", {255, 255, 255, 255});
    white.bPreload = true;
    disc.Main().Add(white);
    Start();

    // More than a draw command can count, and than one list of the ring can hold.
    constexpr u32 kCount = 16'400;
    // At four corners each, 16,400 sprites make 65,600 vertices, 65 more than a 16-bit count can
    // hold. A count that wrapped would leave 64 vertices, or 16 sprites, and the last sprite would
    // be missing.
    const APIHUD& hud = *gpAPIHUD;
    const HUDWndHandle hWindow = hud.CreateWnd(kHUDWndHandleRoot, 0);
    u32 uiCount = kCount;
    hud.SpriteSetup(hWindow, 1, &uiCount);
    HUD2DWindow& images = *gpHUDMgrPtr->GetWindow(hWindow)->mp2DAttribute;
    HUD2DWindowBC::SetTexture(images.mpSpriteTexture, Texture("White"));
    for (u32 i = 0; i < kCount; ++i) {
        // All on the left but the last, which is on the right.
        const float fX = i + 1 == kCount ? 0.75f : 0.25f;
        HUD2dSprite& sprite = *images.GetSprite(hud.SpriteCreate(hWindow, 0));
        const float corners[4][2] = {
            {fX, 0.25f}, {fX + 0.1f, 0.25f}, {fX + 0.1f, 0.5f}, {fX, 0.5f}};
        for (u32 k = 0; k < 4; ++k)
            sprite.mpPoints[k] = {corners[k][0], corners[k][1], 0x00FF00FF, 0.0f, 0.0f};
        // The points are written straight into the sprite and not through SpriteSet(), so the flag
        // is raised by hand; flags already there are kept.
        sprite.muiFlags |= kHUDSpriteFlag_Filled;
    }
    hud.Activate(hWindow, true);
    const GXImage image = picture->Draw();
    EXPECT_THAT(image.At(180, 180), IsRGB(0, 255, 0));
    EXPECT_THAT(image.At(500, 180), IsRGB(0, 255, 0)) << "the last sprite";
}

TEST_F(HUDDraw, OnlyATextureCanBeSetAsAnImage)
{
    disc.Main().Add(DWPlainTexture("White", {255, 255, 255, 255}));
    disc.Main().Add(DWBinaryData("Blob", DWBytes().U32(1)));
    Start();
    const APIHUD& hud = *gpAPIHUD;
    const HUDWndHandle hWindow = hud.CreateWnd(kHUDWndHandleRoot, 0);
    hud.Wnd2DSetTexture(hWindow, Texture("White"), false);
    EXPECT_EQ(hud.Wnd2DGetTexture(hWindow, false), Texture("White"));
    const ResourceHandle hBlob =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_BinaryData, DWNameCRC("Blob"));
    // Proves that the blob exists under this name, so the invalid handle read back below comes
    // from its type and not from a failed lookup.
    ASSERT_NE(hBlob, kResourceHandleInvalid);
    hud.Wnd2DSetTexture(hWindow, hBlob, true);
    EXPECT_EQ(hud.Wnd2DGetTexture(hWindow, true), kResourceHandleInvalid);
    hud.Wnd2DSetTexture(hWindow, kResourceHandleInvalid, false);
    EXPECT_EQ(hud.Wnd2DGetTexture(hWindow, false), kResourceHandleInvalid);
}

} // namespace

namespace {

/// The first and the last red pixel of row `uiLine` (or of that column when `bColumn`), or
/// (1, 0) when there is none.
std::pair<u32, u32> RedSpan(const GXImage& image, u32 uiLine, bool bColumn)
{
    // A first index greater than the last marks an empty span; a single red pixel at i would give
    // (i, i).
    std::pair<u32, u32> span{1, 0};
    const u32 uiLength = bColumn ? image.uiHeight : image.uiWidth;
    bool bFound = false;
    for (u32 i = 0; i < uiLength; ++i) {
        const GXColor color = bColumn ? image.At(uiLine, i) : image.At(i, uiLine);
        if (color.r > 200 && color.g < 50 && color.b < 50) {
            // The first index sticks once found and the last moves on with each red pixel, so gaps
            // go unnoticed: red at 180, 181 and 220 gives (180, 220).
            span = {bFound ? span.first : i, i};
            bFound = true;
        }
    }
    return span;
}

TEST_F(HUDDraw, AViewCutByItsParentShowsItsObjectWhereTheWholeViewDid)
{
    const BUVector3 vHalfRight{0.1f, 0.0f, 0.0f};
    const BUVector3 vHalfUp{0.0f, 0.05f, 0.0f};
    disc.Main().Add(DWGeometry("Chip", DWMesh::Quad(kvZero, vHalfRight, vHalfUp),
                               {"Chip", DWMaterial::Plain("Chip", 0xFF0000FF).Chunk()}));
    disc.Main().Add(DWGameObj{.name = "Chip"}.Resource(DW3dObj{.geometry = "Chip"}));
    Start();

    // The view spans pixels 100 to 300 across and 100 to 200 down; its parent begins at 150
    // across and 120 down, so it cuts a quarter of the view's width and a fifth of its height.
    const APIHUD& hud = *gpAPIHUD;
    // The parent reaches the lower right corner of the screen (150 + 490 = 640, 120 + 360 = 480),
    // so it cuts the view only on the left and at the top.
    const HUDWndHandle hParent = Panel({150, 120, 490, 360}, {0, 0, 0, 0});
    const HUDWndHandle hView = hud.CreateWnd(hParent, 0);
    // Negative fractions start the view outside its parent: 150 - 50 = 100 across and 120 - 20 =
    // 100 down.
    hud.WndSetPos(hView, {-50.0f / 490.0f, -20.0f / 360.0f, 200.0f / 490.0f, 100.0f / 360.0f});
    hud.Wnd3DSetObj(hView, gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Chip")),
                    nullptr);
    hud.Activate(hView, true);

    const GXImage whole = picture->Draw();
    const auto across = RedSpan(whole, 150, false);
    const auto down = RedSpan(whole, 200, true);
    // The object sits in the middle of the whole view, well inside what the parent leaves.
    ASSERT_LE(across.first, 200u);
    // Without any red the span is (1, 0), and this check stops the test.
    ASSERT_GE(across.second, 200u);
    // These two keep the object more than ten pixels clear of the parent's edges at 150 and 120,
    // so clipping has no reason to change its spans.
    ASSERT_GT(across.first, 160u);
    ASSERT_GT(down.first, 130u);

    hud.WndAddFlags(hView, kHUDWndFlag_ClipToParent);
    const GXImage cut = picture->Draw();
    // The spans must match to the pixel. A view centred anew in what the parent leaves would move
    // the object from (200, 150) to (225, 160).
    EXPECT_EQ(RedSpan(cut, 150, false), across);
    EXPECT_EQ(RedSpan(cut, 200, true), down);
    EXPECT_THAT(cut.At(120, 110), IsRGB(0, 0, 0)) << "the cut part shows nothing";
}

} // namespace

namespace {

TEST_F(HUDDraw, AViewShowsTheNearerOfTwoFacesWhicheverItDrawsFirst)
{
    // Two faces towards the eye, which stands at z = -1: the red one 0.4 nearer than the green.
    const DWMesh near = DWMesh::Quad({0, 0, -0.2f}, kvAxisX * 0.2f, kvAxisY * 0.2f);
    const DWMesh far = DWMesh::Quad({0, 0, 0.2f}, kvAxisX * 0.2f, kvAxisY * 0.2f);
    const std::vector<DWGeomMaterial> materials = {
        {"Near", DWMaterial::Plain("Near", 0xFF0000FF).Chunk()},
        {"Far", DWMaterial::Plain("Far", 0x00FF00FF).Chunk()}};
    // The material numbers index the shared list, 0 for red and 1 for green, and the two
    // geometries differ only in the order of their meshes. When the green face is drawn last, only
    // the depth test keeps it from covering the red one; when the red face is last, it has to pass
    // that test.
    disc.Main().Add(
        DWGeometry("NearFirst",
                   {.lods = {{{{.mesh = near, .materials = {0}}, {.mesh = far, .materials = {1}}}}},
                    .materials = materials}));
    disc.Main().Add(
        DWGeometry("FarFirst",
                   {.lods = {{{{.mesh = far, .materials = {1}}, {.mesh = near, .materials = {0}}}}},
                    .materials = materials}));
    for (const char* pszName : {"NearFirst", "FarFirst"})
        disc.Main().Add(DWGameObj{.name = pszName}.Resource(DW3dObj{.geometry = pszName}));
    Start();

    const APIHUD& hud = *gpAPIHUD;
    std::vector<HUDWndHandle> views;
    for (const char* pszName : {"NearFirst", "FarFirst"}) {
        const HUDWndHandle hView = hud.CreateWnd(kHUDWndHandleRoot, 0);
        hud.WndSetPos(hView, {0.5f * static_cast<float>(views.size()), 0.0f, 0.5f, 0.5f});
        hud.Wnd3DSetObj(hView,
                        gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(pszName)),
                        nullptr);
        hud.Activate(hView, true);
        views.push_back(hView);
    }
    // The eye is 0.8 from the red face and 1.2 from the green. The field of view changes the
    // projection, and the order in depth must survive both values.
    for (const float fFov : {0.0f, 1.0f}) {
        for (const HUDWndHandle hView : views)
            hud.Wnd3DSetFOV(hView, fFov);
        const GXImage image = picture->Draw();
        EXPECT_THAT(image.At(160, 120), IsRGB(255, 0, 0)) << "drawn first, fov " << fFov;
        EXPECT_THAT(image.At(480, 120), IsRGB(255, 0, 0)) << "drawn last, fov " << fFov;
    }
}

} // namespace
