/*
 * Builds small scenes on a disc made in memory, runs them in the engine and checks single pixels
 * of the drawn picture, along with object state such as instance links, collision parents and
 * motion trails. A test adds its geometries, skeletons and objects first and then calls Start,
 * which loads them and leaves a first picture to look at. After that, a change to an object shows
 * only once Draw has made a new picture, because At reads the last one drawn. The expected colours
 * are worked out by hand against a black background, so a missing object reads as (0, 0, 0).
 */
#include "Engine/GameObj/GO3dObj.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWBody.h"
#include "DiscWriter/DWBytes.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWLightGrid.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "Engine/Physic/Collision/PSObjColPrim.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Obj3dScene.h"
#include "Support/PixelMatchers.h"
#include "Support/TestPicture.h"

#include <cstring>
#include <functional>

namespace {

// The picture has to follow the body: the square must show at the height the physics reports, and
// its old place at height 8 must have gone black. Checking just the new place would miss an object
// that is drawn twice.
TEST_F(Obj3d, IsDrawnWhereItsBodyHasFallenTo)
{
    Add({.name = "crate",
         .local = Place(0, 8),
         .chunks = {DWBody{.prims = {{DWShape::Box({1, 1, 1})}}}.Chunk()}},
        {.geometry = "square"});
    Start();
    EXPECT_THAT(At(0, 8), IsRGB(255, 0, 0));

    Obj("crate").GetPhysic()->Wake();
    // The limit of 200 keeps a body that never falls from hanging the test; the assertion then
    // stops it before the pixels are compared.
    ASSERT_TRUE(picture->RunUntil([] { return Obj("crate").GetWorldPos().y < 2.0f; }, 200));
    Draw();
    EXPECT_THAT(At(0, Obj("crate").GetWorldPos().y), IsRGB(255, 0, 0));
    EXPECT_THAT(At(0, 8), IsRGB(0, 0, 0));
}

TEST_F(Obj3d, LeavesThePictureWhileMaskedHiddenOrClippedAndComesBack)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Start();
    GO3dObj& obj = Obj("a");
    // Four independent ways to remove the object, each taking true to remove it and false to bring
    // it back. A clip distance of 5 is nearer than the object stands, and 500 is well beyond it.
    const std::function<void(bool)> ways[] = {
        [&](bool bGone) { obj.SetRenderCamMask(bGone ? 0 : 0xF); },
        [&](bool bGone) { obj.SetGOFlagsBits(kGOFlag_Hidden, bGone); },
        [&](bool bGone) { obj.mfClipDistance = bGone ? 5.0f : 500.0f; },
        [&](bool bGone) { bGone ? obj.DeActivate(0) : obj.Activate(0); }};
    for (const auto& remove : ways) {
        // Gone comes first and back second, so each way leaves the object visible for the next
        // one; in the other order every later way would start from a black picture.
        for (const bool bGone : {true, false}) {
            remove(bGone);
            Draw();
            // The entry is bound by reference, so its address minus the start of the array is its
            // index, 0 to 3, which names the way that failed.
            EXPECT_THAT(At(0), IsRGB(bGone ? 0 : 255, 0, 0)) << &remove - ways;
        }
    }
}

TEST_F(Obj3d, IsDrawnInAFrameInWhichThePhysicsLeftItOut)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Start();
    // The flag is set after the object has been loaded and placed, so this asks whether drawing
    // still uses its last position when the physics passes it by.
    Obj("a").SetGOFlagsBits(kGOFlag_PhysicSkipped, true);
    Draw();
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
}

// The same strip is skinned along two paths, by a palette and by weights per vertex, and both must
// give the same picture before and after the bend.
TEST_F(Obj3d, AStripBendsAtItsBoneByEitherKindOfSkinning)
{
    AddSkeleton();
    AddArm("gpu", kDWSkinning_Palette);
    AddArm("cpu", kDWSkinning_Weights);
    Add({.name = "left", .local = Place(-8)}, {.geometry = "gpu", .hierarchy = "bones"});
    Add({.name = "right", .local = Place(4)}, {.geometry = "cpu", .hierarchy = "bones"});
    Start();

    for (const auto& [name, fX] : {std::pair("left", -8.0f), {"right", 4.0f}}) {
        EXPECT_THAT(At(fX, 5.5f), IsRGB(255, 0, 0)) << name;
        Bend(Obj(name));
        Draw();
        EXPECT_THAT(At(fX, 1.0f), IsRGB(255, 0, 0)) << name;
        // The bend is a quarter turn about the elbow at height 3. The point at height 5.5 is 2.5
        // above the elbow, so it ends 2.5 to the side of it at height 3, while the part below, at
        // height 1, stays where it was.
        EXPECT_THAT(At(fX + 2.5f, 3.0f), IsRGB(255, 0, 0)) << name;
        EXPECT_THAT(At(fX, 5.5f), IsRGB(0, 0, 0)) << name;
        const BUSphere bounds = Obj(name).GetBoundingVolume();
        // The bounding sphere has to cover the bent strip and not just the rest pose. For the left
        // one the point tested is (-5, 2.5), near the end of the turned part; a sphere that left
        // it out could get the object culled while still in view.
        EXPECT_LE(Length(BUVector3(fX + 3, 2.5f, kDepth) - bounds.mOrigin), bounds.mfRadius);
    }
}

