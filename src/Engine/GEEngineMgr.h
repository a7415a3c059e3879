#pragma once

#include "Engine/wii/GEEngineMgr_wii.h"

/// The root of the engine. It creates, starts and ends every manager, each in a fixed order, and
/// runs the frames in between. Main thread only, but for the questions about the calling thread.
class GEEngineMgr : public GEEngineMgrImp {
public:
    /// Makes the calling thread the engine's main thread, lays out the heaps and keeps the command
    /// line. Comes before all else, once in a program's life. Reports why, if it fails.
    [[nodiscard]] static bool PrepareProgram(int argc, const char* const* argv);

    /// The engine's whole life: Instantiate, LoadMainPackage, RunFrame until it quits, Terminate.
    static void Run();

    /// Creates and starts the engine. If that fails, reports why, ends it again and returns null.
    static GEEngineMgr* Instantiate();

    /// Returns with the main package active, or with `mbQuit` set and the failure reported.
    void LoadMainPackage();

    void RunFrame();

    static void Terminate();

    [[nodiscard]] static bool IsInLoadingThread();
    [[nodiscard]] static bool IsOnMainThread(const char* pszCaller = nullptr, bool = false);
    /// False while the logic of a package other than the main one runs as part of its load.
    [[nodiscard]] static bool IsOnMainThreadAndNoWorker(const char* pszCaller = nullptr,
                                                        bool = false);
    /// Whether the running logic may copy that object, which may be null, now.
    [[nodiscard]] static bool IsObjCopyAllowed(const GOGameObj* pObj, bool = false);

    GEEngineMgr();

    bool mbInited = false; ///< Init ran to its end.

private:
    /// How far Init has come, so that Terminate ends only what was started.
    enum Started_e : u8 {
        kStarted_Nothing,
        kStarted_SaveGames,
        kStarted_Streaming,
        kStarted_Resources,
        kStarted_Input,
        kStarted_Graphics,
        kStarted_Audio,
    };

    bool Init();
    bool InitDataServices();
    bool InitWorldServices();
    bool InitOutsideServices();

    void PreUpdateFrame();
    void UpdateFrame();

    void WindDown();
    void StopManagers();

    Started_e meStarted = kStarted_Nothing;
};

inline GEEngineMgr* gpEngineMgrPtr = nullptr;
