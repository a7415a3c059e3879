#include "API/API3dObj.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DW3dObjShadow.h"
#include "DiscWriter/DWBytes.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GXInspect.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace {

constexpr u32 kLevel = 2;
constexpr u32 kPlatformLevel = 3;
constexpr float kR = 0.5f; ///< Of the ball.
constexpr BUVector3 kvBall = {0, 3, 0};
constexpr float kfPlateTop = 1.05f;

// White, under a shadow of opacity 0.6, and without one.
constexpr u8 kShaded = 102;
constexpr u8 kLit = 255;

/// Cast straight down, as there is no light to turn it; it fades only near its far end.
const DW3dObjShadow kStraightDown = {.uiFlags = k3dObjShadowFlag_Casts | k3dObjShadowFlag_Rendered,
                                     .fEnvFadeDistance = 9,
                                     .fEnvClipDistance = 10};

DWScenery Floor(const std::string& name, const DWMesh& mesh)
{
    DWScenery scenery;
    scenery.materials.push_back({name, DWMaterial::Plain(name, 0xFFFFFFFF).Chunk()});
    scenery.meshes = {{mesh, name}};
    return scenery;
}

DWResource Model(const std::string& name, const DWMesh& mesh)
{
    return DWGeometry(name, mesh, {name, DWMaterial::Plain(name, 0xFFFFFFFF).Chunk()});
}

struct Scene {
    u32 uiGroundCells = 1;
    DW3dObjShadow shadow = kStraightDown;
    bool bPlate = false;    ///< A receiving object between the ball and the ground.
    bool bPlatform = false; ///< Another environment, in a package of its own, in its place.
    bool bCopy = false;     ///< An instance of the ball, which shares its settings.
    std::optional<DWChunk> ballShadow = {}; ///< In place of the one that `shadow` writes.
    std::vector<std::pair<BUVector3, DW3dObjShadow>> others = {}; ///< Balls "Ball1" and on.
    std::vector<DWMesh> slopes = {}; ///< Laid into the ground's environment as well.
    bool bLoads = true;
    std::optional<DWGeometryDesc> ballGeometry = {}; ///< In place of the sphere.
    std::optional<DWLight> sun = {};                 ///< "Sun", high above the ground.
};

/// A white ground, and a ball above it that casts a shadow, seen from above and in front.
class ShadowScene : public TestPicture {
public:
    explicit ShadowScene(const Scene& scene) : TestPicture(MakeDisc(scene))
    {
        // Before the ball, whose cache would not look for environments that come later.
        if (scene.bPlatform) {
            EXPECT_TRUE(LoadPackage(kPlatformLevel));
        }
        EXPECT_EQ(LoadPackage(kLevel), scene.bLoads);
        RunFrames(5);
        Place(Camera(), {0, 6, -6}, {0, 0, 0});
    }

    ~ShadowScene() { EXPECT_EQ(GXGetCounters().uiRefusals, 0u); }

    static GameObjHandle Handle(const char* pszName = "Ball")
    {
        return gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_3dObj, DWNameCRC(pszName),
                                                   false);
    }

    static GO3dObj& Ball(const char* pszName = "Ball")
    {
        return *static_cast<GO3dObj*>(gpGameObjMgrPtr->FindObj(Handle(pszName)));
    }

    static void MoveBall(const BUVector3& vPos)
    {
        Ball().SetWorldTransform(BUMatrix::Translation(vPos), true, true, false, true);
    }

    /// Shining down, turned that many radians from the vertical about z.
    static BUMatrix Sun(float fAngle)
    {
        const float c = std::cos(fAngle), s = std::sin(fAngle);
        return BUMatrix({c, s, 0}, {0, 0, 1}, {s, -c, 0}, {0, 8, 0});
    }

    /// The red of the points in one frame.
    std::vector<int> See(const std::vector<BUVector3>& points)
    {
        const GXImage image = Draw();
        std::vector<int> reds;
        for (const BUVector3& vPoint : points)
            reds.push_back(At(image, vPoint).r);
        return reds;
    }

