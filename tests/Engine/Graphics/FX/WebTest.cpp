/*
 * Adds tube-shaped webs to the engine's web manager, draws them and compares single pixels with
 * the colour expected there. The fixture fills a disc and starts the picture from it; the tests
 * then go through the manager, the `APIWeb` table or a soft-body rope, which all end in the same
 * `mWebMgr`. An untextured, uncoloured web shows as white and the empty background as black, so
 * one pixel tells whether the tube covers it.
 */
#include "Engine/Graphics/FX/GRWebMgr.h"

#include "API/APISoftBody.h"
#include "API/APIWeb.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Support/APIEntryNames.h"
#include "Support/MathMatchers.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr float kDepth = 20.0f;
constexpr float kWidth = 0.5f; ///< The tube's radius.

GRWebMgr& Webs()
{
    return gpGraphicsMgrPtr->mWebMgr;
}

class Web : public testing::Test {
protected:
    Web()
    {
        // The texture has to be on the disc before the picture is built from it, which is why
        // `picture` is an optional filled in the body.
        disc.Main().Add(
            DWTextureResource("tex", {.uiWidth = 4, .uiHeight = 4}, DWBytes().Zeros(64)));
        picture.emplace(disc);
    }

    int Add(std::span<const BUVector3> points, ResourceHandle hTexture = kResourceHandleInvalid)
    {
        return Webs().AddWeb(static_cast<int>(points.size()), points.data(), kWidth, hTexture);
    }

    /// Looks at the point from that side, from 12 units off, and reads the pixel there.
    GXColor SeenFrom(const BUVector3& vPoint, const BUVector3& vSide, const BUVector3& vAcross)
    {
        // `vSide` must have unit length for the 12 units to hold. The camera keeps aiming at
        // `vPoint` itself; `vAcross` is an offset in world units that just moves the pixel read.
        TestPicture::Place(picture->Camera(), vPoint + vSide * 12.0f, vPoint);
        image = picture->Draw();
        return picture->At(image, vPoint + vAcross);
    }

    DWDisc disc;
    std::optional<TestPicture> picture;
    GXImage image;
};

TEST_F(Web, IsAClosedTubeAlongItsPointsFromEverySide)
{
    const BUVector3 points[] = {{-4, 0, kDepth}, {0, 2, kDepth}, {4, 0, kDepth}};
    ASSERT_NE(Add(points), GRWebMgr::kNoWeb);
    picture->RunFrames();

    // Far off, the rings come down to triangles, which still cover half the radius all round.
    const BUVector3 vMiddle = points[1];
    const BUVector3 kSides[] = {-kvAxisZ, kvAxisZ, kvAxisY, -kvAxisY, Normalized({0, 1, 1})};
    for (const BUVector3& vSide : kSides) {
        // The sides are all at right angles to x, so this is never zero and points across the
        // tube: for a view from -z it is (0, -1, 0).
        const BUVector3 vAcross = Normalized(Cross(vSide, kvAxisX));
        EXPECT_THAT(SeenFrom(vMiddle, vSide, kvZero), IsRGB(255, 255, 255)) << vSide;
        // 0.2 lies within 0.25, the half radius a triangle still covers, while 0.8 lies outside
        // the full radius of 0.5.
        EXPECT_THAT(SeenFrom(vMiddle, vSide, vAcross * 0.2f), IsRGB(255, 255, 255)) << vSide;
        EXPECT_THAT(SeenFrom(vMiddle, vSide, vAcross * -0.2f), IsRGB(255, 255, 255)) << vSide;
        EXPECT_THAT(SeenFrom(vMiddle, vSide, vAcross * 0.8f), IsRGB(0, 0, 0)) << vSide;
        EXPECT_THAT(SeenFrom(vMiddle, vSide, vAcross * -0.8f), IsRGB(0, 0, 0)) << vSide;
    }
    // Smoothed, it still passes near each base point and leaves the straight line between them.
    TestPicture::Place(picture->Camera(), kvZero, {0, 0, 1});
    image = picture->Draw();
    // The straight line from (-4, 0) to (0, 2) is at y = 1 here, so 1.1 leaves the curve some room
    // to bend outwards. The origin is 2 below the middle point and would be white if the web ran
    // straight from end to end.
    EXPECT_THAT(picture->At(image, {-2, 1.1f, kDepth}), IsRGB(255, 255, 255));
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(0, 0, 0));
}