TEST_F(Obj3d, AMorphMovesByItsWeightBeforeTheBonesDo)
{
    AddSkeleton();
    // The square sits exactly on the elbow, at height 3, and is bound wholly to bone 1, so a bend
    // turns it about its own centre until a morph moves it away.
    const DWMesh rest = Square(0.5f).Move({0, 3, 0}).BindToBone(1);
    const DWGeomPrim prim = {.mesh = rest,
                             .layout = {.eSkinning = kDWSkinning_Weights},
                             .morphs = {DWMorphBetween(rest, DWMesh(rest).Move({0, 8, 0}))}};
    Add(DWGeometry("face", {.lods = {{{prim}}}, .materials = {Paint("red", kOpaqueRed)}}));
    Add({.name = "a", .local = Place(0)}, {.geometry = "face", .hierarchy = "bones"});
    Start();

    Obj("a").MorphSetWeight(0, 0.5f);
    Draw();
    // Half the weight of a shift of 8 lifts the square by 4, from height 3 to 7.
    EXPECT_THAT(At(0, 7), IsRGB(255, 0, 0));
    EXPECT_THAT(At(0, 3), IsRGB(0, 0, 0));
    Bend(Obj("a"));
    Draw();
    // Morphed first, the square is 4 above the elbow, and the quarter turn carries it 4 to the
    // side, to (4, 3). Were the bones applied first, the morph would still lift it straight up to
    // (0, 7).
    EXPECT_THAT(At(4, 3), IsRGB(255, 0, 0));
    Obj("a").MorphsReset();
    Draw();
    // Without the morph the centre lies on the elbow again, so the bend that is still in force
    // leaves it at (0, 3).
    EXPECT_THAT(At(0, 3), IsRGB(255, 0, 0));
}

TEST_F(Obj3d, AnInstanceAndWhatHangsOnItTakeTheSourcesPoseAndOutliveIt)
{
    AddSkeleton();
    AddArm("arm", kDWSkinning_Weights);
    // The twin is added before the source it names and has no geometry of its own, so what is
    // drawn at its place can only come from the link.
    Add({.name = "twin", .local = Place(4)}, {.instanceOf = "source"});
    Add({.name = "source", .local = Place(-8)}, {.geometry = "arm", .hierarchy = "bones"});
    // The place is relative to the elbow of the twin, hence the depth of 0. The elbow is at height
    // 3, so the ring starts at 3 + 6 = 9.
    Add({.name = "ring", .local = Place(0, 6, 0), .parent = "twin", .parentBone = "elbow"},
        {.geometry = "square"});
    Start();
    ASSERT_TRUE(Obj("twin").IsInstance());
    EXPECT_THAT(At(4, 9), IsRGB(255, 0, 0));

    Bend(Obj("source"));
    Bend(Obj("ring")); // It has no bones.
    for (const bool bSourceAlive : {true, false}) {
        if (!bSourceAlive)
            Obj("source").Kill();
        // The frames give the kill time to take effect and the poses time to reach the ring before
        // the picture is drawn.
        picture->RunFrames(3);
        Draw();
        EXPECT_EQ(Obj("twin").IsInstance(), bSourceAlive);
        EXPECT_THAT(At(-5.5f, 3), IsRGB(bSourceAlive ? 255 : 0, 0, 0));
        EXPECT_THAT(At(6.5f, 3), IsRGB(255, 0, 0));
        // The ring was 6 above the elbow of the twin at x = 4, so the quarter turn puts it at 4 +
        // 6 = 10, height 3. It must stay there after the source has died, which shows that the
        // twin kept the pose.
        EXPECT_THAT(At(10, 3), IsRGB(255, 0, 0));
        EXPECT_THAT(At(4, 9), IsRGB(0, 0, 0));
    }
}