private:
    static DWDisc MakeDisc(const Scene& scene)
    {
        DWDisc disc;
        DWPackage& package = disc.AddPackage({kLevel, "Level"});
        const DWMesh ground = DWMesh::Plane(8, 8, scene.uiGroundCells, scene.uiGroundCells);
        DWScenery scenery = Floor("Ground", ground);
        for (const DWMesh& slope : scene.slopes)
            scenery.meshes.push_back({slope, "Ground"});
        package.Add(DWEnvironment("Ground", {scenery.Chunk()}));
        package.Add(scene.ballGeometry ? DWGeometry("Ball", *scene.ballGeometry)
                                       : Model("Ball", DWMesh::Sphere(kR, 24)));
        if (scene.sun) {
            package.Add(DWGameObj{.name = "Sun", .local = Sun(0.0f)}.Resource(*scene.sun));
        }
        package.Add(DWPlainTexture("Blot", {0, 0, 0, 255}));
        package.Add(DWGameObj{.name = "Ball",
                              .local = BUMatrix::Translation(kvBall),
                              .chunks = {scene.ballShadow.value_or(scene.shadow.Chunk())}}
                        .Resource(DW3dObj{.geometry = "Ball"}));
        for (u32 i = 0; i < scene.others.size(); ++i) {
            const auto& [vPos, shadow] = scene.others[i];
            package.Add(DWGameObj{.name = "Ball" + std::to_string(i + 1),
                                  .local = BUMatrix::Translation(vPos),
                                  .chunks = {shadow.Chunk()}}
                            .Resource(DW3dObj{.geometry = "Ball"}));
        }
        if (scene.bCopy) {
            package.Add(
                DWGameObj{.name = "Copy", .local = BUMatrix::Translation({3, 3, 0})}.Resource(
                    DW3dObj{.geometry = "Ball", .instanceOf = "Ball"}));
        }
        if (scene.bPlate) {
            package.Add(Model("Plate", DWMesh::Box({1.5f, 0.05f, 1.5f})));
            package.Add(
                DWGameObj{.name = "Plate",
                          .local = BUMatrix::Translation({0, 1, 0}),
                          .chunks = {DW3dObjShadow{.uiFlags = k3dObjShadowFlag_Receives}.Chunk()}}
                    .Resource(DW3dObj{.geometry = "Plate"}));
        }
        if (scene.bPlatform) {
            const DWMesh platform = DWMesh::Plane(1.5f, 1.5f).Move({0, 1, 0});
            disc.AddPackage({kPlatformLevel, "Platform"})
                .Add(DWEnvironment("Platform", {Floor("Platform", platform).Chunk()}));
        }
        return disc;
    }
};

/// Around a centre on a level surface: eight points at each of the two distances.
std::vector<BUVector3> Ring(const BUVector3& vCentre, float fDistance)
{
    std::vector<BUVector3> points;
    for (int i = 0; i < 8; ++i) {
        const float fAngle = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
        points.push_back(vCentre + BUVector3(std::cos(fAngle), 0, std::sin(fAngle)) * fDistance);
    }
    return points;
}

MATCHER_P(AllNear, iExpected, "")
{
    return std::ranges::all_of(arg, [&](int iRed) { return std::abs(iRed - iExpected) <= 4; });
}

} // namespace

TEST(ObjectShadow, HasTheSpheresRadiusOnTheGround)
{
    ShadowScene picture({});
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 0.85f * kR)), AllNear(kShaded));
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 1.15f * kR)), AllNear(kLit));
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 3 * kR)), AllNear(kLit));
}

TEST(ObjectShadow, HasTheSpheresRadiusOnAReceivingObject)
{
    ShadowScene picture({.bPlate = true});
    EXPECT_THAT(picture.See(Ring({0, kfPlateTop, 0}, 0.85f * kR)), AllNear(kShaded));
    EXPECT_THAT(picture.See(Ring({0, kfPlateTop, 0}, 1.15f * kR)), AllNear(kLit));
}

TEST(ObjectShadow, FallsOnlyOnWhatLiesBeyondTheCaster)
{
    // Two large quads rising along x and facing the light, each with corners both above and below
    // the top of the ball. The upper one stands between the ball and its light and takes nothing;
    // the lower one takes the shadow where it passes under the ball.
    const auto Slope = [](float fMiddle, float fHalfRise) {
        return DWMesh::Quad({0, fMiddle, 0}, {0, 0, -1}, {fHalfRise, fHalfRise, 0});
    };
    ShadowScene picture({.slopes = {Slope(5.0f, 2.0f), Slope(1.0f, 3.2f)}});
    TestPicture::Place(picture.Camera(), {-6, 4, -6}, {0, 3, 0});
    EXPECT_THAT(picture.See({{0, 5, 0}, {0, 5, 0.5f * kR}}), AllNear(kLit));
    EXPECT_THAT(picture.See({{0, 1, 0}, {0, 1, 0.5f * kR}}), AllNear(kShaded));
}

