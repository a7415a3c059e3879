#pragma once

#include "API/LogicModule.h"
#include "BaseUtils/Multithread/BUThread.h"
#include "Engine/GEEngineMgrBC.h"
#include "Engine/wii/GEHomeMenu.h"

class PKPackage;

/// Restarts the console once the HOME menu has had time to fade to black.
class GEForceResetThread : public BUThread {
public:
    u32 MainThreadEntryFn() override;
};

/// The console layer of the engine root: the console's settings and services, its reset and power
/// buttons, and the ways out of the program.
class GEEngineMgrImp : public GEEngineMgrBC {
public:
    /// Keeps a copy of the arguments. Fails if one is too long for the logic's buffers.
    static bool SaveCmdLine(int argc, const char* const* argv);

    /// These run in interrupt context, so they only raise their flag.
    static void ResetCallback() { msbReset = true; }
    static void PowerCallback() { msbPower = true; }

    /// Ends the engine as soon as no menu or error is up, then starts another program. A request
    /// that does not fit is refused, and changes nothing.
    bool QuitAndLaunch(const char* pszProgram, const void* pData, u32 uiSize);
    bool QuitAndLaunchEx(const char* pszProgram, u32 uiCount, const char* const* ppszArguments);

    static void QuitAndShowDataManager() { mbQuitAndShowDataManager = true; }
    static void DemoGetLaunchData(const u8*& pData, u32& uiSize);
    [[nodiscard]] static u32 DemoGetTimeOutValue() { return 0; }

    /// Leaves the program in the way that was asked for, after the engine has ended.
    [[noreturn]] static void LeaveProgram();

    static void GetSysClock(SysTime* pTime);

    /// This console cannot write pictures to a file.
    static void SaveFrontBuf(const char*) {}

    /// The package that the executable carries.
    [[nodiscard]] static const u8* GetEmbeddedPakData();
    [[nodiscard]] static u32 GetEmbeddedPakDataSize();

    /// No save is being written and console storage has nothing to do.
    [[nodiscard]] static bool IsStorageIdle();

    /// For waits during start-up: shows the disc error, if there is one, until it is over.
    void UpdateErrorBeforeMainloop();

    /// These nest.
    void DisableInterrupts();
    void RestoreInterrupts();

    static inline bool msbReset = false;
    static inline bool msbPower = false;
    static inline bool mbQuitAndShowDataManager = false;

    GLGetLogicFn mGLGetLogicFn = nullptr; ///< Null if the disc has no logic module.
    bool mbEmbeddedPakLoaded = false;
    bool mbInsideInterrupt = false;
    GEHomeMenu mHomeMenu;
    bool mbCheckReadyForQuit = false; ///< A launch is waiting for the engine to end.
    bool mbPowerAndResetAllowedByGL = true;
    Languages_e muiConsoleLanguage = kLanguage_None;
    TVModes_e muiTVMode = kTVMode_Unknown;

protected:
    GEEngineMgrImp();
    ~GEEngineMgrImp();

    /// A failure is reported, and sets `mbQuit`.
    void Init();
    static void Terminate();
    void PostMainPackageLoad();

    /// Serves the console, once a frame between simulation and output.
    void UpdateImpl();

    void CheckReadyForQuitAndLaunch();
    /// Gives a write to the storage some time to finish.
    void PostMainLoop();

    /// The two halves of a load before any frame runs. The second is false if the engine is to
    /// quit.
    void WaitForPackageRead(const PKPackage& package);
    [[nodiscard]] bool FinishPackage(const PKPackage& package);

    /// For waits during start-up, when there is nothing to lose by obeying the buttons at once.
    static void ObeyResetAndPower();

private:
    static constexpr s32 kNoSavedInterrupts = -1;

    void CreateErrorTexts() const;
    void LoadEmbeddedPak();
    /// Reads and links the logic module.
    void InitGL();
    void LoadHardwareLanguageSetting();
    void LoadHardwareTVModeSetting();
    void ServeLeaveRequests();
    void ServeReset();

    s32 miInterruptStack = 0;
    s32 miOldInterrupts = kNoSavedInterrupts;
    GEForceResetThread mForceResetThread;
    bool mbForceResetStarted = false;
};

/// Quietens the console just before it restarts or is switched off.
void SetupForEngineShutdown();