TEST_F(Obj3d, ItsBodyHangsOnTheBonesThatItHasNowAndNotOnThoseItHad)
{
    const DWBodyPrim box = {.shape = DWShape::Box({1, 1, 1}), .uiBone = 1};
    // The collision box belongs to the skeleton and is tied to bone 1, the elbow. The body record
    // of the object lists no prims, so the single one found after loading comes from here.
    Add(DWHierarchy("boxed", {.bones = {{"shoulder"}, {"elbow", "shoulder", {0, 3, 0}}},
                              .collisionPrims = {{"box", box.Record()}}}));
    AddSkeleton();
    AddArm("arm", kDWSkinning_Weights);
    Add({.name = "source", .local = Place(-8)}, {.geometry = "arm", .hierarchy = "boxed"});
    Add({.name = "a", .local = Place(4), .chunks = {DWBody{}.Chunk()}},
        {.geometry = "arm", .hierarchy = "boxed"});
    Start();
    GO3dObj& obj = Obj("a");
    ASSERT_TRUE(obj.GetPhysic() && obj.GetPhysic()->mColModel.muiNbPrims == 1);
    const PSObjColPrim& prim = obj.GetPhysic()->mColModel.mpPrims[0];
    // The bone frames are fetched anew at each call because the changes below replace them.
    // Comparing addresses is what catches a prim still tied to a frame the object no longer uses,
    // even if both hold the same values.
    const auto onElbow = [&] {
        const std::span bones = obj.GetBoneFrames();
        return bones.size() == 2 && prim.GetParent() == &bones[1];
    };
    ASSERT_TRUE(onElbow());

    // Each of these replaces the frames of its bones; the physics reads them in the next frames.
    RZHierarchy* pBones = RZFromHandle<RZHierarchy>(
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_Hierarchy, DWNameCRC("bones")));
    ASSERT_TRUE(pBones);
    // The order matters: the object goes back to its own bones between two instancings, and the
    // last step gives it another skeleton while it is still an instance.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"instanced", [&] { obj.InstanciateFrom(&Obj("source")); }},
        {"on its own again", [&] { obj.Uninstanciate(); }},
        {"instanced again", [&] { obj.InstanciateFrom(&Obj("source")); }},
        {"given a skeleton", [&] { obj.SetOwnHierarchy(pBones); }}};
    for (const auto& [name, change] : changes) {
        change();
        picture->RunFrames(2);
        EXPECT_TRUE(onElbow()) << name;
    }
}

TEST_F(Obj3d, HalfFadedItIsBlendedOnceEvenWhereItCoversItself)
{
    // The farther layer comes first in the mesh, so plain blending would not reject it by depth
    // and both layers would show.
    const DWMesh layers = Square(3).Move({0, 0, 1}).Append(Square(3));
    Add(DWGeometry("layers", layers, Paint("red", kOpaqueRed)));
    Add(DWGeometry("wall", Square(8), Paint("green", kOpaqueGreen)));
    Add({.name = "ghost", .local = Place(0)}, {.geometry = "layers", .fOpacity = 0.5f});
    Add({.name = "wall", .local = Place(0, 0, 30)}, {.geometry = "wall"});
    Start();
    // One blend at a half gives half red and half green. Had both layers been blended in turn, the
    // red would be about 191 and the green about 64.
    EXPECT_THAT(At(0), IsRGB(127, 128, 0));
}

TEST_F(Obj3d, ACelShadedObjectFadesWithoutGrowingBrighter)
{
    // A grey surface under half a white ambient light, its ramp white: cel light 0.5. Faded to a
    // half over black, it keeps that light and only lets the black through.
    Add(DWPlainTexture("Ramp", {255, 255, 255, 255}));
    Add(DWPlainTexture("Grey", {100, 100, 100, 255}));
    const DWMaterial cel = {.name = "cel",
                            .stages = {{"Grey"}},
                            .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_CellShading,
                            .cellShadingRamp = "Ramp"};
    Add(DWGeometry("cel", Square(), {"cel", cel.Chunk()}));
    // The mask of the light and the light mask of the objects below share bit 1; without a common
    // bit the ambient light would not reach them.
    Add(DWGameObj{.name = "sky"}.Resource(
        DWLight{.uiFlags = kLightFlag_Ambient, .uiObjEffectMask = 1, .vColor = BUVector3(0.5f)}));
    for (const auto& [name, fX, fOpacity] :
         {std::tuple{"opaque", -2.0f, 1.0f}, {"fading", 2.0f, 0.5f}})
        Add({.name = name, .local = Place(fX)},
            {.geometry = "cel", .uiLightMask = 1, .fOpacity = fOpacity});
    Start();
    // Grey 100 times a light of 0.5 is 50, and half of that over black is 25. The last argument of
    // the matcher is the tolerance per channel.
    EXPECT_THAT(At(-2), IsRGB(50, 50, 50, 2));
    EXPECT_THAT(At(2), IsRGB(25, 25, 25, 2));
}

TEST_F(Obj3d, FadesOutOverHalfASecondBeyondItsFadeDistance)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square", .fFadeDistance = 100.0f});
    Start();
    picture->RunFrames(10); // Until the frame time has settled.
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));

    // Neither the object nor the camera moves. Lowering the distance from 100 to 1 puts the object
    // beyond it at once, and the fade then runs over time.
    Obj("a").m3dObjComponents.SetComponentValue(k3dObjComponent_FadeDistance, 1.0f);
    picture->RunFrames(6);
    Draw();
    // The opacity left is 1 - 6/15 = 0.6, and 0.6 * 255 = 153. The ten frames that follow make
    // sixteen in all, past the end of the fade.
    EXPECT_THAT(At(0), IsRGB(153, 0, 0, 2)); // Six of fifteen frames.
    picture->RunFrames(10);
    Draw();
    EXPECT_THAT(At(0), IsRGB(0, 0, 0));
}

