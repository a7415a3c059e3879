// The 3D objects as the logic drives them, through their table.

#include "API/API3dObj.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/wii/Render/PostEffects/GRHaloFlags.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Obj3dScene.h"
#include "Support/MathMatchers.h"
#include "Support/TestResource.h"

#include <algorithm>
#include <cfloat>
#include <functional>

namespace {

// Reads the global pointer afresh at each call and dereferences it unchecked, so the table has to
// exist by then. The tests in this group call it after Start() for that reason.
const API3dObj& API()
{
    return *gpAPI3dObj;
}

// Widens the scene fixture with a lookup by handle, since the table takes handles where the
// fixture gives out the objects themselves. A name has to belong to an object added before
// Start().
class Obj3dTable : public Obj3d {
protected:
    static GameObjHandle Handle(const std::string& name) { return Obj(name).GetHandle(); }
};

// Poses bone 1 of a two-bone arm in three ways (local matrix, world vectors, world matrix) and
// checks each one by the pixel where the tip of the forearm should land. The pose changes add up
// on the same object, so every step starts from what the previous one left, until the reset brings
// back the rest pose.
TEST_F(Obj3dTable, BendsAStripAtItsElbowAndReadsTheSkeletonBack)
{
    AddSkeleton();
    AddArm("arm", kDWSkinning_Weights);
    Add({.name = "arm", .local = Place(0)}, {.geometry = "arm", .hierarchy = "bones"});
    Add({.name = "plain", .local = Place(8)}, {.geometry = "square"});
    Start();
    const GameObjHandle hArm = Handle("arm");
    EXPECT_EQ(API().BoneGetNb(hArm, nullptr), 2);
    EXPECT_EQ(API().BoneGetNb(Handle("plain"), nullptr), 0);
    // A name is looked up by its CRC and gives the bone's index; a CRC that no bone has gives
    // kBoneIDNone, not index 0, which would be a real bone.
    EXPECT_EQ(API().FindBoneIndexFromCRC(hArm, nullptr, DWNameCRC("elbow")), 1u);
    EXPECT_EQ(API().FindBoneIndexFromCRC(hArm, nullptr, 0xFFFFFFFF), kBoneIDNone);
    // Bone 0 is the root and has no parent, and index 2 is one past the last bone. Both read as
    // kBoneIDNone, so the answer alone does not tell a root from an index out of range.
    for (const auto& [uiBone, uiParent] : {std::pair(0u, kBoneIDNone), {1u, 0u}, {2u, kBoneIDNone}})
        EXPECT_EQ(API().BoneGetParent(hArm, nullptr, uiBone), uiParent) << uiBone;

    // A quarter turn about z takes the forearm's y axis to +x: its tip at (0, 5.5) goes to
    // (2.5, 3), about the elbow at (0, 3).
    const BXMatrix3 quarterTurn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    // The rows of the matrix are the bone's right, up and at axes, so the second row (1, 0, 0) is
    // what turns the forearm to +x. The null position leaves the bone's translation alone, which
    // is why it turns about the elbow and does not jump to the origin.
    API().BoneSetLocalPosOri(hArm, nullptr, 1, &quarterTurn, nullptr);
    Draw();
    // The upper arm hangs on bone 0 and must stay where it was. The old place of the tip is
    // checked to be empty as well, so a strip that was stretched instead of bent would fail.
    EXPECT_THAT(At(0, 1), IsRGB(255, 0, 0));
    EXPECT_THAT(At(2.5f, 3), IsRGB(255, 0, 0));
    EXPECT_THAT(At(0, 5.5f), IsRGB(0, 0, 0));

    BUVector3 vUp, vTrans;
    // Null outputs are skipped, so a caller asks just for the vectors it wants. The up axis comes
    // back as the second row set above, and the translation is in world space: the elbow's height
    // of 3 with the depth at which the object stands.
    API().BoneGetWorldPos(hArm, nullptr, 1, nullptr, &vUp, nullptr, &vTrans);
    EXPECT_THAT(vUp, IsNear(kvAxisX));
    EXPECT_THAT(vTrans, IsNear(BUVector3(0, 3, kDepth)));

    // In the world the forearm now points along -x, the same in both forms.
    const BUVector3 vLeft = -kvAxisX;
    // The vectors are up, at and translation, and there is no parameter for right. With up = -x
    // and at = +z the forearm's tip goes 2.5 to the left of the elbow, to (-2.5, 3).
    API().BoneSetWorldPos(hArm, nullptr, 1, &vLeft, &kvAxisZ, nullptr);
    Draw();
    EXPECT_THAT(At(-2.5f, 3), IsRGB(255, 0, 0));
    EXPECT_THAT(At(2.5f, 3), IsRGB(0, 0, 0));
    // The matrix form carries a translation too, so the elbow's own world position has to be given
    // again or the forearm would leave the arm. The right axis is -y because up × at, here x × z,
    // is -y.
    const BXMatrix4 right = ToBXMatrix(BUMatrix(-kvAxisY, kvAxisX, kvAxisZ, {0, 3, kDepth}));
    API().BoneSetWorldTrans(hArm, nullptr, 1, &right);
    Draw();
    EXPECT_THAT(At(2.5f, 3), IsRGB(255, 0, 0));
    EXPECT_THAT(At(-2.5f, 3), IsRGB(0, 0, 0));

    // After a reset the tip is at (0, 5.5) again, so neither the local nor the world changes made
    // above remain.
    API().ResetHierarchy(hArm, nullptr, false);
    Draw();
    EXPECT_THAT(At(0, 5.5f), IsRGB(255, 0, 0));
}

// Each row of a matrix gives an axis by its direction and a scale by its length: rows of length 2,
// 3 and 4 must read back with those lengths. The local and the world setter are held to the same
// numbers, which works because bone 0 is at rest and neither turns nor scales its child.
TEST_F(Obj3dTable, ScalesABoneByTheLengthsOfTheRowsItIsGiven)
{
    AddSkeleton();
    AddArm("arm", kDWSkinning_Weights);
    Add({.name = "arm", .local = Place(0)}, {.geometry = "arm", .hierarchy = "bones"});
    Start();
    const GameObjHandle hArm = Handle("arm");
    const BXMatrix3 stretched = {{2, 0, 0, 0, 3, 0, 0, 0, 4}};
    for (const bool bWorld : {false, true}) {
        // With neither a matrix nor a position there is nothing to set, and the call has to accept
        // that. It comes first in each round, so the values read below come from the call that
        // follows it.
        API().BoneSetLocalPosOri(hArm, nullptr, 1, nullptr, nullptr); // Changes nothing.
        if (bWorld)
            API().BoneSetWorldPosOri(hArm, nullptr, 1, &stretched, nullptr);
        else
            API().BoneSetLocalPosOri(hArm, nullptr, 1, &stretched, nullptr);
        BUVector3 vRight, vUp, vAt, vTrans;
        // Reads the local form in both rounds, also after the world setter, so the second round
        // checks that a world pose is taken back into the parent's space. The translation there is
        // (0, 3, 0), the elbow relative to bone 0, without the object's depth.
        API().BoneGetLocalPos(hArm, nullptr, 1, &vRight, &vUp, &vAt, &vTrans);
        EXPECT_NEAR(Length(vRight), 2.0f, 1e-4f) << bWorld;
        EXPECT_THAT(vUp, IsNear(BUVector3(0, 3, 0))) << bWorld;
        EXPECT_THAT(vAt, IsNear(BUVector3(0, 0, 4))) << bWorld;
        EXPECT_THAT(vTrans, IsNear(BUVector3(0, 3, 0))) << bWorld;
        // Without this reset the second round would start with the scale of the first, and its
        // expectations would hold even if the world setter did nothing.
        API().ResetHierarchy(hArm, nullptr, true);
    }
}

// Two kinds of absence give two answers. An object that exists but has no such bone gives the axes
// of an identity matrix and a zero translation, while a handle to no object gives zero vectors
// throughout.
TEST_F(Obj3dTable, BonesThatDoNotExistReadAsRestOrZero)
{
    Add({.name = "plain", .local = Place(8)}, {.geometry = "square"});
    Start();
    // Sevens match neither the rest pose nor zero, so an output that a call failed to write would
    // show up in the checks.
    const BUVector3 vUntouched = {7, 7, 7};
    BUVector3 vRight = vUntouched, vUp = vUntouched, vTrans = vUntouched;
    // The object stands at x = 8, yet the translation expected is zero: a missing bone does not
    // fall back on the position of the object.
    API().BoneGetWorldPos(Handle("plain"), nullptr, 0, nullptr, &vUp, nullptr, &vTrans);
    EXPECT_THAT(vUp, IsNear(kvAxisY));
    EXPECT_THAT(vTrans, IsNear(kvZero));
    API().BoneGetLocalPos(kGameObjHandleInvalid, nullptr, 0, &vRight, &vUp, nullptr, nullptr);
    EXPECT_THAT(vRight, IsNear(kvZero));
    EXPECT_THAT(vUp, IsNear(kvZero));
    EXPECT_THAT(vTrans, IsNear(kvZero)); // Left where the first call put it.
}

// Builds the chain upper, lower, ring and then tries to close it into a loop. A parent chain with
// a loop in it would have no end for code that climbs it, so such a request must leave the links
// as they are.
TEST_F(Obj3dTable, HangsAChildOnABoneButNeverAnObjectUnderItself)
{
    AddSkeleton();
    AddArm("arm", kDWSkinning_Weights);
    for (const char* name : {"upper", "lower"})
        Add({.name = name, .local = Place(0)}, {.geometry = "arm", .hierarchy = "bones"});
    Add({.name = "ring", .local = Place(8)}, {.geometry = "square"});
    Start();
    const GameObjHandle hUpper = Handle("upper"), hLower = Handle("lower");
    // The parent comes first, then the child, and the last argument is the bone of the parent on
    // which the child hangs. The first link uses bone 1 so that the bone stored can be told from a
    // default of 0.
    API().AddChild(hUpper, nullptr, hLower, nullptr, 1);
    API().AddChild(hLower, nullptr, Handle("ring"), nullptr, 0);
    ASSERT_EQ(Obj("lower").GetParent(), &Obj("upper"));
    EXPECT_EQ(Obj("lower").GetParentBone(), 1u);
    ASSERT_EQ(Obj("ring").GetParent(), &Obj("lower"));

    // Neither an ancestor nor the object itself can go below it.
    API().AddChild(hLower, nullptr, hUpper, nullptr, 0);
    // The ring is a grandchild of "upper", so looking at the direct parent alone would not be
    // enough to refuse this; the whole chain above the new parent counts.
    API().AddChild(Handle("ring"), nullptr, hUpper, nullptr, 0);
    API().AddChild(hUpper, nullptr, hUpper, nullptr, 0);
    // The refused calls must also not detach anything: "upper" stays without a parent, and the two
    // links made earlier are unchanged.
    EXPECT_EQ(Obj("upper").GetParent(), nullptr);
    EXPECT_EQ(Obj("lower").GetParent(), &Obj("upper"));
    EXPECT_EQ(Obj("ring").GetParent(), &Obj("lower"));
}

// Sets the mask to 0 and back twice, so that restoring is shown to work more than once. Each round
// draws before it asks, and compares the pixel, the mask read back and the visibility for the same
// frame.
TEST_F(Obj3dTable, ACameraMaskOfZeroTakesAnObjectAwayUntilItIsRestored)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Start();
    const GameObjHandle hObj = Handle("a");
    // The list ends with 0xF on purpose: the questions after the loop need an object that is
    // visible again.
    for (const u32 uiMask : {0u, 0xFu, 0u, 0xFu}) {
        API().SetRenderCamMask(hObj, nullptr, uiMask);
        Draw();
        EXPECT_EQ(API().GetRenderCamMask(hObj, nullptr), uiMask);
        EXPECT_THAT(At(0), IsRGB(uiMask ? 255 : 0, 0, 0)) << uiMask;
        EXPECT_EQ(API().IsVisible(hObj, nullptr), uiMask != 0) << uiMask;
    }
    EXPECT_TRUE(API().IsVisibleInCam(hObj, nullptr, picture->Camera().GetHandle(), nullptr));
    // The object's own handle is valid but does not belong to a camera, and the answer is then
    // simply no.
    EXPECT_FALSE(API().IsVisibleInCam(hObj, nullptr, hObj, nullptr));
    // One camera sees it: the nearest that looks its way is the nearest that sees it.
    EXPECT_LT(API().GetCamDistance(hObj, nullptr), kDepth);
    EXPECT_EQ(API().GetCamDistance(hObj, nullptr), API().GetVisibleCamDistance(hObj, nullptr));
}

