/*
 * Runs the console's side of the engine from its settings and start-up, through the frame's
 * service, to the ways out. The button callbacks merely raise msbReset and msbPower; UpdateImpl
 * serves them once storage is idle and the logic allows it, while ObeyResetAndPower serves them at
 * once during start-up. Init goes on from step to step only while mbQuit is clear. The restarts
 * and shutdowns here call SetupForEngineShutdown first.
 */
#include "Engine/wii/GEEngineMgr_wii.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/GEStaticBuffer.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Input/INInputMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/SaveGame/SGSaveGameMgr.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Engine/wii/GEErrorHandler_wii.h"
#include "Engine/wii/GENANDFileMgr.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSReset.h"
#include "Platform/OS/OSTime.h"
#include "Platform/OS/SCSettings.h"
#include "Platform/Video/VI.h"

#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>

namespace {

GEStaticBuffer<GENANDFileMgr, gpNANDFileMgrPtr> guiNANDFileMgrBuf;
GEStaticBuffer<GEErrorHandlerWii, gpErrorHandlerPtr> guiErrorHandlerBuf;

bool HasDiscError()
{
    return gpErrorHandlerPtr->mErrorThread.HasDiscError();
}

} // namespace

bool GEEngineMgrImp::IsStorageIdle()
{
    return gpSaveGameMgrPtr->GetCurrentSubState() == kSaveGameMgrSubState_Idle &&
           gpNANDFileMgrPtr->miTask == kNANDFileTask_Idle;
}

// ServeReset starts this thread when the HOME menu is on screen. The main thread goes on drawing
// the fade during the sleep, and the restart then comes from here.
u32 GEForceResetThread::MainThreadEntryFn()
{
    constexpr s64 kBlackOutMilliseconds = 2000;
    OSSleepMilliseconds(kBlackOutMilliseconds);
    SetupForEngineShutdown();
    OSRestart(0);
}

void SetupForEngineShutdown()
{
    gbShuttingDownEngine = true;
    // Reads are made to fail first, so that threads waiting for the disc can go on. The yield
    // gives other ready threads a turn before rendering stops.
    gpStreamMgrPtr->SetupForEngineShutdown();
    gpInputMgrPtr->StopAllVibrations();
    OSYieldThread();
    gpGraphicsMgrPtr->StopRendering();
}

bool GEEngineMgrImp::SaveCmdLine(int argc, const char* const* argv)
{
    if (argc <= 0)
        return true;

    // The lengths are checked before anything is allocated, so a failure leaves no half-made copy.
    // The program's name, argument 0, is exempt, as it is cut to fit below.
    for (int i = 1; i < argc; ++i) {
        if (std::strlen(argv[i]) >= kCmdLineArgumentSize)
            return BUFail("argument %d has over %zu characters", i, kCmdLineArgumentSize - 1);
    }

    sppCmdLine = new char*[argc];
    suiCmdLineArgCount = argc;
    for (int i = 0; i < argc; ++i) {
        // Only the program's own name can be longer, and it is no fault to live in a deep folder.
        const size_t uiLength = strnlen(argv[i], kCmdLineArgumentSize - 1);
        // The trailing parentheses zero the array, which supplies the terminator that memcpy does
        // not copy.
        sppCmdLine[i] = new char[uiLength + 1]();
        std::memcpy(sppCmdLine[i], argv[i], uiLength);
    }
    return true;
}

GEEngineMgrImp::GEEngineMgrImp()
{
    guiNANDFileMgrBuf.Construct();
    gpGEWGP = new GEWriteGatherPipe;
    VIInit();
    LoadHardwareLanguageSetting();
    LoadHardwareTVModeSetting();
}

GEEngineMgrImp::~GEEngineMgrImp()
{
    // Undone in the reverse order of the constructor.
    delete std::exchange(gpGEWGP, nullptr);
    guiNANDFileMgrBuf.Destroy();
}

