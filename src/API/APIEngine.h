#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APILanguage.h"
#include "API/APITable.h"

struct SysTime;

/// The engine's clock, its language and the ways to end it. A time scale, which must be above 0,
/// and a language take effect with the next frame; the object named with a language hears of it.
#define APIEngine_ENTRIES(ENTRY, UNAVAILABLE)                                                      \
    ENTRY(Quit, void())                                                                            \
    ENTRY(SetTimeScale, void(float fTimeScale))                                                    \
    ENTRY(GetTimeScale, float())                                                                   \
    ENTRY(GetFrameCount, u32())                                                                    \
    ENTRY(SetActiveLanguage, void(Languages_e, GameObjHandle hToTell, GetObjParams*))              \
    ENTRY(GetActiveLanguage, Languages_e())                                                        \
    ENTRY(SetFileIOErrorHandler, void(GameObjHandle, GetObjParams*))                               \
    ENTRY(GetFileIOErrorHandler, GameObjHandle())                                                  \
    ENTRY(GetSysClock, void(SysTime*))                                                             \
    ENTRY(GetUnixUTCTime, u32())                                                                   \
    ENTRY(SetGameName, void(const char* pszName))                                                  \
    ENTRY(QuitAndLaunch, bool(const char* pszProgram, const void* pData, u32 uiSize))              \
    ENTRY(DemoGetLaunchData, void(const u8*& pData, u32& uiSize))                                  \
    ENTRY(DemoGetTimeOutValue, u32())

API_DECLARE_TABLE(APIEngine, 14);
