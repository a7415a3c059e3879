/*
 * Exercises the tree of HUD windows: how it is ordered, named by handles, copied, laid out,
 * coloured and hit. The tests make windows with Make, which hang from the root unless a parent
 * handle is given, and Place shows one at a position in fractions of its parent. They then read
 * links and flags directly, or run ComputePos and read the absolute rectangles and cached colours
 * it leaves. The manager is reached through a global pointer, so the fixture's engine has to exist
 * first.
 */
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDRootWindow.h"
#include "Engine/Hud/HUDWindow.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// The engine with the HUD on a screen of 640 by 448 pixels, as the console's is.
class HUDTree : public testing::Test {
protected:
    HUDTree() { gpHUDMgrPtr->mScreenViewport[kScreen_Main] = {0.0f, 0.0f, 640.0f, 448.0f}; }

    static HUDWindow* Make(s32 iPriority = 0, HUDWndHandle hParent = kHUDWndHandleRoot)
    {
        return gpHUDMgrPtr->CreateWin(hParent, iPriority, 0);
    }

    /// Shown, at a place given in fractions of the parent, anchored at its top left.
    static HUDWindow* Place(HUDWindow* pWindow, BURect pos,
                            HUDWndFlags_e uiFlags = kHUDWndFlag_None)
    {
        // The parameters are read first so that fields other than position and flags go back as
        // they were. The show bit goes through SetFlags afterwards, because SetWndParams does not
        // take it over.
        HUDWndParam param;
        pWindow->GetWndParams(&param);
        param.position = pos;
        param.uiFlags = uiFlags;
        pWindow->SetWndParams(&param);
        pWindow->SetFlags(pWindow->muiFlags | kHUDWndFlag_Visible);
        return pWindow;
    }

    static std::vector<s32> ChildPriorities(const HUDWindow& parent)
    {
        std::vector<s32> priorities;
        for (const HUDWindow* pChild = parent.mpChild; pChild; pChild = pChild->mpNext)
            priorities.push_back(pChild->miPriority);
        return priorities;
    }

    // Must stay ahead of root, whose initialiser already goes through the manager; members are
    // built in the order they are declared.
    TestEngine engine;
    HUDWindow& root = *gpHUDMgrPtr->GetRoot();
};

// Made as 5, 0, 5, -1, the children end as -1, 0, 5, 5: a new window goes behind those of equal
// priority.
TEST_F(HUDTree, SiblingsRunByPriorityAndEqualOnesKeepTheirOrder)
{
    HUDWindow* pParent = Make();
    HUDWindow* pFirstFive = Make(5, pParent->muiHandle);
    Make(0, pParent->muiHandle);
    HUDWindow* pSecondFive = Make(5, pParent->muiHandle);
    Make(-1, pParent->muiHandle);
    EXPECT_EQ(ChildPriorities(*pParent), (std::vector<s32>{-1, 0, 5, 5}));
    EXPECT_EQ(pFirstFive->mpNext, pSecondFive);

    // The same priority again moves nothing; a new one sorts the window in afresh.
    pFirstFive->SetPriority(5);
    EXPECT_EQ(pFirstFive->mpNext, pSecondFive);
    pFirstFive->SetPriority(-2);
    EXPECT_EQ(ChildPriorities(*pParent), (std::vector<s32>{-2, -1, 0, 5}));
}

TEST_F(HUDTree, AWindowCannotBecomeItsOwnDescendant)
{
    HUDWindow* pTop = Make();
    HUDWindow* pMiddle = Make(0, pTop->muiHandle);
    HUDWindow* pBottom = Make(0, pMiddle->muiHandle);
    // Either call would close a loop in the parent links, so both must leave the links as they
    // were.
    pBottom->AddChild(pTop, true);
    pTop->AddChild(pTop, true);
    EXPECT_EQ(pTop->mpParent, &root);
    EXPECT_EQ(pBottom->mpChild, nullptr);
    EXPECT_EQ(pMiddle->mpParent, pTop);
}