TEST(ObjectShadow, StaysWholeAsItMovesAcrossSmallTriangles)
{
    // Cells of 0.2, so that each step leaves the triangles that the cache was built with.
    ShadowScene picture({.uiGroundCells = 80});
    for (float x = -2.0f; x <= 2.0f; x += 0.2f) {
        ShadowScene::MoveBall({x, kvBall.y, 0});
        EXPECT_THAT(picture.See(Ring({x, 0, 0}, 0.8f * kR)), AllNear(kShaded)) << x;
    }
}

TEST(ObjectShadow, LeavesAnEnvironmentThatIsUnloadedUnderIt)
{
    ShadowScene picture({.bPlatform = true});
    constexpr BUVector3 kvOnPlatform = {0, 1, 0.3f};
    EXPECT_THAT(picture.See({kvOnPlatform}), AllNear(kShaded));

    // From here the same pixel shows the ground far beyond the shadow.
    ASSERT_TRUE(picture.UnloadPackage(kPlatformLevel));
    EXPECT_THAT(picture.See({kvOnPlatform}), AllNear(kLit));
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 0.85f * kR)), AllNear(kShaded));
}

TEST(ObjectShadow, AStrongBlurOfASmallTextureStillCastsTheShadow)
{
    // The smallest texture, halved seven times, would have no texels left.
    DW3dObjShadow blurred = kStraightDown;
    blurred.uiFlags |= GO3dObjShadowFlags_e(7u << k3dObjShadowBlurShift);
    std::ranges::fill(blurred.pfTexLOD, 0.0f);
    ShadowScene picture({.shadow = blurred});
    EXPECT_THAT(picture.See({{0, 0, 0}}), AllNear(kShaded));
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 3 * kR)), AllNear(kLit));
}

TEST(ObjectShadow, LaysItsDropDownTextureOverTheSquareOfItsSize)
{
    // A black texture blended by its alpha, the shadow's size wide on each side of the centre.
    DW3dObjShadow dropDown = kStraightDown;
    dropDown.uiFlags =
        k3dObjShadowFlag_Casts | k3dObjShadowFlag_Textured | k3dObjShadowFlag_BlendLerp;
    dropDown.texture = "Blot";
    dropDown.fSize = kR;
    ShadowScene picture({.uiGroundCells = 80, .shadow = dropDown});
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 0.75f * kR)), AllNear(kShaded));
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 3 * kR)), AllNear(kLit));
}

TEST(ObjectShadow, IsSkippedWhenTheRingCannotHoldItAndTheFrameGoesOn)
{
    ShadowScene picture({});
    picture.RunFrames(1);

    // More than the ring can give at once; nothing of it is written.
    constexpr u32 kTooMany = 60000;
    std::vector<u16> indices(3 * 20000, 0);
    std::vector<GRProjShadowCacheL1Vtx> vertices(kTooMany, GRProjShadowCacheL1Vtx{kvZero});
    const GXCounters before = GXGetCounters();
    GRProjShadowsMgrImp::DrawCache(indices.data(), vertices.data(), 20000, kTooMany);
    EXPECT_EQ(GXGetCounters().uiRefusals, before.uiRefusals);
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 0.85f * kR)), AllNear(kShaded));
}

TEST(ObjectShadowTable, TurnsCastingOffAndOnAndReadsBackWhatItWrote)
{
    ShadowScene picture({});
    const API3dObj& api = *gpAPI3dObj;
    const GameObjHandle hBall = ShadowScene::Handle();
    Shadow3dObjParams params;
    api.GetShadow3dObjParams(hBall, nullptr, params);
    EXPECT_TRUE(params.bCastShadow);
    EXPECT_EQ(params.fEnvClipDist, 10.0f);

    params.bCastShadow = false;
    api.SetShadow3dObjParams(hBall, nullptr, params);
    EXPECT_EQ(ShadowScene::Ball().GetObjShadow(), nullptr);
    EXPECT_THAT(picture.See({{0, 0, 0}}), AllNear(kLit));

    params.bCastShadow = true;
    params.iOrientation = kShadow3dObjOrientationType_Hybrid;
    params.iBlendType = kShadowBlendType_Add;
    params.uiBlurrinessLevel = 9; // Only the low three bits are kept.
    api.SetShadow3dObjParams(hBall, nullptr, params);
    EXPECT_EQ(ShadowScene::Ball().GetShadowSourceParams().uiShadowFlags,
              0x1u | 0x18u | 0x40u | 0x200u | 1u << 29);
    Shadow3dObjParams back;
    api.GetShadow3dObjParams(hBall, nullptr, back);
    EXPECT_EQ(back.iOrientation, kShadow3dObjOrientationType_Hybrid);
    EXPECT_EQ(back.iBlendType, kShadowBlendType_Add);
    EXPECT_EQ(back.uiBlurrinessLevel, 1u);
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 0.85f * kR)), AllNear(kShaded));
}

