#include "API/APIGameObj.h"
#include "API/APIHUD.h"
#include "API/APIInput.h"
#include "API/APILogic.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "API/APIString.h"
#include "API/APIWII.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

/// The materials scene's board in the top right corner. The cross, or the pointer over a chip,
/// picks one of the row's ten balls; the board names it, fitting the name to its line, notes how
/// many have been seen, and tells the marker to hover over it. A pins the picked ball, B folds the
/// board up to its title and opens it again, and 2 turns the cross round for the left hand. A gem
/// turns in a view of its own, faster while the pointer is on it, with a spark on its top, and a
/// band of stripes slides behind the chips. Once the board is up it greets the player and reads the
/// voice line out on its bottom line, and HOME does not cut a part short; the power button waits
/// for a fold to finish.
class Board final : public BaseObject {
public:
    explicit Board(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Loading, StateFn(&Board::WaitForResources), StateFn(&Board::Open));
        SetStateFn(kState_Showing, StateFn(&Board::Show), StateFn(&Board::Unveil));
        SetNextState(kState_Loading);
    }

private:
    enum States_e : u32 { kState_Loading, kState_Showing, kState_Count };

    static constexpr u32 kBalls = 10;
    /// The window flags that the board sets: shown, painted, and found by the pointer.
    static constexpr HUDWndFlags_e kShown = kHUDWndFlag_Visible;
    static constexpr HUDWndFlags_e kPainted = kHUDWndFlag_Background;
    static constexpr HUDWndFlags_e kHitTest = kHUDWndFlag_HitTest;
    /// Its own clip, and its descendants' too.
    static constexpr HUDWndFlags_e kClipped = kHUDWndFlag_OwnClip | kHUDWndFlag_ClipToParent;
    static constexpr HUDSpriteFlags_e kSpriteShown = kHUDSpriteFlag_Shown;
    static constexpr u32 kRemotes = 0xF; ///< The pads that are remotes.
    /// Where the chips stand in their window: the first one's left, the step, the width.
    static constexpr float kChipLeft = 0.01f, kChipStep = 0.099f, kChipWidth = 0.09f;
    static constexpr float kFolded = 0.2f;       ///< Of the open board's height.
    static constexpr float kFoldSpeed = 4.0f;    ///< Heights a second.
    static constexpr float kPingTime = 0.4f;     ///< Seconds that a pick's flash grows and fades.
    static constexpr float kWobbleTime = 0.6f;   ///< Seconds that a picked chip wobbles.
    static constexpr float kRecitalDelay = 1.0f; ///< Seconds after the board is up.
    static constexpr float kNameScaleMax = 0.8f, kNameScaleMin = 0.4f;

    static constexpr u32 kNames[kBalls] = {"MaterialAdded"_crc,       "MaterialSubtracted"_crc,
                                           "MaterialMasked"_crc,      "MaterialAlphaTested"_crc,
                                           "MaterialLightMapped"_crc, "MaterialCelShaded"_crc,
                                           "MaterialEmissive"_crc,    "MaterialRimLit"_crc,
                                           "MaterialScrolling"_crc,   "MaterialGridLit"_crc};
    /// A colour for each chip, after its ball's look.
    static constexpr BUVector4 kChipColors[kBalls] = {
        {0.75f, 0.55f, 0.35f, 1}, {0.55f, 0.55f, 0.6f, 1}, {0.45f, 0.6f, 0.3f, 1},
        {0.85f, 0.65f, 0.25f, 1}, {0.7f, 0.7f, 0.7f, 1},   {0.5f, 0.25f, 0.6f, 1},
        {1.0f, 0.65f, 0.25f, 1},  {0.35f, 0.6f, 1.0f, 1},  {0.6f, 0.6f, 0.75f, 1},
        {0.9f, 0.55f, 0.3f, 1}};

    static HUDWndHandle Window(u32 uiCRC) { return gpAPIHUD->FindHUDWndFromCRC(uiCRC); }

    /// Text formatted printf-style, through the entry that takes the arguments as a list.
    static u32 Print(HUDWndHandle hWindow, const char* pszFormat, ...)
    {
        va_list args;
        va_start(args, pszFormat);
        const u32 uiLength = gpAPIHUD->TextWndSetStringVA(hWindow, pszFormat, &args);
        va_end(args);
        return uiLength;
    }

    /// A string of the table, its placeholders filled from the further arguments.
    static u32 PrintText(HUDWndHandle hWindow, StringHandle hString, ...)
    {
        va_list args;
        va_start(args, hString);
        const u32 uiLength = gpAPIHUD->TextWndSetTextVA(hWindow, hString, &args);
        va_end(args);
        return uiLength;
    }

    static u32 PrintLine(HUDWndHandle hWindow, StringHandle hString, u32 uiLine, ...)
    {
        va_list args;
        va_start(args, uiLine);
        const u32 uiLength = gpAPIHUD->SubTitleWndSetTextVA(hWindow, hString, uiLine, &args);
        va_end(args);
        return uiLength;
    }

    static std::string Narrow(const char16_t* pszText)
    {
        std::string text;
        for (; pszText && *pszText; ++pszText)
            text += *pszText < 0x80 ? static_cast<char>(*pszText) : '?';
        return text;
    }

    void Open(u32)
    {
        mhBoard = Window("Board"_crc);
        mhName = Window("BoardName"_crc);
        mhNotes = Window("BoardNotes"_crc);
        mhLine = Window("BoardLine"_crc);
        mhBand = Window("BoardBand"_crc);
        mhChips = Window("BoardChips"_crc);
        mhView = Window("BoardView"_crc);
        // The help stays as long as the board: it goes in the custom heap.
        mhHelp = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_BinaryData, "BoardHelp"_crc);
        gpAPIWII->SetBinaryDataLocation(mhHelp, true);
        if (!gpAPIResource->LoadDiscardableData(mhHelp, kResDiscardablePriority_Low))
            mhHelp = kResourceHandleInvalid; // The board does without it.
        // Shown once all that it draws is in memory.
        gpAPIHUD->WndRemoveFlags(mhBoard, kShown);
        gpAPIHUD->LoadUsedResourcesDiscardableData(mhBoard);
        gpAPIInput->EnablePointer(0, true);
        gpAPIInput->EnableVibration(true);
        // Only the pads that are there reach the game; a steadier pointer for picking chips, and
        // the same tolerance to shaking on every remote.
        gpAPIInput->SetEnabledPads(gpAPIInput->GetConnectedPads());
        gpAPIInput->SetWiimoteSensitivity(kWiimoteSensitivity_Pointer, 0, 0.05f, 0.8f);
        gpAPIInput->SetWiimoteAllSensitivity(kWiimoteSensitivity_Accel, 0.1f, 1.0f);
    }

    void WaitForResources(float)
    {
        if (mhBoard != kHUDWndHandleInvalid &&
            gpAPIHUD->IsUsedResourcesDiscardableDataLoaded(mhBoard) &&
            (mhHelp == kResourceHandleInvalid || gpAPIResource->IsLoaded(mhHelp, false)))
            SetNextState(kState_Showing);
    }

    void Unveil(u32)
    {
        if (mhBar != kHUDWndHandleInvalid)
            return;
        ReadSettings();
        SetUpStyles();
        SetUpBand();
        MakeChips();
        SetUpView();
        gpAPIHUD->Activate(mhBoard, true);
        gpAPIHUD->RefreshHUDAbsolutePosition(mhBoard);
        Report();
        LookForRemotes(true);
        PrintText(mhLine, gpAPIHUD->FindStringFromCRC("Welcome"_crc));
        Pick(0);
    }

    /// The board's own settings, where its package gives them.
    void ReadSettings()
    {
        const u32 uiBlock = gpAPIHUD->FindParamBlockIndexFromCRC(mhBoard, "BoardSettings"_crc);
        if (uiBlock >= gpAPIHUD->GetParamBlockCount(mhBoard))
            return;
        BUByteReader in =
            ReadParams(*gpAPIHUD->GetParamBlock(mhBoard, uiBlock), "BoardSettings"_crc);
        mfBandSpeed = in.F32();
        mfTurnSpeed = in.F32();
    }

    /// The bottom line is in the subtitles' style while it reads the voice line, and in the HUD's
    /// otherwise. A part of the voice line that breaks over two lines on the narrow board is drawn
    /// closer.
    void SetUpStyles()
    {
        mhText = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_TextStyle, "HudText"_crc);
        mhSubtitle = gpAPIHUD->TextWndGetStyle(mhLine); // As the disc gives it.
        // Windows made at run time name no style, and so take this one.
        gpAPIHUD->TextWndSetDefaultStyle(mhText);
        BUVector2 vScale{}, vShadow{};
        HUDAlignment align{};
        BUVector4 vColor{}, vShadowColor{};
        gpAPIHUD->TextStyleGetScale(mhSubtitle, vScale);
        gpAPIHUD->TextStyleGetAlignment(mhSubtitle, align);
        gpAPIHUD->TextStyleGetShadowOffset(mhSubtitle, vShadow);
        gpAPIHUD->TextStyleGetShadowColor(mhSubtitle, vShadowColor);
        gpAPIHUD->TextStyleGetColor(mhSubtitle, vColor);
        const bool bSubtitles = mhSubtitle == gpAPIResource->GetResourceHandleByCRC(
                                                  kCMResourceType_TextStyle, "Subtitle"_crc);
        Tell("The board reads in %s style, of scale %.2f, aligned %u across and %u down, "
             "in (%.2f, %.2f, %.2f) with a shadow of (%.2f, %.2f, %.2f, %.2f) %.1f px "
             "off.\n",
             bSubtitles ? "the subtitles'" : "another", vScale.x, u32{align.horizontal},
             u32{align.vertical}, vColor.x, vColor.y, vColor.z, vShadowColor.x, vShadowColor.y,
             vShadowColor.z, vShadowColor.w, vShadow.x);
        const float fTight = 0.85f * gpAPIHUD->TextStyleGetLineHeightScale(mhSubtitle);
        gpAPIHUD->TextStyleSetLineHeightScale(mhSubtitle, fTight);
        gpAPIHUD->TextWndSetMargins(mhNotes, {0.02f, 0.0f, 0.02f, 0.0f});
        gpAPIHUD->TextWndSetTagContext(mhNotes, 1);
    }

    /// The stripes repeat as they slide, seen through a lattice.
    void SetUpBand() const
    {
        gpAPIHUD->Wnd2DSetWrap(mhBand, true);
        const ResourceHandle hLattice =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, "Lattice"_crc);
        if (gpAPIHUD->Wnd2DGetTexture(mhBand, true) == kResourceHandleInvalid)
            gpAPIHUD->Wnd2DSetTexture(mhBand, hLattice, true);
        const BUVector2 vWide[4] = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
        gpAPIHUD->Wnd2DSetUVs(mhBand, &vWide[0], &vWide[1], &vWide[2], &vWide[3], true);
    }

    /// Ten copies of the hidden chip, side by side, each in its ball's colour and numbered; then
    /// a bar that marks the picked one.
    void MakeChips()
    {
        const HUDWndHandle hTemplate =
            gpAPIHUD->GetChildHandleFromSourceCRC(mhChips, "BoardChip"_crc);
        HUDWndParam window;
        HUDTextWndParam text;
        gpAPIHUD->WndGetParam(hTemplate, &window, nullptr, nullptr, &text);
        for (u32 i = 0; i < kBalls; ++i) {
            const HUDWndHandle hChip = gpAPIHUD->CopyWnd(hTemplate);
            window.position.x = kChipLeft + kChipStep * static_cast<float>(i);
            for (BUVector4& vCorner : window.baseColors)
                vCorner = kChipColors[i];
            window.baseColors[2] = kChipColors[i] * 0.6f; // Darker at the bottom.
            window.baseColors[3] = kChipColors[i] * 0.6f;
            window.baseColors[2].w = window.baseColors[3].w = 1.0f;
            window.uiFlags |= kPainted | kHitTest;
            gpAPIHUD->WndSetParam(hChip, &window, nullptr, nullptr, &text);
            gpAPIHUD->Activate(hChip, true); // A copy starts hidden.
            char szNumber[4];
            std::snprintf(szNumber, sizeof(szNumber), "%u", i + 1);
            gpAPIHUD->TextWndSetString(hChip, szNumber);
            gpAPIHUD->WndSetDebugName(hChip, "BoardChip");
            mhChip[i] = hChip;
        }
        // Ten marks for the balls seen, one for the pinned ball.
        u32 uiSprites[] = {kBalls, 1};
        gpAPIHUD->SpriteSetup(mhChips, 2, uiSprites);
        mhBar = gpAPIHUD->CreateWnd(mhChip[0], 5);
        gpAPIHUD->WndSetPos(mhBar, {0.0f, 0.82f, 1.0f, 0.18f});
        const BUVector4 vWhite(1, 1, 1, 0.9f);
        gpAPIHUD->WndSetColors(mhBar, vWhite, vWhite, vWhite, vWhite);
        gpAPIHUD->WndAddFlags(mhBar, kShown | kPainted);
    }

    void SetUpView()
    {
        mhGem = gpAPIHUD->Wnd3DGetObj(mhView);
        gpAPIHUD->Wnd3DSetFOV(mhView, 1.0f);
        // A spark, anchored by its middle, sits on the gem's top.
        mhSpark = gpAPIHUD->CreateWnd(mhView, 1);
        gpAPIHUD->WndSetAnchor(mhSpark, {kHUDHAlign_Center, kHUDVAlign_Center});
        const BUVector4 vSpark(1.0f, 0.95f, 0.6f, 1.0f);
        gpAPIHUD->WndSetColors(mhSpark, vSpark, vSpark, vSpark, vSpark);
        gpAPIHUD->WndAddFlags(mhSpark, kPainted);
        gpAPIHUD->Activate(mhSpark, true);
    }

    /// What the board is made of, walked from its tree, once.
    void Report() const
    {
        u32 uiChips = 0;
        u32 uiCopies = 0;
        for (HUDWndHandle h = gpAPIHUD->WndGetChild(mhChips); h != kHUDWndHandleInvalid;
             h = gpAPIHUD->WndGetSibling(h)) {
            ++uiChips;
            uiCopies += gpAPIHUD->WndGetSourceCRC(h) == "BoardChip"_crc &&
                        gpAPIHUD->GetHudCRC(h) == 0xFFFFFFFF;
        }
        bool bImage = false, bView = false, bText = false;
        gpAPIHUD->WndExists(mhView, &bImage, &bView, &bText);
        const u32 uiSettings = gpAPIHUD->GetParamBlockCount(mhBoard);
        Tell("The board's strip holds %u windows, %u of them copies, %s; its view has %s%s%s; its "
             "settings blocks: %u; its chips are in %s style.\n",
             uiChips, uiCopies, gpAPIHUD->WndGetDebugName(mhChip[0]) ? "named" : "unnamed",
             bView ? "a 3D view" : "", bImage ? ", an image" : "", bText ? ", a text" : "",
             uiSettings,
             gpAPIHUD->TextWndGetStyle(mhChip[0]) == kResourceHandleInvalid ? "no" : "the HUD's");
        BURect chip{};
        gpAPIHUD->RefreshHUDAbsolutePosition(mhChip[0]);
        gpAPIHUD->WndGetAbsolutePos(mhChip[0], chip);
        Tell("Its chips are %.0f by %.0f px; it keeps %u marks in %u layers, %u for the "
             "balls seen and %u for the pinned one.\n",
             chip.w, chip.h, gpAPIHUD->SpriteGetCount(mhChips),
             gpAPIHUD->SpriteGetLayerCount(mhChips), gpAPIHUD->SpriteGetCountInLayer(mhChips, 0),
             gpAPIHUD->SpriteGetCountInLayer(mhChips, 1));
        const u32 uiExtension = gpAPIInput->GetWiimoteExtension(0);
        Tell("Pads connected: %08x; pad 0 has extension %u, its battery at %u%s.\n",
             gpAPIInput->GetConnectedPads(), uiExtension, gpAPIInput->GetBatteryLevel(0),
             gpAPIInput->IsBatteryLow(0) ? ", low" : "");
    }

    void Show(float fDeltaT)
    {
        if (!gpAPIHUD->IsActive(mhBoard))
            return;
        // The first frame's step holds the wait for the board's resources.
        if (mbStarted)
            mfTime += fDeltaT;
        mbStarted = true;
        Steer();
        Fold(fDeltaT);
        Turn(fDeltaT);
        Slide(fDeltaT);
        Wobble(fDeltaT);
        Spread(fDeltaT);
        Recite();
        gpAPIInput->SetInputReadMask(muiRead);
        muiRead = 0;
    }

    /// The pad's presses, this frame.
    static bool Pressed(u32 uiInput)
    {
        return GamePad()[uiInput] > 0.5f && GamePad(true)[uiInput] <= 0.5f;
    }

    void Steer()
    {
        const float fCross = GamePad()[kPadInput_CrossX];
        const float fLastCross = GamePad(true)[kPadInput_CrossX];
        if (fCross > 0.5f && fLastCross <= 0.5f)
            Pick((muiPicked + 1) % kBalls);
        if (fCross < -0.5f && fLastCross >= -0.5f)
            Pick((muiPicked + kBalls - 1) % kBalls);
        muiRead |= 1u << kPadInput_CrossX;

        // The pointer: over a chip it picks the chip; over the gem it speeds it up.
        mbOnGem = false;
        if (GamePad()[kPadInput_PointerValid] > 0.5f) {
            const BUVector2 vAt(0.5f * (GamePad()[kPadInput_PointerX] + 1.0f),
                                0.5f * (GamePad()[kPadInput_PointerY] + 1.0f));
            const HUDWndHandle hHit = gpAPIHUD->HitTest(vAt, gpAPIHUD->WndGetScreen(mhBoard));
            if (hHit != kHUDWndHandleInvalid && gpAPIHUD->GetParent(hHit) == mhChips) {
                for (u32 i = 0; i < kBalls; ++i) {
                    if (hHit == mhChip[i] && i != muiPicked)
                        Pick(i);
                }
            }
            mbOnGem = hHit != kHUDWndHandleInvalid && gpAPIHUD->GetHudCRC(hHit) == "BoardView"_crc;
            muiRead |= 1u << kPadInput_PointerX;
        }
        if (Pressed(kPadInput_A)) {
            mbPinned = !(mbPinned && muiPin == muiPicked);
            muiPin = muiPicked;
            u32 uiBall = mbPinned ? muiPin : 0xFFFFFFFF;
            Notify(kSampleMessage_BallPinned, &uiBall);
            PinMark();
            muiRead |= 1u << kPadInput_A;
        }
        if (Pressed(kPadInput_B)) {
            mbFolding = !mbFolding;
            gpAPIWII->AllowPowerAndReset(false);
            LookForRemotes(!mbFolding);
            if (mbFolding) {
                gpAPIInput->StopAllVibration();
                Notify(kSampleMessage_BoardFolded, nullptr);
            } else {
                Notify(kSampleMessage_BoardUnfolded, nullptr);
            }
            muiRead |= 1u << kPadInput_B;
        }
        if (Pressed(kPadInput_2)) {
            mbLeftHanded = !mbLeftHanded;
            gpAPIInput->SetFlipX(mbLeftHanded);
            Say(mbLeftHanded ? "The board turns the cross round for the left hand."
                             : "The board turns the cross back.");
        }
    }

    /// While open, the board looks for more remotes to pair, unless all four are there.
    void LookForRemotes(bool bLook)
    {
        if (!bLook && mbPairing) {
            gpAPIInput->EnableSimplePairing(false);
            mbPairing = false;
        } else if (bLook && !mbPairing && (gpAPIInput->GetConnectedPads() & kRemotes) != kRemotes) {
            mbPairing = gpAPIInput->EnableSimplePairing(true);
            if (mbPairing)
                Say("The board looks for more remotes to pair.");
        }
    }

    void Notify(SampleMessages_e eMessage, void* pData) const
    {
        if (mhMarker == kGameObjHandleInvalid)
            mhMarker = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "MarkerKeeper"_crc);
        gpAPILogic->SendMessage(mhMarker, nullptr, eMessage, pData);
    }

    void Pick(u32 uiBall)
    {
        const u32 uiWas = muiPicked;
        muiPicked = uiBall;
        // The picked chip comes to the front, and its bar goes with it.
        if (gpAPIHUD->WndGetPriority(mhChip[uiWas]) != 0)
            gpAPIHUD->WndSetPriority(mhChip[uiWas], 0);
        gpAPIHUD->WndSetPriority(mhChip[uiBall], 1);
        gpAPIHUD->WndSetRotation(mhChip[uiWas], 0.0f); // Should it still wobble.
        gpAPIHUD->TextWndSetScale(mhChip[uiWas], 0.45f);
        gpAPIHUD->TextWndSetScale(mhChip[uiBall], 0.6f);
        if (!(muiSeen & 1u << uiBall))
            Mark(gpAPIHUD->SpriteCreate(mhChips, 0), uiBall, 0.02f, {0.9f, 0.9f, 0.9f, 0.8f});
        gpAPIHUD->WndSetParent(mhBar, mhChip[uiBall]);
        BUVector4 vTop{};
        gpAPIHUD->WndGetColors(mhChip[uiBall], &vTop, nullptr, nullptr, nullptr);
        gpAPIHUD->TextWndSetAlternateColor(mhNotes, 0, vTop);
        muiSeen |= 1u << uiBall;
        mfWobble = kWobbleTime;
        Ping(uiBall);
        ShowName();
        ShowNotes();
        Notify(kSampleMessage_BallPicked, &uiBall);
        const VibrationEnveloppe tick = {.fTotalTime = 0.08f,
                                         .fAttackForce = 0.4f,
                                         .fAttackDuration = 0.02f,
                                         .fSustainForce = 0.3f,
                                         .fFadeForce = 0.0f,
                                         .fFadeDuration = 0.04f};
        if (uiWas != uiBall)
            gpAPIInput->Vibrate(0, kVibrationType_Hit, kVibrationFreq_HighFreq, tick);
    }

    /// A sprite of the chips' window: a bar over the ball's chip, as wide as the chip less twice
    /// the inset.
    void Mark(SpriteHandle hSprite, u32 uiBall, float fInset, const BUVector4& vColor) const
    {
        if (hSprite == kSpriteHandleInvalid)
            return;
        const float fLeft = kChipLeft + kChipStep * static_cast<float>(uiBall) + fInset;
        const float fRight = fLeft + kChipWidth - 2.0f * fInset;
        constexpr float fTop = 0.03f, fBottom = 0.15f;
        HUDSprite sprite{
            .hSprite = hSprite,
            .coords = {{fLeft, fTop}, {fRight, fTop}, {fRight, fBottom}, {fLeft, fBottom}},
            .uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
            .colors = {vColor, vColor, vColor, vColor},
            .uiFlags = kSpriteShown};
        gpAPIHUD->SpriteSet(mhChips, &sprite, 1);
    }

    /// The pin's mark goes with the pinned ball, and away when none is.
    void PinMark()
    {
        if (!mbPinned) {
            gpAPIHUD->SpriteDelete(mhChips, mhPinSprite);
            mhPinSprite = kSpriteHandleInvalid;
            return;
        }
        if (mhPinSprite == kSpriteHandleInvalid)
            mhPinSprite = gpAPIHUD->SpriteCreate(mhChips, 1);
        Mark(mhPinSprite, muiPin, 0.0f, {1.0f, 0.8f, 0.2f, 1.0f});
        HUDSprite sprite{.hSprite = mhPinSprite};
        gpAPIHUD->SpriteGet(mhChips, &sprite, 1);
        Tell("The board marks ball %u as pinned, from %.3f to %.3f across its chips.\n", muiPin + 1,
             sprite.coords[0].x, sprite.coords[1].x);
    }

    /// A flash over the picked chip that grows and fades; it is made for the pick and destroyed
    /// after.
    void Ping(u32 uiBall)
    {
        if (mhPing != kHUDWndHandleInvalid)
            gpAPIHUD->DestroyWnd(mhPing);
        mhPing = gpAPIHUD->CreateWnd(mhChips, 2); // Over every chip.
        gpAPIHUD->WndSetAnchor(mhPing, {kHUDHAlign_Center, kHUDVAlign_Center});
        gpAPIHUD->WndAddFlags(mhPing, kPainted);
        gpAPIHUD->Activate(mhPing, true);
        muiPingBall = uiBall;
        mfPing = kPingTime;
        Spread(0.0f);
    }

    void Spread(float fDeltaT)
    {
        if (mhPing == kHUDWndHandleInvalid)
            return;
        mfPing -= fDeltaT;
        if (mfPing <= 0.0f) {
            gpAPIHUD->DestroyWnd(mhPing);
            mhPing = kHUDWndHandleInvalid;
            return;
        }
        // About the point of the chip that its anchor names.
        HUDAlignment anchor{};
        gpAPIHUD->WndGetAnchor(mhPing, anchor);
        const float fGrowth = 1.0f + 0.6f * (1.0f - mfPing / kPingTime);
        BURect chip{};
        gpAPIHUD->WndGetPos(mhChip[muiPingBall], chip);
        const float fX = chip.x + 0.5f * chip.w * static_cast<float>(anchor.horizontal);
        const float fY = chip.y + 0.5f * chip.h * static_cast<float>(anchor.vertical);
        const float fW = chip.w * fGrowth, fH = chip.h * fGrowth;
        gpAPIHUD->WndSetPos(mhPing, {fX, fY, fW, fH});
        BUVector4 vColor{};
        gpAPIHUD->TextWndGetAlternateColor(mhNotes, 0, vColor);
        // The chip's colour, paler.
        vColor = (vColor + BUVector4(1.0f, 1.0f, 1.0f, 1.0f)) * 0.5f;
        vColor.w = 0.7f * mfPing / kPingTime;
        gpAPIHUD->WndSetColors(mhPing, vColor, vColor, vColor, vColor);
    }

    /// The ball's name in the active language, as large as fits its one line.
    void ShowName() const
    {
        const StringHandle hName = gpAPIHUD->FindStringFromCRC(kNames[muiPicked]);
        const char16_t* pszName = gpAPIString->GetLocalizedString(hName, 0);
        const float fScale = gpAPIHUD->TextWndGetBestScaleToFit(mhName, pszName, kNameScaleMin,
                                                                kNameScaleMax, 1.0f, 1.0f, 1);
        gpAPIHUD->TextWndSetXYScale(mhName, fScale, fScale);
        gpAPIHUD->TextWndSetFormatedString(mhName, pszName, 0);
        float fScaleX = 0, fScaleY = 0;
        gpAPIHUD->TextWndGetXYScale(mhName, &fScaleX, &fScaleY);
        Tell("The board names ball %u, \"%s\", at scale %.2f, %.0f%% of its line wide "
             "and %.0f%% high.\n",
             muiPicked + 1, Narrow(pszName).c_str(), fScaleX,
             100.0f * gpAPIHUD->TextWndGetStringWidth(mhName, pszName),
             100.0f * gpAPIHUD->TextWndGetLineHeight(mhName));
    }

    /// How far along the row and how many seen, from tags, as many lines as fit.
    void ShowNotes() const
    {
        char16_t szPlace[8], szSeen[8];
        const auto Units = [](char16_t* pszOut, u32 uiValue) {
            char sz[8];
            std::snprintf(sz, sizeof(sz), "%u", uiValue);
            u32 i = 0;
            for (; sz[i]; ++i)
                pszOut[i] = static_cast<char16_t>(sz[i]);
            pszOut[i] = 0;
        };
        Units(szPlace, muiPicked + 1);
        Units(szSeen, static_cast<u32>(__builtin_popcount(muiSeen)));
        gpAPIHUD->TextWndSetTagValueForContext(u"PLACE", szPlace, 1);
        gpAPIHUD->TextWndSetTagValueForContext(u"SEEN", szSeen, 1);
        gpAPIHUD->TextWndSetTagValue(u"ROW", u"10");
        const u8 uiContext = gpAPIHUD->TextWndGetTagContext(mhNotes);
        const char16_t* pszNotes = uiContext == 1
                                       ? u"Ball \\PLACE\\ of 10 in the row. Seen so far: "
                                         u"\\SEEN\\ of 10."
                                       : u"Ball \\PLACE\\ of \\ROW\\.";
        gpAPIHUD->TextWndSetFormatedStringWithTag(mhNotes, pszNotes, 0);
        // As many lines as the window holds; measures are fractions of its text's box.
        BURect margins{};
        gpAPIHUD->TextWndGetMargins(mhNotes, margins);
        const float fLine = gpAPIHUD->TextWndGetLineHeight(mhNotes);
        const u32 uiFit = fLine > 0.0f ? BUMax(static_cast<u32>(1.0f / fLine), 1u) : 1u;
        gpAPIHUD->TextWndSetLinesToPrint(mhNotes, 0, uiFit);
        char16_t szShown[128];
        gpAPIHUD->TextWndGetFormatedString(mhNotes, szShown, 128);
        Tell("The board notes \"%s\" in %u lines, each %.0f%% of its box high, together "
             "%.0f%%, %.0f%% wide at the widest, inside margins of %.0f%%; %u lines fit.\n",
             Narrow(szShown).c_str(), gpAPIHUD->TextWndGetNbLines(mhNotes), 100.0f * fLine,
             100.0f * gpAPIHUD->TextWndGetStringHeight(mhNotes, szShown),
             100.0f * gpAPIHUD->TextWndGetStringWidthUsingWordWrap(mhNotes, szShown),
             100.0f * margins.x, uiFit);
    }

    /// Folding rolls the board up to its title: it is cut off ever higher, it and all it holds.
    void Fold(float fDeltaT)
    {
        const float fTarget = mbFolding ? kFolded : 1.0f;
        if (mfOpen == fTarget)
            return;
        mfOpen = fTarget > mfOpen ? BUMin(fTarget, mfOpen + kFoldSpeed * fDeltaT)
                                  : BUMax(fTarget, mfOpen - kFoldSpeed * fDeltaT);
        // The cut is in fractions of the screen, as the board's place is; the first fold starts
        // from the whole board.
        BURect clip{};
        gpAPIHUD->WndGetClipRect(mhBoard, clip);
        if ((gpAPIHUD->WndGetFlags(mhBoard) & kClipped) != kClipped) {
            gpAPIHUD->WndGetPos(mhBoard, clip);
            gpAPIHUD->WndAddFlags(mhBoard, kClipped);
        }
        BURect pos{};
        gpAPIHUD->WndGetPos(mhBoard, pos);
        clip.h = pos.h * mfOpen;
        gpAPIHUD->WndSetClipRect(mhBoard, clip);
        if (mfOpen != fTarget)
            return;
        // Power and reset wait while it moves.
        gpAPIWII->AllowPowerAndReset(true);
        // Folded, the chips leave the board and the view lets go of the gem; open, they return.
        if (mbFolding) {
            gpAPIHUD->WndLeaveParent(mhChips);
            gpAPIHUD->Wnd3DRemoveObj(mhView, mhGem, nullptr);
            // Out of the view the gem would stand in the scene.
            gpAPIGameObj->Activate(mhGem, nullptr, kActivateRequest_Deactivate);
            gpAPIHUD->UnloadUsedResourcesDiscardableData(mhChips);
            Say("The board folds up.");
        } else {
            gpAPIHUD->WndSetParent(mhChips, mhBoard);
            gpAPIHUD->LoadUsedResourcesDiscardableData(mhChips);
            gpAPIGameObj->Activate(mhGem, nullptr, kActivateRequest_Activate);
            gpAPIHUD->Wnd3DSetObj(mhView, mhGem, nullptr);
            Say("The board opens.");
        }
    }

    /// The gem turns and breathes; the spark follows its top.
    void Turn(float fDeltaT)
    {
        if (gpAPIHUD->Wnd3DGetObj(mhView) != mhGem)
            return gpAPIHUD->Activate(mhSpark, false);
        gpAPIHUD->Activate(mhSpark, true);
        const float fSpeed = mbOnGem ? 3.0f * mfTurnSpeed : mfTurnSpeed;
        gpAPIGameObj->Rotate(mhGem, nullptr, kvAxisY, fSpeed * fDeltaT);
        const float fBreath = 0.7f + 0.05f * std::sin(2.0f * mfTime);
        gpAPIHUD->Wnd3DSetScaling(mhView, fBreath);
        BUVector2 vTop{};
        const float fRadius = 0.5f * gpAPIHUD->Wnd3DGetScaling(mhView);
        gpAPIHUD->Wnd3DGetScreenCoordFrom3d(mhView, kScreenCoord_None, {0.0f, fRadius, 0.0f}, vTop);
        gpAPIHUD->WndSetPos(mhSpark, {vTop.x, vTop.y, 0.06f, 0.05f});
        if (!mbViewReported) {
            mbViewReported = true;
            Tell("The board's view shows its gem at a field of view of %.2f rad, its top "
                 "at (%.2f, %.2f) of the view.\n",
                 gpAPIHUD->Wnd3DGetFOV(mhView), vTop.x, vTop.y);
        }
    }

    void Slide(float fDeltaT) const
    {
        BUVector2 vCorner[4];
        gpAPIHUD->Wnd2DGetUVs(mhBand, &vCorner[0], &vCorner[1], &vCorner[2], &vCorner[3], false);
        // Kept within one turn of the stripes, so that it never loses precision.
        const float fStep = mfBandSpeed * fDeltaT;
        const float fShift = vCorner[0].x + fStep >= 1.0f ? fStep - 1.0f : fStep;
        for (BUVector2& vUV : vCorner)
            vUV.x += fShift;
        gpAPIHUD->Wnd2DSetUVs(mhBand, &vCorner[0], &vCorner[1], &vCorner[2], &vCorner[3], false);
    }

    void Wobble(float fDeltaT)
    {
        if (mfWobble <= 0.0f)
            return;
        mfWobble = BUMax(0.0f, mfWobble - fDeltaT);
        const float fAngle =
            0.15f * std::sin(6.0f * kfPi * mfWobble / kWobbleTime) * (mfWobble / kWobbleTime);
        gpAPIHUD->WndSetRotation(mhChip[muiPicked], fAngle);
        if (mfWobble == 0.0f && gpAPIHUD->WndGetRotation(mhChip[muiPicked]) != 0.0f)
            gpAPIHUD->WndSetRotation(mhChip[muiPicked], 0.0f);
    }

    /// The voice line, one timed part after another, on the bottom line; then what the pad does.
    void Recite()
    {
        const StringHandle hVoice = gpAPIHUD->FindStringFromCRC("VoiceLine"_crc);
        const float fAt = mfTime - kRecitalDelay;
        const u32 uiParts = gpAPIHUD->SubTitleGetSubStringCount(hVoice);
        u32 uiPart = 0xFFFFFFFF;
        for (u32 i = 0; i < uiParts; ++i) {
            float fStart = 0, fEnd = 0;
            if (gpAPIHUD->SubTitleGetSubStringTimes(hVoice, i, &fStart, &fEnd) && fAt >= fStart &&
                fAt < fEnd)
                uiPart = i;
        }
        if (uiPart == muiReciting)
            return;
        const bool bWasReciting = muiReciting != 0xFFFFFFFF;
        muiReciting = uiPart;
        if (uiPart != 0xFFFFFFFF) {
            // The HOME menu does not cut a line short.
            gpAPIWII->AllowHomeMenu(false);
            gpAPIHUD->TextWndSetStyle(mhLine, mhSubtitle);
            PrintLine(mhLine, hVoice, uiPart);
            float fStart = 0, fEnd = 0;
            gpAPIString->GetSubStringTimes(hVoice, uiPart, fStart, fEnd);
            Tell("The board reads part %u of %u, from %.1f s to %.1f s: \"%s\"\n", uiPart + 1,
                 gpAPIString->GetSubStringCount(hVoice), fStart, fEnd,
                 Narrow(gpAPIString->GetLocalizedString(hVoice, uiPart)).c_str());
        } else {
            gpAPIWII->AllowHomeMenu(true);
            ShowHint();
        }
        const InputReadMasks masks = gpAPIInput->GetInputReadMasks();
        if (bWasReciting && uiPart == 0xFFFFFFFF)
            Tell("The board has read the line; it reads inputs %08x frame after frame.\n",
                 masks.uiGlobalInputReadMask);
    }

    void ShowHint() const
    {
        gpAPIHUD->TextWndSetStyle(mhLine, mhText);
        u32 uiSize = 0;
        const auto* pHelp = static_cast<const char*>(
            mhHelp == kResourceHandleInvalid ? nullptr
                                             : gpAPIResource->GetBinaryData(mhHelp, &uiSize));
        const std::string help = pHelp ? std::string(pHelp, uiSize) : std::string();
        Print(mhLine, "%s", help.c_str());
        Tell("The board's help: \"%s\"\n", help.c_str());
    }

    HUDWndHandle mhBoard = kHUDWndHandleInvalid;
    HUDWndHandle mhName = kHUDWndHandleInvalid;
    HUDWndHandle mhNotes = kHUDWndHandleInvalid;
    HUDWndHandle mhLine = kHUDWndHandleInvalid;
    HUDWndHandle mhBand = kHUDWndHandleInvalid;
    HUDWndHandle mhChips = kHUDWndHandleInvalid;
    HUDWndHandle mhView = kHUDWndHandleInvalid;
    HUDWndHandle mhChip[kBalls] = {};
    HUDWndHandle mhBar = kHUDWndHandleInvalid;
    HUDWndHandle mhSpark = kHUDWndHandleInvalid;
    GameObjHandle mhGem = kGameObjHandleInvalid;
    ResourceHandle mhText = kResourceHandleInvalid;
    ResourceHandle mhSubtitle = kResourceHandleInvalid;
    ResourceHandle mhHelp = kResourceHandleInvalid;
    mutable GameObjHandle mhMarker = kGameObjHandleInvalid;
    u32 muiPicked = 0;
    u32 muiSeen = 0;
    u32 muiPin = 0;
    bool mbPinned = false;
    bool mbFolding = false;
    bool mbLeftHanded = false;
    bool mbOnGem = false;
    bool mbViewReported = false;
    float mfOpen = 1.0f;
    float mfTime = 0.0f;
    bool mbStarted = false;
    float mfBandSpeed = 0.15f; ///< Of the stripes' width a second.
    float mfTurnSpeed = 0.9f;  ///< The gem's, in radians a second.
    HUDWndHandle mhPing = kHUDWndHandleInvalid;
    float mfPing = 0.0f;
    u32 muiPingBall = 0;
    SpriteHandle mhPinSprite = kSpriteHandleInvalid;
    bool mbPairing = false;
    float mfWobble = 0.0f;
    u32 muiReciting = 0xFFFFFFFF;
    u32 muiRead = 0;
};

} // namespace

LOGIC_CLASS(Board);
