/*
 * Loads packages of HUD windows and HUD 3D objects from a disc built in memory and checks what the
 * engine makes of them: variants, parents, attributes, handles, ownership, lights and the reasons
 * given for failed loads. A test fills mDisc and its package, then calls Load(), which starts the
 * engine the first time and loads a package each time. The results are looked up by the CRC of
 * their names, and several tests go on to unload the package and check that nothing of it is left.
 */
#include "API/APIGameObj.h"
#include "API/APIHUD.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHud.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DObj.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDRootWindow.h"
#include "Engine/Hud/HUDTextWindow.h"
#include "Engine/Hud/HUDWindow.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Support/TestEngine.h"

#include <gmock/gmock.h>

#include <cstring>
#include <new>

namespace {

constexpr u32 kPackage = 2;

/// A package of windows, loaded on a screen of the given shape.
class HUDPackage : public testing::Test {
protected:
    DWPackage& Package() { return mPackage; }

    /// The engine starts with the first load.
    [[nodiscard]] bool Load(float fAspectRatio = 4.0f / 3.0f, u32 uiPackage = kPackage)
    {
        // The engine is made from the disc on the first call, so tests add what they need before
        // it. Later calls reuse the engine, which lets a test load several packages, or one
        // package twice.
        if (!mEngine)
            mEngine.emplace(mDisc);
        // Set after the engine has started and before the package loads, because the windows
        // choose their variant during the load.
        gpGraphicsMgrPtr->mfAspectRatio[kScreen_Main] = fAspectRatio;
        return mEngine->LoadPackage(uiPackage);
    }

    /// The reason a failed load gave.
    std::string LoadFailure(u32 uiPackage)
    {
        // The reason goes to the error stream, so the load runs inside the capture. On the first
        // call this takes in the start of the engine too, so callers look for a part of the text.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Load(4.0f / 3.0f, uiPackage));
        return testing::internal::GetCapturedStderr();
    }

    static HUDWindow* Window(const char* pszName)
    {
        return gpHUDMgrPtr->FindWindowFromCRC(DWNameCRC(pszName));
    }