TEST(ObjectShadowTable, MendsSettingsThatWouldLeaveTheShadowNoRoom)
{
    ShadowScene picture({});
    const GameObjHandle hBall = ShadowScene::Handle();
    Shadow3dObjParams params;
    gpAPI3dObj->GetShadow3dObjParams(hBall, nullptr, params);
    ASSERT_EQ(params.fEnvClipDist, 10.0f);

    // The ball has one level of detail.
    struct Case {
        float fSize, fEnvFade;
        u32 uiCasterLOD;
        float fSizeBack, fEnvFadeBack;
        u32 uiCasterLODBack;
    };
    for (const Case& c :
         {Case{0.0f, 12.0f, 1, 1.0f, 9.9f, 15}, Case{-2.0f, 10.0f, 0, 1.0f, 9.9f, 0},
          Case{0.5f, 9.0f, 200, 0.5f, 9.0f, 15}}) {
        params.fShadowSize = c.fSize;
        params.fEnvFadeDist = c.fEnvFade;
        params.uiShadowCasterLOD = c.uiCasterLOD;
        gpAPI3dObj->SetShadow3dObjParams(hBall, nullptr, params);
        Shadow3dObjParams back;
        gpAPI3dObj->GetShadow3dObjParams(hBall, nullptr, back);
        EXPECT_EQ(back.fShadowSize, c.fSizeBack) << c.fSize;
        EXPECT_FLOAT_EQ(back.fEnvFadeDist, c.fEnvFadeBack) << c.fEnvFade;
        EXPECT_EQ(back.uiShadowCasterLOD, c.uiCasterLODBack) << c.uiCasterLOD;
    }

    // A fade that began beyond the end of the volume would have hidden the whole shadow.
    params.fEnvFadeDist = 12.0f;
    gpAPI3dObj->SetShadow3dObjParams(hBall, nullptr, params);
    EXPECT_THAT(picture.See(Ring({0, 0, 0}, 0.85f * kR)), AllNear(kShaded));
}

TEST(ObjectShadowTable, AnInstanceKeepsItsSourcesSettingsAndGivesBackTheTexelsItTook)
{
    DW3dObjShadow textured = kStraightDown;
    textured.texture = "Blot";
    ShadowScene picture({.shadow = textured, .bCopy = true});
    auto* pBlot = FindResource<RZTexture>("Blot");
    ASSERT_NE(pBlot, nullptr);
    // Each of the two registered objects asks for the texels once.
    const auto loads = [&] {
        picture.RunFrames(3);
        return pBlot->GetResRefArray()->GetLoadCount();
    };
    const s32 iBoth = loads();

    Shadow3dObjParams params;
    gpAPI3dObj->GetShadow3dObjParams(ShadowScene::Handle("Copy"), nullptr, params);
    EXPECT_EQ(params.hResTexture, pBlot->GetHandle());
    params.bCastShadow = false;
    params.hResTexture = kResourceHandleInvalid;
    gpAPI3dObj->SetShadow3dObjParams(ShadowScene::Handle("Copy"), nullptr, params);
    const GOShadowSourceParams& ball = ShadowScene::Ball().GetShadowSourceParams();
    EXPECT_EQ(ball.p3dObjShadowTexture.Get(), pBlot);
    EXPECT_TRUE(ball.uiShadowFlags & k3dObjShadowFlag_Casts);
    EXPECT_NE(ShadowScene::Ball().GetObjShadow(), nullptr);
    EXPECT_EQ(loads(), iBoth - 1) << "the copy gave its texels back";

    // The copy asks again, for the texture that its source goes on showing; then the source lets
    // its own go, and the copy, unregistered, gives back what it took.
    params.hResTexture = pBlot->GetHandle();
    gpAPI3dObj->SetShadow3dObjParams(ShadowScene::Handle("Copy"), nullptr, params);
    EXPECT_EQ(loads(), iBoth);
    gpAPI3dObj->GetShadow3dObjParams(ShadowScene::Handle(), nullptr, params);
    params.hResTexture = kResourceHandleInvalid;
    gpAPI3dObj->SetShadow3dObjParams(ShadowScene::Handle(), nullptr, params);
    EXPECT_EQ(loads(), iBoth - 1);
    ShadowScene::Ball("Copy").DeActivate(0);
    EXPECT_EQ(loads(), iBoth - 2);
}