// The upper 16 bits of a handle tell the slot and the lower 16 hold a count. Reusing a slot raises
// the count by one, so an old handle no longer matches the window that now sits there.
TEST_F(HUDTree, RunTimeWindowsAreNamedByStaleProofHandles)
{
    HUDWindow* pWindow = Make();
    const HUDWndHandle hOld = pWindow->muiHandle;
    EXPECT_EQ(hOld & kHUDWndHandleRunTime, kHUDWndHandleRunTime);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(hOld), pWindow);
    EXPECT_EQ(pWindow->muiFlags & ~kHUDWndFlag_Wide,
              kHUDWndFlag_RunTime | kHUDWndFlag_PackageActive);

    gpHUDMgrPtr->DestroyWin(pWindow, true);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(hOld), nullptr);
    HUDWindow* pAgain = Make();
    EXPECT_EQ(pAgain->muiHandle >> 16, hOld >> 16) << "the slot is used again";
    EXPECT_EQ(pAgain->muiHandle & 0xFFFF, (hOld & 0xFFFF) + 1);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(hOld), nullptr);

    // A stale handle frees nothing, and no copy is made under a parent that is gone.
    EXPECT_EQ(gpHUDMgrPtr->CreateWin(hOld, 0, 0), nullptr);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(kHUDWndHandleInvalid), nullptr);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(MakeHUDHandle(77, 0)), nullptr);
}

TEST_F(HUDTree, AFullHandleTableStillMakesWindowsThatOnlyTheTreeReaches)
{
    HUDWindow* pParent = Make();
    // Each window made takes one slot. The parent has one of the 2048, so 2047 children fill the
    // table and end the loop.
    while (gpHUDMgrPtr->sRTCWndHandles.GetNbFree() > 0)
        Make(0, pParent->muiHandle);
    HUDWindow* pExtra = Make(0, pParent->muiHandle);
    ASSERT_NE(pExtra, nullptr);
    EXPECT_EQ(pExtra->muiHandle, kHUDWndHandleRunTime);
    EXPECT_EQ(gpHUDMgrPtr->GetWindow(pExtra->muiHandle), nullptr);

    // Copies of the children cannot be named, so a copy of the parent stays empty rather than
    // taking children that nothing names.
    EXPECT_EQ(gpHUDMgrPtr->CopyWin(pParent, kHUDWndHandleRoot)->mpChild, nullptr);
    EXPECT_TRUE(gpHUDMgrPtr->DestroyWin(pParent, true));
    EXPECT_EQ(gpHUDMgrPtr->sRTCWndHandles.GetNbFree(), 2048u) << "the copy never had a slot";
}

// The copy becomes part of the tree being copied, first as a child of the source and then as a
// grandchild. A walk that met the new window would copy it again and use more than four slots.
TEST_F(HUDTree, ACopyPlacedInsideItsSourceCopiesTheSubtreeOnce)
{
    // A source with two children, the first of which has one of its own: four windows.
    HUDWindow* pSource = Make();
    HUDWindow* pFirst = Make(1, pSource->muiHandle);
    Make(2, pSource->muiHandle);
    Make(0, pFirst->muiHandle);
    for (HUDWindow* pParent : {pSource, pFirst}) {
        const u32 uiFree = gpHUDMgrPtr->sRTCWndHandles.GetNbFree();
        HUDWindow* pCopy = gpHUDMgrPtr->CopyWin(pSource, pParent->muiHandle);
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->mpParent, pParent);
        EXPECT_EQ(uiFree - gpHUDMgrPtr->sRTCWndHandles.GetNbFree(), 4u) << pParent->miPriority;
        EXPECT_EQ(ChildPriorities(*pCopy), (std::vector<s32>{1, 2}));
        gpHUDMgrPtr->DestroyWin(pCopy, true);
    }
}

TEST_F(HUDTree, TheRunTimeBitCannotBeSetOrCleared)
{
    HUDWindow* pWindow = Make();
    // Clears the other bits, the package one included, but the run-time bit survives. In the other
    // direction, a window not made by the manager cannot gain it.
    pWindow->SetFlags(0);
    EXPECT_EQ(pWindow->muiFlags, kHUDWndFlag_RunTime);
    HUDWindow plain;
    plain.SetFlags(kHUDWndFlag_RunTime | kHUDWndFlag_Visible);
    EXPECT_EQ(plain.muiFlags, kHUDWndFlag_Visible);
}