TEST_F(Obj3d, ChoosesItsLODByDistanceAndItsMaterialByItsOwnOverrides)
{
    const DWGeomLOD fine = {{{.mesh = Square()}}};
    // The coarse level starts at 60 and uses material 1. As both levels have the same mesh, the
    // colour alone tells which one was chosen: red for fine, green for coarse.
    const DWGeomLOD coarse = {{{.mesh = Square(), .materials = {1}}}, 60.0f};
    Add(DWGeometry("tree",
                   {.lods = {fine, coarse},
                    .materials = {Paint("red", kOpaqueRed), Paint("green", kOpaqueGreen)}}));
    Add({.name = "near", .local = Place(-4)}, {.geometry = "tree"});
    Add({.name = "other", .local = Place(4)}, {.geometry = "tree"});
    Add({.name = "far", .local = Place(0, 0, 200)}, {.geometry = "tree"});
    Start();
    EXPECT_THAT(At(-4), IsRGB(255, 0, 0));
    EXPECT_THAT(At(0, 0, 200), IsRGB(0, 255, 0));

    // With the start of level 1 moved out to 900, a distance of 200 falls back into the fine
    // level, so the far tree turns red.
    Obj("far").GetSourceInfo().pfLODDistanceOverrides[1] = 900.0f;
    Obj("near").GetMaterialInfo(0, 0)->uiOverrideGeom = 1;
    Draw();
    EXPECT_THAT(At(0, 0, 200), IsRGB(255, 0, 0));
    EXPECT_THAT(At(-4), IsRGB(0, 255, 0));
    // All three objects share one geometry, so this one staying red shows that the override went
    // to the object and not to the shared data.
    EXPECT_THAT(At(4), IsRGB(255, 0, 0));

    Obj("other").GetMaterialInfo(0, 0)->SetEnabled(false);
    Draw();
    EXPECT_THAT(At(4), IsRGB(0, 0, 0));
    // An index that matches nothing gives null, so a caller has to check the result before using
    // it.
    EXPECT_EQ(Obj("other").GetMaterialInfo(2, 0), nullptr);
    EXPECT_EQ(Obj("other").GetMaterialInfo(0, 1), nullptr);
}

TEST_F(Obj3d, EachTakesTheLightsOfItsOwnMask)
{
    const DWMaterial chalk = {.name = "chalk", .stages = {{.uiFlags = kStageFlag_VertexColor}}};
    Add(DWGeometry("lit", Square(), {"chalk", chalk.Chunk()}, {.bColors = true}));
    // Light 1 is half red and light 2 half blue, and each has one object with the same mask, at x
    // = 4 and x = 8. If the masks were ignored, both objects would come out as (127, 0, 127).
    for (const auto& [uiMask, vColor] : {std::pair(1u, kvAxisX), {2u, kvAxisZ}}) {
        const std::string number = std::to_string(uiMask);
        Add(DWGameObj{.name = "light" + number}.Resource(DWLight{
            .uiFlags = kLightFlag_Ambient, .uiObjEffectMask = uiMask, .vColor = vColor * 0.5f}));
        Add({.name = number, .local = Place(4.0f * uiMask)},
            {.geometry = "lit", .uiLightMask = uiMask});
    }
    Start();
    EXPECT_THAT(At(4), IsRGB(127, 0, 0));
    EXPECT_THAT(At(8), IsRGB(0, 0, 127));
}

