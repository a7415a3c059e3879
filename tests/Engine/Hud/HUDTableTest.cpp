/*
 * Exercises the HUD function table: first the order of its entries, its registered name and its
 * size, then how its window, colour, sprite and component entries behave. The fixture starts an
 * engine, gives the main screen a viewport and calls through gpAPIHUD, while the tests reach past
 * the table into gpHUDMgrPtr to set up or inspect what its entries do not show. Windows are named
 * by handles throughout, so a test can keep a handle after its window is gone and check what the
 * getters then answer.
 */
#include "API/APIHUD.h"
#include "BaseUtils/BUCRC.h"
#include "Engine/GameLogic/GLBaseAPI.h"
#include "Engine/Hud/HUD2DWindow.h"
#include "Engine/Hud/HUD3DWindow.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDWindow.h"
#include "Support/APIEntryNames.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// Compares all names as one string, so an entry that is renamed, moved, inserted or removed fails
// here. The literals join into one, so every piece but the last must end in a space.
TEST(HUDTableOrder, NeverChanges)
{
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIHUD),
        "GetParent WndGetFlags WndAddFlags WndRemoveFlags WndGetPos WndSetPos WndGetClipRect "
        "WndSetClipRect WndSetAnchor WndGetAnchor WndSetColors WndGetColors WndGetPriority "
        "WndSetPriority TextWndSetText TextWndSetString TextWndSetScale TextWndSetMargins "
        "TextWndGetMargins TextWndGetNbLines TextWndSetAlternateColor Wnd2DSetTexture Wnd2DSetUVs "
        "Wnd2DGetUVs Wnd2DSetWrap Wnd3DSetObj Wnd3DSetFOV Wnd3DGetFOV Wnd3DSetScaling "
        "Wnd3DGetScaling SpriteSetup SpriteGetCount SpriteGetCountInLayer SpriteGetLayerCount "
        "SpriteCreate SpriteDelete SpriteGet SpriteSet DestroyWnd HitTest WndGetChild "
        "WndGetSibling TextWndSetLinesToPrint TextWndSetFormatedString TextWndSetTagValue "
        "TextWndSetXYScale TextWndGetStringWidth TextWndSetFormatedStringWithTag "
        "TextWndGetLineHeight TextWndGetStringWidthUsingWordWrap WndSetParent WndLeaveParent "
        "TextWndGetAlternateColor Activate IsActive Wnd3DGetObj SubTitleGetSubStringCount "
        "SubTitleGetSubStringTimes SubTitleWndSetText SubTitleSetManager "
        "TextWndGetFormatedString TextWndGetXYScale TextWndGetStringHeight "
        "Wnd3DGetScreenCoordFrom3d TextWndGetBestScaleToFit FindHUDWndFromCRC GetHudCRC "
        "TextWndSetStyle TextWndGetStyle TextWndSetDefaultStyle TextStyleGetScale "
        "TextStyleGetAlignment TextStyleGetShadowOffset TextStyleGetShadowColor "
        "TextStyleGetColor TextWndSetTextVA TextWndSetStringVA SubTitleWndSetTextVA "
        "WndGetRotation WndSetRotation FindStringFromCRC WndExists WndGetParam WndSetParam "
        "CopyWnd GetChildHandleFromSourceCRC LoadUsedResourcesDiscardableData "
        "UnloadUsedResourcesDiscardableData IsUsedResourcesDiscardableDataLoaded Wnd3DRemoveObj "
        "GetParamBlock GetParamBlockCount FindParamBlockIndexFromCRC CreateWnd Wnd2DGetTexture "
        "FindHUD3DObjFromCRC GetHUD3DObjCRC ActivateHUD3DObjInHUD ActivateHUD3DObjInGame "
        "DeactivateHUD3DObj GetHUD3DRootObj GetHUD3DParamBlock GetHUD3DParamBlockCount "
        "FindHUD3DParamBlockIndexFromCRC ShowHUD3DObj HideHUD3DObj IsHUD3DObjVisible "
        "PauseHUD3DObj IsHUD3DObjectPaused CopyHUD3DObj TextStyleGetLineHeightScale "
        "TextStyleSetLineHeightScale CalculateComponentCRC FindComponent HUD3DObjHitTestEnable "
        "HUD3DObjHitTestDisable HUD3DObjHitTestSetPosition HUD3DObjGetOwner IsHUD3DObjInHUD "
        "GetHUD3DObjCamera GetHUD3DObjScreen SetHUD3DObjScreen GetHUD3DObjHandleCount "
        "GetHUD3DObjHandles WndGetScreen WndSetDebugName WndGetDebugName "
        "SetHUD3DObjRenderCamMask WndGetSourceCRC WndGetAbsolutePos "
        "TextWndSetTagValueForContext TextWndSetTagContext TextWndGetTagContext "
        "RefreshHUDAbsolutePosition");
}

