/*
 * Runs motion trails through the whole engine and judges many of them by the pixels of a drawn
 * frame. The fixture writes a small disc with one look, a two-bone skeleton and two objects, then
 * loads it. A test attaches trails to an object, or creates one and feeds it points itself. Sweep
 * moves the object while frames run and stores the picture, from which At reads the colour at a
 * place in the world. The trail manager is reached through a global, so tests give back the slots
 * and trails they took.
 */
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"

#include "API/API3dObj.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWMotionTrail.h"
#include "DiscWriter/DWPictureResources.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/FX/GRMotionTrailRecord.h"
#include "Engine/Graphics/FX/wii/GRFXStrip.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Support/MathMatchers.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

#include <cmath>
#include <optional>

namespace {

constexpr float kDepth = 20.0f;
constexpr float kElbow = 3.0f; ///< Above the shoulder, which is at the object's origin.
constexpr float kReach = 1.0f; ///< Of the sampled point, up the forearm.
/// Untextured trails of one colour are drawn at half their brightness.
constexpr int kHalfRed = 128;

/// Opaque red all its life, long enough to outlast the tests.
DWMotionTrailDesc Red()
{
    DWMotionTrailDesc desc{.fDuration = 5.0f, .uiSamplingFrequency = 30};
    // Each value ends one of the three colour sections, as a fraction of a frame's life. The
    // colours are all the same, so drawn pixels don't depend on the section.
    desc.fTime[0] = 0.3f;
    desc.fTime[1] = 0.6f;
    desc.fTime[2] = 1.0f;
    for (auto& row : desc.colors)
        std::fill(std::begin(row), std::end(row), BUVector4(1, 0, 0, 1));
    return desc;
}

class Trails : public testing::Test {
protected:
    Trails()
    {
        // The disc must be complete before the picture is built from it, and the look can be found
        // only after that. The dot is tiny and lies at the object's origin, well away from a
        // ribbon four units higher.
        disc.Main().Add(DWMotionTrail("red", Red()));
        disc.Main().Add(
            DWHierarchy("bones", {.bones = {{"shoulder"}, {"elbow", "shoulder", {0, kElbow, 0}}}}));
        const DWMaterial dot = DWMaterial::Plain("dot", 0x0000FFFF);
        disc.Main().Add(DWGeometry("dot", DWMesh::Quad(kvZero, kvAxisX * 0.05f, kvAxisY * 0.05f),
                                   {"dot", dot.Chunk()}));
        for (const char* pszName : {"a", "b"}) {
            disc.Main().Add(
                DWGameObj{.name = pszName, .local = BUMatrix::Translation({0, 0, kDepth})}.Resource(
                    DW3dObj{.geometry = "dot", .hierarchy = "bones"}));
        }
        picture.emplace(disc);
        hLook = FindResource<RZMotionTrail>("red")->GetHandle();
    }

    static GO3dObj& Obj(const std::string& name)
    {
        return *static_cast<GO3dObj*>(gpGameObjMgrPtr->FindObj(
            gpGameObjMgrPtr->FindGameObjFromCRC(GO3dObj::kType, DWNameCRC(name), false)));
    }
    static GRMotionTrailMgr& Mgr() { return gpGraphicsMgrPtr->mMotionTrailMgr; }

    [[nodiscard]] GRMotionTrailLoadInfo ElbowTrail() const
    {
        // Bone 1 is the elbow. With 3 units up to it and 1 beyond, the sampled point is at y = 4
        // for an object at y = 0, and a ribbon 0.6 wide is gone one unit above or below.
        GRMotionTrailLoadInfo info;
        info.uiFlags = kMTLoadFlag_Enabled;
        info.uiRefMotionTrailRezID = hLook;
        info.fWidth = 0.6f;
        info.uiBoneCount = 1;
        info.uiBonesId[0] = 1;
        info.BoneOffset[0] = {0, kReach, 0};
        return info;
    }

    static void MoveTo(GO3dObj& obj, const BUVector3& vAt)
    {
        obj.SetWorldTransform(BUMatrix::Translation(vAt), true, true, false, true);
    }

