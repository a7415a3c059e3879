#pragma once

#include "API/APIEngineStates.h"
#include "API/APILanguage.h"
#include "API/APISystem.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/GEEngineTimer.h"

#include <string_view>

class GOGameObj;

/// The phase of the frame that the main thread is in.
enum GEFramePhase_e : u32 {
    kFramePhase_None = 0,
    kFramePhase_Packages = 0x1,
    kFramePhase_Resources = 0x2,
    kFramePhase_Inputs = 0x4,
    kFramePhase_Logic = 0x8,
    kFramePhase_GameObjs = 0x10,
    kFramePhase_PostedMessages = 0x20,
    kFramePhase_Physics = 0x40,
    kFramePhase_Graphics = 0x80,
    kFramePhase_Render = 0x400,
    kFramePhase_Sounds = 0x800,
    kFramePhase_SaveGames = 0x2000,
    kFramePhase_PostLogic = 0x100000,
};

/// The portable layer of the engine root: the command line, the language, the time, and the phases
/// that a frame is made of. The rest of the engine reads its members directly.
class GEEngineMgrBC {
public:
    /// The size of a buffer that any argument of the command line fits in.
    static constexpr size_t kCmdLineArgumentSize = 260;

    /// An option is a dash and a name, in any case. These return whether it was given.
    static bool GetCmdLineBoolOption(const char* pszName, bool* pbOut);
    static bool GetCmdLineStrOption(const char* pszName, char* pszOut);
    static bool GetCmdLineIntOption(const char* pszName, int* piOut);
    static bool GetCmdLineFloatOption(const char* pszName, float* pfOut);

    /// Argument 0 is the program's name.
    [[nodiscard]] static u32 GetCmdLineArgumentCount() { return suiCmdLineArgCount; }
    static bool GetCmdLineArgument(u32 uiIndex, char* pszOut);

    /// Whether the command line gives each option that the disc restricts one of its values.
    /// Main thread, at start, before the logic module is loaded. A wrong value is reported as wrong
    /// usage, a bad file as a failure; either way false, and the engine must not go on.
    [[nodiscard]] static bool CheckDiscOptionValues();
    /// The same check against the text of such a file, which names it in its reports.
    [[nodiscard]] static bool CheckCmdLineChoices(std::string_view text, const char* pszFile);

    /// The language to fall back on where one is missing, or none.
    [[nodiscard]] static Languages_e GetAlternateLanguage(Languages_e eLanguage);

    [[nodiscard]] static u32 GetUnixUTCTime();

    /// The engine stops at its next check.
    void Quit() { mbQuit = true; }

    /// An asynchronous change is made by the second-stage thread, and announced when it is done.
    void SetActiveLanguage(Languages_e eLanguage, bool bAsync);

    void SetAssertFilterPrefix(const char* pszFilter);
    void SetShowingOverlay(bool bShowing) { mbIsShowingOverlay = bShowing; }
    [[nodiscard]] u32 GetFrameCount() const { return muiFrameCount; }

    struct {
        s32 x, y, w, h;
    } muiScreenRect{};
    u32 muiScreenDepth = 0;
    u32 muiLoadCount = 0;
    u32 muiFrameCount = 0; ///< Frames completed.
    GEFramePhase_e muiCurrentState = kFramePhase_None;
    GEEngineTimer mEngineTimer{1.0f / 60.0f, 0.1f, 5.0f, 1.0f / 60.0f};

    BUCriticalSection mLanguageCS; ///< Held by whoever changes or chooses a language.
    Languages_e muiActiveLanguage = kLanguage_EnglishUS;
    Languages_e muiNextActiveLanguage = kLanguage_EnglishUS;
    GOGameObj* mpLanguageObj = nullptr; ///< Hears of changes. An object clears it when it ends.
    bool mbActiveLanguageUpdateDone = false;

    char mszTarget[32] = {};
    char mszPlatform[32] = {};
    char mszLanguagePack[32] = {};
    char mszGameName[260] = {};
    char mszHostName[256] = {};
    char mszAssertIgnorePrefix[256] = {};

    bool mbQuit = false;
    bool mbActive = true; ///< While false, frames are drawn but no time passes in them.
    bool mbIsShowingOverlay = false;
    bool mbInBlockingLoadingScreen = false;
    GameLogicTargets_e muiGameLogicTarget = kGameLogicTarget_release;
    bool mbBeforeGameObjUpdate = false;
    float mfTimeScale = 1.0f;
    float mfNextTimeScale = 1.0f; ///< In force from the next frame.

protected:
    void UpdateActiveLanguage();
    void ProcessPostedMessages(EngineStates_e eState);
    void ProcessPostedDelayedMessages(float fDeltaT);
    void ProcessDelayedRequests(bool bBeforePackages);
    void BeginNetworkFrame();
    void UpdatePackages(float fDeltaT);
    void UpdateInputs(float fDeltaT);
    void UpdateNetwork(float fDeltaT);
    void UpdateLogics(float fDeltaT);
    void UpdateMovies(float fDeltaT);
    void UpdateGameObjs(float fDeltaT);
    void UpdateSaveGames(float fDeltaT);
    void UpdateResources(float fDeltaT);
    void UpdatePhysics(float fDeltaT);
    void UpdateGameLogicCamera(float fDeltaT);
    void UpdateGraphics(float fDeltaT);
    void UpdateLanguage();
    void EndNetworkFrame();
    void RenderGraphics();
    void LaunchRaycastJobs();
    void UpdateSounds(float fDeltaT);
    void EndRaycastJobs();
    void UpdateProfile(float fDeltaT);

    static inline char** sppCmdLine = nullptr;
    static inline u32 suiCmdLineArgCount = 0;

private:
    /// The index of the option's argument, if that many more follow it; otherwise 0.
    static u32 FindCmdLineOption(const char* pszName, u32 uiValueCount);
};

inline u32 guiMainThreadID = 0;
inline bool gbSkipAllAsserts = false;
inline bool gbShuttingDownEngine = false;