TEST(ObjectShadowRecord, IsReadFieldByField)
{
    DWBytes bytes;
    bytes.U32(0x20000043).U32(0x5).U32(2).F32(0.25f);         // flags, light mask, bone, turn
    bytes.U8(1).U8(2).U8(3).U8(0);                            // shadow-map and caster LODs
    bytes.F32(1).F32(2).F32(3).F32(4).U32(DWNameCRC("Blot")); // texture distances, texture
    bytes.F32(0.7f).F32(8).F32(0.5f).F32(2).F32(30).F32(40).F32(9).F32(10).U32(0x9);
    ShadowScene picture({.ballShadow = DWChunk(kCMChunkType_GO_3dObjShadow, bytes.Span())});

    const GOShadowSourceParams& params = ShadowScene::Ball().GetShadowSourceParams();
    EXPECT_EQ(params.uiShadowFlags, 0x20000043u);
    EXPECT_EQ(params.ui3dObjShadowLightMask, 0x5u);
    EXPECT_EQ(params.ui3dObjShadowBone, 2u);
    EXPECT_EQ(params.ui3dObjShadowCasterLOD, 2u);
    EXPECT_EQ(params.ui3dObjShadowMapGeomLODMax, 3u);
    EXPECT_EQ(params.f3dObjShadowTexLOD[3], 4.0f);
    EXPECT_EQ(params.p3dObjShadowTexture.Get(), FindResource<RZTexture>("Blot"));
    EXPECT_EQ(params.f3dObjShadowSize, 0.7f);
    EXPECT_EQ(params.f3dObjShadowCamClipDistance, 40.0f);
    EXPECT_EQ(params.f3dObjShadowEnvClipDistance, 10.0f);
    EXPECT_EQ(params.uiLightShadowLightMask, 0x9u);
}

TEST(ObjectShadowRecord, WithANegativeDistanceFailsItsLoad)
{
    DW3dObjShadow shadow = kStraightDown;
    shadow.fEnvClipDistance = -1;
    ShadowScene picture({.shadow = shadow, .bLoads = false});
}

TEST(ObjectShadowReceiver, HoldsNoTextureAfterARefusal)
{
    ShadowScene picture({});
    GR3dObjShadowsMgr& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
    RZResource& blot = *FindResource<RZTexture>("Blot");
    RZResource& geometry = *FindResource<RZGeometry>("Ball");
    const s32 iBlot = blot.miRefCount, iGeometry = geometry.miRefCount;

    GOShadowSourceParams settings;
    GR3dObjShadowCasterInfos caster;
    for (const auto& [fRatio, pDropDown] :
         {std::pair{0.5f, &blot}, {0.0f, &geometry}, {0.0f, static_cast<RZResource*>(nullptr)}}) {
        caster.mfRtoTRatio = fRatio; // A blend needs a rendered texture, which it lacks.
        settings.ui3dObjShadowTextureID = pDropDown ? pDropDown->GetHandle() : 0x12345678;
        EXPECT_FALSE(mgr.BeginReceiver(settings, caster, 0)) << fRatio;
    }
    mgr.EndReceiverFrame();
    EXPECT_EQ(blot.miRefCount, iBlot);
    EXPECT_EQ(geometry.miRefCount, iGeometry);
}