TEST_F(Web, SlotsRunOutAndComeBack)
{
    const BUVector3 pair[] = {{0, 0, kDepth}, {1, 0, kDepth}};
    std::vector<int> ids;
    for (int i = 0; i < GRWebMgr::kMaxWebs; ++i)
        ids.push_back(Add(pair));
    EXPECT_EQ(ids.back(), GRWebMgr::kMaxWebs - 1);
    EXPECT_EQ(Add(pair), GRWebMgr::kNoWeb);
    // Removing the same id twice must free one slot, or the count would end at `kMaxWebs - 2`. The
    // freed slot is the next one given out.
    Webs().RemoveWeb(5);
    Webs().RemoveWeb(5);
    EXPECT_EQ(Webs().GetWebCount(), GRWebMgr::kMaxWebs - 1);
    EXPECT_EQ(Add(pair), 5);
    EXPECT_EQ(Webs().GetWeb(-1), nullptr);
    EXPECT_EQ(Webs().GetWeb(GRWebMgr::kMaxWebs), nullptr);
    EXPECT_EQ(Add(std::span(pair, 1)), GRWebMgr::kNoWeb);
    for (const int iId : ids)
        Webs().RemoveWeb(iId);
    EXPECT_EQ(Webs().GetWebCount(), 0);
}

TEST_F(Web, ARefusedRefreshLeavesNoPointsBehindAndNothingDrawn)
{
    const BUVector3 pair[] = {{-3, 0, kDepth}, {3, 0, kDepth}};
    GRWeb& web = *Webs().GetWeb(Add(pair));
    image = picture->Draw();
    ASSERT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(255, 255, 255));

    // One point more than a web holds. The refusal also drops the pair it had, so the web draws
    // nothing rather than its former shape.
    std::vector<BUVector3> tooMany(GRWeb::kMaxBasePositions + 1, pair[0]);
    web.RefreshBasePositions(static_cast<int>(tooMany.size()), tooMany.data());
    EXPECT_FALSE(web.HasBasePositions());
    EXPECT_EQ(web.miNbBasePositions, 0);
    EXPECT_EQ(web.miNbInterpolatedPositions, 0);
    image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(0, 0, 0));
    // Without base points it takes no others.
    web.RefreshBasePositions(2, pair);
    EXPECT_FALSE(web.HasBasePositions());
}

TEST_F(Web, ALongWebIsCutShortInsteadOfWrappingItsIndexCount)
{
    // 964 rings of 68 indices would wrap a 16-bit count round to 16, too few for one ring.
    constexpr int kPoints = 964;
    std::vector<BUVector3> zigzag(kPoints);
    // Points are 0.01 apart in x, so x = 0, where the pixel is read, is point 50. A 16-bit count
    // has room for 65535 / 68 = 963 whole rings, so that stretch survives the cut.
    for (int i = 0; i < kPoints; ++i)
        zigzag[i] = {-0.5f + 0.01f * i, i % 2 ? 0.02f : 0.0f, 3.0f};
    GRWeb& web = *Webs().GetWeb(Add(zigzag));
    web.SetLOD(kGRWebLOD_VeryHigh);
    web.miNbSamplePoints = 0;
    picture->RunFrames();
    image = picture->Draw();
    // These two hold up the arithmetic above: extra smoothed points or a lower level of detail
    // would give another index count, and the wrap would not be met.
    ASSERT_EQ(web.miNbInterpolatedPositions, kPoints);
    ASSERT_EQ(web.miCurrentLOD, kGRWebLOD_VeryHigh);
    EXPECT_THAT(picture->At(image, {0, 0, 3}), IsRGB(255, 255, 255));
}

TEST_F(Web, AStringTakesPointsByLengthAndByTheLevelOfDetail)
{
    // The line is 10 long and a string starts with 20 sample points per unit, hence 200 points; at
    // medium detail half of them are left.
    const struct {
        float fCameraOff;
        GRWebLOD_e eLOD;
        int iPoints;
    } kCases[] = {{2.0f, kGRWebLOD_VeryHigh, 200}, {15.0f, kGRWebLOD_Medium, 100}};
    for (const auto& test : kCases) {
        const BUVector3 line[] = {{0, 0, kDepth}, {10, 0, kDepth}};
        TestPicture::Place(picture->Camera(), {0, 0, kDepth - test.fCameraOff}, line[1]);
        picture->RunFrames();
        const int iId = Add(line);
        GRWeb& web = *Webs().GetWeb(iId);
        // Both cases ask for the highest level, so the medium one found at 15 units comes from the
        // camera's distance.
        web.SetLOD(kGRWebLOD_VeryHigh);
        web.SetNbWebStrings(1);
        picture->RunFrames(2);
        EXPECT_EQ(web.miCurrentLOD, test.eLOD) << test.fCameraOff;
        EXPECT_EQ(web.GetStrings()[0].mWebOffset.miNbBasePositions, test.iPoints)
            << test.fCameraOff;
        Webs().RemoveWeb(iId);
    }
}