void GEEngineMgrImp::LoadHardwareLanguageSetting()
{
    // Indexed by the console's own language number, so the order must not change: setting 2 gives
    // German. A number past the end, such as 7, gives kLanguage_None.
    static constexpr Languages_e kBySetting[] = {
        kLanguage_Japanese,  kLanguage_EnglishUS, kLanguage_German, kLanguage_FrenchFrance,
        kLanguage_SpanishUS, kLanguage_Italian,   kLanguage_Dutch,
    };
    const size_t uiSetting = SCGetLanguage();
    muiConsoleLanguage = uiSetting < std::size(kBySetting) ? kBySetting[uiSetting] : kLanguage_None;
    muiActiveLanguage = muiNextActiveLanguage = muiConsoleLanguage;
}

void GEEngineMgrImp::LoadHardwareTVModeSetting()
{
    switch (VIGetTvFormat()) {
    case VI_NTSC: muiTVMode = kTVMode_NTSC; break;
    case VI_PAL: muiTVMode = kTVMode_PAL; break;
    case VI_EURGB60: muiTVMode = kTVMode_EURGB60; break;
    case VI_MPAL: muiTVMode = kTVMode_PALM; break;
    default: muiTVMode = kTVMode_Unknown; break;
    }
}

void GEEngineMgrImp::Init()
{
    guiErrorHandlerBuf.Construct();
    // The handler needs its texts and the window's CRC before LoadEmbeddedPak, which ends by
    // looking for that window.
    CreateErrorTexts();
    OSSetResetCallback(ResetCallback);
    OSSetPowerCallback(PowerCallback);
    mbCheckReadyForQuit = false;

    if (!gpErrorHandlerPtr->Init()) {
        HostReportFailure("cannot start the disc-error handler: its thread could not be started");
        return Quit();
    }
    gpNANDFileMgrPtr->Init();
    LoadEmbeddedPak();
    gpMemoryMgr->InitWorkBuffer();
    // LoadEmbeddedPak returns no result; a quit that came up during it shows in mbQuit, which
    // therefore guards each later step.
    if (!mbQuit && !gpResourceMgrPtr->PostInit()) {
        HostReportFailure("cannot start resources: %s", BUTakeFailure());
        Quit();
    }
    if (!mbQuit && !CheckDiscOptionValues())
        Quit();
    if (!mbQuit)
        InitGL();
}

void GEEngineMgrImp::PostMainLoop()
{
    constexpr s64 kPollMs = 5;
    constexpr s64 kMaxWaitMs = 5000;
    // The main loop has ended, so the two managers are driven from here or a pending write would
    // not advance. After 5000 / 5 = 1000 rounds the wait gives up; only the sleeps are counted,
    // not the time spent in the updates.
    for (s64 iWaitedMs = 0; !IsStorageIdle() && iWaitedMs < kMaxWaitMs; iWaitedMs += kPollMs) {
        OSSleepMilliseconds(kPollMs);
        gpSaveGameMgrPtr->Update(0.0f);
        gpNANDFileMgrPtr->Update();
    }
    mHomeMenu.Terminate();
}

void GEEngineMgrImp::Terminate()
{
    // The handler is null if Init was never reached. Otherwise its thread is stopped and joined
    // before the object that holds it is destroyed.
    if (!gpErrorHandlerPtr)
        return;
    gpErrorHandlerPtr->Terminate();
    guiErrorHandlerBuf.Destroy();
}

void GEEngineMgrImp::UpdateErrorBeforeMainloop()
{
    constexpr s64 kPollMs = 25;
    // The error window comes with the embedded package, so there is nothing to show before that is
    // loaded.
    if (!mbEmbeddedPakLoaded || !HasDiscError())
        return;

    // Draws a frame with no time passing, and obeys the buttons, so that the player can leave
    // while the error lasts.
    const auto ShowFrame = [this] {
        gpInputMgrPtr->Update(0.0f);
        UpdateProfile(0.0f);
        gpGraphicsMgrPtr->Render();
        ObeyResetAndPower();
    };
    gpErrorHandlerPtr->ActivateEngineUI(true);
    for (ShowFrame(); HasDiscError(); ShowFrame()) {
        gpErrorHandlerPtr->UpdateEngineUI();
        OSSleepMilliseconds(kPollMs);
    }
    gpErrorHandlerPtr->ActivateEngineUI(false);

    // The text is in both display buffers.
    ShowFrame();
    ShowFrame();
}