TEST_F(Obj3d, TenInALightGridKeepTheirOwnLightFrameAfterFrame)
{
    // Ten cells along x, each as bright as its place says, and a ball in each.
    const auto brightness = [](float fX) { return (fX + 11) / 32; };
    // The row is 20 wide with ten cells, so a cell is 2 wide and the balls at -9, -7 and so on to
    // 9 stand in the middle of theirs. The brightness runs from 2/32 at the first ball to 20/32 at
    // the last.
    Add(DWEnvironment("Place",
                      {DWLightGrids({{.name = "Row",
                                      .vCorner = {-10, -1, kDepth - 1},
                                      .vSize = {20, 2, 2},
                                      .lightAt =
                                          [&](const BUVector3& v) {
                                              return DWLightGrid::Even({0, brightness(v.x), 0})(v);
                                          },
                                      .cells = {10, 1, 1},
                                      .uiCompression = kCMLightGridCompression_Float}})}));
    const DWMaterial chalk = {.name = "chalk",
                              .uiFlags = kMaterialFlag_ZWrite | kMaterialFlag_NoLighting |
                                         kMaterialFlag_LightGrid};
    Add(DWGeometry("ball", DWMesh::Sphere(1, 32), {"chalk", chalk.Chunk()}));
    for (int i = 0; i < 10; ++i)
        Add({.name = "ball" + std::to_string(i), .local = Place(2.0f * i - 9)},
            {.geometry = "ball", .uiFlags = k3dObjFlag_LightGrid});
    Start();

    // As in the light grids' own test: half the light in six bits, read back and doubled, and a
    // little more where the normal leans away from the axis. Between frames, other users spoil
    // the frame's memory, where the bakes lie.
    for (int iFrame = 0; iFrame < 3; ++iFrame) {
        // The memory is rewound and filled with junk before each drawing, so a bake that was
        // merely kept from the frame before would show up as wrong light in the second or third
        // round.
        MMBuffer& frameMemory = gpGraphicsMgrPtr->mMEM2RenderBuf;
        frameMemory.Reset();
        constexpr u32 kSpoilt = 128 * 1024;
        std::memset(frameMemory.Get(kSpoilt), 0xA5, kSpoilt);
        Draw();
        for (float fX = -9; fX < 10; fX += 2) {
            // At x = 9 the brightness is 20/32, so the texel is 20; widened to eight bits it is 80
            // | 1 = 81, and doubled 162. Neighbouring balls lie about 16 apart, so a tolerance of
            // 4 cannot take one for another.
            const u32 uiTexel = BUFloatToInt<u32>(32 * brightness(fX));
            EXPECT_NEAR(At(fX, 0, kDepth - 1).g, 2 * (uiTexel << 2 | uiTexel >> 4), 4)
                << iFrame << ' ' << fX;
        }
    }
}

TEST_F(Obj3d, ALightGridLeavesTheDistortionOfItsMaterialAsItIs)
{
    // A distorting pane before the seam of a red wall and a green one, with a white light grid
    // about it, whose light is then about what it would be without one.
    DWResource push = DWPlainTexture("Push", {255, 255, 255, 255});
    push.bPreload = true;
    Add(push);
    // The grid reaches from (-4, 0, 18) to (0, 4, 22) and so holds the centre of the pane at (-2,
    // 2, 20), but not the walls at depth 30.
    Add(DWEnvironment(
        "Place",
        {DWLightGrids({{"White", {-4, 0, 18}, BUVector3(4), DWLightGrid::Even(BUVector3(1))}})}));
    // Each wall reaches 5 to either side of its centre, so -8 + 5 and 2 - 5 meet at x = -3. Seen
    // from the origin, that seam lines up with x = -3 * 20 / 30 = -2 at depth 20, right behind the
    // middle of the pane.
    for (const auto& [name, fX, uiColor] :
         {std::tuple{"left", -8.0f, kOpaqueRed}, {"right", 2.0f, kOpaqueGreen}}) {
        Add(DWGeometry(name, DWMesh::Quad(kvZero, kvAxisX * 5, kvAxisY * 5),
                       Paint(std::string(name) + "paint", uiColor)));
        Add({.name = name, .local = Place(fX, 0, 30)}, {.geometry = name});
    }
    const DWMaterial glass{.name = "glass",
                           .stages = {{.texture = "Push",
                                       .uiFlags = kStageFlag_Distortion,
                                       .fDistortionIndex = 40.0f}},
                           .uiFlags = kMaterialFlag_NoLighting | kMaterialFlag_ZWrite |
                                      kMaterialFlag_LightGrid};
    Add(DWGeometry("pane", Square(), {"glass", glass.Chunk()}));
    Add({.name = "pane", .local = Place(-2, 2, 20)},
        {.geometry = "pane", .uiFlags = k3dObjFlag_Distortion});
    Start();

    // Finds the first column, from the left, that is more green than red, in the row where the
    // given height and depth project. Black counts as not green, and a row without any green gives
    // 639. It reads the last picture drawn, so Draw has to come first.
    const auto seam = [&](float fY, float fZ) {
        const u32 y = BUFloatToInt<u32>(picture->Project(picture->Camera(), {0, fY, fZ}).y);
        u32 x = 0;
        while (x < 639 && image.At(x, y).g <= image.At(x, y).r)
            ++x;
        return int(x);
    };
    // The first row passes below the pane and shows the seam undisturbed; the second goes through
    // the pane. Both are measured without the light grid, as the reference for what follows.
    const int iWall = seam(-3, 30);
    const int iPlain = seam(2, 20);
    const GXColor plain = At(-2.5f, 2.5f, 20);
    EXPECT_GE(std::abs(iPlain - iWall), 3) << "the seam moves behind the pane";

    // The material has had its light grid flag from the start; setting the flag on the object is
    // the one change between the two pictures.
    Obj("pane").mui3dObjFlags |= k3dObjFlag_LightGrid;
    Draw();
    EXPECT_EQ(seam(-3, 30), iWall);
    EXPECT_NEAR(seam(2, 20), iPlain, 1);
    EXPECT_THAT(At(-2.5f, 2.5f, 20), IsColorNear(plain, 8));
}