// Two cameras carry the same mask while looking in opposite directions. An answer worked out from
// the mask alone would be the same for both, so the table has to keep the result of each camera
// apart.
TEST_F(Obj3dTable, EachMainCameraAnswersForItselfThoughTheyShareOneMask)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Start();
    const GameObjHandle hObj = Handle("a");
    GOCamera& away = picture->AddCamera();
    // The camera stands at the origin and looks towards -z, away from the object, which is at
    // positive depth.
    TestPicture::Place(away, kvZero, {0, 0, -kDepth});
    // The spare camera is created but never handed to the camera manager for rendering, so it has
    // to answer no for a different reason than the one that looks away.
    GOCamera& spare = picture->AddCamera();
    gpCameraMgrPtr->SetRenderCam(&away, 1);
    // The rest of the test rests on this: if the masks differed, the checks below could pass by
    // comparing masks. Hence an assertion that stops the test.
    ASSERT_EQ(away.muiRenderCamMask, picture->Camera().muiRenderCamMask);
    Draw();

    EXPECT_TRUE(API().IsVisible(hObj, nullptr));
    EXPECT_TRUE(API().IsVisibleInCam(hObj, nullptr, picture->Camera().GetHandle(), nullptr));
    EXPECT_FALSE(API().IsVisibleInCam(hObj, nullptr, away.GetHandle(), nullptr));
    EXPECT_FALSE(API().IsVisibleInCam(hObj, nullptr, spare.GetHandle(), nullptr));

    // Turned round, the second camera sees it as well.
    TestPicture::Place(away, kvZero, {0, 0, kDepth});
    // A new frame has to be drawn after the camera is turned, because the question concerns what
    // the camera saw when drawing and not where it points at the moment.
    Draw();
    EXPECT_TRUE(API().IsVisibleInCam(hObj, nullptr, away.GetHandle(), nullptr));
}