TEST(ObjectShadow, CastersWithinBothGroupDistancesCastAsOneGroup)
{
    DW3dObjShadow grouped = kStraightDown;
    grouped.fGroupDist = 1;
    ShadowScene picture(
        {.shadow = grouped, .others = {{{0.6f, 3, 0}, grouped}, {{-0.6f, 3, 0}, kStraightDown}}});
    picture.RunFrames(1);

    GO3dObj& ball = ShadowScene::Ball();
    GO3dObj& near = ShadowScene::Ball("Ball1");
    GO3dObj& alone = ShadowScene::Ball("Ball2"); // Close, but with no group distance of its own.
    const bool bBallLeads = !(ball.mui3dObjFlags & k3dObjFlag_NoOwnShadow);
    GO3dObj& leader = bBallLeads ? ball : near;
    GO3dObj& member = bBallLeads ? near : ball;
    EXPECT_EQ(leader.mui3dObjFlags & (k3dObjFlag_ShadowGrouped | k3dObjFlag_NoOwnShadow),
              u32{k3dObjFlag_ShadowGrouped});
    EXPECT_TRUE(member.mui3dObjFlags & k3dObjFlag_NoOwnShadow);
    EXPECT_EQ(leader.GetObjShadow()->GetShadowGroupNext(), &member);
    EXPECT_FALSE(alone.mui3dObjFlags & (k3dObjFlag_ShadowGrouped | k3dObjFlag_NoOwnShadow));
    const BUVector3 vUnderLeader = {leader.GetWorldPos().x, 0, leader.GetWorldPos().z};
    EXPECT_THAT(picture.See({{-0.6f, 0, 0}, vUnderLeader}), AllNear(kShaded));
}

TEST(ObjectShadowTexture, IsKeptWhileNothingThatDrawsItChanges)
{
    ShadowScene picture({});
    const GR3dObjShadowsMgr& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
    picture.RunFrames(2);
    const u32 uiDrawn = mgr.muiShadowsDrawn, uiKept = mgr.muiShadowsKept;
    picture.RunFrames(3);
    EXPECT_EQ(mgr.muiShadowsDrawn, uiDrawn);
    EXPECT_EQ(mgr.muiShadowsKept, uiKept + 3);
}

TEST(ObjectShadowTexture, IsDrawnAnewWhenAnythingThatItIsDrawnFromChanges)
{
    // A bar with a knob of a material of its own, whose pose stretches it, and a coarser level of
    // detail; all of them look different from the light, which turns the shadow.
    const DWMesh bar = DWMesh::Box({0.8f, 0.3f, 0.25f});
    const DWGeometryDesc geometry = {
        .lods = {{.prims = {{.mesh = bar,
                             .morphs = {DWMorphBetween(bar, DWMesh::Box({0.8f, 0.3f, 0.6f}))}},
                            {.mesh = DWMesh::Box({0.25f, 0.3f, 0.25f}).Move({0, 0, 0.7f}),
                             .materials = {1}}}},
                 {.prims = {{.mesh = DWMesh::Box({0.3f, 0.3f, 0.3f})}}, .fDistance = 500}},
        .materials = {{"Bar", DWMaterial::Plain("Bar", 0xFFFFFFFF).Chunk()},
                      {"Knob", DWMaterial::Plain("Knob", 0xFFFFFFFF).Chunk()}}};
    DW3dObjShadow turned = kStraightDown;
    turned.uiFlags |= k3dObjShadowFlag_OrientLight;
    ShadowScene picture(
        {.shadow = turned,
         .ballGeometry = geometry,
         .sun = DWLight{.uiFlags = kLightFlag_Directional | kLightFlag_Cast3dObjShadow}});
    GR3dObjShadowsMgr& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
    const GameObjHandle hBall = ShadowScene::Handle();
    // Half stretched, so that a new pose changes only the vertices' values.
    ShadowScene::Ball().MorphSetWeight(0, 0.5f);
    auto& sun = *gpGameObjMgrPtr->FindObj(
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Light, DWNameCRC("Sun"), false));
    const auto setCasterLOD = [&](u32 uiLOD) {
        Shadow3dObjParams params;
        gpAPI3dObj->GetShadow3dObjParams(hBall, nullptr, params);
        params.uiShadowCasterLOD = uiLOD;
        gpAPI3dObj->SetShadow3dObjParams(hBall, nullptr, params);
    };

    struct Case {
        const char* pszChange;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the caster turns",
         [] {
             ShadowScene::Ball().SetWorldTransform(BUMatrix::Rotation({0, 1, 0}, 0.7f) *
                                                       BUMatrix::Translation(kvBall),
                                                   true, true, false, true);
         }},
        {"its pose stretches it", [] { ShadowScene::Ball().MorphSetWeight(0, 1.0f); }},
        {"it casts from a coarser level of detail", [&] { setCasterLOD(1); }},
        {"its knob's material is switched off",
         [&] {
             setCasterLOD(0);
             picture.RunFrames(2);
             gpAPI3dObj->MaterialSetEnable(hBall, nullptr, 1, false);
         }},
        {"the light turns",
         [&] { sun.SetWorldTransform(ShadowScene::Sun(0.5f), true, true, false, true); }},
    };
    for (const auto& [pszChange, change] : cases) {
        picture.RunFrames(2);
        const u32 uiKept = mgr.muiShadowsKept;
        const GXImage before = picture.Draw();
        EXPECT_EQ(mgr.muiShadowsKept, uiKept + 1) << pszChange << ": nothing changed yet";

        change();
        const u32 uiDrawn = mgr.muiShadowsDrawn;
        const GXImage cached = picture.Draw();
        EXPECT_EQ(mgr.muiShadowsDrawn, uiDrawn + 1) << pszChange;
        mgr.mbKeepsUnchangedShadows = false;
        const GXImage drawn = picture.Draw();
        mgr.mbKeepsUnchangedShadows = true;
        EXPECT_NE(cached, before) << pszChange << ": the change shows";
        EXPECT_EQ(cached, drawn) << pszChange;
    }
}