TEST_F(Obj3d, TurnsItsAtAxisToTheCameraWhenAsked)
{
    // The negated x axis turns the front of the card away from the camera, so it is culled and the
    // first picture is black. It can only turn red by being turned round.
    Add(DWGeometry("card", DWMesh::Quad(kvZero, -kvAxisX, kvAxisY), Paint("red", kOpaqueRed)));
    Add({.name = "a", .local = Place(0)}, {.geometry = "card"});
    Start();
    EXPECT_THAT(At(0), IsRGB(0, 0, 0));
    Obj("a").SetFaceCamera(true);
    Draw();
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
}

TEST_F(Obj3d, FurtherSlotsAreDrawnUntilTheyAreEmptied)
{
    Add(DWGeometry("hat", Square().Move({0, 3, 0}), Paint("green", kOpaqueGreen)));
    Add({.name = "a", .local = Place(0)},
        {.geometry = "square", .auxGeometries = {"hat"}, .uiFlags = k3dObjFlag_Deferred});
    Start();
    GO3dObj& obj = Obj("a");
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
    EXPECT_THAT(At(0, 3), IsRGB(0, 255, 0));

    RZGeometry* pHat = obj.GetGeometry(1);
    // The hat already fills slot 1, and adding it a second time is refused with -1 instead of
    // taking another slot.
    EXPECT_EQ(obj.AddAuxGeometry(pHat), -1);
    // Slot 0 holds the main geometry of the object, which cannot be removed this way.
    EXPECT_FALSE(obj.RemoveAuxGeometry(0));
    EXPECT_TRUE(obj.RemoveAuxGeometry(1));
    picture->RunFrames(10);
    Draw();
    EXPECT_THAT(At(0, 3), IsRGB(0, 0, 0));

    EXPECT_EQ(obj.AddAuxGeometry(pHat), 1);
    // Putting the hat back in its slot does not mean that its data is ready, so the test waits
    // until it is loaded before it draws.
    ASSERT_TRUE(picture->RunUntil([&] { return pHat->IsResLoadedQuick(); }));
    Draw();
    EXPECT_THAT(At(0, 3), IsRGB(0, 255, 0));
}

TEST_F(Obj3d, ADomeStaysBehindWhatIsFartherThanItself)
{
    // The sphere is turned inside out to be seen from within. At a radius of 5 it is nearer than
    // the square, so drawn as a common object it hides it.
    Add(DWGeometry("sky", DWMesh::Sphere(5).TurnInsideOut(), Paint("green", kOpaqueGreen)));
    Add({.name = "sky"}, {.geometry = "sky"});
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Start();
    EXPECT_THAT(At(0), IsRGB(0, 255, 0));

    // The object gets the dome flag and is also entered with the graphics manager. Afterwards the
    // square shows in front, and the sphere still fills the picture beside it at x = 4.
    Obj("sky").mui3dObjFlags |= k3dObjFlag_Dome;
    gpGraphicsMgrPtr->AddDome(Obj("sky").GetHandle(), 0);
    Draw();
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
    EXPECT_THAT(At(4), IsRGB(0, 255, 0));
}

TEST_F(Obj3d, ComesAndGoesWithItsPackageWhichFailsIfTheRecordIsBad)
{
    // The first record is good, and each of the others breaks one thing, so a failed load points
    // at one rule. Record i goes into package i + 2.
    const DW3dObj records[] = {{.geometry = "square"},
                               {.geometry = "missing"},
                               {.geometry = "square", .hierarchy = "missing"},
                               {.auxGeometries = std::vector<std::string>(16)},
                               {.geometry = "square", .fOpacity = -1.0f}};
    for (u16 i = 0; i < std::size(records); ++i) {
        disc.AddPackage({u16(i + 2), "level" + std::to_string(i)})
            .Add(DWGameObj{.name = "a", .local = Place(0)}.Resource(records[i]));
    }
    Start();
    ASSERT_TRUE(picture->LoadPackage(2));
    picture->RunFrames(5);
    Draw();
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
    ASSERT_TRUE(picture->UnloadPackage(2));
    Draw();
    EXPECT_THAT(At(0), IsRGB(0, 0, 0));

    for (u32 i = 1; i < std::size(records); ++i)
        EXPECT_FALSE(picture->LoadPackage(i + 2)) << i;
}