// The manager's list depends on two conditions, the halo flag and being registered in the world.
// The test changes them in different orders, since either one may be the last to become true.
TEST_F(Obj3dTable, IsInTheHaloListWhileItHasAHaloAndIsInTheWorld)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Start();
    GO3dObj& obj = Obj("a");
    // Counts entries instead of searching for one, so an object that was entered twice would give
    // 2 and fail the check for 1.
    const auto listed = [&] {
        const auto& list = gpGraphicsMgrPtr->mHaloedObjArray;
        return std::count(list.begin(), list.end(), &obj);
    };
    // Changes the registration, draws a frame and then asserts that the change has taken place. A
    // failed assertion in here leaves just the lambda, so the test itself would go on.
    const auto setRegistered = [&](bool bRegistered) {
        bRegistered ? obj.Activate(0) : obj.DeActivate(0);
        Draw();
        ASSERT_EQ(obj.IsGORegistered(), bRegistered);
    };

    setRegistered(false);
    API().SetHaloParams(Handle("a"), nullptr, {.bCastHalo = true});
    // The flag is stored on the object even though it is out of the world. It is what entering the
    // world later goes by.
    ASSERT_TRUE(obj.mui3dObjFlags & k3dObjFlag_CastHalo);
    EXPECT_EQ(listed(), 0) << "set while out of the world";
    setRegistered(true);
    EXPECT_EQ(listed(), 1) << "entering the world brings it in";
    setRegistered(false);
    EXPECT_EQ(listed(), 0) << "leaving takes it out";
    setRegistered(true);
    // Default parameters cast no halo. The object then leaves and enters once more before the list
    // is checked, which covers the entry without the flag as well as the removal.
    API().SetHaloParams(Handle("a"), nullptr, {});
    setRegistered(false);
    setRegistered(true);
    EXPECT_EQ(listed(), 0) << "without a halo it stays out";
}

// Shows that opacity applies to the object as a whole, not to each of its surfaces, and that
// values outside 0 to 1 are clamped when they are set.
TEST_F(Obj3dTable, HalfFadedItIsBlendedOnceAndOpacityStaysWithinZeroAndOne)
{
    // Two parallel squares, one a unit behind the other. If both were blended at one half, the
    // pixel would be about (191, 64, 0); a single blend gives (127, 128, 0).
    const DWMesh layers = Square(3).Move({0, 0, 1}).Append(Square(3));
    Add(DWGeometry("layers", layers, Paint("red", kOpaqueRed)));
    Add(DWGeometry("wall", Square(8), Paint("green", kOpaqueGreen)));
    Add({.name = "ghost", .local = Place(0)}, {.geometry = "layers"});
    Add({.name = "wall", .local = Place(0, 0, 30)}, {.geometry = "wall"});
    Start();
    const GameObjHandle hGhost = Handle("ghost");
    API().SetObjectOpacity(hGhost, nullptr, 0.5f);
    Draw();
    // Half of the red over half of the green, whatever lies behind it of itself.
    EXPECT_THAT(At(0), IsRGB(127, 128, 0));

    API().SetObjectOpacity(hGhost, nullptr, -1.0f);
    // -1 is read back as 0 and 1.5 as 1. Full opacity is the default, so reaching it removes the
    // component rather than storing a 1, and the object is drawn as an opaque one again.
    EXPECT_EQ(API().GetObjectOpacity(hGhost, nullptr), 0.0f);
    API().SetObjectOpacity(hGhost, nullptr, 1.5f);
    EXPECT_EQ(API().GetObjectOpacity(hGhost, nullptr), 1.0f);
    EXPECT_FALSE(Obj("ghost").m3dObjComponents.HasComponent(k3dObjComponent_Opacity));
    Draw();
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
}

// Turns two squares into instances of a posed arm, then releases one of them. It checks which data
// an instance borrows, geometry and pose, and which stays its own, the LOD distance overrides.
TEST_F(Obj3dTable, AnInstanceShowsItsSourcesPoseAndKeepsItsLODOverridesToItself)
{
    AddSkeleton();
    AddArm("arm", kDWSkinning_Weights);
    Add({.name = "source", .local = Place(-8)}, {.geometry = "arm", .hierarchy = "bones"});
    Add({.name = "twin", .local = Place(4)}, {.geometry = "square"});
    Add({.name = "other", .local = Place(12)}, {.geometry = "square"});
    Start();
    const GameObjHandle hSource = Handle("source"), hTwin = Handle("twin");
    const BUVector3 vAlongX = kvAxisX;
    // The forearm is turned to +x before instancing, so an instance that merely took over the
    // geometry in its rest pose would fail the pixel checks.
    API().BoneSetLocalPos(hSource, nullptr, 1, &vAlongX, &kvAxisZ, nullptr);
    GetObjParams all;
    API().InstanciateFrom(kGameObjHandleGetAll, &all, hSource, nullptr); // Not the source itself.
    Draw();
    for (const char* name : {"twin", "other"})
        EXPECT_EQ(API().GetInstanceType(Handle(name), nullptr), kObj3DInstanceType_Instance);
    EXPECT_EQ(API().GetInstanceType(hSource, nullptr), kObj3DInstanceType_Source);
    // The twin stands at x = 4, so the tip of its forearm is at 4 + 2.5 = 6.5, at the elbow's
    // height of 3. The place of the tip at rest, (4, 5.5), has to be empty.
    EXPECT_THAT(At(6.5f, 3), IsRGB(255, 0, 0));
    EXPECT_THAT(At(4, 5.5f), IsRGB(0, 0, 0));

    API().SetLODDistanceOverride(hTwin, nullptr, 1, 900.0f);
    // -1 stands for no override. The value given to the instance must not reach the source, or
    // every other object showing that source would change its LOD distances too.
    EXPECT_EQ(Obj("source").GetSourceInfo().pfLODDistanceOverrides[1], -1.0f);

    API().Uninstanciate(hTwin, nullptr);
    Draw();
    EXPECT_EQ(API().GetInstanceType(hTwin, nullptr), kObj3DInstanceType_None);
    EXPECT_THAT(At(6.5f, 3), IsRGB(255, 0, 0)); // It keeps the pose it showed.
    // The pointer is taken after the release, when the twin has its own source data again. It is
    // read after the later calls without being fetched anew, so it also shows that they write in
    // place.
    const float* pfOverrides = Obj("twin").GetSourceInfo().pfLODDistanceOverrides;
    API().SetLODDistanceOverride(hTwin, nullptr, 1, 900.0f);
    API().SetLODDistanceOverride(hTwin, nullptr, 4, 900.0f);
    EXPECT_EQ(pfOverrides[1], 900.0f);
    API().ClearLODDistanceOverrides(hTwin, nullptr);
    EXPECT_EQ(pfOverrides[1], -1.0f);
}