    /// Sweeps the object across the picture, a step a frame, and draws the last frame.
    void Sweep(GO3dObj& obj, float fY = 0.0f)
    {
        // Half units are exact in binary, so the loop does reach 6, after 25 positions. Frames run
        // after each move so that the trail can sample it, and image then serves At until the next
        // draw.
        for (float fX = -6.0f; fX <= 6.0f; fX += 0.5f) {
            MoveTo(obj, {fX, fY, kDepth});
            picture->RunFrames();
        }
        image = picture->Draw();
    }

    [[nodiscard]] GXColor At(float fX, float fY) { return picture->At(image, {fX, fY, kDepth}); }

    DWDisc disc;
    // Optional, because it needs the disc that the constructor body fills and can't be built
    // before that.
    std::optional<TestPicture> picture;
    ResourceHandle hLook = kResourceHandleInvalid;
    GXImage image;
};

TEST_F(Trails, ATrailRunsBehindTheBoneThatLeavesIt)
{
    GO3dObj& obj = Obj("a");
    const GRMotionTrailLoadInfo info = ElbowTrail();
    ASSERT_NE(GRMotionTrailMgr::Attach3dObj(obj, {&info, 1}), GRMotionTrailMgr::kNoSlot);
    Sweep(obj);
    const float fPoint = kElbow + kReach;
    for (const float fX : {-4.0f, -1.0f, 2.0f, 5.0f}) {
        EXPECT_THAT(At(fX, fPoint), IsRGB(kHalfRed, 0, 0, 2)) << fX;
        EXPECT_THAT(At(fX, fPoint - 1.0f), IsRGB(0, 0, 0)) << fX;
        EXPECT_THAT(At(fX, fPoint + 1.0f), IsRGB(0, 0, 0)) << fX;
    }

    // Bent forward, the forearm takes the point down to the elbow's height, ahead of it.
    obj.BoneSetLocalPos(1, &kvAxisX, &kvAxisZ, nullptr, nullptr);
    // The jump back comes before the wait, so that any ribbon it leaves across the picture has
    // also outlived its 5 s when the second sweep starts.
    MoveTo(obj, {-6.0f, 0, kDepth});
    picture->RunFrames(200); // Long enough for the old ribbon to fade.
    Sweep(obj);
    EXPECT_THAT(At(1.0f, kElbow), IsRGB(kHalfRed, 0, 0, 2));
    EXPECT_THAT(At(1.0f, fPoint), IsRGB(0, 0, 0));
    GRMotionTrailMgr::Detach3dObj(obj);
}

TEST_F(Trails, TheObjectsCameraMaskHidesItsTrailsAndTakesThemOutOfTheClipTree)
{
    GO3dObj& obj = Obj("a");
    const GameObjHandle hObj = obj.GetHandle();
    const GRMotionTrailLoadInfo info = ElbowTrail();
    const int iSlot = GRMotionTrailMgr::Attach3dObj(obj, {&info, 1});
    ASSERT_NE(iSlot, GRMotionTrailMgr::kNoSlot);
    Sweep(obj);
    const GRMotionTrail& trail = *Mgr().GetMotionTrail(iSlot, 0);
    ASSERT_TRUE(trail.IsRegisteredToClippingMgr());

    const float fPoint = kElbow + kReach;
    // The masks go from hidden to seen and back, so the clip entry has to leave the tree at 0 and
    // be linked again afterwards. The object does not move in between: what returns is the old
    // ribbon.
    for (const u32 uiMask : {0u, 0xFu, 0u, 0x3u, 0x1u}) {
        gpAPI3dObj->SetRenderCamMask(hObj, nullptr, uiMask);
        image = picture->Draw();
        EXPECT_EQ(trail.GetRenderCamMask(), uiMask);
        EXPECT_EQ(trail.GetClippingEntry()->uiRenderCamMask, uiMask);
        EXPECT_EQ(trail.GetClippingEntry()->pParentNode != nullptr, uiMask != 0) << uiMask;
        EXPECT_THAT(At(2.0f, fPoint), IsRGB(uiMask ? kHalfRed : 0, 0, 0, 2)) << uiMask;
    }

    // Trails made for an object that no camera may draw stay hidden with it.
    gpAPI3dObj->SetRenderCamMask(hObj, nullptr, 0);
    ASSERT_EQ(GRMotionTrailMgr::Attach3dObj(obj, {&info, 1}), iSlot);
    Sweep(obj);
    EXPECT_EQ(Mgr().GetMotionTrail(iSlot, 0)->GetRenderCamMask(), 0u);
    EXPECT_THAT(At(2.0f, fPoint), IsRGB(0, 0, 0));
    GRMotionTrailMgr::Detach3dObj(obj);
}

TEST_F(Trails, ACopyDrawsItsParentsTrailAtItsOwnPlaceAndOutlivesIt)
{
    GO3dObj& parent = Obj("a");
    GO3dObj& copy = Obj("b");
    constexpr float kBelow = -7.0f;
    MoveTo(copy, {0, kBelow, kDepth});
    const GRMotionTrailLoadInfo info = ElbowTrail();
    const int iParent = GRMotionTrailMgr::Attach3dObj(parent, {&info, 1});
    // Attached with no records, the object gets a slot without trails, which the copy then fills.
    // The slot to fill comes first in that call and the source second.
    const int iCopy = GRMotionTrailMgr::Attach3dObj(copy, {});
    Mgr().CopyMotionTrails(iCopy, iParent);
    ASSERT_EQ(Mgr().GetMotionTrailCount(iCopy), 1u);
    EXPECT_EQ(Mgr().GetMotionTrail(iParent, 0)->GetChildCount(), 1);

    Sweep(parent);
    // The parent ended at x = 6; the copy stands at 0 and shows the path as if it had come along.
    const float fPoint = kElbow + kReach;
    EXPECT_THAT(At(3.0f, fPoint), IsRGB(kHalfRed, 0, 0, 2));
    // The copy's ribbon is the parent's moved by (0, -7) - (6, 0) = (-6, -7). It runs from x = -12
    // to 0 at y = -3, so x = -3 shows what the parent has at 3, and x = 3 would need the parent at
    // 9.
    EXPECT_THAT(At(-3.0f, kBelow + fPoint), IsRGB(kHalfRed, 0, 0, 2));
    EXPECT_THAT(At(3.0f, kBelow + fPoint), IsRGB(0, 0, 0));

    GRMotionTrailMgr::Detach3dObj(parent);
    EXPECT_EQ(Mgr().GetMotionTrail(iCopy, 0)->GetParent(), nullptr);
    image = picture->Draw();
    EXPECT_THAT(At(-3.0f, kBelow + fPoint), IsRGB(0, 0, 0));
    EXPECT_THAT(At(3.0f, fPoint), IsRGB(0, 0, 0));
    GRMotionTrailMgr::Detach3dObj(copy);
}

TEST_F(Trails, TheLogicsTrailFollowsItsPointsAndTakesItsOpacity)
{
    const u32 uiTrail = Mgr().CreateNewGLTrail(hLook, 1.0f);
    ASSERT_NE(uiTrail, GRMotionTrailMgr::kNoTrail);
    // No object moves this trail, so it is given a point before each frame that runs. The points
    // lie on y = x / 2 up to the origin; (2, 1) is on the same line but ahead of the newest point.
    for (float fX = -6.0f; fX <= 0.0f; fX += 0.25f) {
        Mgr().AddGLPosition(uiTrail, {fX, 0.5f * fX, kDepth});
        picture->RunFrames();
    }
    image = picture->Draw();
    for (const float fX : {-5.0f, -3.0f, -1.0f})
        EXPECT_THAT(At(fX, 0.5f * fX), IsRGB(kHalfRed, 0, 0, 2)) << fX;
    EXPECT_THAT(At(-3.0f, 0.0f), IsRGB(0, 0, 0));
    EXPECT_THAT(At(2.0f, 1.0f), IsRGB(0, 0, 0));

    Mgr().SetGLOpacity(uiTrail, 0.5f);
    image = picture->Draw();
    EXPECT_THAT(At(-3.0f, -1.5f), IsRGB(kHalfRed / 2, 0, 0, 2));
    Mgr().DestroyGLTrail(uiTrail);
    image = picture->Draw();
    EXPECT_THAT(At(-3.0f, -1.5f), IsRGB(0, 0, 0));
}

TEST_F(Trails, AStoppedObjectsTrailKeepsWhatItShowsAndSamplesNothing)
{
    GO3dObj& obj = Obj("a");
    const GRMotionTrailLoadInfo info = ElbowTrail();
    const int iSlot = GRMotionTrailMgr::Attach3dObj(obj, {&info, 1});
    Sweep(obj);
    const GRMotionTrail& trail = *Mgr().GetMotionTrail(iSlot, 0);
    const u32 uiAlive = trail.mSystem.mMTFrameBuffer.muiNbFramesAlive;
    ASSERT_GT(uiAlive, 10u);

    // With the object inactive, six moves with a frame run after each must not change the ribbon.
    // Two vertices belong to each frame, so the vertex count shows that it is still built in full.
    obj.ResetGOFlagsBits(kGOFlag_Active);
    for (float fY = 0.0f; fY < 3.0f; fY += 0.5f) {
        MoveTo(obj, {0, fY, kDepth});
        picture->RunFrames();
    }
    EXPECT_EQ(trail.mSystem.mMTFrameBuffer.muiNbFramesAlive, uiAlive);
    EXPECT_EQ(trail.mSystem.muiVertexCount, 2 * uiAlive);
    image = picture->Draw();
    EXPECT_THAT(At(2.0f, kElbow + kReach), IsRGB(kHalfRed, 0, 0, 2));
    obj.SetGOFlagsBits(kGOFlag_Active);
    GRMotionTrailMgr::Detach3dObj(obj);
}

TEST_F(Trails, ARealTimeTrailUndoesSlowMotionButNotAStoppedWorld)
{
    GO3dObj& obj = Obj("a");
    GRMotionTrailLoadInfo info = ElbowTrail();
    info.uiFlags |= kMTLoadFlag_RealTime;
    const int iSlot = GRMotionTrailMgr::Attach3dObj(obj, {&info, 1});
    picture->RunFrames();
    GRMotionTrail& trail = *Mgr().GetMotionTrail(iSlot, 0);
    const float fSaved = gpEngineMgrPtr->mfTimeScale;
    const struct {
        float fEngineScale;
        float fStep;
    } kCases[] = {{0.5f, 0.2f}, {0.25f, 0.4f}, {0.0f, 0.1f}};
    for (const auto& test : kCases) {
        gpEngineMgrPtr->mfTimeScale = test.fEngineScale;
        float fStep = 0.1f;
        // PreUpdate replaces the step it is given: 0.1 / 0.5 = 0.2 and 0.1 / 0.25 = 0.4. A scale
        // of zero can't be divided out, so that step stays 0.1. The scale belongs to the shared
        // engine manager and is put back after the loop.
        EXPECT_TRUE(trail.PreUpdate(fStep)) << test.fEngineScale;
        EXPECT_FLOAT_EQ(fStep, test.fStep) << test.fEngineScale;
    }
    gpEngineMgrPtr->mfTimeScale = fSaved;
    GRMotionTrailMgr::Detach3dObj(obj);
}

TEST_F(Trails, TablesRefuseWhatTheyCannotHoldAndSettersWhatMakesNoSense)
{
    GO3dObj& obj = Obj("a");
    std::vector<int> slots;
    // One object may take many slots, and they are handed out from 0 upwards. Once the table is
    // full only slot 5 is freed, so the next request must get it.
    for (u32 i = 0; i < GRMotionTrailMgr::kMaxSlots; ++i)
        slots.push_back(Mgr().Add3dObjHandle(&obj));
    EXPECT_EQ(slots.back(), static_cast<int>(GRMotionTrailMgr::kMaxSlots) - 1);
    EXPECT_EQ(Mgr().Add3dObjHandle(&obj), GRMotionTrailMgr::kNoSlot);
    Mgr().Remove3dObjHandle(5);
    EXPECT_EQ(Mgr().Add3dObjHandle(&obj), 5);
    for (const int iSlot : slots)
        Mgr().Remove3dObjHandle(iSlot);
    EXPECT_EQ(Mgr().GetHighestSlotCount(), 0u);

    std::vector<u32> trails;
    for (u32 i = 0; i < GRMotionTrailMgr::kMaxGLTrails; ++i)
        trails.push_back(Mgr().CreateNewGLTrail(hLook, 1.0f));
    EXPECT_EQ(trails.back(), GRMotionTrailMgr::kMaxGLTrails - 1);
    EXPECT_EQ(Mgr().CreateNewGLTrail(hLook, 1.0f), GRMotionTrailMgr::kNoTrail);
    for (const u32 uiTrail : trails)
        Mgr().DestroyGLTrail(uiTrail);
    // The table is empty again here, so the refusal is due to the invalid handle and not to the
    // number of trails.
    EXPECT_EQ(Mgr().CreateNewGLTrail(kResourceHandleInvalid, 1.0f), GRMotionTrailMgr::kNoTrail);

    const int iSlot = Mgr().Add3dObjHandle(&obj);
    EXPECT_FLOAT_EQ(Mgr().GetMotionTrailsTimeScale(iSlot), 1.0f);
    EXPECT_FLOAT_EQ(Mgr().GetMotionTrailsTimeScale(GRMotionTrailMgr::kNoSlot), 0.0f);
    // Zero, negative, NaN and infinite scales each leave the old value of 1 in place, while asking
    // about a missing slot reads 0.
    for (const float fBad : {0.0f, -1.0f, NAN, INFINITY}) {
        Mgr().SetMotionTrailsTimeScale(iSlot, fBad);
        EXPECT_FLOAT_EQ(Mgr().GetMotionTrailsTimeScale(iSlot), 1.0f) << fBad;
    }
    Mgr().Remove3dObjHandle(iSlot);
}

TEST_F(Trails, ARecordOfTooManyPointsSamplesFourAndOneOfNoneSamplesOne)
{
    GO3dObj& obj = Obj("a");
    GRMotionTrailLoadInfo infos[2] = {ElbowTrail(), ElbowTrail()};
    infos[0].uiBoneCount = 9;
    infos[1].uiBoneCount = 0;
    const int iSlot = GRMotionTrailMgr::Attach3dObj(obj, infos);
    EXPECT_EQ(Mgr().GetMotionTrail(iSlot, 0)->mSystem.GetPointCount(), 4u);
    EXPECT_EQ(Mgr().GetMotionTrail(iSlot, 1)->mSystem.GetPointCount(), 1u);
    Sweep(obj);
    GRMotionTrailMgr::Detach3dObj(obj);
}

TEST_F(Trails, ADrawThatTheRingCannotHoldIsSkippedAndTheFrameGoesOn)
{
    {
        // 0x10000 is one more than 16 bits can hold. The strip has a block of its own so that it
        // is gone before the trail below is drawn.
        GRFXStrip strip;
        EXPECT_FALSE(strip.Begin(0xFFFF, 4, 100000));
        EXPECT_FALSE(strip.Begin(0x10000, 1, 0));
    }
    GO3dObj& obj = Obj("a");
    const GRMotionTrailLoadInfo info = ElbowTrail();
    GRMotionTrailMgr::Attach3dObj(obj, {&info, 1});
    Sweep(obj);
    EXPECT_THAT(At(0.0f, kElbow + kReach), IsRGB(kHalfRed, 0, 0, 2));
    GRMotionTrailMgr::Detach3dObj(obj);
}

TEST_F(Trails, ColoursFollowTheKeysAndShortTrailsFade)
{
    const u32 uiIndex = Mgr().CreateNewGLTrail(hLook, 1.0f);
    GRMotionTrail& trail = *Mgr().GetGLTrail(uiIndex);
    // With keys at 0.3, 0.6 and 1, an age of 0.45 is (0.45 - 0.3) / (0.6 - 0.3) = 0.5 of the way
    // through section 1. Past the last key the factor stays at 1 in section 2.
    const struct {
        float fAge;
        u32 uiSection;
        float fFactor;
    } kCases[] = {
        {0.0f, 0, 0.0f}, {0.15f, 0, 0.5f}, {0.45f, 1, 0.5f}, {0.8f, 2, 0.5f}, {1.2f, 2, 1.0f}};
    for (const auto& test : kCases) {
        float fFactor = -1.0f;
        u32 uiSection = 9;
        trail.GetColorFactorAndSection(test.fAge, fFactor, uiSection);
        EXPECT_EQ(uiSection, test.uiSection) << test.fAge;
        EXPECT_NEAR(fFactor, test.fFactor, 1e-6f) << test.fAge;
    }

    for (const float fX : {0.0f, 0.5f, 1.0f}) {
        Mgr().AddGLPosition(uiIndex, {fX, 0, kDepth});
        picture->RunFrames();
    }
    ASSERT_NEAR(trail.mSystem.mfMotionTrailLength, 1.0f, 1e-5f);
    RZMotionTrail& look = *trail.GetResource();
    // The trail is 1 long, and its opacity is (length - minimum) / (start - minimum), held within
    // 0 and 1. The first case gives (1 - 0) / (2 - 0) = 0.5; a start of 0.5 gives 2, cut to 1. In
    // the last case both limits are 1, which would be 0 / 0, and the answer has to be 0.
    const struct {
        float fMinimum, fStart, fOpacity;
    } kFades[] = {{0.0f, 2.0f, 0.5f}, {1.0f, 2.0f, 0.0f}, {0.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 0.0f}};
    for (const auto& fade : kFades) {
        look.mMTData.mfLengthMinimum = fade.fMinimum;
        look.mMTData.mfLengthStartTransparency = fade.fStart;
        EXPECT_NEAR(trail.GetOpacity(&look, nullptr, 100.0f), fade.fOpacity, 1e-5f)
            << fade.fMinimum << " " << fade.fStart;
    }
    Mgr().DestroyGLTrail(uiIndex);
}

TEST_F(Trails, AnAdditiveTrailGivesTheFogBackEvenWhenItHasTooLittleToDraw)
{
    const u32 uiIndex = Mgr().CreateNewGLTrail(hLook, 1.0f);
    GRMotionTrail& trail = *Mgr().GetGLTrail(uiIndex);
    trail.GetResource()->mMTData.muiFlags |= kMTRezFlag_Additive;
    for (const float fX : {0.0f, 1.0f}) {
        Mgr().AddGLPosition(uiIndex, {fX, 0, kDepth});
        picture->RunFrames();
    }
    ASSERT_EQ(trail.mSystem.mMTFrameBuffer.muiNbFramesAlive, 2u);
    // A break right behind the head leaves a run of one frame.
    trail.GetNewestFrame()->mpPrevious->muiFlags |= kMTFrameFlag_Paused;
    GRCamera& cam = TestPicture::RenderCamOf(picture->Camera());
    // Fog is set first so that there is something to give back. Render has to leave it enabled
    // even when the run is too short for a ribbon.
    gpGraphicsMgrPtr->SetFog(&cam);
    trail.Render(&cam, 10.0f, false);
    EXPECT_TRUE(gpGraphicsMgrPtr->mbFogEnabled);
    Mgr().DestroyGLTrail(uiIndex);
}

/// A record of an object's trail as the package holds it, written field by field.
DWBytes RecordBytes(u16 uiVersion, u32 uiBoneCount)
{
    // The order is flags, a 32-byte name padded with zeros, the name's CRC from version 3 on, the
    // look's CRC, the point count, four bone CRCs, four offsets and the width. Four points are
    // written whatever uiBoneCount says, so version 3 takes 116 bytes and version 2 takes 112.
    DWBytes bytes;
    bytes.U32(kMTLoadFlag_Enabled | kMTLoadFlag_Copy);
    const std::string name = "sword";
    for (size_t i = 0; i < 32; ++i)
        bytes.U8(i < name.size() ? static_cast<u8>(name[i]) : 0);
    if (uiVersion >= 3)
        bytes.U32(DWNameCRC("sword"));
    bytes.U32(DWNameCRC("red")).U32(uiBoneCount);
    bytes.U32(DWNameCRC("elbow")).U32(DWNameCRC("nowhere")).U32(0xFFFFFFFF).U32(DWNameCRC("elbow"));
    for (int i = 0; i < 4; ++i)
        bytes.F32(0).F32(float(i)).F32(0);
    bytes.F32(0.25f);
    return bytes;
}

TEST_F(Trails, AnObjectsRecordNamesItsResourceAndBonesAndHasAtMostFourPoints)
{
    const GO3dObj& obj = Obj("a");
    for (const u16 uiVersion : {u16{2}, u16{3}}) {
        GRMotionTrailLoadInfo info;
        const DWBytes tooMany = RecordBytes(uiVersion, 5);
        BUByteReader tooManyIn(tooMany.Span());
        EXPECT_FALSE(GRMotionTrailRecord::Decode(tooManyIn, uiVersion, obj, info)) << uiVersion;

        const DWBytes bytes = RecordBytes(uiVersion, 4);
        BUByteReader in(bytes.Span());
        ASSERT_TRUE(GRMotionTrailRecord::Decode(in, uiVersion, obj, info)) << uiVersion;
        // The copy flag in the bytes does not survive decoding, and version 2, which holds no CRC
        // for the name, yields 0xFFFFFFFF.
        EXPECT_EQ(info.uiFlags, u32{kMTLoadFlag_Enabled});
        EXPECT_EQ(info.uiCRC, uiVersion >= 3 ? DWNameCRC("sword") : 0xFFFFFFFF);
        EXPECT_EQ(info.uiRefMotionTrailRezID, hLook);
        EXPECT_EQ(info.uiBoneCount, 4u);
        // "nowhere" is no bone of this object and 0xFFFFFFFF names none, so both become bone 0,
        // while "elbow" becomes 1.
        EXPECT_THAT(info.uiBonesId, testing::ElementsAre(1, 0, 0, 1));
        EXPECT_THAT(info.BoneOffset[3], IsNear({0, 3, 0}));
        EXPECT_EQ(info.fWidth, 0.25f);

        // A record with one point in use still has to be full length, so a single missing byte is
        // enough to fail.
        const DWBytes cut = RecordBytes(uiVersion, 1);
        BUByteReader shortIn(cut.Span().first(cut.Size() - 1));
        EXPECT_FALSE(GRMotionTrailRecord::Decode(shortIn, uiVersion, obj, info)) << uiVersion;
    }

    // The disc writer has to produce the same bytes as the version 3 record written by hand; an
    // empty bone name is written as 0xFFFFFFFF.
    const DWChunk chunk = DWMotionTrailChunk({.name = "sword",
                                              .look = "red",
                                              .uiFlags = kMTLoadFlag_Enabled | kMTLoadFlag_Copy,
                                              .points = {{"elbow", {0, 0, 0}},
                                                         {"nowhere", {0, 1, 0}},
                                                         {"", {0, 2, 0}},
                                                         {"elbow", {0, 3, 0}}},
                                              .fWidth = 0.25f});
    DWChunk copy = chunk;
    const DWBytes expected = RecordBytes(3, 4);
    EXPECT_TRUE(std::ranges::equal(copy.Payload().Span(), expected.Span()));
}

TEST_F(Trails, TheObjectTableFindsSwitchesAndTimesAnObjectsTrails)
{
    GO3dObj& obj = Obj("a");
    const GameObjHandle hObj =
        gpGameObjMgrPtr->FindGameObjFromCRC(GO3dObj::kType, DWNameCRC("a"), false);
    const GameObjHandle hBare =
        gpGameObjMgrPtr->FindGameObjFromCRC(GO3dObj::kType, DWNameCRC("b"), false);
    const API3dObj& api = *gpAPI3dObj;
    GRMotionTrailLoadInfo infos[3] = {ElbowTrail(), ElbowTrail(), ElbowTrail()};
    // Two trails share this CRC, and the search gives the first, index 1. 0xFFFFFFFF is what a
    // record without a CRC decodes to and also the answer for nothing found, so a search for it
    // must match no trail.
    infos[1].uiCRC = infos[2].uiCRC = 0x1234;
    const int iSlot = GRMotionTrailMgr::Attach3dObj(obj, infos);

    EXPECT_EQ(api.MotionTrailGetCount(hObj, nullptr), 3u);
    EXPECT_EQ(api.FindMotionTrailIndexFromCRC(hObj, nullptr, 0x1234), 1u);
    EXPECT_EQ(api.FindMotionTrailIndexFromCRC(hObj, nullptr, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(api.MotionTrailGetResourceHandle(hObj, nullptr, 2), hLook);
    EXPECT_EQ(api.MotionTrailGetResourceHandle(hObj, nullptr, 3), kResourceHandleInvalid);

    // An index picks one trail and 0xFFFFFFFF picks them all; 3 is past the end and changes
    // nothing.
    api.MotionTrailSetEnable(hObj, nullptr, false, 1);
    EXPECT_TRUE(Mgr().GetMotionTrail(iSlot, 0)->IsEnabled());
    EXPECT_FALSE(Mgr().GetMotionTrail(iSlot, 1)->IsEnabled());
    api.MotionTrailSetEnable(hObj, nullptr, false, 3);
    EXPECT_TRUE(Mgr().GetMotionTrail(iSlot, 2)->IsEnabled());
    api.MotionTrailSetEnable(hObj, nullptr, true, 0xFFFFFFFF);
    api.MotionTrailSetPause(hObj, nullptr, true, 0xFFFFFFFF);
    api.MotionTrailSetFollowAnimation(hObj, nullptr, true, 2);
    for (u32 i = 0; i < 3; ++i) {
        const GRMotionTrail& trail = *Mgr().GetMotionTrail(iSlot, i);
        EXPECT_TRUE(trail.IsEnabled()) << i;
        EXPECT_TRUE(trail.mSystem.mbPaused) << i;
        EXPECT_EQ((trail.GetFlags() & kMTLoadFlag_FollowAnim) != 0, i == 2) << i;
    }

    // Zero and -1 are refused and 2 sticks. The other object has no trails attached, so it reads
    // as a count of 0 and a scale of 0.
    for (const float fScale : {0.0f, -1.0f, 2.0f})
        api.MotionTrailSetTimeScale(hObj, nullptr, fScale);
    EXPECT_FLOAT_EQ(api.MotionTrailGetTimeScale(hObj, nullptr), 2.0f);
    EXPECT_EQ(api.MotionTrailGetCount(hBare, nullptr), 0u);
    EXPECT_EQ(api.MotionTrailGetTimeScale(hBare, nullptr), 0.0f);

    EXPECT_FLOAT_EQ(api.MotionTrailGetDuration(hLook), 5.0f);
    EXPECT_EQ(api.MotionTrailGetDuration(kResourceHandleInvalid), 0.0f);
    api.MotionTrailSetFadeLength(hLook, 0.5f, 1.5f);
    float fMin = -1.0f, fStart = -1.0f;
    api.MotionTrailGetFadeLength(hLook, fMin, fStart);
    EXPECT_EQ(std::pair(fMin, fStart), std::pair(0.5f, 1.5f));
    // With an invalid handle the outputs aren't written and the caller's own values remain, unlike
    // the duration, which reads as 0.
    fMin = fStart = -1.0f;
    api.MotionTrailGetFadeLength(kResourceHandleInvalid, fMin, fStart);
    EXPECT_EQ(std::pair(fMin, fStart), std::pair(-1.0f, -1.0f));
    GRMotionTrailMgr::Detach3dObj(obj);
}

} // namespace

TEST_F(Trails, ALookLoadedAgainWithTheSameRingKeepsTheFramesOfItsTrails)
{
    GO3dObj& obj = Obj("a");
    const GRMotionTrailLoadInfo info = ElbowTrail();
    const int iSlot = GRMotionTrailMgr::Attach3dObj(obj, {&info, 1});
    RZMotionTrail& look = *FindResource<RZMotionTrail>("red");
    // Writes the look as a disc chunk and loads it into the resource that is already in use. A
    // failed ASSERT in here leaves only this lambda, not the test.
    const auto reload = [&](const DWMotionTrailDesc& desc) {
        const DWBytes bytes = DWMotionTrail("red", desc).data.front().Bytes();
        BUMemStream stream(bytes.Span());
        LDChunk chunk;
        ASSERT_TRUE(chunk.Read(stream) && look.Load(chunk, stream));
    };
    // 100 s at 30 samples a second would want 3001 frames: the ring holds the most there is.
    DWMotionTrailDesc longer = Red();
    longer.fDuration = 100.0f;
    // The first reload sets the ring's size, which the longer look changes, so the sweep has to
    // fill it again. The second reload asks for the same size and must leave the frames alone. Red
    // gives 5 * 30 + 1 = 151 frames, and the longer look is held at 1024.
    for (const DWMotionTrailDesc& desc : {Red(), longer}) {
        reload(desc);
        Sweep(obj);
        const GRMotionTrail& trail = *Mgr().GetMotionTrail(iSlot, 0);
        const u32 uiAlive = trail.mSystem.mMTFrameBuffer.muiNbFramesAlive;
        ASSERT_GT(uiAlive, 10u) << desc.fDuration;
        reload(desc);
        EXPECT_EQ(look.GetNbMaxFrames(), desc.fDuration > 10.0f ? 1024u : 151u);
        EXPECT_EQ(trail.mSystem.mMTFrameBuffer.muiNbFramesAlive, uiAlive) << desc.fDuration;
    }
    reload(Red());
    GRMotionTrailMgr::Detach3dObj(obj);
}