/// A bar, turned under a camera close above its shadow, so that its silhouette leaves more or
/// less of the texture empty on each side and each texel covers several pixels; and frames in
/// which it casts nothing at all. Each frame is drawn with the blurred texture bounded to what its
/// caster reaches and drawn whole, just after a frame with the bar across, which leaves its
/// texels where the bounded frame does not write.
void ExpectBoundedBlurGivesTheWholePicture(u32 uiBlur)
{
    const DWGeometryDesc bar = {
        .lods = {{.prims = {{.mesh = DWMesh::Box({0.9f, 0.15f, 0.2f})}}}},
        .materials = {{"Bar", DWMaterial::Plain("Bar", 0xFFFFFFFF).Chunk()}}};
    DW3dObjShadow blurred = kStraightDown;
    blurred.uiFlags |= GO3dObjShadowFlags_e(uiBlur << k3dObjShadowBlurShift);
    ShadowScene picture({.shadow = blurred, .ballGeometry = bar});
    TestPicture::Place(picture.Camera(), {0, 1.2f, -0.3f}, {0, 0, 0});
    GR3dObjShadowsMgr& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
    mgr.mbKeepsUnchangedShadows = false;
    const auto turn = [](float fAngle) {
        ShadowScene::Ball().SetWorldTransform(BUMatrix::Rotation({0, 1, 0}, fAngle) *
                                                  BUMatrix::Translation(kvBall),
                                              true, true, false, true);
    };
    const auto drawWhole = [&] {
        mgr.mbBoundsShadowTextures = false;
        const GXImage image = picture.Draw();
        mgr.mbBoundsShadowTextures = true;
        return image;
    };
    gpAPI3dObj->MaterialSetEnable(ShadowScene::Handle(), nullptr, 0, false);
    const GXImage unshaded = picture.Draw();
    for (const float fAngle : {0.0f, 0.35f, 0.8f, 1.57f, -1.0f}) {
        for (const bool bCasts : {true, false}) {
            gpAPI3dObj->MaterialSetEnable(ShadowScene::Handle(), nullptr, 0, true);
            turn(fAngle + 1.57f);
            (void)drawWhole();
            gpAPI3dObj->MaterialSetEnable(ShadowScene::Handle(), nullptr, 0, bCasts);
            turn(fAngle);
            const GXImage bounded = picture.Draw();
            const GXImage whole = drawWhole();
            EXPECT_EQ(bounded, whole) << fAngle << ' ' << bCasts;
            EXPECT_EQ(whole == unshaded, !bCasts) << fAngle;
        }
    }
}

TEST(ObjectShadowTexture, BlurredOnceOnlyWhereItsCasterReachesGivesTheWholePicture)
{
    ExpectBoundedBlurGivesTheWholePicture(1);
}

TEST(ObjectShadowTexture, BlurredTwiceOnlyWhereItsCasterReachesGivesTheWholePicture)
{
    ExpectBoundedBlurGivesTheWholePicture(2);
}