// Goes through settings that are stored and read back, with attention to the values that mean
// "none" or "default", and to setters that affect one another.
TEST_F(Obj3dTable, SetsAndReadsDistancesFlagsAndMasks)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Start();
    const GameObjHandle h = Handle("a");
    API().SetFadeAndClipDistance(h, nullptr, 40.0f, 50.0f);
    EXPECT_EQ(API().GetFadeDistance(h, nullptr), 40.0f);
    EXPECT_EQ(API().GetClipDistance(h, nullptr), 50.0f);
    // Zero means no limit and not a distance of zero: both values come back as FLT_MAX.
    API().SetFadeAndClipDistance(h, nullptr, 0.0f, 0.0f);
    EXPECT_EQ(API().GetClipDistance(h, nullptr), FLT_MAX);
    EXPECT_EQ(API().GetFadeDistance(h, nullptr), FLT_MAX);
    API().SetClipDistance(h, nullptr, 10.0f);
    Draw();
    EXPECT_THAT(At(0), IsRGB(0, 0, 0));
    // Setting the clip distance alone pulls the fade distance down with it, from FLT_MAX to 10, so
    // the fade is never reported as starting behind the point where the object is already gone.
    EXPECT_EQ(API().GetFadeDistance(h, nullptr), 10.0f);

    API().AddLightEffectMask(h, nullptr, 0x4);
    // Setting replaces the mask, adding and removing change single bits: 0x3, then 0x3 | 0x4 =
    // 0x7, then without 0x1 it is 0x6. The first addition leaves no trace because this call
    // overwrites it.
    API().SetLightEffectMask(h, nullptr, 0x3);
    API().AddLightEffectMask(h, nullptr, 0x4);
    API().RemoveLightEffectMask(h, nullptr, 0x1);
    EXPECT_EQ(API().GetLightEffectMask(h, nullptr), 0x6u);

    // Setters and getters that share one signature, held as plain function pointers so that one
    // loop can test them. A further on/off setting needs just another pair here.
    const std::pair<void (*)(GameObjHandle, GetObjParams*, bool),
                    bool (*)(GameObjHandle, GetObjParams*)>
        flags[] = {{API().SetRenderHeat, API().GetRenderHeat},
                   {API().SetObjectLightGridEnable, API().GetObjectLightGridEnable},
                   {API().SetObjectProbeSetEnable, API().GetObjectProbeSetEnable},
                   {API().SetAccurateBSphereComputation, API().IsAccurateBSphereComputation}};
    for (u32 i = 0; i < std::size(flags); ++i) {
        // On, off and on again shows a change in both directions whatever the flag's initial value
        // is.
        for (const bool bOn : {true, false, true}) {
            flags[i].first(h, nullptr, bOn);
            EXPECT_EQ(flags[i].second(h, nullptr), bOn) << i;
        }
    }
    API().SetObjectSoftBodyInterpolation(h, nullptr, 0.0f);
    EXPECT_EQ(API().GetObjectSoftBodyInterpolation(h, nullptr), 0.0f);
    API().SetObjectSoftBodyInterpolation(h, nullptr, 1.0f);
    // An interpolation of 1 is the default and is kept as the absence of the component, while 0 is
    // a real value that has to be stored.
    EXPECT_FALSE(Obj("a").m3dObjComponents.HasComponent(k3dObjComponent_SoftBodyInterpolation));
    API().MaterialAnimSetEnableUpdateFrequency(h, nullptr, false);
    // The flag has the opposite sense of the call: disabling the update frequency sets it.
    EXPECT_TRUE(Obj("a").mui3dObjFlags & k3dObjFlag_NoMatAnimUpdateFrequency);
}

// Covers the tint, which is kept as four bytes, and then swapping and disabling materials. The
// three squares at x = 0, 3 and 6 use materials 0, 1 and 2, so a pixel tells which material is in
// effect at which place.
TEST_F(Obj3dTable, TintsWithClampedBytesAndSwitchesMaterialsOffAndOver)
{
    Add(DWGeometry("pair", {.lods = {{{{.mesh = Square(), .materials = {0}},
                                       {.mesh = Square().Move({3, 0, 0}), .materials = {1}},
                                       {.mesh = Square().Move({6, 0, 0}), .materials = {2}}}}},
                            .materials = {Paint("red", kOpaqueRed), Paint("green", kOpaqueGreen),
                                          Paint("glass", 0x0000FF80)}}));
    Add({.name = "a", .local = Place(0)}, {.geometry = "pair"});
    Start();
    const GameObjHandle h = Handle("a");
    // Each component c below 1 gives the byte floor(256 c); what lies outside is clamped.
    const std::pair<BUVector4, CMRGBA> colors[] = {{{0.5f, 1.0f, 0.25f, 1.0f}, {128, 255, 64, 255}},
                                                   {{-0.5f, 2.0f, 0.999f, 0.1f}, {0, 255, 255, 25}},
                                                   {{1.0f, 1.0f, 1.0f, 0.0f}, {0, 0, 0, 0}}};
    // For example 0.999 gives floor(255.74) = 255 and 0.1 gives floor(25.6) = 25. The value read
    // back is the byte divided by 255, so it may differ slightly from the one set.
    for (const auto& [vColor, expected] : colors) {
        API().MaterialSetColor(h, nullptr, vColor);
        BUVector4 vRead;
        API().MaterialGetColor(h, nullptr, vRead);
        const BUVector4 vExpected =
            BUVector4(expected.r, expected.g, expected.b, expected.a) / 255.0f;
        EXPECT_THAT(vRead, IsNear(vExpected)) << vColor.x;
    }
    // The last colour in the list has alpha 0, which removes the tint altogether; that is also why
    // it reads back as four zeros although its red, green and blue were 1. This check depends on
    // that entry staying last.
    EXPECT_FALSE(Obj("a").m3dObjComponents.HasComponent(k3dObjComponent_MaterialColor));

    const u32 uiGreen = API().FindMaterialIndexFromCRC(h, nullptr, DWNameCRC("green"));
    EXPECT_EQ(uiGreen, 1u);
    EXPECT_EQ(API().MaterialGetCount(h, nullptr), 3u);
    // From here material 0 is shown as green. Material 1 is then disabled, yet the first square
    // stays green: switching off goes by the material a primitive was built with, not by the one
    // swapped in.
    API().MaterialSwap(h, nullptr, 0, uiGreen);
    API().MaterialSwap(h, nullptr, 1, 2); // An opaque one never turns into glass.
    API().MaterialSetEnable(h, nullptr, uiGreen, false);
    Draw();
    EXPECT_THAT(At(0), IsRGB(0, 255, 0));
    EXPECT_THAT(At(3), IsRGB(0, 0, 0));

    float fAlpha = 0, fIndex = 0;
    bool bFull = false;
    // Index 2 is the last of three materials. Index 3 is one past the end, for which the
    // distortion getter returns false and the name getter returns null.
    API().MaterialSetDistortion(h, nullptr, 2, 0.25f, 3.0f, true);
    ASSERT_TRUE(API().MaterialGetDistortion(h, nullptr, 2, fAlpha, fIndex, bFull));
    EXPECT_EQ(std::tuple(fAlpha, fIndex, bFull), std::tuple(0.25f, 3.0f, true));
    EXPECT_FALSE(API().MaterialGetDistortion(h, nullptr, 3, fAlpha, fIndex, bFull));
    EXPECT_STREQ(API().MaterialGetName(h, nullptr, 2), "");
    EXPECT_EQ(API().MaterialGetName(h, nullptr, 3), nullptr);
}

