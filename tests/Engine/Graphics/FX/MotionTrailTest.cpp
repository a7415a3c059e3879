#include "Engine/Graphics/FX/GRMotionTrailMgr.h"

#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWPictureResources.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/FX/wii/GRFXStrip.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZMotionTrail.h"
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
        disc.Main().Add(DWMotionTrail("red", Red()));
        disc.Main().Add(DWHierarchy(
            "bones", {.bones = {{"shoulder"}, {"elbow", "shoulder", {0, kElbow, 0}}}}));
        const DWMaterial dot = DWMaterial::Plain("dot", 0x0000FFFF);
        disc.Main().Add(DWGeometry(
            "dot", DWMesh::Quad(kvZero, kvAxisX * 0.05f, kvAxisY * 0.05f), {"dot", dot.Chunk()}));
        for (const char* pszName : {"a", "b"}) {
            disc.Main().Add(DWGameObj{.name = pszName, .local = BUMatrix::Translation({0, 0, kDepth})}
                                .Resource(DW3dObj{.geometry = "dot", .hierarchy = "bones"}));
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
        for (float fX = -6.0f; fX <= 6.0f; fX += 0.5f) {
            MoveTo(obj, {fX, fY, kDepth});
            picture->RunFrames();
        }
        image = picture->Draw();
    }

    [[nodiscard]] GXColor At(float fX, float fY) { return picture->At(image, {fX, fY, kDepth}); }

    DWDisc disc;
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
    MoveTo(obj, {-6.0f, 0, kDepth});
    picture->RunFrames(200); // Long enough for the old ribbon to fade.
    Sweep(obj);
    EXPECT_THAT(At(1.0f, kElbow), IsRGB(kHalfRed, 0, 0, 2));
    EXPECT_THAT(At(1.0f, fPoint), IsRGB(0, 0, 0));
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
    const int iCopy = GRMotionTrailMgr::Attach3dObj(copy, {});
    Mgr().CopyMotionTrails(iCopy, iParent);
    ASSERT_EQ(Mgr().GetMotionTrailCount(iCopy), 1u);
    EXPECT_EQ(Mgr().GetMotionTrail(iParent, 0)->GetChildCount(), 1);

    Sweep(parent);
    // The parent ended at x = 6; the copy stands at 0 and shows the path as if it had come along.
    const float fPoint = kElbow + kReach;
    EXPECT_THAT(At(3.0f, fPoint), IsRGB(kHalfRed, 0, 0, 2));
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

TEST_F(Trails, TablesRefuseWhatTheyCannotHoldAndSettersWhatMakesNoSense)
{
    GO3dObj& obj = Obj("a");
    std::vector<int> slots;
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
    EXPECT_EQ(Mgr().CreateNewGLTrail(kResourceHandleInvalid, 1.0f), GRMotionTrailMgr::kNoTrail);

    const int iSlot = Mgr().Add3dObjHandle(&obj);
    EXPECT_FLOAT_EQ(Mgr().GetMotionTrailsTimeScale(iSlot), 1.0f);
    EXPECT_FLOAT_EQ(Mgr().GetMotionTrailsTimeScale(GRMotionTrailMgr::kNoSlot), 0.0f);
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

} // namespace
