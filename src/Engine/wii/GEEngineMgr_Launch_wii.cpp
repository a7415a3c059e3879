/*
 * Keeps a request to start another program until the engine has ended, then leaves in the way that
 * was asked for. Both request methods check their whole input before they write to the static
 * buffers, so a refused request leaves an earlier one intact. They raise mbCheckReadyForQuit,
 * which CheckReadyForQuitAndLaunch turns into a quit, and LeaveProgram reads the buffers last.
 */
#include "Engine/wii/GEEngineMgr_wii.h"

#include "Engine/Input/INInputMgr.h"
#include "Platform/OS/OSReset.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kMaxLaunchData = 1024;
constexpr u32 kMaxLaunchArguments = 8;

// The request outlives the engine root, as the launch comes after its end.
char sgDemoAppName[260];
u8 sgui8DemoData[kMaxLaunchData + 1]; // Passed on as a text, so always terminated.
char sgszArgs[kMaxLaunchArguments][256];
u32 sguiDemoDataSize;
bool sgbUseExtendedDemo;

bool Fits(const char* pszText, size_t uiBufferSize)
{
    // The terminator needs room too: a buffer of 260 takes 259 characters. The search stops at the
    // buffer's size, so an overlong text is not read to its end.
    return pszText && strnlen(pszText, uiBufferSize) < uiBufferSize;
}

[[noreturn]] void LaunchRequestedProgram()
{
    // One entry more than the maximum, all null at first, so the list ends in null even with eight
    // arguments.
    const char* ppszArguments[kMaxLaunchArguments + 1] = {};
    if (sgbUseExtendedDemo)
        std::copy_n(sgszArgs, sguiDemoDataSize, ppszArguments);
    else
        ppszArguments[0] = reinterpret_cast<const char*>(sgui8DemoData);
    OSLaunchProgram(sgDemoAppName, ppszArguments);
}

} // namespace

bool GEEngineMgrImp::QuitAndLaunch(const char* pszProgram, const void* pData, u32 uiSize)
{
    if (!Fits(pszProgram, sizeof(sgDemoAppName)) || uiSize > kMaxLaunchData || (uiSize && !pData))
        return false;

    std::strcpy(sgDemoAppName, pszProgram);
    std::copy_n(static_cast<const u8*>(pData), uiSize, sgui8DemoData);
    sgui8DemoData[uiSize] = 0;
    sgbUseExtendedDemo = false;
    mbCheckReadyForQuit = true;
    return true;
}

bool GEEngineMgrImp::QuitAndLaunchEx(const char* pszProgram, u32 uiCount,
                                     const char* const* ppszArguments)
{
    const auto FitsSlot = [](const char* pszText) { return Fits(pszText, sizeof(sgszArgs[0])); };
    if (!Fits(pszProgram, sizeof(sgDemoAppName)) || uiCount > kMaxLaunchArguments ||
        (uiCount && !ppszArguments) ||
        !std::all_of(ppszArguments, ppszArguments + uiCount, FitsSlot))
        return false;

    sguiDemoDataSize = uiCount;
    for (u32 i = 0; i < uiCount; ++i)
        std::strcpy(sgszArgs[i], ppszArguments[i]);
    std::strcpy(sgDemoAppName, pszProgram);
    sgbUseExtendedDemo = true;
    mbCheckReadyForQuit = true;
    return true;
}

void GEEngineMgrImp::DemoGetLaunchData(const u8*& pData, u32& uiSize)
{
    pData = sgui8DemoData;
    uiSize = sguiDemoDataSize;
}

void GEEngineMgrImp::LeaveProgram()
{
    INInputMgr::StopAllVibrations();
    // The first match wins: a launch goes before power, power before reset, and with no request
    // the console's menu comes up. An empty program name counts as no request.
    if (sgDemoAppName[0] != '\0')
        LaunchRequestedProgram();
    if (msbPower)
        OSShutdownSystem();
    if (msbReset)
        OSRestart(0);
    if (mbQuitAndShowDataManager)
        OSReturnToDataManager();
    OSReturnToMenu();
}