// A swap needs to know whether the two materials are both opaque. If the rim light's additive
// stage were taken for an ordinary one, this material would count as blended and the swap would be
// refused, as it is for the glass above.
TEST_F(Obj3dTable, AMaterialWithOnlyARimLightIsOpaqueForASwap)
{
    // Its one stored stage is the rim light's, which blends; it has no ordinary stage.
    DWMaterial rim = DWMaterial::Plain("rim", kOpaqueGreen);
    rim.uiFlags |= kMaterialFlag_RimLight;
    // Replaces the stages that Plain() made, so the blending stage is the only one left.
    rim.stages = {{.eBlend = kCMStageBlend_Add}};
    Add(DWGeometry("pair", {.lods = {{{{.mesh = Square(), .materials = {0}},
                                       {.mesh = Square().Move({3, 0, 0}), .materials = {1}}}}},
                            .materials = {Paint("red", kOpaqueRed), {"rim", rim.Chunk()}}}));
    Add({.name = "a", .local = Place(0)}, {.geometry = "pair"});
    Start();
    API().MaterialSwap(Handle("a"), nullptr, 0, 1);
    // Material 0 now records that it is overridden by material 1, which shows that the swap was
    // accepted.
    EXPECT_EQ(Obj("a").GetMaterialInfo(0, 0)->uiOverrideGeom, 1u);
}

