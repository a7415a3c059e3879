#include "API/APICutscene.h"
#include "API/APIGameObj.h"
#include "API/APIHUD.h"
#include "API/APIInput.h"
#include "API/APIMovie.h"
#include "API/APIPackage.h"
#include "API/APITextTypes.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"
#include "Logic/SubtitleLine.h"

#include <algorithm>

namespace {

/// Keeps the player's display up to date: how many crates are down, how long the game has been
/// played, a notice that fades after a save, a failed save or a load; and + pauses the scene under
/// a screen that shows the ball turning. While the title movie plays full screen, the corners are
/// hidden and the clock waits; while a cutscene plays, the corners are hidden too, and its camera
/// has the screen. It is never paused itself, but it stands still while the HOME menu is open. It
/// is the subtitle object too: while a voice with subtitles plays, the line being spoken shows
/// along the bottom.
class Hud final : public BaseObject {
public:
    explicit Hud(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Playing, StateFn(&Hud::Play), StateFn(&Hud::Open));
        SetStateFn(kState_Paused, StateFn(&Hud::Turn), StateFn(&Hud::EnterPause),
                   StateFn(&Hud::LeavePause));
        SetNextState(kState_Playing);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage == kMessage_SubTitle) {
            mSubtitle.Start(*static_cast<const AudioSubTitle_MsgData*>(pData));
        } else if (uiMessage == kSampleMessage_CrateDown) {
            ++muiCratesDown;
            ShowCrates();
        } else if (uiMessage == kSampleMessage_LanguageChanged) {
            // The engine fetches again only the texts that hold no number.
            ShowCrates();
        } else if (uiMessage == kSampleMessage_GameSaved) {
            ShowNotice("Saved"_crc);
        } else if (uiMessage == kSampleMessage_GameNotSaved) {
            ShowNotice("NotSaved"_crc);
        } else if (uiMessage == kSampleMessage_GameLoaded) {
            ShowNotice("Loaded"_crc);
        } else if (uiMessage == kSampleMessage_CutsceneBegins) {
            mbCutscene = true;
        } else if (uiMessage == kSampleMessage_CutsceneEnds) {
            mbCutscene = false;
        } else {
            return 0;
        }
        return 1;
    }