TEST_F(HUDTree, WindowsMadeOnAWideScreenAreMarkedWide)
{
    // With the package bit masked out, 0x80 is the run-time bit alone and 0xA0 has the wide bit
    // added. 1.6 already counts as wide and 4:3, about 1.33, does not.
    for (const auto& [fAspect, uiFlags] :
         {std::pair{16.0f / 9.0f, 0xA0u}, {1.6f, 0xA0u}, {4.0f / 3.0f, 0x80u}}) {
        gpGraphicsMgrPtr->mfAspectRatio[kScreen_Main] = fAspect;
        EXPECT_EQ(Make()->muiFlags & ~kHUDWndFlag_PackageActive, uiFlags) << fAspect;
    }
}

TEST_F(HUDTree, LayoutPlacesAnchorsAndRoundsClipsUpToWholePixels)
{
    struct Case {
        BURect pos;
        HUDAlignment anchor;
        BURect expectedPos;
        BURect expectedClip;
    };
    // Positions are the anchor point minus the part of the size the alignment asks for. In the
    // second case, 0.5 of the screen is pixel 320, 224; less a size of 160 by 112 that gives 160,
    // 112. In the first, 160 less half of 320 is 0.
    const Case cases[] = {
        // Centred on its own centre: a quarter of the screen, from the top left.
        {{0.25f, 0.25f, 0.5f, 0.5f},
         {kHUDHAlign_Center, kHUDVAlign_Center},
         {0, 0, 320, 224},
         {0, 0, 320, 224}},
        {{0.5f, 0.5f, 0.25f, 0.25f},
         {kHUDHAlign_Right, kHUDVAlign_Bottom},
         {160, 112, 160, 112},
         {160, 112, 160, 112}},
        // 10.25 pixels wide shows 11; 10.0005 is too little over 10 to count.
        {{0.0f, 0.0f, 10.25f / 640.0f, 10.0005f / 448.0f},
         {kHUDHAlign_Left, kHUDVAlign_Top},
         {0, 0, 10.25f, 10.0005f},
         {0, 0, 11, 10}},
        // Wholly beyond the screen: nothing to draw.
        {{1.5f, 0.0f, 0.25f, 0.25f},
         {kHUDHAlign_Left, kHUDVAlign_Top},
         {960, 0, 160, 112},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        HUDWindow* pWindow = Place(Make(), c.pos);
        pWindow->mAnchorAlign = c.anchor;
        pWindow->ComputePos(true);
        EXPECT_NEAR(pWindow->mAbsPos.x, c.expectedPos.x, 1e-3f);
        EXPECT_NEAR(pWindow->mAbsPos.y, c.expectedPos.y, 1e-3f);
        EXPECT_NEAR(pWindow->mAbsPos.w, c.expectedPos.w, 1e-3f);
        EXPECT_NEAR(pWindow->mAbsPos.h, c.expectedPos.h, 1e-3f);
        EXPECT_EQ(pWindow->mAbsClipRect, c.expectedClip) << c.pos.x << ", " << c.pos.w;
        EXPECT_EQ(pWindow->WillRender(), c.expectedClip.w > 0.0f);
    }
}

TEST_F(HUDTree, AChildOutsideItsParentsClipShowsNothingAndIsNeverHit)
{
    // The parent spans pixels 0 to 100; the child, clipped to it, 150 to 200.
    HUDWindow* pParent = Place(Make(), {0.0f, 0.0f, 100.0f / 640.0f, 1.0f});
    HUDWindow* pChild = Place(Make(0, pParent->muiHandle), {1.5f, 0.0f, 0.5f, 1.0f},
                              kHUDWndFlag_ClipToParent | kHUDWndFlag_HitTest);
    pChild->ComputePos(true);
    EXPECT_EQ(pChild->mAbsClipRect, BURect(0, 0, 0, 0));
    // 120 lies between the parent's right edge at 100 and the child's left at 150, where an
    // intersection with its edges swapped would still catch it; 160 lies inside the child before
    // clipping.
    for (const float fX : {120.0f, 160.0f})
        EXPECT_EQ(gpHUDMgrPtr->RequestHitTest({fX / 640.0f, 0.5f}, kScreen_Main), nullptr) << fX;
}

TEST_F(HUDTree, HitTestsReportTheTopmostDrawnWindow)
{
    HUDWindow* pBack = Place(Make(1), {0.0f, 0.0f, 0.5f, 0.5f}, kHUDWndFlag_HitTest);
    HUDWindow* pFront = Place(Make(2), {0.0f, 0.0f, 0.25f, 0.25f}, kHUDWndFlag_HitTest);
    HUDWindow* pInside =
        Place(Make(0, pBack->muiHandle), {0.0f, 0.0f, 1.0f, 1.0f}, kHUDWndFlag_HitTest);
    // The point lies in all three windows and the front one, with the higher priority, wins. At
    // 0.4 the front one has ended, and the child beats the parent it is drawn over.
    EXPECT_EQ(gpHUDMgrPtr->RequestHitTest({0.1f, 0.1f}, kScreen_Main), pFront);
    EXPECT_EQ(gpHUDMgrPtr->RequestHitTest({0.4f, 0.4f}, kScreen_Main), pInside);
    EXPECT_EQ(gpHUDMgrPtr->RequestHitTest({0.9f, 0.9f}, kScreen_Main), nullptr);

    // HitTest takes pixels and fills the array from the back forward, so with room for one window
    // it reports the rearmost hit and must not write past it.
    HUDWindow* found[1];
    root.ComputePos(false);
    EXPECT_EQ(root.HitTest({10.0f, 10.0f}, found, 1, 0), 1u);
    EXPECT_EQ(found[0], pBack);

    // A hidden parent hides its children from hit tests too.
    pBack->SetFlags(pBack->muiFlags & ~kHUDWndFlag_Visible);
    EXPECT_EQ(gpHUDMgrPtr->RequestHitTest({0.4f, 0.4f}, kScreen_Main), nullptr);
}

TEST_F(HUDTree, ColoursAreInheritedFromParentsButNotFromTheRoot)
{
    HUDWindow* pParent = Place(Make(), {0.0f, 0.0f, 1.0f, 1.0f});
    // Red on the left, blue on the right.
    pParent->mBaseColor[0] = pParent->mBaseColor[3] = {1, 0, 0, 1};
    pParent->mBaseColor[1] = pParent->mBaseColor[2] = {0, 0, 1, 1};
    pParent->SetFlags(pParent->muiFlags | kHUDWndFlag_InheritColor);
    pParent->SetColorDirty();
    HUDWindow* pChild =
        Place(Make(0, pParent->muiHandle), {0.5f, 0.0f, 0.5f, 1.0f}, kHUDWndFlag_InheritColor);
    // Only the child is computed, yet the parent's cache is read next: the child's colours need
    // the parent's first. Its left edge is half red and half blue, 127.5 each, rounded up to 0x80.
    pChild->ComputePos(true);
    EXPECT_EQ(pParent->mVisibleColorCache[0], 0xFF0000FFu) << "the root lends no colour";
    EXPECT_EQ(pChild->mVisibleColorCache[0], 0x800080FFu) << "halfway across the parent";
    EXPECT_EQ(pChild->mVisibleColorCache[1], 0x0000FFFFu);
}

TEST_F(HUDTree, ResourceRequestsFollowVisibility)
{
    HUDWindow* pWindow = Make();
    pWindow->SetFlags(pWindow->muiFlags | kHUDWndFlag_Visible);
    // Showing a shown window must not request again, otherwise the one hide below would leave the
    // count at 1.
    pWindow->SetFlags(pWindow->muiFlags | kHUDWndFlag_Visible);
    EXPECT_EQ(pWindow->miRefResourceArrayRefCount, 1);
    pWindow->SetFlags(pWindow->muiFlags & ~kHUDWndFlag_Visible);
    EXPECT_EQ(pWindow->miRefResourceArrayRefCount, 0);

    HUDWndParam param;
    pWindow->GetWndParams(&param);
    param.uiFlags |= kHUDWndFlag_Visible;
    pWindow->SetWndParams(&param);
    EXPECT_EQ(pWindow->muiFlags & kHUDWndFlag_Visible, 0u) << "the show bit is the logic's";
    EXPECT_EQ(pWindow->miRefResourceArrayRefCount, 0);
}

} // namespace