TEST_F(Web, TheTableStylesWhatItNamesAndAnswersForWhatItDoesNot)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APIWeb),
                 "Add Refresh Remove SetLOD SetTextureVTiling SetNbStrings GetNbStrings "
                 "SetStringsParams GetStringsParams SetFlags GetFlags SetOpacity GetOpacity "
                 "SetRenderCamMask GetRenderCamMask SetColor GetColor SetUVOffset");
    const APIWeb& api = *gpAPIWeb;
    const BUVector3 pair[] = {{-3, 0, kDepth}, {3, 0, kDepth}};
    EXPECT_EQ(api.Add(2, nullptr, 1.0f, kResourceHandleInvalid), -1);
    EXPECT_EQ(api.Add(1, pair, 1.0f, kResourceHandleInvalid), -1);
    const s32 iWeb = api.Add(2, pair, kWidth, kResourceHandleInvalid);
    ASSERT_GE(iWeb, 0);

    for (const s32 iAbsent : {-1, 512, iWeb + 1}) {
        EXPECT_THAT(ToFloats(api.GetColor(iAbsent)), testing::Each(1.0f));
        EXPECT_EQ(api.GetOpacity(iAbsent), 0.0f);
        EXPECT_EQ(api.GetNbStrings(iAbsent), 0u);
        api.SetOpacity(iAbsent, 0.5f);
    }

    api.SetNbStrings(iWeb, 4);
    const GRWeb& web = *Webs().GetWeb(iWeb);
    const float kAngles[] = {0.0f, 1.5708f, 3.1416f, 4.7124f};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_NEAR(web.mpWebStrings[i].mfStartAngle, kAngles[i], 1e-4f) << i;
    GRWebStringParams params{};
    api.GetStringsParams(iWeb, 4, params);
    EXPECT_EQ(params.mfNumberOfSamplePointsPerMeter, 0.0f);
    params.mfNumberOfSamplePointsPerMeter = 7.0f;
    // Strings are counted from 0, so 4 is one past the last and changes nothing. Were they counted
    // from 1, the call with 3 would have changed string 2, which keeps its 20.
    api.SetStringsParams(iWeb, 4, params);
    api.SetStringsParams(iWeb, 3, params);
    EXPECT_EQ(web.mpWebStrings[3].mfCurrentNumberOfSPPM, 7.0f);
    EXPECT_EQ(web.mpWebStrings[2].mfCurrentNumberOfSPPM, 20.0f);

    api.SetOpacity(iWeb, 0.5f);
    // Opacity is cut down to a byte: 0.5 * 255 = 127.5 becomes 127, is passed on to the strings,
    // and reads back as 127 / 255 rather than 0.5.
    EXPECT_EQ(web.mWebColor.a, 127);
    EXPECT_EQ(web.mpWebStrings[1].mWebOffset.mWebColor.a, 127);
    EXPECT_FLOAT_EQ(api.GetOpacity(iWeb), 127.0f / 255.0f);
    api.SetOpacity(iWeb, 1e30f);
    api.SetOpacity(iWeb, 1.0f);
    EXPECT_EQ(web.mWebColor.a, 255);

    api.SetNbStrings(iWeb, 0);
    api.SetColor(iWeb, {1.0f, 0.5f, 0.0f, 1.0f});
    const BUVector4 vColor = api.GetColor(iWeb);
    // Colour channels round up where opacity is cut off, so the same 0.5 becomes 128 here.
    EXPECT_FLOAT_EQ(vColor.y, 128.0f / 255.0f);
    image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(255, 128, 0));

    api.SetRenderCamMask(iWeb, 0);
    image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(0, 0, 0));
    api.SetRenderCamMask(iWeb, 1);
    image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(255, 128, 0));
    api.SetFlags(iWeb, kGRWebFlag_Hidden);
    image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, 0, kDepth}), IsRGB(0, 0, 0));
    api.Remove(iWeb);
    EXPECT_EQ(Webs().GetWeb(iWeb), nullptr);
}

TEST_F(Web, ARopeIsDrawnAsAWebThatFollowsItsParticles)
{
    SBRopeParams rope{.vStartPos = {-4, 2, kDepth},
                      .vEndPos = {4, 2, kDepth},
                      .uiFlags = kSBRopeFlag_PinStart | kSBRopeFlag_PinEnd,
                      .uiNbSubdivisions = 10};
    const SoftBodyHandle hRope =
        gpAPISoftBody->SpringSysCreate(kSBSpringSystemType_Rope, &rope, kSBCreationFlag_None);
    ASSERT_NE(hRope, kSoftBodyHandleInvalid);
    const ResourceHandle hTexture = FindResource<RZTexture>("tex")->GetHandle();
    const s32 iWeb = gpAPISoftBody->DrawSoftBody(hRope, hTexture);
    ASSERT_GE(iWeb, 0);
    picture->RunFrames(60);
    const GRWeb& web = *Webs().GetWeb(iWeb);
    EXPECT_EQ(web.miNbBasePositions, 12);
    float fLowest = kfFloatMax;
    for (const BUVector3& v : std::span(web.mpBasePositions.data(), 12))
        fLowest = BUMin(fLowest, v.y);
    // The rope starts level at y = 2 and is pinned at its ends, so a lower point shows that the
    // web follows the sagging particles.
    EXPECT_LT(fLowest, 1.5f);
    // Destroying the rope also takes its web away, so `web` must not be used past this point.
    gpAPISoftBody->SpringSysDestroy(hRope);
    picture->RunFrames();
    EXPECT_EQ(Webs().GetWeb(iWeb), nullptr);
}

} // namespace