void GEEngineMgrImp::UpdateImpl()
{
    // A leave request that cannot be served in this frame keeps its flag and is tried again in the
    // next.
    gpErrorHandlerPtr->Update();

    // Leaving in the middle of a write could cost the player a saved game.
    if (IsStorageIdle() && mbPowerAndResetAllowedByGL)
        ServeLeaveRequests();

    // Clamped, so that a stall does not skip the menu's fade or its delay in a single frame.
    mHomeMenu.Update(mEngineTimer.mfUnscaledDelta);

    // The movie's decoder is less urgent than this thread.
    if (gpMovieMgr->IsStreamingMoviePlaying())
        OSSleepMilliseconds(1);

    gpNANDFileMgrPtr->Update();
}

void GEEngineMgrImp::ServeLeaveRequests()
{
    if (msbReset)
        ServeReset();
    if (msbPower) {
        SetupForEngineShutdown();
        OSShutdownSystem();
    }
    if (mbQuitAndShowDataManager) {
        SetupForEngineShutdown();
        OSReturnToDataManager();
    }
}

void GEEngineMgrImp::ServeReset()
{
    gpInputMgrPtr->StopAllVibrations();
    // With the menu closed the restart is immediate. With it open, the menu has to be drawn while
    // it fades, so the restart is left to the thread and this method returns.
    if (mHomeMenu.miState != kHomeMenuState_Active) {
        SetupForEngineShutdown();
        OSRestart(0);
    }

    // The exchange lets only the first press start the fade and the thread; later presses find the
    // flag set.
    if (!std::exchange(mbForceResetStarted, true)) {
        constexpr u32 kStackSize = 16384;
        mHomeMenu.StartBlackOut();
        mForceResetThread.StartThread(kOSPriority_Main, kStackSize, "Mouhahahaha");
    }
    // The thread now sees to the restart, so the request counts as served.
    msbReset = false;
}

void GEEngineMgrImp::ObeyResetAndPower()
{
    if (!msbPower && !msbReset)
        return;
    SetupForEngineShutdown();
    // Power wins if both buttons were pressed.
    if (msbPower)
        OSShutdownSystem();
    OSRestart(0);
}

void GEEngineMgrImp::CheckReadyForQuitAndLaunch()
{
    // The launch waits until the menu and the disc error are gone; the flag stays set meanwhile.
    if (mbCheckReadyForQuit && !mHomeMenu.IsUp() && !HasDiscError())
        Quit();
}

void GEEngineMgrImp::DisableInterrupts()
{
    if (mbInsideInterrupt)
        return;
    // Only the outermost call touches the hardware. With two nested pairs the depth goes 1, 2, 1,
    // 0: the first call saves the state and the last restores it. Interrupts are off before the
    // depth rises.
    if (miInterruptStack == 0)
        miOldInterrupts = OSDisableInterrupts();
    ++miInterruptStack;
}

void GEEngineMgrImp::RestoreInterrupts()
{
    // The saved state is put back, not simply "on": if interrupts were off before the outermost
    // call, they stay off. Inside an interrupt the depth is left alone, as DisableInterrupts did
    // not raise it.
    if (!mbInsideInterrupt && --miInterruptStack == 0)
        OSRestoreInterrupts(std::exchange(miOldInterrupts, kNoSavedInterrupts) != 0);
}

void GEEngineMgrImp::GetSysClock(SysTime* pTime)
{
    const std::time_t iNow = OSGetUnixTime();
    std::tm now;
    // The console's clock shows the time where the player is. A simulated clock stays on
    // Greenwich time, so that a run repeats wherever it is made.
    if (OSIsClockVirtual())
        gmtime_r(&iNow, &now);
    else
        localtime_r(&iNow, &now);

    // The C library counts years from 1900, and months and weekdays from 0. March 2009 arrives as
    // 109 and 2 and becomes 2009 and 3; Sunday becomes 1.
    pTime->uiYear = 1900 + now.tm_year;
    pTime->uiMonth = now.tm_mon + 1;
    pTime->uiDay = now.tm_mday;
    pTime->uiDayOfWeek = now.tm_wday + 1;
    pTime->uiHour = now.tm_hour;
    pTime->uiMin = now.tm_min;
    pTime->uiSec = now.tm_sec;
}