/// A trail's record as a package stores it, with its offsets at (b, 0, 0) for point b.
DWChunk Trail(u16 uiVersion, u32 uiCRC, const std::vector<u32>& boneCRCs, u32 uiBoneCount = 0)
{
    DWBytes out;
    out.U32(kMTLoadFlag_Enabled).Text("trail", 32);
    if (uiVersion >= 3)
        out.U32(uiCRC);
    // The count is taken from the list unless another is passed, which lets a test write a count
    // that the record does not bear out. The record has room for four bones and four offsets
    // whatever the count; unused bones are zero.
    out.U32(0).U32(uiBoneCount ? uiBoneCount : boneCRCs.size());
    for (u32 i = 0; i < 4; ++i)
        out.U32(i < boneCRCs.size() ? boneCRCs[i] : 0);
    for (u32 i = 0; i < 4; ++i)
        out.F32(static_cast<float>(i)).F32(0).F32(0);
    out.F32(0.25f);
    return DWChunk(kCMChunkType_GO_MotionTrail, out).Version(uiVersion);
}

TEST_F(Obj3d, TakesItsMotionTrailsFromItsPackageUpToForty)
{
    AddSkeleton();
    // Two hand-made trails and forty numbered ones make 42, two more than an object keeps.
    std::vector<DWChunk> trails = {Trail(3, 0x1234, {DWNameCRC("elbow"), DWNameCRC("wrist")}),
                                   Trail(2, 0x5678, {DWNameCRC("shoulder")})};
    for (u32 i = 0; i < 40; ++i)
        trails.push_back(Trail(3, i, {}));
    Add({.name = "a", .local = Place(0), .chunks = trails},
        {.geometry = "square", .hierarchy = "bones"});
    Add({.name = "twin", .local = Place(4), .chunks = {Trail(3, 1, {})}}, {.instanceOf = "a"});
    disc.AddPackage({2, "bad"})
        .Add(DWGameObj{.name = "b", .chunks = {Trail(3, 1, {}, 5)}}.Resource(
            DW3dObj{.geometry = "square"}));
    disc.AddPackage({3, "more"})
        .Add(DWGameObj{.name = "c", .chunks = {Trail(3, 7, {})}}.Resource(
            DW3dObj{.geometry = "square", .hierarchy = "bones"}));
    Start();

    const std::span trailsOfA = Obj("a").GetMotionTrailLoadInfos();
    ASSERT_EQ(trailsOfA.size(), 40u);
    // A bone that is not found stands for the root; a record without a name has the CRC of none.
    EXPECT_EQ(std::tuple(trailsOfA[0].uiCRC, trailsOfA[0].uiBoneCount, trailsOfA[0].uiBonesId[0],
                         trailsOfA[0].uiBonesId[1], trailsOfA[0].fWidth),
              std::tuple(0x1234u, 2u, 1u, 0u, 0.25f));
    EXPECT_EQ(trailsOfA[0].BoneOffset[1].x, 1.0f);
    EXPECT_EQ(trailsOfA[0].uiRefMotionTrailRezID, kResourceHandleInvalid);
    EXPECT_EQ(std::tuple(trailsOfA[1].uiCRC, trailsOfA[1].uiBonesId[0], trailsOfA[1].fWidth),
              std::tuple(0xFFFFFFFFu, 0u, 0.25f));
    // The first forty records are kept, so the last is number 39. Two came before the numbered
    // ones, which makes its CRC 39 - 2 = 37.
    EXPECT_EQ(trailsOfA[39].uiCRC, 37u);
    // The twin has a trail record of its own, but as an instance it takes none from it and shows
    // those of its source.
    EXPECT_TRUE(Obj("twin").GetMotionTrailLoadInfos().empty());
    EXPECT_FALSE(picture->LoadPackage(2)); // Its trail has five points.

    // The object made its trails from the records, and the instance draws copies of them.
    const GRMotionTrailMgr& mgr = gpGraphicsMgrPtr->mMotionTrailMgr;
    const int iSlotOfA = GRMotionTrailMgr::GetSlotOf(Obj("a"));
    // The slot number is kept because the twin has none after it leaves its source, and the count
    // of that old slot is what shows that the copies are gone.
    const int iSlotOfTwin = GRMotionTrailMgr::GetSlotOf(Obj("twin"));
    ASSERT_NE(iSlotOfA, GRMotionTrailMgr::kNoSlot);
    ASSERT_NE(iSlotOfTwin, GRMotionTrailMgr::kNoSlot);
    EXPECT_EQ(mgr.GetMotionTrailCount(iSlotOfA), 40u);
    EXPECT_EQ(mgr.GetMotionTrailCount(iSlotOfTwin), 40u);
    EXPECT_TRUE(mgr.GetMotionTrail(iSlotOfTwin, 0)->IsCopy());
    EXPECT_FALSE(mgr.GetMotionTrail(iSlotOfA, 0)->IsCopy());

    // On its own again, the twin gives its copies and its slot back.
    Obj("twin").Uninstanciate();
    EXPECT_EQ(GRMotionTrailMgr::GetSlotOf(Obj("twin")), GRMotionTrailMgr::kNoSlot);
    EXPECT_EQ(mgr.GetMotionTrailCount(iSlotOfTwin), 0u);
    EXPECT_EQ(mgr.GetMotionTrailCount(iSlotOfA), 40u);

    // An object that ends with its package gives its slot back, for the next one to take.
    ASSERT_TRUE(picture->LoadPackage(3));
    const int iSlotOfC = GRMotionTrailMgr::GetSlotOf(Obj("c"));
    ASSERT_NE(iSlotOfC, GRMotionTrailMgr::kNoSlot);
    EXPECT_EQ(mgr.GetMotionTrailCount(iSlotOfC), 1u);
    ASSERT_TRUE(picture->UnloadPackage(3));
    EXPECT_EQ(mgr.GetMotionTrailCount(iSlotOfC), 0u);
    EXPECT_EQ(mgr.GetMotionTrails(iSlotOfC), nullptr);
}

