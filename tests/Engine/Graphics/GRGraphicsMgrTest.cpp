/*
 * Tests how the graphics manager shows pictures at the television's pace, clears, fogs and
 * deletes, and how it keeps its lists of domes, haloed objects, cube maps and fading instances.
 * Apart from the sorting of transparent draws, the tests run on a live engine, whose picture,
 * clock or lists they read back. A frame leaves the HUD's camera in place, so tests that draw for
 * themselves set up the world camera again first.
 */
#include "Engine/Graphics/GRGraphicsMgr.h"

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRTransparencyList.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/Video/VI.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

#include <ctime>

namespace {

using testing::ElementsAre;

TEST(Flip, ComesEverySecondRetraceAndSleepsInBetween)
{
    TestEngine engine({.bVirtualClock = false});
    engine.RunFrames(3);

    // clock() counts processor time, so sleeping costs nothing: 15 frames of two retraces at 60 Hz
    // last half a second, but may use less than an eighth of a second of work.
    const std::clock_t iBusyBefore = std::clock();
    for (u32 i = 0, uiLast = VIGetRetraceCount() - 1; i < 15; ++i) {
        engine.RunFrames();
        EXPECT_GE(VIGetRetraceCount() - uiLast, 2 * (i + 1));
    }
    EXPECT_LT(std::clock() - iBusyBefore, CLOCKS_PER_SEC / 8) << "of half a second";
}

TEST(Flip, SuitsAWideFiftyHertzTelevision)
{
    TestEngine engine({.bWidescreen = true, .eTVFormat = kHostTVFormat_PAL});
    const GXRenderModeObj& mode = *gpGraphicsMgrPtr->mpRenderMode;
    EXPECT_EQ(std::tuple(mode.efbHeight, mode.xfbHeight, mode.viYOrigin, mode.viWidth),
              std::tuple(480, 542, 16, 690));
    EXPECT_FLOAT_EQ(gpGraphicsMgrPtr->mfAspectRatio[kScreen_Main], 16.0f / 9.0f);

    engine.RunFrames(3);
    const BUTimer timer(true);
    // 25 frames of two retraces at 50 Hz make one second.
    engine.RunFrames(25);
    EXPECT_NEAR(timer.GetTime(), 1.0f, 0.005f);
}

TEST(Flip, ShowsTheLastFrameWithItsBrightnessAndGammaExceptUnderTheHomeMenu)
{
    TestEngine engine;
    GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    const auto show = [&] {
        graphics.Clear(kGRClear_Color, {64, 0, 0, 255});
        graphics.Render();
        EXPECT_EQ(PixelAt(320, 240), kBlack) << "the next frame starts clean";
        return VIReadPicture().At(320, 240);
    };

    EXPECT_THAT(show(), IsRGB(64, 0, 0));
    graphics.mfBrightness = 0.5f;
    // Brightness scales the colour by 1 + 0.5, which puts 64 near 96.
    EXPECT_THAT(show(), IsRGB(95, 0, 0));
    // The result is that of gamma alone: 255 * sqrt(64 / 255) is 128, so a brightness of 1.5
    // leaves no trace.
    graphics.mfBrightness = 1.5f;
    graphics.mfGamma = 0.5f;
    graphics.mbSetGamma = true;
    EXPECT_THAT(show(), IsRGB(128, 0, 0));

    // Brightness works before gamma: halving 64 gives about 31, and 255 * sqrt(31 / 255) is 89.
    // While the home menu is up, neither applies.
    graphics.mfBrightness = -0.5f;
    gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Active;
    EXPECT_THAT(show(), IsRGB(64, 0, 0));
    gpEngineMgrPtr->mHomeMenu.miState = kHomeMenuState_Inactive;
    EXPECT_THAT(show(), IsRGB(89, 0, 0));

    for (u32 i = 0; i < 3; ++i) {
        graphics.Render();
        EXPECT_EQ(VIReadPicture().At(320, 240), kBlack) << "nothing lingers in either buffer";
    }
}

TEST(Clear, OverwritesOnlyWhatItIsAskedTo)
{
    TestPicture picture;
    picture.RunFrames();
    // The frame ends with the HUD: draw as the camera does.
    TestPicture::RenderCamOf(picture.Camera()).SetupCam();
    TestPicture::DrawSquare({0, 0, 10}, 50, kRed);
    const u32 uiNear = GXReadDepth(10, 10);
    const BURect left(0, 0, 100, 480), right(540, 0, 100, 480);

    // The green below has alpha 0, under this reference, so the clear must not be subject to the
    // alpha test.
    gpRSMgrPtr->SetAlphaRef(128);
    gpGraphicsMgrPtr->Clear(kGRClear_Color | kGRClear_Viewport, {0, 255, 0, 0}, &left);
    // Without the colour flag the blue goes unused, and the depth returns to the farthest of 24
    // bits.
    gpGraphicsMgrPtr->Clear(kGRClear_Depth | kGRClear_Viewport, kBlue, &right);
    const GXImage image = GXReadFrameBuffer();
    EXPECT_EQ(image.At(99, 10), kGreen);
    EXPECT_EQ(image.At(100, 10), kRed);
    EXPECT_EQ(image.At(600, 10), kRed);
    EXPECT_EQ(GXReadDepth(10, 10), uiNear);
    EXPECT_EQ(GXReadDepth(600, 10), 0xFFFFFFu);
}

TEST(Fog, ThickensWithTheDistanceFromTheCamera)
{
    TestPicture picture;
    auto& effects = picture.Camera().mPostFXParams;
    effects.uiPostFxFlags = kPostFxFlag_Fog;
    effects.Fog.fStartDistance = 10;
    effects.Fog.fEndDistance = 50;
    effects.Fog.FogColor = {0, 0, 1, 1};
    picture.RunFrames();
    // The frame ends with the HUD: draw as the camera does.
    TestPicture::RenderCamOf(picture.Camera()).SetupCam();

    gpGraphicsMgrPtr->SetFog(&TestPicture::RenderCamOf(picture.Camera()));
    // A distance of 20 lies a quarter of the way from 10 to 50, so a quarter of the red gives way
    // to blue: 191 and 64.
    TestPicture::DrawSquare({0, 0, 20}, 1, kRed);
    EXPECT_THAT(PixelAt(320, 240), IsRGB(191, 0, 64, 2));
}

TEST(TransparencyList, SortsFarToNearKeepsTiesInOrderAndDropsWhatDoesNotFit)
{
    GRTransparencyList list;
    list.Begin(6);
    u32 uiName = 0;
    // Entries are named in the order of adding. NaN sorts ahead of the farthest, the two at 5.0
    // keep the order 1, 3, and the seventh entry, 6, finds the list of six full.
    for (const float fZ : {1.0f, 5.0f, std::nanf(""), 5.0f, -2.0f, 9.0f, 7.0f})
        list.Add({.uiType = eTransType_Particles, .fZ = fZ, .uiUserData = uiName++});

    std::vector<TransSortEntry*> sorted(list.muiNbEntries);
    list.Sort(sorted);
    std::vector<u32> names;
    for (const TransSortEntry* pEntry : sorted)
        names.push_back(pEntry->uiUserData);
    EXPECT_THAT(names, ElementsAre(2, 5, 1, 3, 0, 4));
    list.End();
}

TEST(DelayedDeletion, WaitsForTheGPUAndStopsWhenTheFramesTimeIsUp)
{
    struct Thing : GRDelayedDeletion {
        Thing(u32& uiDeleted, s64 iMilliseconds) : muiDeleted(uiDeleted), miTime(iMilliseconds) {}
        ~Thing() override
        {
            ++muiDeleted;
            OSSleepMilliseconds(miTime);
        }
        u32& muiDeleted;
        s64 miTime;
    };
    TestEngine engine;
    u32 uiDeleted = 0;
    // The request hands the object over, and its destructor writes to uiDeleted, which has to live
    // until the last one is gone.
    for (u32 i = 0; i < 5; ++i)
        (new Thing(uiDeleted, 10))->RequestDelayedDeletion();

    // Nothing goes in the first frame, as the GPU may still use the objects. After that, time is
    // checked between deletions: one of 10 ms leaves room for another, two don't.
    for (const u32 uiExpected : {0, 2, 4, 5}) {
        engine.RunFrames();
        EXPECT_EQ(uiDeleted, uiExpected);
    }
}

TEST(Domes, StayInOrderOfPriorityAndMakeRoomOnlyForTheGone)
{
    TestEngine engine;
    GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    std::vector<std::unique_ptr<GO3dObj>> domes;
    for (u32 i = 0; i < 17; ++i)
        domes.emplace_back(new GO3dObj);
    const auto add = [&](u32 i, u32 uiPriority) {
        graphics.AddDome(domes[i]->GetHandle(), uiPriority);
    };
    const auto isAt = [&](u32 i, u32 uiPlace) {
        return graphics.mhDomes[uiPlace] == domes[i]->GetHandle();
    };

    for (u32 i = 0; i < 16; ++i)
        add(i, 5);
    // With 16 places taken by living domes a newcomer is turned away, even with priority 0, which
    // would sort first.
    add(16, 0);
    EXPECT_TRUE(isAt(0, 0) && isAt(15, 15));
    // Adding a known dome moves it, so 0 to 8 slide back one place while 10 to 15 stay.
    add(9, 1);
    EXPECT_TRUE(isAt(9, 0) && isAt(0, 1) && isAt(15, 15));

    domes[3].reset();
    // The deleted dome 3 gives up its place. 16 queues behind 9, which has the same priority, and
    // the order becomes 9, 16, 0, 1, 2, 4, with 4 at place 5.
    add(16, 1);
    EXPECT_TRUE(isAt(9, 0) && isAt(16, 1) && isAt(4, 5));
    graphics.RemoveDomeWithHandle(domes[9]->GetHandle());
    EXPECT_TRUE(isAt(16, 0));
    EXPECT_EQ(graphics.muiNbDomes, 15u);
}

TEST(Haloes, AreFoundByTheRenderMaskOfTheCameraThatSeesThem)
{
    TestPicture picture;
    picture.Camera().muiRenderCamMask = 0x4;
    GO3dObj ahead, behind, distant;
    for (const auto& [pObj, fZ] :
         {std::pair(&ahead, 10.0f), {&behind, -10.0f}, {&distant, 200.0f}}) {
        pObj->miGOFlags = picture.Camera().miGOFlags;
        pObj->mfClipDistance = 100;
        pObj->GRClippableObjSphere::Register(GRClipObjType_3dObj);
        pObj->SetBoundingVolume({{0, 0, fZ}, 1});
        gpGraphicsMgrPtr->AddHaloedObj(pObj);
        gpGraphicsMgrPtr->AddHaloedObj(pObj);
    }
    picture.RunFrames(2);

    GO3dObj* pVisible[6];
    const GRCamera& cam = TestPicture::RenderCamOf(picture.Camera());
    EXPECT_THAT(std::span(pVisible, gpGraphicsMgrPtr->GetVisibleHaloedObjs(pVisible, &cam)),
                ElementsAre(&ahead));
    // The objects live on the stack, so they have to be taken off the lists before they are
    // destroyed.
    for (GO3dObj* pObj : {&ahead, &behind, &distant}) {
        gpGraphicsMgrPtr->RemoveHaloedObj(pObj);
        pObj->GRClippableObjSphere::Unregister();
    }
}

TEST(CubeMaps, ARefreshKeepsOnlyTheLogicsChoices)
{
    DWDisc disc;
    disc.Main().Add(DWPlainTexture("sky", kBlue));
    TestEngine engine(disc);
    GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    RZTexture* pSky = FindResource<RZTexture>("sky");
    const s32 iUsages = pSky->miRefCount;

    GRCubeMapInfos offered;
    offered.muiTypeID = 1;
    offered.mpTexture = pSky;
    graphics.SetActiveEnvMap(1, &offered);
    graphics.SetEnvMapTexture(2, pSky->GetHandle());
    // The next handle leaves slot 2 and its usage of the sky as they are, unlike
    // kResourceHandleInvalid below, which gives the usage back.
    graphics.SetEnvMapTexture(2, pSky->GetHandle() + 1);
    EXPECT_EQ(pSky->miRefCount, iUsages + 2);

    graphics.RefreshActiveEnvMap();
    EXPECT_EQ(graphics.mEnvMapInfosHash.Get(1), nullptr);
    EXPECT_EQ(graphics.mEnvMapInfosHash.Get(2)->mpTexture, pSky);
    graphics.SetEnvMapTexture(2, kResourceHandleInvalid);
    EXPECT_EQ(pSky->miRefCount, iUsages);
}

TEST(FadingInstances, FadeWhileInTheWayAndAreForgottenWithTheirEnvironment)
{
    TestEngine engine;
    GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    GROctree environment(1, 0);
    GROctreeObjInstance tree;
    GROctreeObjInstance* const pTree = &tree;
    tree.mpOwnerEnv = &environment;
    graphics.Register(&environment);

    const auto after = [&](bool bInTheWay, float fSeconds) {
        // The flag doubles as the number of instances: 0 or 1.
        graphics.InsertNewFadingInstances(bInTheWay, &pTree);
        graphics.Update(fSeconds);
        return tree.mfCameraObstructionFadeFactor;
    };
    // The factor moves by 2 a second, 1 - 2 * 0.25 = 0.5. It stops at 0.2 on the way down and at 1
    // on the way up, where the instance leaves the list.
    EXPECT_FLOAT_EQ(after(true, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(after(true, 1.0f), 0.2f);
    EXPECT_FLOAT_EQ(after(false, 0.1f), 0.4f);
    EXPECT_FLOAT_EQ(after(false, 1.0f), 1.0f);
    EXPECT_TRUE(graphics.mpFadingEnvInstances.IsEmpty());

    after(true, 0.1f);
    graphics.Unregister(&environment);
    graphics.Unregister(&environment);
    EXPECT_TRUE(graphics.mpFadingEnvInstances.IsEmpty());
    EXPECT_EQ(graphics.muiOctreeUnregisterCount, 1u);
}

} // namespace