    DWDisc mDisc;
    // Refers into mDisc, which must therefore be declared above it. mEngine comes last and is
    // destroyed first, while the disc it was made from still exists.
    DWPackage& mPackage = mDisc.AddPackage({.uiID = kPackage, .name = "A"});
    std::optional<TestEngine> mEngine;
};

TEST_F(HUDPackage, TheScreensShapePicksTheVariant)
{
    // The variants differ in x, so the position tells which one was taken: 0.1 without the wide
    // flag, 0.2 with it.
    DWHudVariant narrow{.position = {0.1f, 0, 1, 1}};
    DWHudVariant wide{.uiFlags = kCMHUDWndFlag_Visible | kCMHUDWndFlag_Wide,
                      .position = {0.2f, 0, 1, 1}};
    Package().Add(DWHudWindow("Panel", {narrow, wide}, false));
    for (const auto& [fAspect, fX, uiWide] :
         {std::tuple{16.0f / 9.0f, 0.2f, 0x20u}, {4.0f / 3.0f, 0.1f, 0u}}) {
        ASSERT_TRUE(Load(fAspect));
        const HUDWindow* pWindow = Window("Panel");
        ASSERT_NE(pWindow, nullptr);
        EXPECT_EQ(pWindow->mPos.x, fX) << fAspect;
        EXPECT_EQ(pWindow->muiFlags & kHUDWndFlag_Wide, uiWide);
        EXPECT_TRUE(pWindow->IsVisible()) << "shown, and its package is active";
        // The second round loads the same package for another shape, so this round has to let it
        // go.
        ASSERT_TRUE(mEngine->UnloadPackage(kPackage));
    }
}

TEST_F(HUDPackage, WindowsFindTheirParentsAndAttributesByName)
{
    Package().Add(DWHudWindow("Panel", {{.iPriority = 3, .uiHeaderVersion = 7}}));
    // The colour is written as alpha, red, green, blue: 0x80FF0000 comes back as x = 1 for the red
    // and w = 128 / 255 for the alpha. The scale of 2 must not come back, since a record of
    // version 5 does not hold it.
    DWHudText text{.uiDefaultColor = 0x80FF0000, .vScale = {2.0f, 2.0f}, .uiVersion = 5};
    Package().Add(
        DWHudWindow("Label", {{.uiFlags = kCMHUDWndFlag_Visible | kCMHUDWndFlag_TextBestFit,
                               .parent = "Panel",
                               .text = text,
                               .image = DWHud2D{}}}));
    Package().Add(DWHudWindow("Lost", {{.parent = "Nowhere"}}));
    ASSERT_TRUE(Load());

    HUDWindow* pPanel = Window("Panel");
    HUDWindow* pLabel = Window("Label");
    ASSERT_TRUE(pPanel && pLabel);
    EXPECT_EQ(pPanel->miPriority, 3);
    EXPECT_EQ(pPanel->GetOwnerPackage(), kPackage);
    EXPECT_EQ(pLabel->mpParent, pPanel);
    EXPECT_EQ(Window("Lost")->mpParent, static_cast<HUDWindow*>(gpHUDMgrPtr->GetRoot()))
        << "an unknown parent is the root";

    ASSERT_NE(pLabel->mpTextAttribute, nullptr);
    HUDTextWndParam param;
    pLabel->mpTextAttribute->GetWndParams(&param);
    // The older record has no scale, and best fit gives a text of nothing the scale 1.
    EXPECT_EQ(param.vScale, BUVector2(1.0f, 1.0f));
    EXPECT_NEAR(param.vTextDefaultColor.x, 1.0f, 1e-6f);
    EXPECT_NEAR(param.vTextDefaultColor.w, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(pLabel->muiFlags & kHUDWndFlag_TextBestFit, u32{kHUDWndFlag_TextBestFit});
    // An image record with nothing filled in is enough to give the window a 2D attribute.
    EXPECT_NE(pLabel->mp2DAttribute, nullptr);

    // The logic finds them by name, and the package takes them with it.
    const HUDWndHandle hLabel = gpAPIHUD->FindHUDWndFromCRC(DWNameCRC("Label"));
    // A handle joins the package's number with the window's index in the order of adding: Panel is
    // 0 and Label is 1.
    EXPECT_EQ(hLabel, MakeHUDHandle(kPackage, 1));
    ASSERT_TRUE(mEngine->UnloadPackage(kPackage));
    // The handle outlives its window, and asking about it then yields the invalid handle.
    EXPECT_EQ(gpAPIHUD->GetParent(hLabel), kHUDWndHandleInvalid);
    EXPECT_EQ(gpAPIHUD->FindHUDWndFromCRC(DWNameCRC("Label")), kHUDWndHandleInvalid);
    // Lost hung directly from the root, so an empty child list shows that it went too.
    EXPECT_EQ(gpHUDMgrPtr->GetRoot()->mpChild, nullptr);
}

TEST_F(HUDPackage, UnloadingGivesBackEveryRequestForWhatWindowsUse)
{
    DWResource texture = DWPlainTexture("Backdrop", {255, 0, 0, 255});
    // The texture is in the main part of the disc and not in the package, so pTexture can still be
    // asked after the unload whether anything wants it loaded.
    mDisc.Main().Add(texture);
    Package().Add(DWHudWindow("Shown", {{.image = DWHud2D{.background = "Backdrop"}}}));
    ASSERT_TRUE(Load());
    auto* pTexture = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(DWNameCRC("Backdrop"));
    ASSERT_NE(pTexture, nullptr);
    EXPECT_TRUE(mEngine->RunUntil([&] { return pTexture->IsResLoaded(false); }));

    ASSERT_TRUE(mEngine->UnloadPackage(kPackage));
    ASSERT_TRUE(mEngine->RunUntilSettled());
    EXPECT_FALSE(pTexture->MustLoad());
}

TEST_F(HUDPackage, DamagedWindowsFailTheirPackageWithAReason)
{
    const auto Truncated = [](u32 uiType, u32 uiBytes) {
        DWChunk variant(kCMChunkType_HUD_Window);
        DWBytes header;
        // These two words are 8 bytes, and the zeros after them fill up the rest: 8 + 92 = 100 for
        // the short header, 8 + 124 = 132 for a whole one. The first word is 0x4 when another
        // record follows the header, 0 when it stands alone.
        header.U32(uiType == kCMChunkType_HUD_WindowHeader ? 0 : 0x4).U32(0);
        header.Zeros(uiType == kCMChunkType_HUD_WindowHeader ? uiBytes - 8 : 132 - 8);
        variant.Add(DWChunk(kCMChunkType_HUD_WindowHeader, header.Span()));
        if (uiType != kCMChunkType_HUD_WindowHeader)
            variant.Add(DWChunk(uiType, DWBytes().Zeros(uiBytes).Span()));
        DWChunk window(kCMChunkType_HUD);
        window.Add(variant);
        return window;
    };
    // The first two cases are records cut short. The third window is complete but asks for screen
    // 1, where the only index is 0.
    const std::pair<DWChunk, const char*> cases[] = {
        {Truncated(kCMChunkType_HUD_WindowHeader, 100), "where 132 are needed"},
        {Truncated(kCMChunkType_HUD_TextWindow, 40), "where 68 are needed"},
        {DWHudWindowChunk({{.uiScreen = 1}}), "is on screen 1, of 1"},
    };
    u32 uiPackage = kPackage + 1;
    for (const auto& [chunk, pszReason] : cases) {
        DWResource window{.eLibrary = kCMChunkType_Gen_HUDLibrary, .name = "Bad"};
        window.data.push_back(chunk);
        // Each case gets a package of its own, numbered 3, 4 and 5, and all are on the disc before
        // the first load starts the engine.
        mDisc.AddPackage({.uiID = uiPackage, .name = "Bad" + std::to_string(uiPackage)})
            .Add(window);
        ++uiPackage;
    }
    // Counts from 3 again, so that each package meets the reason of the case it was made from.
    uiPackage = kPackage + 1;
    for (const auto& [chunk, pszReason] : cases)
        EXPECT_THAT(LoadFailure(uiPackage++), testing::HasSubstr(pszReason));
}

TEST_F(HUDPackage, SixteenCopiesOfHUD3DObjectsFitAndTheSeventeenthDoesNot)
{
    // Neither the root nor the component named here exists; the HUD 3D objects load all the same
    // and can be copied.
    for (const char* pszName : {"A", "B", "C", "D", "E"})
        Package().Add(DWHud3DObject(pszName, "NoSuchRoot", 0, {{"Wheel", "NoSuchWheel"}}));
    ASSERT_TRUE(Load());
    const HUD3DObjHandle hSource = gpAPIHUD->FindHUD3DObjFromCRC(DWNameCRC("C"));
    ASSERT_EQ(hSource, MakeHUDHandle(kPackage, 2));
    EXPECT_EQ(gpAPIHUD->GetHUD3DObjHandleCount(), 5u);
    for (u32 i = 0; i < 16; ++i) {
        const HUD3DObjHandle hCopy = gpAPIHUD->CopyHUD3DObj(hSource);
        // Copies take the indices after the five loaded objects, from 5 to 20. Their CRC of all
        // ones stands for having no name.
        EXPECT_EQ(hCopy, MakeHUDHandle(kPackage, 5 + i));
        EXPECT_EQ(gpAPIHUD->GetHUD3DObjCRC(hCopy), 0xFFFFFFFFu);
    }
    EXPECT_EQ(gpAPIHUD->CopyHUD3DObj(hSource), kHUD3DObjHandleInvalid);
    EXPECT_EQ(gpAPIHUD->GetHUD3DObjHandleCount(), 5u) << "copies have no name";
    EXPECT_EQ(gpAPIHUD->FindComponent(hSource, DWNameCRC("Other")), kGameObjHandleInvalid);
}

} // namespace

namespace {

TEST_F(HUDPackage, APackagesComponentIsFoundByItsNameInAnyCase)
{
    mDisc.Main().Add(DWGameObj{.name = "Cart"}.Resource(DW3dObj{}));
    mDisc.Main().Add(DWGameObj{.name = "CartWheel", .parent = "Cart"}.Resource(DW3dObj{}));
    Package().Add(DWHud3DObject("Toy", "Cart", 0, {{"Wheel", "CartWheel"}}));
    ASSERT_TRUE(Load());
    const APIHUD& hud = *gpAPIHUD;
    const HUD3DObjHandle hToy = hud.FindHUD3DObjFromCRC(DWNameCRC("Toy"));
    const GameObjHandle hWheel =
        gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("CartWheel"));
    // FindComponent() returns the invalid handle for a miss, so with an invalid hWheel the
    // comparisons below could pass without finding anything.
    ASSERT_NE(hWheel, kGameObjHandleInvalid);
    for (const char* pszName : {"Wheel", "wheel", "WHEEL"})
        EXPECT_EQ(hud.FindComponent(hToy, hud.CalculateComponentCRC(pszName)), hWheel) << pszName;
    // The stored CRC is that of the capitals, as the format says, and not that of the name.
    EXPECT_EQ(hud.FindComponent(hToy, BUCRCGenerate("WHEEL")), hWheel);
    EXPECT_EQ(hud.FindComponent(hToy, hud.CalculateComponentCRC("Spoke")), kGameObjHandleInvalid);
}

TEST_F(HUDPackage, ActiveHUD3DObjectsOwnTheirHierarchyAndSortByPriority)
{
    mDisc.Main().Add(DWGameObj{.name = "Ball"}.Resource(DW3dObj{}));
    mDisc.Main().Add(DWGameObj{.name = "Spot", .parent = "Ball"}.Resource(DW3dObj{}));
    Package().Add(DWHud3DObject("Pause", "Ball", 2));
    // Low and Late name a root that does not exist. They can be activated even so, and serve to
    // test the order.
    Package().Add(DWHud3DObject("Low", "Nothing", 1));
    Package().Add(DWHud3DObject("Late", "Nothing", 2));
    ASSERT_TRUE(Load());
    const APIHUD& hud = *gpAPIHUD;
    const HUD3DObjHandle hPause = hud.FindHUD3DObjFromCRC(DWNameCRC("Pause"));
    const GameObjHandle hSpot =
        gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Spot"));
    ASSERT_NE(hSpot, kGameObjHandleInvalid);
    // Spot is in the hierarchy under Ball, the root that Pause names, but it has an owner only
    // while Pause is active.
    EXPECT_EQ(hud.HUD3DObjGetOwner(hSpot, nullptr), kHUD3DObjHandleInvalid);

    EXPECT_EQ(hud.GetHUD3DObjScreen(hPause), kScreen_Count) << "not active";
    // kScreen_Count is one past the last screen, so it is refused here and doubles as the answer
    // for an object that is on no screen.
    EXPECT_FALSE(hud.ActivateHUD3DObjInHUD(hPause, kScreen_Count)) << "there is one screen";
    ASSERT_TRUE(hud.ActivateHUD3DObjInHUD(hPause, kScreen_Main));
    EXPECT_FALSE(hud.ActivateHUD3DObjInHUD(hPause, kScreen_Main)) << "it is active already";
    EXPECT_EQ(hud.HUD3DObjGetOwner(hSpot, nullptr), hPause);
    EXPECT_EQ(hud.GetHUD3DObjScreen(hPause), kScreen_Main);
    EXPECT_TRUE(hud.IsHUD3DObjInHUD(hPause));

    // Activation runs Pause, Late, Low, yet the list reads Low, Pause, Late: priority 1 goes
    // before 2, and of the two with priority 2 the one activated first stays in front.
    for (const char* pszName : {"Late", "Low"})
        ASSERT_TRUE(
            hud.ActivateHUD3DObjInHUD(hud.FindHUD3DObjFromCRC(DWNameCRC(pszName)), kScreen_Main));
    std::vector<u32> order;
    for (const HUD3DObj* pObj : gpHUDMgrPtr->GetRoot()->mHUD3DObjs)
        order.push_back(pObj->muiCRC);
    EXPECT_EQ(order, (std::vector<u32>{DWNameCRC("Low"), DWNameCRC("Pause"), DWNameCRC("Late")}));

    hud.DeactivateHUD3DObj(hPause);
    EXPECT_EQ(hud.HUD3DObjGetOwner(hSpot, nullptr), kHUD3DObjHandleInvalid);
    EXPECT_EQ(gpHUDMgrPtr->GetRoot()->mHUD3DObjs.GetCount(), 2u);
}

} // namespace