// The tables form a linked list, searched by name since the position in the list is not fixed
// here. The size, 134, equals the number of names in the order test, so a new entry means changing
// both.
TEST(HUDTableOrder, TheTableGoesByItsOwnNameAndHoldsEveryEntry)
{
    const GLBaseAPI* pHUD = GLBaseAPI::GetFirstAPI();
    while (pHUD && std::string_view(pHUD->GetAPIName()) != "HUD API")
        pHUD = pHUD->GetNextAPI();
    // An assert, because the next line dereferences the pointer that ended the walk.
    ASSERT_NE(pHUD, nullptr);
    EXPECT_EQ(pHUD->GetAPISize(), 134u);
}

// The engine must stay declared before hud: members are built in that order, and hud is bound to
// whatever gpAPIHUD points at by then.
class HUDTable : public testing::Test {
protected:
    HUDTable() { gpHUDMgrPtr->mScreenViewport[kScreen_Main] = {0.0f, 0.0f, 640.0f, 448.0f}; }

    TestEngine engine;
    const APIHUD& hud = *gpAPIHUD;
};

TEST_F(HUDTable, WindowsAreMadeShownHitAndCopied)
{
    const HUDWndHandle hPanel = hud.CreateWnd(kHUDWndHandleRoot, 3);
    ASSERT_NE(hPanel, kHUDWndHandleInvalid);
    EXPECT_FALSE(hud.IsActive(hPanel)) << "it starts hidden";
    EXPECT_EQ(hud.GetParent(hPanel), kHUDWndHandleRoot);
    // Position, then size, as fractions of the screen: the window covers 0.5 to 1 both ways, so
    // (0.75, 0.75) is its middle and (0.25, 0.75) lies to its left.
    hud.WndSetPos(hPanel, {0.5f, 0.5f, 0.5f, 0.5f});
    hud.WndAddFlags(hPanel, kHUDWndFlag_HitTest);
    // The hit-test flag alone is not enough: a hidden window is missed until it is activated.
    EXPECT_EQ(hud.HitTest({0.75f, 0.75f}, kScreen_Main), kHUDWndHandleInvalid);
    hud.Activate(hPanel, true);
    EXPECT_TRUE(hud.IsActive(hPanel));
    EXPECT_EQ(hud.HitTest({0.75f, 0.75f}, kScreen_Main), hPanel);
    EXPECT_EQ(hud.HitTest({0.25f, 0.75f}, kScreen_Main), kHUDWndHandleInvalid);
    // One past the last screen answers like a miss.
    EXPECT_EQ(hud.HitTest({0.75f, 0.75f}, kScreen_Count), kHUDWndHandleInvalid);

    // A child with a name, found again under the copy by the name of its source.
    const HUDWndHandle hLabel = hud.CreateWnd(hPanel, 1);
    // Set through the manager, since CreateWnd takes only a parent and a priority and so leaves
    // the window without this name.
    gpHUDMgrPtr->GetWindow(hLabel)->muiCRC = "Label"_crc;
    // The copy takes the children along and keeps the priority, 3, but starts hidden although its
    // source is active at this point.
    const HUDWndHandle hCopy = hud.CopyWnd(hPanel);
    ASSERT_NE(hCopy, kHUDWndHandleInvalid);
    EXPECT_FALSE(hud.IsActive(hCopy));
    EXPECT_EQ(hud.WndGetPriority(hCopy), 3);
    const HUDWndHandle hLabelCopy = hud.GetChildHandleFromSourceCRC(hCopy, "Label"_crc);
    ASSERT_NE(hLabelCopy, kHUDWndHandleInvalid);
    EXPECT_NE(hLabelCopy, hLabel);
    EXPECT_EQ(hud.WndGetSourceCRC(hLabelCopy), "Label"_crc);
    EXPECT_EQ(hud.GetChildHandleFromSourceCRC(hCopy, "Other"_crc), kHUDWndHandleInvalid);
    EXPECT_EQ(hud.CopyWnd(kHUDWndHandleRoot), kHUDWndHandleInvalid);

    // Destroying a window destroys its children too. Getters given a dead handle answer with fixed
    // values, the priority being the largest signed 32-bit number, while the copy's child still
    // has its parent.
    hud.DestroyWnd(hPanel);
    for (const HUDWndHandle hGone : {hPanel, hLabel}) {
        EXPECT_EQ(hud.GetParent(hGone), kHUDWndHandleInvalid);
        EXPECT_EQ(hud.WndGetPriority(hGone), 0x7FFFFFFF);
        EXPECT_EQ(hud.WndGetFlags(hGone), 0u);
        EXPECT_EQ(hud.WndGetRotation(hGone), 0.0f);
    }
    EXPECT_EQ(hud.GetParent(hLabelCopy), hCopy);
}

