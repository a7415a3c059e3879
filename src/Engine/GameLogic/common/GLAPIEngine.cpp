/*
 * Gives game logic the engine's quit, time scale, language, clock and launch controls. Time scale
 * and language are written as requests to "next" members, while their getters read the current
 * ones, so a value just set may not be read back at once. The handle of the file error handler is
 * kept by the class itself.
 */
#include "Engine/GameLogic/common/GLAPIEngine.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOGameObj.h"

#include <cmath>
#include <cstdio>

GL_DEFINE_API(APIEngine);

void GLAPIEngine::Quit()
{
    gpEngineMgrPtr->Quit();
}

void GLAPIEngine::SetTimeScale(float fTimeScale)
{
    // NaN, infinity, zero and negative values are ignored and the former request stands. 0.5 is
    // accepted, but 0 cannot be used to stop time.
    if (std::isfinite(fTimeScale) && fTimeScale > 0.0f)
        gpEngineMgrPtr->mfNextTimeScale = fTimeScale;
}

float GLAPIEngine::GetTimeScale()
{
    return gpEngineMgrPtr->mfTimeScale;
}

u32 GLAPIEngine::GetFrameCount()
{
    return gpEngineMgrPtr->GetFrameCount();
}

void GLAPIEngine::SetActiveLanguage(Languages_e eLanguage, GameObjHandle hToTell,
                                    GetObjParams* pParams)
{
    gpEngineMgrPtr->muiNextActiveLanguage = eLanguage;
    // Replaced on each call: if nothing resolves, a previously named object is no longer told.
    gpEngineMgrPtr->mpLanguageObj = GLAPIResolveObj(hToTell, pParams);
}

Languages_e GLAPIEngine::GetActiveLanguage()
{
    return gpEngineMgrPtr->muiActiveLanguage;
}

void GLAPIEngine::SetFileIOErrorHandler(GameObjHandle hObj, GetObjParams* pParams)
{
    GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // Stores the handle of the resolved object, not the one passed in, because pParams is gone
    // after the call. Passing nothing resolvable clears the handler.
    shFileIOErrorHandler = pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

GameObjHandle GLAPIEngine::GetFileIOErrorHandler()
{
    return shFileIOErrorHandler;
}

void GLAPIEngine::GetSysClock(SysTime* pTime)
{
    if (pTime)
        GEEngineMgr::GetSysClock(pTime);
}

u32 GLAPIEngine::GetUnixUTCTime()
{
    return GEEngineMgr::GetUnixUTCTime();
}

void GLAPIEngine::SetGameName(const char* pszName)
{
    // A name that is too long is cut to fit and still terminated. The "%s" keeps percent signs in
    // the name from being read as formats.
    if (pszName)
        std::snprintf(gpEngineMgrPtr->mszGameName, sizeof(GEEngineMgr::mszGameName), "%s", pszName);
}

bool GLAPIEngine::QuitAndLaunch(const char* pszProgram, const void* pData, u32 uiSize)
{
    return gpEngineMgrPtr->QuitAndLaunch(pszProgram, pData, uiSize);
}

void GLAPIEngine::DemoGetLaunchData(const u8*& pData, u32& uiSize)
{
    GEEngineMgr::DemoGetLaunchData(pData, uiSize);
}

u32 GLAPIEngine::DemoGetTimeOutValue()
{
    return GEEngineMgr::DemoGetTimeOutValue();
}