namespace {

TEST_F(HUDPackage, TheHUDCameraTakesTheHUDLightsThatTheMaskSelects)
{
    constexpr GOLightFlags_e kHUDLight = kLightFlag_HUD;
    mDisc.Main().Add(DWGameObj{.name = "Lamp"}.Resource(
        DWLight{.uiFlags = DWLight::kFlag_Point | kHUDLight, .uiObjEffectMask = 0x2}));
    // The sun has the lamp's mask but is not given the HUD flag, so a matching mask alone does not
    // bring it in.
    mDisc.Main().Add(DWGameObj{.name = "Sun"}.Resource(DWLight{.uiObjEffectMask = 0x2}));
    ASSERT_TRUE(Load());
    // A reference to the camera's own list, so each round sees what UpdateHudCamera() has just
    // left there.
    const auto& lights = gpHUDMgrPtr->mpHUDCamera[kScreen_Main]->mActivePointLigthts;
    for (const auto& [uiMask, uiCount] : {std::pair{0x2u, 1u}, {0x1u, 0u}, {0x0u, 0u}}) {
        // The lamp's mask is 0x2: 0x2 & 0x2 selects it, 0x2 & 0x1 is 0, and so is anything with
        // 0x0. The count falling from 1 to 0 also shows that lights of the previous update do not
        // linger.
        gpHUDMgrPtr->UpdateHudCamera(kScreen_Main, uiMask);
        ASSERT_EQ(lights.GetCount(), uiCount) << uiMask;
        if (uiCount) {
            EXPECT_EQ(lights[0].pLight->GetHandle(),
                      gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Lamp")));
        }
    }
}

} // namespace

namespace {

TEST_F(HUDPackage, AHierarchyGivesItsCameraItsLightsAndOnlyTheObjectsThatCanBeDrawn)
{
    mDisc.Main().Add(DWGeometry("Card", DWMesh::Quad({}, kvAxisX, kvAxisY),
                                {"Card", DWMaterial::Plain("Card", 0xFF0000FF).Chunk()}));
    mDisc.Main().Add(DWGameObj{.name = "Stage"}.Resource(DW3dObj{.geometry = "Card"}));
    mDisc.Main().Add(
        DWGameObj{.name = "Prop", .parent = "Stage"}.Resource(DW3dObj{.geometry = "Card"}));
    mDisc.Main().Add(DWGameObj{.name = "Bare", .parent = "Stage"}.Resource(DW3dObj{}));
    mDisc.Main().Add(DWGameObj{.name = "Ghost", .parent = "Stage"}.Resource(
        DW3dObj{.geometry = "Card", .fOpacity = 0.0f}));
    mDisc.Main().Add(DWGameObj{.name = "Eye", .parent = "Stage"}.Resource(DWCamera{}));
    mDisc.Main().Add(DWGameObj{.name = "Lamp", .parent = "Stage"}.Resource(DWLight{}));
    ASSERT_TRUE(Load());
    const auto Find = [](const char* pszName) {
        return gpGameObjMgrPtr->FindObj(
            gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(pszName)));
    };