private:
    enum States_e : u32 { kState_Playing, kState_Paused, kState_Count };

    static constexpr HUDWndFlags_e kShown = kHUDWndFlag_Visible;
    static constexpr u32 kPausedMask = 0x1;    ///< The package's pause while the screen is up.
    static constexpr float kNoticeTime = 2.5f; ///< Seconds, of which the last one fades.
    static constexpr float kTurnSpeed = 1.2f;  ///< Radians a second.
    static constexpr float kPanelAlpha = 0.6f; ///< As the disc paints the notice's panel.
    static constexpr BUVector3 kPanelColor = {0.04f, 0.07f, 0.16f};

    static HUDWndHandle Window(u32 uiCRC) { return gpAPIHUD->FindHUDWndFromCRC(uiCRC); }

    void Open(u32)
    {
        if (mhCrates != kHUDWndHandleInvalid)
            return;
        mhCrates = Window("HudCrates"_crc);
        mhClock = Window("HudClock"_crc);
        mhNotice = Window("HudNotice"_crc);
        mhNoticeText = Window("HudNoticeText"_crc);
        mhPause = Window("HudPause"_crc);
        mhCorner = Window("HudCorner"_crc);
        mhCaption = Window("HudCaption"_crc);
        mSubtitle.SetWindow(Window("HudSubtitle"_crc));
        gpAPIHUD->SubTitleSetManager(kGameObjHandleCurrent, nullptr);
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "HudBall"_crc);
        // Tipped towards the player, so that its stripes go round as it turns.
        gpAPIGameObj->Rotate(mhBall, nullptr, kvAxisX, 0.5f);
        ShowCrates();
        ShowClock();
    }

    void Play(float fDeltaT)
    {
        if (IsHomeMenuOpen())
            return;
        const bool bTitle = gpAPIMovie->IsMoviePlaying(kMovieHandleStream);
        ShowCorners(!bTitle && !mbCutscene);
        if (!bTitle)
            mfPlayed += fDeltaT;
        ShowClock();
        Fade(fDeltaT);
        if (mSubtitle.ShowsMovieLine() && !gpAPIMovie->IsMoviePlaying(kMovieHandleStream))
            mSubtitle.End();
        mSubtitle.Follow(fDeltaT);
        if (PlusPressed())
            SetNextState(kState_Paused);
    }

    void Turn(float fDeltaT)
    {
        if (IsHomeMenuOpen())
            return;
        gpAPIGameObj->Rotate(mhBall, nullptr, kvAxisY, kTurnSpeed * fDeltaT);
        if (PlusPressed())
            SetNextState(kState_Playing);
    }

    void EnterPause(u32)
    {
        gpAPIPackage->Pause(gpAPIGameObj->GetPackage(kGameObjHandleCurrent, nullptr), kPausedMask);
        // Cutscenes run apart from the package: they hold with it, and their sound with them.
        gpAPICutscene->PauseAll(true, kPausedMask);
        gpAPIHUD->WndAddFlags(mhPause, kShown);
    }

    void LeavePause(u32)
    {
        gpAPIPackage->Pause(gpAPIGameObj->GetPackage(kGameObjHandleCurrent, nullptr), 0);
        gpAPICutscene->PauseAll(false, kPausedMask);
        gpAPIHUD->WndRemoveFlags(mhPause, kShown);
    }

    static bool PlusPressed()
    {
        return GamePad()[kPadInput_Plus] > 0.5f && GamePad(true)[kPadInput_Plus] <= 0.5f;
    }

    void ShowCorners(bool bShown)
    {
        if (bShown == mbCornersShown)
            return;
        mbCornersShown = bShown;
        for (const HUDWndHandle hWindow : {mhCorner, mhCaption}) {
            if (bShown)
                gpAPIHUD->WndAddFlags(hWindow, kShown);
            else
                gpAPIHUD->WndRemoveFlags(hWindow, kShown);
        }
    }

    void ShowCrates() const
    {
        gpAPIHUD->TextWndSetText(mhCrates, gpAPIHUD->FindStringFromCRC("FallenCrates"_crc),
                                 static_cast<int>(muiCratesDown));
    }

    /// Minutes and seconds, rewritten only when the second changes.
    void ShowClock()
    {
        const auto uiSeconds = static_cast<u32>(mfPlayed);
        if (uiSeconds == muiClockShows)
            return;
        muiClockShows = uiSeconds;
        gpAPIHUD->TextWndSetText(mhClock, gpAPIHUD->FindStringFromCRC("Clock"_crc),
                                 static_cast<int>(uiSeconds / 60),
                                 static_cast<int>(uiSeconds % 60));
    }

    void ShowNotice(u32 uiStringCRC)
    {
        gpAPIHUD->TextWndSetText(mhNoticeText, gpAPIHUD->FindStringFromCRC(uiStringCRC));
        gpAPIHUD->WndAddFlags(mhNotice, kShown);
        mfNoticeLeft = kNoticeTime;
        Fade(0.0f);
    }

    void Fade(float fDeltaT)
    {
        if (mfNoticeLeft <= 0.0f)
            return;
        mfNoticeLeft -= fDeltaT;
        if (mfNoticeLeft <= 0.0f)
            return gpAPIHUD->WndRemoveFlags(mhNotice, kShown);
        const float fAlpha = std::min(mfNoticeLeft, 1.0f);
        const BUVector4 vPanel(kPanelColor, kPanelAlpha * fAlpha);
        const BUVector4 vText(1.0f, 1.0f, 1.0f, fAlpha);
        gpAPIHUD->WndSetColors(mhNotice, vPanel, vPanel, vPanel, vPanel);
        gpAPIHUD->WndSetColors(mhNoticeText, vText, vText, vText, vText);
    }

    HUDWndHandle mhCrates = kHUDWndHandleInvalid;
    HUDWndHandle mhClock = kHUDWndHandleInvalid;
    HUDWndHandle mhNotice = kHUDWndHandleInvalid;
    HUDWndHandle mhNoticeText = kHUDWndHandleInvalid;
    HUDWndHandle mhPause = kHUDWndHandleInvalid;
    HUDWndHandle mhCorner = kHUDWndHandleInvalid;
    HUDWndHandle mhCaption = kHUDWndHandleInvalid;
    GameObjHandle mhBall = kGameObjHandleInvalid;
    u32 muiCratesDown = 0;
    float mfPlayed = 0.0f;
    u32 muiClockShows = 0xFFFFFFFF;
    float mfNoticeLeft = 0.0f;
    bool mbCornersShown = true; ///< As the disc has them.
    bool mbCutscene = false;
    SubtitleLine mSubtitle;
};

} // namespace

LOGIC_CLASS(Hud);
