#pragma once

#include "API/APIHUD.h"
#include "API/APIMessages.h"
#include "API/APITextTypes.h"

/// One subtitle window that follows a subtitled voice or movie: the line whose time has come
/// shows, and none between lines or after the last. Owned by the logic object that is the
/// subtitle manager; times are seconds from the start of the sound.
class SubtitleLine {
public:
    static constexpr HUDWndFlags_e kShown = kHUDWndFlag_Visible;

    void SetWindow(HUDWndHandle hWindow) { mhWindow = hWindow; }

    /// A voice's line waits for no one: it is dropped while a movie's line is still to come, since
    /// the movie is what the player watches.
    void Start(const AudioSubTitle_MsgData& data)
    {
        const bool bMovie = data.hAudioHandle == kFromMovie;
        if (ShowsMovieLine() && !bMovie)
            return;
        mbMovie = bMovie;
        mhString = data.hResSubTitleString;
        muiLines = data.uiSubTitleSubStringCount;
        mfTime = 0.0f;
        muiShows = kNoLine;
        Follow(0.0f);
    }

    void Follow(float fDeltaT)
    {
        if (mhString == kStringHandleInvalid)
            return;
        mfTime += fDeltaT;
        u32 uiLine = kNoLine;
        bool bMoreToCome = false;
        for (u32 i = 0; i < muiLines; ++i) {
            float fStart = 0.0f, fEnd = 0.0f;
            if (!gpAPIHUD->SubTitleGetSubStringTimes(mhString, i, &fStart, &fEnd))
                continue;
            bMoreToCome |= mfTime < fEnd;
            if (mfTime >= fStart && mfTime < fEnd)
                uiLine = i;
        }
        if (uiLine == muiShows && bMoreToCome)
            return;
        muiShows = uiLine;
        if (uiLine == kNoLine) {
            gpAPIHUD->WndRemoveFlags(mhWindow, kShown);
            if (!bMoreToCome)
                mhString = kStringHandleInvalid;
            return;
        }
        gpAPIHUD->SubTitleWndSetText(mhWindow, mhString, uiLine);
        gpAPIHUD->WndAddFlags(mhWindow, kShown);
    }

    /// Whether a movie's line shows or is still to come.
    [[nodiscard]] bool ShowsMovieLine() const
    {
        return mbMovie && mhString != kStringHandleInvalid;
    }

    /// Hides the window at once, as when the sound is cut short.
    void End()
    {
        if (mhString != kStringHandleInvalid)
            gpAPIHUD->WndRemoveFlags(mhWindow, kShown);
        mhString = kStringHandleInvalid;
    }

private:
    static constexpr u32 kNoLine = 0xFFFFFFFF;
    static constexpr u32 kFromMovie = 0xFFFFFFFF; ///< The audio handle of a movie's subtitle.

    HUDWndHandle mhWindow = kHUDWndHandleInvalid;
    StringHandle mhString = kStringHandleInvalid;
    u32 muiLines = 0;
    float mfTime = 0.0f;
    u32 muiShows = kNoLine;
    bool mbMovie = false; ///< The line is a movie's.
};