    GOCamera* pCamera = nullptr;
    GOLight* lights[4] = {};
    GOGameObj* objects[4] = {};
    u32 uiLights = 0;
    u32 uiObjects = 0;
    // Starts at the root and sorts the hierarchy into three outputs: the camera, the lights and
    // the objects to draw. The arrays have room for 4 entries each, and the last two arguments
    // return how many were filled. The root counts as an object itself and comes first.
    HUDMgrBC::GetRenderObjects(Find("Stage"), pCamera, lights, 4, objects, 4, uiLights, uiObjects);
    EXPECT_EQ(pCamera, Find("Eye"));
    ASSERT_EQ(uiLights, 1u);
    EXPECT_EQ(lights[0], Find("Lamp"));
    // Nothing to draw without a geometry, nor with an opacity of 0.
    EXPECT_THAT(std::vector(objects, objects + uiObjects),
                testing::ElementsAre(Find("Stage"), Find("Prop")));
}

} // namespace

namespace {

TEST_F(HUDPackage, ANewHUD3DObjectStartsEmptyWhateverItsMemoryHeld)
{
    ASSERT_TRUE(Load());
    // Raw memory of the right size and alignment lets the test decide what lies there before the
    // constructor runs.
    alignas(HUD3DObj) std::byte storage[sizeof(HUD3DObj)];
    std::memset(storage, 0xAB, sizeof storage);
    // Built over bytes of 0xAB, a field that the constructor does not set would read as that
    // pattern, 0xABABABAB for a u32, and fail its check.
    auto* pObj = new (storage) HUD3DObj(0x00020005);
    EXPECT_EQ(pObj->mhRootGameObj, kGameObjHandleInvalid);
    EXPECT_EQ(pObj->muiFlags, 0u);
    EXPECT_EQ(pObj->muiRenderCamMask, 0u);
    EXPECT_EQ(pObj->muiCRC, 0xFFFFFFFFu);
    EXPECT_EQ(pObj->muiPriority, 0u);
    EXPECT_EQ(pObj->mhThis, 0x00020005u);
    EXPECT_EQ(pObj->mScreen, kScreen_Count);
    EXPECT_EQ(pObj->mvHitTestViewportSize, BUVector2(0.0f, 0.0f));
    EXPECT_EQ(pObj->mpParamBlocks, nullptr);
    EXPECT_EQ(pObj->muiElemInfoCount, 0u);
    EXPECT_EQ(pObj->GetNext(), nullptr);
    EXPECT_EQ(pObj->GetPrev(), nullptr);
    // The storage is a plain local array, so nothing else would run the destructor.
    pObj->~HUD3DObj();
}

} // namespace
