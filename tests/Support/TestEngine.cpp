/*
 * Brings the engine up on a disc directory, steps it frame by frame and shuts it down. The
 * constructors differ in where the disc comes from and all end in Start, which switches the host
 * on before it prepares and creates the engine. The waiting methods are built on RunUntil, so
 * loading and unloading go forward only as frames are run, and a wait that takes too long ends in
 * false.
 */
#include "Support/TestEngine.h"

#include "DiscWriter/DWDisc.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Host/HostExit.h"

TestEngine::TestEngine(HostOptions options) : TestEngine(DWDisc(), std::move(options)) {}

TestEngine::TestEngine(const DWDisc& disc, HostOptions options)
{
    disc.WriteTo(DiscPath());
    Start(DiscPath(), std::move(options));
}

TestEngine::TestEngine(const std::filesystem::path& discDir, HostOptions options)
{
    Start(discDir, std::move(options));
}

void TestEngine::Start(const std::filesystem::path& discDir, HostOptions options)
{
    options.discDir = discDir;
    // Without a directory of the caller's, saved data goes into the temporary one and vanishes
    // with it.
    if (options.storageDir.empty())
        options.storageDir = StoragePath();

    std::vector<const char*> argv;
    // The pointers borrow the strings of options, which live until Start returns.
    for (const std::string& argument : options.engineArguments)
        argv.push_back(argument.c_str());

    HostSwitchOn(options);
    if (!GEEngineMgr::PrepareProgram(static_cast<int>(argv.size()), argv.data()) ||
        !GEEngineMgr::Instantiate())
        HostFatal("the test's engine did not start");
    gpEngineMgrPtr->LoadMainPackage();
    gpEngineMgrPtr->mEngineTimer.Reset();
}

TestEngine::~TestEngine()
{
    // mDir is destroyed after this body, so the disc's files are still there while the engine
    // shuts down.
    gpEngineMgrPtr->Quit();
    GEEngineMgr::Terminate();
}

void TestEngine::RunFrames(u32 uiCount)
{
    for (u32 i = 0; i < uiCount; ++i)
        gpEngineMgrPtr->RunFrame();
}

bool TestEngine::RunUntil(const std::function<bool()>& condition, u32 uiMaxFrames)
{
    // The condition is tested before each frame and once after the last: a limit of 2 means up to
    // 3 tests and 2 frames.
    for (u32 i = 0; !condition(); ++i) {
        if (i == uiMaxFrames)
            return false;
        RunFrames();
    }
    return true;
}

bool TestEngine::RunUntilSettled()
{
    const auto isQuiet = [] {
        for (const PKPackage* pPackage : gpPackageMgrPtr->mPackageList)
            if (pPackage->mpLoadingThread)
                return false;
        return gpPackageMgrPtr->IsIdle() && gpResourceMgrPtr->GetNbResToDelete() == 0;
    };
    // A package that is killed at the end of its load goes in the frame after.
    for (int iRound = 0; iRound < 2; ++iRound) {
        // Runs even if all is quiet already, so success takes at least two frames.
        RunFrames();
        if (!RunUntil(isQuiet))
            return false;
    }
    return true;
}

bool TestEngine::LoadPackage(u32 uiPackageId)
{
    gpPackageMgrPtr->LoadPackage(uiPackageId, kGameObjHandleInvalid, kPKLoadFlag_Activate,
                                 kLoadingPriority_Medium);
    const PKPackage* pPackage = nullptr;
    const bool bSettled = RunUntil([&] {
        // Looked up anew at each test, because the package may be gone by then. The last result
        // decides the return value.
        pPackage = gpPackageMgrPtr->GetPackage(uiPackageId);
        return !pPackage || pPackage->HasFlag(kPKFlag_Active | kPKFlag_LoadFailed);
    });
    return bSettled && pPackage && pPackage->HasFlag(kPKFlag_Active);
}

bool TestEngine::UnloadPackage(u32 uiPackageId)
{
    gpPackageMgrPtr->UnloadPackage(uiPackageId);
    return RunUntil([=] { return !gpPackageMgrPtr->GetPackage(uiPackageId); });
}
