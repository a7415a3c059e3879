#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APILanguage.h"
#include "API/APITable.h"

struct SysTime;

/// The engine's clock, its language and the ways to end it. A time scale, which must be above 0,
/// and a language take effect with the next frame; the object named with a language hears of it.
/// Every query may be null.
#define APIEngine_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    /* Ends the engine in order at the end of the frame. */                                        \
    ENTRY(Quit, void())                                                                            \
    /* Scales the game's time from the next frame; one not above 0 or not finite changes nothing.  \
     */                                                                                            \
    ENTRY(SetTimeScale, void(float fTimeScale))                                                    \
    /* The game's time scale this frame. */                                                        \
    ENTRY(GetTimeScale, float())                                                                   \
    /* How many frames the engine has run. */                                                      \
    ENTRY(GetFrameCount, u32())                                                                    \
    /* The language from the next frame, and the object told of it (kMessage_LanguageChanged); the \
     * query may be null. */                                                                       \
    ENTRY(SetActiveLanguage, void(Languages_e, GameObjHandle hToTell, GetObjParams*))              \
    /* The language in use. */                                                                     \
    ENTRY(GetActiveLanguage, Languages_e())                                                        \
    /* Makes the first object selected the one told of disc errors; none makes it nobody. */       \
    ENTRY(SetFileIOErrorHandler, void(GameObjHandle, GetObjParams*))                               \
    /* The object told of disc errors; kGameObjHandleInvalid if nobody. */                         \
    ENTRY(GetFileIOErrorHandler, GameObjHandle())                                                  \
    /* The console's local date and time; nothing for null. */                                     \
    ENTRY(GetSysClock, void(SysTime*))                                                             \
    /* Seconds since 1970 began, UTC. */                                                           \
    ENTRY(GetUnixUTCTime, u32())                                                                   \
    /* The game's name, cut to fit; nothing for null. */                                           \
    ENTRY(SetGameName, void(const char* pszName))                                                  \
    /* Ends the engine when no menu or error is up, then starts another program with this data;    \
     * false, changing nothing, if it does not fit. */                                             \
    ENTRY(QuitAndLaunch, bool(const char* pszProgram, const void* pData, u32 uiSize))              \
    /* The data that the program that launched this one handed it, owned by the engine. */         \
    ENTRY(DemoGetLaunchData, void(const u8*& pData, u32& uiSize))                                  \
    /* Always 0: this console gives a demo no time-out. */                                         \
    ENTRY(DemoGetTimeOutValue, u32())

API_DECLARE_TABLE(APIEngine, 14);