TEST_F(Obj3d, ADistortingOneMovesThePictureBehindIt)
{
    // A red wall on the left and a green one on the right, and a pane of glass before their seam.
    Add(DWGeometry("red wall", Square(5), Paint("red", kOpaqueRed)));
    Add(DWGeometry("green wall", Square(5), Paint("green", kOpaqueGreen)));
    Add(DWPlainTexture("Push", {255, 255, 255, 255}));
    const DWMaterial glass{.name = "Glass",
                           .stages = {{.texture = "Push",
                                       .uiFlags = kStageFlag_Distortion,
                                       .fDistortionIndex = 20.0f}},
                           .uiFlags = kMaterialFlag_NoLighting | kMaterialFlag_ZWrite};
    Add(DWGeometry("pane", Square(), {"Glass", glass.Chunk()}));
    Add({.name = "left", .local = Place(-5)}, {.geometry = "red wall"});
    Add({.name = "right", .local = Place(5)}, {.geometry = "green wall"});
    Add({.name = "glass", .local = Place(0, 2, kDepth / 2)},
        {.geometry = "pane", .uiFlags = k3dObjFlag_Distortion});
    Start();

    // Gives the row of the picture in which a point lies, so the same picture can be read once
    // through the pane and once below it.
    const auto row = [&](const BUVector3& v) {
        return BUFloatToInt<u32>(TestPicture::Project(picture->Camera(), v).y);
    };
    const u32 uiThroughPane = row({0, 2, kDepth / 2});
    const int iSeen = int(FirstGreen(image, uiThroughPane));
    const int iSeam = int(FirstGreen(image, row({0, -2, kDepth})));
    // The walls meet at x = 0, in the middle of a picture 640 wide.
    EXPECT_NEAR(iSeam, 320, 1);
    EXPECT_LT(iSeen, int(TestPicture::kWidth)) << "the pane shows the green wall, not black";
    // Four columns left of the first green there must be red, so the edge found is the seam itself
    // and not the border of a black patch.
    EXPECT_GT(image.At(u32(iSeen) - 4, uiThroughPane).r, 128) << "and the red one left of it";
    EXPECT_GE(std::abs(iSeen - iSeam), 3) << "the seam moves behind the pane";
    EXPECT_LE(std::abs(iSeen - iSeam), 30);
}

} // namespace

TEST_F(Obj3d, AWholeOutlineStaysSolidWhileItsBodyFadesAndNeedsABodyToBeDrawn)
{
    DWMaterial inked = DWMaterial::Plain("inked", kOpaqueRed);
    inked.uiOutlineColor = kOpaqueGreen;
    const DWGeomPrim body = {.mesh = DWMesh::Box(BUVector3(1.0f))};
    // The shell is half as large again as the body, so at x = 1.25 only the outline is seen. The
    // second geometry has the shell alone, and nothing of it may be drawn.
    const DWGeomPrim shell = {.mesh = DWMesh::Box(BUVector3(1.5f)), .eKind = kDWPrim_Extrude};
    for (const auto& [name, prims] :
         {std::pair{"inked", std::vector{body, shell}}, {"shell", {shell}}})
        Add(DWGeometry(name,
                       {.lods = {{.prims = prims}}, .materials = {{"inked", inked.Chunk()}}}));
    Add({.name = "a", .local = Place(0)}, {.geometry = "inked", .fFadeDistance = 100.0f});
    Add({.name = "b", .local = Place(-5)}, {.geometry = "shell"});
    Start();
    picture->RunFrames(10);
    Draw();
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
    EXPECT_THAT(At(1.25f), IsRGB(0, 255, 0));
    EXPECT_THAT(At(-5), IsRGB(0, 0, 0)) << "an outline without a body";

    // At 0.6 the body lets through four tenths of the shell's inside behind it.
    Obj("a").m3dObjComponents.SetComponentValue(k3dObjComponent_FadeDistance, 1.0f);
    picture->RunFrames(6);
    Draw();
    // Six of the fifteen frames of the fade leave 0.6 of the red, 153, and let 0.4 of the green
    // through, 102. Beside the body the outline keeps its full 255.
    EXPECT_THAT(At(0), IsRGB(153, 102, 0, 2));
    EXPECT_THAT(At(1.25f), IsRGB(0, 255, 0));
}