// The owner package decides when a window is destroyed. With no logic running to supply one,
// CreateWnd takes the parent's, here 7.
TEST_F(HUDTable, AWindowMadeOutsideAnyLogicGoesWithItsParentsPackage)
{
    constexpr u32 kPackage = 7;
    // Made through the manager because the table's CreateWnd has no package argument.
    HUDWindow* pPanel = gpHUDMgrPtr->CreateWin(kHUDWndHandleRoot, 0, kPackage);
    const HUDWndHandle hLabel = hud.CreateWnd(pPanel->muiHandle, 0);
    ASSERT_NE(hLabel, kHUDWndHandleInvalid);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(hLabel)->GetOwnerPackage(), kPackage);
    // So it leaves with its package.
    gpHUDMgrPtr->DestroyWinFromPackage(kPackage);
    EXPECT_EQ(hud.GetParent(hLabel), kHUDWndHandleInvalid);
}

TEST_F(HUDTable, ColoursComeBackInTheOrderTheyWereGiven)
{
    const HUDWndHandle hWindow = hud.CreateWnd(kHUDWndHandleRoot, 0);
    const BUVector4 a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 1}, d{1, 1, 0, 1};
    hud.WndSetColors(hWindow, a, b, c, d);
    // The third colour given is stored at index 3, so the table and the window number the corners
    // differently. Both setter and getter must convert; a getter that copied the array straight
    // would return c as the fourth colour.
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(hWindow)->mBaseColor[3], c) << "bottom-left is the last";
    BUVector4 out[4];
    hud.WndGetColors(hWindow, &out[0], &out[1], &out[2], &out[3]);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], b);
    EXPECT_EQ(out[2], c);
    EXPECT_EQ(out[3], d);
}

// Outputs are seeded with values other than the defaults (true, 9, 7), so a getter that writes
// nothing fails the test.
TEST_F(HUDTable, GettersOfAPlainWindowAnswerWithTheDefaults)
{
    const HUDWndHandle hWindow = hud.CreateWnd(kHUDWndHandleRoot, 0);
    bool bHas2D = true, bHas3D = true, bHasText = true;
    ASSERT_TRUE(hud.WndExists(hWindow, &bHas2D, &bHas3D, &bHasText));
    EXPECT_FALSE(bHas2D || bHas3D || bHasText);

    BUVector2 topRight;
    // Null outputs are skipped, so a caller can ask for one corner only.
    hud.Wnd2DGetUVs(hWindow, nullptr, &topRight, nullptr, nullptr, false);
    EXPECT_EQ(topRight, BUVector2(1.0f, 0.0f));
    EXPECT_EQ(hud.Wnd3DGetScaling(hWindow), 1.0f);
    EXPECT_EQ(hud.Wnd2DGetTexture(hWindow, false), kResourceHandleInvalid);
    HUD3dWndParam view{.fFov = 9.0f};
    HUDTextWndParam text{.uiBestFitLineCount = 7};
    ASSERT_TRUE(hud.WndGetParam(hWindow, nullptr, nullptr, &view, &text));
    EXPECT_EQ(view.fFov, 0.0f);
    EXPECT_EQ(text.uiBestFitLineCount, 1u);
    ASSERT_TRUE(hud.WndExists(hWindow, &bHas2D, &bHas3D, &bHasText));
    EXPECT_FALSE(bHas2D || bHas3D || bHasText) << "reading makes no attribute";

    // Setters make the attribute.
    hud.Wnd3DSetScaling(hWindow, 2.0f);
    EXPECT_EQ(hud.Wnd3DGetScaling(hWindow), 2.0f);
    // The default window answers for windows that lack an attribute. A setter must therefore
    // create the window's own and leave the shared one alone, or every plain window would change
    // with it.
    EXPECT_EQ(gpHUDMgrPtr->mpDefaultWindow->mp3DAttribute->mScale.x, 1.0f);
}