// Feeds the table wrong slots, indices, resource types and objects, and checks that each call
// answers with a neutral value and leaves its outputs and the object as they were. The geometry
// has two LODs, one material and one sub-model, so small indices are already out of range.
TEST_F(Obj3dTable, ABadSlotIndexOrResourceGivesTheNeutralValue)
{
    AddSkeleton();
    Add(DWGeometry("hat", Square().Move({0, 3, 0}), Paint("green", kOpaqueGreen)));
    Add(DWGeometry(
        "holder",
        {.lods = {{{{.mesh = Square()}}}, {{{.mesh = Square()}}, 50.0f}},
         .materials = {Paint("red", kOpaqueRed)},
         .subModels = {{.geometry = "hat", .matrix = Place(1, 2, 3), .uiFlags = 0x80000009}}}));
    Add({.name = "a", .local = Place(0)}, {.geometry = "holder", .auxGeometries = {""}});
    Start();
    const GameObjHandle h = Handle("a");
    const ResourceHandle hHolder = ResourceHandleOf(kCMResourceType_Geometry, "holder");
    const ResourceHandle hBones = ResourceHandleOf(kCMResourceType_Hierarchy, "bones");
    const ResourceHandle hHat = ResourceHandleOf(kCMResourceType_Geometry, "hat");
    // Taken before any call is made with this resource, and compared near the end, to show that
    // the calls which reject it do not keep a reference to it.
    const s32 iBonesUsage = RZFromHandle(hBones)->miRefCount;

    // Slot 1 exists but holds nothing yet, slot 9 does not exist at all, and both give the invalid
    // handle.
    EXPECT_EQ(API().GetGeometryByGeom(h, nullptr, 1), kResourceHandleInvalid);
    EXPECT_EQ(API().GetGeometryByGeom(h, nullptr, 9), kResourceHandleInvalid);
    EXPECT_EQ(API().GetNbLODsByGeom(h, nullptr, 9), 0u);
    EXPECT_EQ(API().GetNbLODs(h, nullptr), 2u);
    // A hierarchy is a valid resource of the wrong type, and an invalid handle is no resource.
    // Neither may take up the slot, which the hat needs further down.
    EXPECT_EQ(API().AddAuxGeometry(h, nullptr, hBones), -1);
    EXPECT_EQ(API().AddAuxGeometry(h, nullptr, kResourceHandleInvalid), -1);
    // Slot 0 is the main geometry and cannot be removed as an auxiliary one. Slot 1 is refused for
    // now because it is empty; the same call succeeds once the hat is in it.
    EXPECT_FALSE(API().RemoveAuxGeometry(h, nullptr, 0));
    EXPECT_FALSE(API().RemoveAuxGeometry(h, nullptr, 1));
    // The result is the slot that was filled, counted with the main geometry as 0, so the first
    // auxiliary geometry is 1.
    EXPECT_EQ(API().AddAuxGeometry(h, nullptr, hHat), 1);
    EXPECT_EQ(API().AddAuxGeometry(h, nullptr, hHat), -1); // No slot is left.
    EXPECT_EQ(API().GetGeometryByGeom(h, nullptr, 1), hHat);
    EXPECT_TRUE(API().RemoveAuxGeometry(h, nullptr, 1));

    // Sub-models: only one that the geometry has is an answer.
    EXPECT_EQ(API().GetNbSubModel(hHolder), 1u);
    EXPECT_EQ(API().GetNbSubModel(hBones), 0u);
    SubModelInfo info;
    info.uiFlags = SubModelFlags_e(77); // Bits that only the caller gives a meaning.
    // The three failing calls (an index past the end, a wrong type, an invalid handle) leave the
    // 77 in the record, which a caller may therefore fill with defaults beforehand.
    EXPECT_FALSE(API().GetSubModelInfo(hHolder, 1, info));
    EXPECT_FALSE(API().GetSubModelInfo(hBones, 0, info));
    EXPECT_FALSE(API().GetSubModelInfo(kResourceHandleInvalid, 0, info));
    EXPECT_EQ(info.uiFlags, 77u);
    info.uiSizeof = 64; // An older record keeps its header and flags.
    // The size in the record tells the call how much the caller's version of it can hold. With 64
    // the name and the translation are filled in while the size and flags stay the caller's; the
    // full-sized record below receives the flags as well.
    ASSERT_TRUE(API().GetSubModelInfo(hHolder, 0, info));
    EXPECT_EQ(std::tuple(info.uiSizeof, info.uiFlags, info.uiGeoCRC),
              std::tuple(64u, 77u, DWNameCRC("hat")));
    EXPECT_THAT(info.Trans, IsNear(BUVector3(1, 2, 3)));
    SubModelInfo full;
    ASSERT_TRUE(API().GetSubModelInfo(hHolder, 0, full));
    EXPECT_EQ(full.uiFlags, SubModelFlags_e(0x80000009)); // The file's bits, none lost.

    // The geometry has LODs 0 and 1, so setting LOD 2 is ignored and its entry stays 0, while LOD
    // 1 goes from 50 to 70.
    API().SetGeometryLODDistance(hHolder, 2, 10.0f);
    API().SetGeometryLODDistance(hHolder, 1, 70.0f);
    EXPECT_EQ(RZFromHandle<RZGeometry>(hHolder)->mfLODDistances[1], 70.0f);
    EXPECT_EQ(RZFromHandle<RZGeometry>(hHolder)->mfLODDistances[2], 0.0f);

    // Materials, animations and the rest.
    EXPECT_EQ(API().FindMaterialIndexFromCRC(h, nullptr, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(API().FindMaterialAnimHandleFromCRC(h, nullptr, 1, DWNameCRC("x")),
              kMaterialAnimHandleInvalid);
    EXPECT_EQ(API().MaterialAnimGetTime(h, nullptr, 0), 0.0f);
    EXPECT_EQ(API().MaterialAnimGetCount(h, nullptr, 5), 0u);
    // The handle is put together from the two numbers alone, 3 in the upper 16 bits and 2 in the
    // lower, so it needs no object and even an invalid one gives 0x30002.
    EXPECT_EQ(API().MaterialAnimGetHandle(kGameObjHandleInvalid, nullptr, 3, 2), 0x30002u);
    EXPECT_EQ(API().GetColorKeyIndex(h, nullptr, 0), -1.0f);
    EXPECT_FALSE(API().HasColorKey(h, nullptr));
    EXPECT_EQ(API().FindConstraintGroupIndexFromCRC(h, nullptr, 1), 0xFFFFFFFFu);
    EXPECT_EQ(API().GetHierarchy(h, nullptr), kResourceHandleInvalid);
    // The neutral values for a missing object are not all zero: one geometry, full opacity, and
    // the greatest possible distance from a camera.
    EXPECT_EQ(API().GetGeomCount(kGameObjHandleInvalid, nullptr), 1u);
    EXPECT_EQ(API().GetZPriority(kGameObjHandleInvalid, nullptr), 0);
    EXPECT_EQ(API().GetObjectOpacity(kGameObjHandleInvalid, nullptr), 1.0f);
    EXPECT_EQ(API().GetCamDistance(kGameObjHandleInvalid, nullptr), FLT_MAX);
    EXPECT_EQ(API().GetInstanceType(kGameObjHandleInvalid, nullptr), kObj3DInstanceType_None);
    // The object has no such parameters, so the structure keeps what the caller put in, here 0.5.
    SeeThroughEnvParams seeThrough{.fBaseOpacity = 0.5f};
    API().GetSeeThroughEnvParams(h, nullptr, seeThrough);
    EXPECT_EQ(seeThrough.fBaseOpacity, 0.5f);

    // A resource of another type empties the slot, and its usage is given back; a stale handle
    // changes nothing.
    API().SetGeometry(h, nullptr, 0x7FFF0000);
    // The handle set just before refers to no resource, and the geometry in the slot must survive
    // that. The hierarchy set next does exist, and it empties the slot.
    EXPECT_EQ(API().GetGeometry(h, nullptr), hHolder);
    API().SetGeometry(h, nullptr, hBones);
    EXPECT_EQ(API().GetGeometry(h, nullptr), kResourceHandleInvalid);
    EXPECT_EQ(RZFromHandle(hBones)->miRefCount, iBonesUsage);
    Draw();
    EXPECT_THAT(At(0), IsRGB(0, 0, 0));
    API().SetGeometry(h, nullptr, hHolder);
    // The geometry has to report itself as loaded before the frame is drawn; without the wait the
    // square could still be missing from it. The assertion ends the test if loading never
    // finishes.
    ASSERT_TRUE(
        picture->RunUntil([&] { return RZFromHandle<RZGeometry>(hHolder)->IsResLoadedQuick(); }));
    Draw();
    EXPECT_THAT(At(0), IsRGB(255, 0, 0));
}

// Copies an object while giving the copy a skeleton. With no object to copy from there is no copy,
// and with a query that matches several objects one copy results, made from the last match.
TEST_F(Obj3dTable, CopiesTakeTheHierarchyTheyAreGiven)
{
    AddSkeleton();
    Add({.name = "a", .local = Place(-4)}, {.geometry = "square"});
    Add({.name = "b", .local = Place(4)}, {.geometry = "square"});
    Start();
    EXPECT_EQ(API().CopyAndSetHierarchy(kGameObjHandleInvalid, nullptr, nullptr,
                                        ResourceHandleOf(kCMResourceType_Hierarchy, "bones"),
                                        kCopyFlag_None),
              kGameObjHandleInvalid);

    GetObjParams all;
    const GO3dObj* pLast = nullptr;
    // Walks over every 3D object and remembers the last one, because the loop variable itself is
    // null when the walk ends. The order of the matches is thus found out here and not assumed.
    for (GO3dObj* pObj = nullptr; (pObj = static_cast<GO3dObj*>(gpGameObjMgrPtr->GetObj(
                                       kGameObjHandleGetAll, &all, pObj, kGameObjectType_3dObj)));)
        pLast = pObj;
    ASSERT_TRUE(pLast);
    const GameObjHandle hCopy = API().CopyAndSetHierarchy(
        kGameObjHandleGetAll, &all, nullptr, ResourceHandleOf(kCMResourceType_Hierarchy, "bones"),
        kCopyFlag_None);
    ASSERT_NE(hCopy, kGameObjHandleInvalid);
    const auto& copy = *static_cast<GO3dObj*>(gpGameObjMgrPtr->FindObj(hCopy));
    // The two originals stand at x = -4 and x = 4, so the position tells which of them was copied.
    EXPECT_EQ(copy.GetWorldPos().x, pLast->GetWorldPos().x);
    EXPECT_EQ(API().BoneGetNb(hCopy, nullptr), 2);
    EXPECT_EQ(API().GetHierarchy(hCopy, nullptr),
              ResourceHandleOf(kCMResourceType_Hierarchy, "bones"));
    // The hierarchy goes to the copy alone; the objects it could have come from still have no
    // bones.
    for (const char* name : {"a", "b"})
        EXPECT_EQ(API().BoneGetNb(Handle(name), nullptr), 0) << name;
}

} // namespace

namespace {

// Follows one material's animations from lookup through play, pause and seek to stop. The
// animation is paused before the time is set, which keeps the time at exactly 0.5 while frames go
// by and makes the colour predictable.
TEST_F(Obj3dTable, PlaysPausesTimesAndStopsTheAnimationsOfItsMaterials)
{
    constexpr auto kColor = kCMMaterialAnimationType_Color;
    DWMaterial lamp = DWMaterial::Plain("lamp", 0x0000FFFF);
    // "Ramp" goes from black to half red in 2 seconds, and "Still" has a single key, so its colour
    // is constant. The material's own colour is blue, which shows whether an animation is in
    // effect.
    lamp.animations = {{"Ramp", {{kColor, {{0, {0, 0, 0, 1}}, {2, {0.5f, 0, 0, 1}}}}}},
                       {"Still", {{kColor, {{0, {0.5f, 0, 0.5f, 1}}}}}}};
    Add(DWGeometry("lamp", Square(), {"lamp", lamp.Chunk()}));
    Add({.name = "a", .local = Place(0)}, {.geometry = "lamp"});
    Start();
    const GameObjHandle h = Handle("a");
    const MaterialAnimHandle hRamp =
        API().FindMaterialAnimHandleFromCRC(h, nullptr, 0, DWNameCRC("Ramp"));
    EXPECT_EQ(hRamp, MakeMaterialAnimHandle(0, 0));
    EXPECT_EQ(API().MaterialAnimGetCount(h, nullptr, 0), 2u);
    EXPECT_EQ(API().MaterialAnimGetDuration(h, nullptr, 0), 0.0f); // Nothing plays yet.

    // The material comes from the handle, not from the 123 passed beside it: the calls that follow
    // find the animation on material 0.
    API().MaterialAnimPlay(h, nullptr, 123, hRamp, kMaterialAnimPlay_Loop, kGameObjHandleInvalid,
                           nullptr);
    API().MaterialAnimPause(h, nullptr, 0, true);
    API().MaterialAnimSetTime(h, nullptr, 0, 0.5f);
    picture->RunFrames(5);
    Draw();
    // A quarter of the way to half red, and the constant colour counts twice.
    EXPECT_THAT(At(0), IsRGB(64, 0, 0));
    // Five frames have passed and the time is still the one that was set, because of the pause. At
    // 0.5 of 2 seconds the red is 0.25 × 0.5 = 0.125, and counted twice it gives 0.25 × 255, about
    // 64.
    EXPECT_EQ(API().MaterialAnimGetTime(h, nullptr, 0), 0.5f);
    EXPECT_EQ(API().MaterialAnimGetDuration(h, nullptr, 0), 2.0f);
    BUVector4 vValue;
    ASSERT_TRUE(API().MaterialAnimGetCurrentValueByType(h, nullptr, 0, kColor, 0, vValue));
    EXPECT_THAT(vValue, IsNear(BUVector4(0.125f, 0, 0, 1), 1.0f / 255)); // Kept as bytes.
    EXPECT_FALSE(API().MaterialAnimGetCurrentValueByType(h, nullptr, 0, kColor, 9, vValue));
    // A negative speed is kept as it is, not clamped to 0. The same value is then read by the
    // material's name.
    API().MaterialAnimSetSpeedScale(h, nullptr, 0, -2.0f);
    EXPECT_EQ(API().MaterialAnimGetSpeedScale(h, nullptr, 0), -2.0f);
    EXPECT_EQ(API().MaterialAnimGetSpeedScaleByGeomAndCRC(h, nullptr, 0, DWNameCRC("lamp")), -2.0f);

    API().MaterialAnimStopByGeomAndCRC(h, nullptr, 0, DWNameCRC("lamp"));
    Draw();
    // Stopping gives the material its own blue back, instead of leaving the last animated colour,
    // and the time reads 0 again.
    EXPECT_THAT(At(0), IsRGB(0, 0, 255));
    EXPECT_EQ(API().MaterialAnimGetTime(h, nullptr, 0), 0.0f);

    API().MaterialAnimPlayByGeomAndCRC(h, nullptr, 0, DWNameCRC("other"), DWNameCRC("Still"),
                                       kMaterialAnimPlay_None, kGameObjHandleInvalid, nullptr);
    // No material is called "other", so nothing was started. The zero also shows that the stopped
    // animation no longer takes up an entry.
    EXPECT_EQ(Obj("a").muiMatAnimsCount, 0u);
    API().MaterialAnimPlayByGeomAndCRC(h, nullptr, 0, DWNameCRC("lamp"), DWNameCRC("Still"),
                                       kMaterialAnimPlay_Loop, kGameObjHandleInvalid, nullptr);
    picture->RunFrames(2);
    Draw();
    // Half red and half blue counted twice give full red and full blue.
    EXPECT_THAT(At(0), IsRGB(255, 0, 255));
}

// The query starts from "a" and asks for its hierarchy too. Its child "b" gets the mask as well,
// but the grandchild "c" keeps the initial mask with all bits set.
TEST_F(Obj3dTable, ALightMaskGoesDownOneGenerationWhenTheQueryAsks)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Add({.name = "b", .local = Place(0), .parent = "a"}, {.geometry = "square"});
    Add({.name = "c", .local = Place(0), .parent = "b"}, {.geometry = "square"});
    Start();
    GetObjParams query;
    query.uiFlags |= kGetObjFlag_Hierarchy;
    // kGameObjHandleLastFound stands for the object in pLast, so this has to be set before the
    // call.
    query.pLast = Handle("a");
    API().SetLightEffectMask(kGameObjHandleLastFound, &query, 0x10);
    for (const auto& [name, uiMask] : {std::pair("a", 0x10u), {"b", 0x10u}, {"c", 0xFFFFFFFFu}})
        EXPECT_EQ(API().GetLightEffectMask(Handle(name), nullptr), uiMask) << name;
}

// Code that calls the table in a loop relies on the query moving on. A call with an index out of
// range or without an array must therefore leave the query where a successful one would, even
// though it writes nothing.
TEST_F(Obj3dTable, ColourKeysOutOfRangeChangeNothingButTheQueryStillWalksOn)
{
    Add({.name = "a", .local = Place(0)}, {.geometry = "square"});
    Add({.name = "b", .local = Place(3)}, {.geometry = "square"});
    Start();
    ColorKeyIndicesArray keys;
    // The component refers to this local array and does not copy it, as the checks on the array
    // below show. It therefore has to be removed again before the array goes out of scope at the
    // end of the test.
    Obj("a").m3dObjComponents.SetComponentValue(k3dObjComponent_ColorKeyIndices, &keys);

    // Where a walk over every match that starts after "a" leaves its query.
    GetObjParams walked;
    walked.pLast = Handle("a");
    // Has an empty body because the walk itself is the point: it runs until there is no further
    // match and leaves its final position in the query.
    for (GOGameObj* pObj = &Obj("a");
         (pObj =
              gpGameObjMgrPtr->GetObj(kGameObjHandleGetAll, &walked, pObj, kGameObjectType_3dObj));)
        ;
    const std::pair<const char*, std::function<void(GetObjParams&)>> calls[] = {
        {"mask 16",
         [](GetObjParams& q) { API().SetColorKeyIndex(kGameObjHandleGetAll, &q, 16, 2.0f); }},
        {"no array",
         [](GetObjParams& q) { API().SetColorKeyIndices(kGameObjHandleGetAll, &q, nullptr); }},
        {"mask 3",
         [](GetObjParams& q) { API().SetColorKeyIndex(kGameObjHandleGetAll, &q, 3, 2.0f); }},
    };
    for (const auto& [name, Call] : calls) {
        // Every call gets a fresh query starting after "a", otherwise the second would begin where
        // the first had ended.
        GetObjParams query;
        query.pLast = Handle("a");
        Call(query);
        EXPECT_EQ(query.pLast, walked.pLast) << name;
    }
    // Fifteen zeros remain and the entry at index 3 is 2, so the valid call wrote exactly one
    // entry and the two others none.
    EXPECT_EQ(std::count(std::begin(keys.mfIndicesArray), std::end(keys.mfIndicesArray), 0.0f), 15);
    EXPECT_EQ(API().GetColorKeyIndex(Handle("a"), nullptr, 3), 2.0f);
    Obj("a").m3dObjComponents.RemoveComponent(k3dObjComponent_ColorKeyIndices);
}

// The callback changes where the object is drawn from its computed world transform, and clearing
// it brings the computed one back. The pixels are taken near the edge of the square, where a
// change in depth shows as a change in size.
TEST_F(Obj3dTable, IsDrawnWhereItsOwnWorldTransformPutsItAndBoundedWhereItIs)
{
    Add({.name = "a", .local = Place(0, 0, 30)}, {.geometry = "square"});
    Start();
    const GameObjHandle h = Handle("a");
    BUVector3 vCentre;
    API().GetBSphere(h, nullptr, &vCentre, nullptr);
    EXPECT_THAT(vCentre, IsNear(BUVector3(0, 0, 30)));

    API().SetCustomCalcWorldTransform(h, nullptr, [](const BUMatrix& computed, BUMatrix& drawn) {
        // The shift is multiplied on the right and so applies after the object's own transform, in
        // world space: the square is drawn at z = 30 - 10 = 20.
        drawn = computed * BUMatrix::Translation({0, 0, -10});
    });
    Draw();
    EXPECT_THAT(At(0.9f, 0.9f), IsRGB(255, 0, 0)); // Nearer, so larger.
    EXPECT_THAT(At(1.2f), IsRGB(0, 0, 0));
    API().SetCustomCalcWorldTransform(h, nullptr, nullptr);
    Draw();
    // Back at z = 30 the square covers its own corner region at that depth. The same offsets taken
    // at the default, nearer depth fall outside it, since perspective makes the farther square
    // smaller.
    EXPECT_THAT(At(0.9f, 0.9f, 30), IsRGB(255, 0, 0));
    EXPECT_THAT(At(0.9f, 0.9f), IsRGB(0, 0, 0));
}

// Several materials may share a name and be marked as alternatives; they start switched off and
// are switched as a group by the CRC of the name. A material without the mark does not respond to
// this, whatever its name.
TEST_F(Obj3dTable, SwitchesAlternativeMaterialsOfOneNameTogether)
{
    constexpr u32 kAlternative = 0x400;
    const auto Alternative = [](u32 uiColor) {
        DWMaterial material = DWMaterial::Plain("alt", uiColor);
        material.uiEXFlags = kAlternative;
        return DWGeomMaterial{"alt", material.Chunk()};
    };
    DWGeometryDesc desc = {.materials = {Alternative(kOpaqueRed), Alternative(kOpaqueGreen),
                                         Alternative(kOpaqueRed), Paint("plain", kOpaqueGreen)}};
    desc.lods.push_back({});
    // One small square for each material, at x = 0, 2, 4 and 6, so that every material can be read
    // from its own pixel.
    for (u8 i = 0; i < 4; ++i)
        desc.lods[0].prims.push_back(
            {.mesh = Square(0.5f).Move({2.0f * i, 0, 0}), .materials = {i}});
    Add(DWGeometry("choice", desc));
    Add({.name = "a", .local = Place(0)}, {.geometry = "choice"});
    Start();
    const GameObjHandle h = Handle("a");
    EXPECT_FALSE(API().MaterialIsMultiEnabled(h, nullptr, DWNameCRC("alt")));
    EXPECT_THAT(At(0), IsRGB(0, 0, 0)); // Alternatives start switched off.
    EXPECT_THAT(At(6), IsRGB(0, 255, 0));

    API().MaterialEnableMulti(h, nullptr, DWNameCRC("alt"), true);
    API().MaterialEnableMulti(h, nullptr, DWNameCRC("plain"), false); // No alternative.
    Draw();
    EXPECT_TRUE(API().MaterialIsMultiEnabled(h, nullptr, DWNameCRC("alt")));
    // "plain" is still drawn, as the pixel at x = 6 shows, but it is no alternative, and the
    // answer for it is no.
    EXPECT_FALSE(API().MaterialIsMultiEnabled(h, nullptr, DWNameCRC("plain")));
    // Expects red, green, red and green: all three alternatives came on together, and the attempt
    // to switch off "plain" had no effect.
    for (const auto& [fX, uiGreen] : {std::pair(0.0f, 0), {2.0f, 255}, {4.0f, 0}, {6.0f, 255}})
        EXPECT_THAT(At(fX), IsRGB(255 - uiGreen, uiGreen, 0)) << fX;
}

} // namespace