TEST_F(HUDTable, SpritesAreShownByTheirSecondFlag)
{
    const HUDWndHandle hWindow = hud.CreateWnd(kHUDWndHandleRoot, 0);
    // One count per layer: three sprites in layer 0 and one in layer 1, four in all.
    u32 counts[] = {3, 1};
    hud.SpriteSetup(hWindow, 2, counts);
    EXPECT_EQ(hud.SpriteGetCount(hWindow), 4u);
    EXPECT_EQ(hud.SpriteGetCountInLayer(hWindow, 1), 1u);
    // The top eight bits of a handle are the layer and the rest is the sprite within it, so
    // 0x01000000 is sprite 0 of layer 1.
    EXPECT_EQ(hud.SpriteCreate(hWindow, 1), 0x01000000u);
    EXPECT_EQ(hud.SpriteCreate(hWindow, 1), kSpriteHandleInvalid) << "the layer is full";
    EXPECT_EQ(hud.SpriteCreate(hWindow, 2), kSpriteHandleInvalid);

    HUDSprite sprites[2];
    sprites[0].hSprite = 0x01000000u;
    sprites[0].colors[2] = {1.0f, 0.0f, 0.0f, 1.0f};
    sprites[0].uiFlags = kHUDSpriteFlag_None;
    // Layer 5 was never set up; SpriteSet passes over this entry and still applies the other.
    sprites[1].hSprite = 0x05000000u;
    hud.SpriteSet(hWindow, sprites, 2);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(hWindow)->mp2DAttribute->GetSprite(1, 0)->muiFlags,
              u32{kHUDSpriteFlag_InUse | kHUDSpriteFlag_Filled})
        << "in use and filled, but not shown";

    HUDSprite read[2];
    // The bad handle comes first here, to show that it is marked invalid in place and does not
    // stop the good one behind it from being read.
    read[0].hSprite = 0x05000000u;
    read[1].hSprite = 0x01000000u;
    hud.SpriteGet(hWindow, read, 2);
    EXPECT_EQ(read[0].hSprite, kSpriteHandleInvalid);
    // The in-use and filled bits are the window's own bookkeeping and are not reported to the
    // caller.
    EXPECT_EQ(read[1].uiFlags, 0u);
    EXPECT_EQ(read[1].colors[2], BUVector4(1.0f, 0.0f, 0.0f, 1.0f));

    sprites[0].uiFlags = kHUDSpriteFlag_Shown;
    hud.SpriteSet(hWindow, sprites, 1);
    hud.SpriteGet(hWindow, read + 1, 1);
    EXPECT_EQ(read[1].uiFlags, u32{kHUDSpriteFlag_Shown});
}

// A handle has eight bits for the layer: a layer past them has no sprite to give, where its number
// modulo 256 would hand out the handle of another layer's sprite.
TEST_F(HUDTable, ALayerThatNoHandleCanNameGivesNoSprite)
{
    const HUDWndHandle hWindow = hud.CreateWnd(kHUDWndHandleRoot, 0);
    std::vector<u32> counts(300, 1);
    hud.SpriteSetup(hWindow, 300, counts.data());
    const HUD2DWindow& images = *gpHUDMgrPtr->GetWindow(hWindow)->mp2DAttribute;

    // 290 modulo 256 is 34, so a wrapped handle would be 0x22000000, the one that layer 34 gives
    // out below.
    EXPECT_EQ(hud.SpriteCreate(hWindow, 290), kSpriteHandleInvalid);
    EXPECT_EQ(images.GetSprite(290, 0)->muiFlags, 0u) << "not taken either";
    // The highest layer that fits in eight bits still works.
    EXPECT_EQ(hud.SpriteCreate(hWindow, 255), 0xFF000000u);
    EXPECT_EQ(hud.SpriteCreate(hWindow, 34), 0x22000000u);
}

TEST_F(HUDTable, ComponentNamesMatchWhateverTheirCase)
{
    EXPECT_EQ(hud.CalculateComponentCRC("wheel"), hud.CalculateComponentCRC("WHEEL"));
    // The name is put into upper case before it is hashed, so a checksum made elsewhere matches
    // only if it was made from the upper-case name.
    EXPECT_EQ(hud.CalculateComponentCRC("Wheel"), BUCRCGenerate("WHEEL"));
    EXPECT_EQ(hud.CalculateComponentCRC(nullptr), 0xFFFFFFFFu);
    // 255 characters is the longest name accepted; one more gives the same failure value as a null
    // name.
    EXPECT_NE(hud.CalculateComponentCRC(std::string(255, 'a').c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(hud.CalculateComponentCRC(std::string(256, 'a').c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(hud.FindComponent(0, 0xFFFFFFFF), kGameObjHandleInvalid);
}

} // namespace
