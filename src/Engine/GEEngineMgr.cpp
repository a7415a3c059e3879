/*
 * Brings the engine up, runs its frames and takes it down again, with the one root object in a
 * static buffer. PrepareProgram comes first, since Run needs the heaps, the thread data and the
 * command line. Init starts the services in stages and raises meStarted after a success;
 * StopManagers reads that level back, so a start that breaks off halfway ends through the same
 * Terminate as a normal run. A failed stage returns false up to Instantiate, and Run then ends
 * without a frame. An engine that finished Init is wound down first, which waits for sounds and
 * network tasks to end.
 */
#include "Engine/GEEngineMgr.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUDynBoundingVolumeTree.h"
#include "BaseUtils/Noise/BUPerlinNoise.h"
#include "BaseUtils/Noise/BURand.h"
#include "BaseUtils/Stream/BUFileStream.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/GEManagers.h"
#include "Engine/GEStaticBuffer.h"
#include "Engine/GameLogic/common/GLAPIDebug.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Input/INInputMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/NavMesh/NMNavMeshMgr.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Portal/PPPortalDriver.h"
#include "Engine/Profile/PFProfileMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/SaveGame/SGSaveGameMgr.h"
#include "Engine/Script/SCScriptMgr.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/Host/HostExit.h"

#include <utility>

namespace {

constexpr s64 kPollMilliseconds = 10;

GEStaticBuffer<GEEngineMgr, gpEngineMgrPtr> guiEngineMgrBuf;

/// Passes on whether a service started, and reports why if it did not.
bool Started(bool bStarted, const char* pszService)
{
    if (!bStarted)
        HostReportFailure("cannot start %s: %s", pszService, BUTakeFailure());
    return bStarted;
}

void PreAllocateHandleHashes()
{
    BUMTHash<u32, GameObjHandle, 4096>::PreAllocatePool();
    BUMTHash<u32, HUDWndHandle, 1024>::PreAllocatePool();
    BUMTHash<u32, HUD3DObjHandle, 256>::PreAllocatePool();
    BUMTHash<u32, StringHandle, 4096>::PreAllocatePool();
    BUMTHash<u32, EnvironmentHandle, 4096>::PreAllocatePool();
}

} // namespace

bool GEEngineMgr::PrepareProgram(int argc, const char* const* argv)
{
    BUTakeThreadId();
    // Unlike the other threads, this one draws no seed: its random sequence starts from 0.
    OSSetThreadSpecific(kBUThreadSlot_Data, &gMTThreadData);

    InitMMGR();
    // The main heap goes on this thread's heap stack before the first allocation below, and stays
    // there when the function returns.
    gMTThreadData.allocHeap.Push(kMemoryHeap_Main);
    gpDynBufMgr = new GRDynBufferMgr;
    gpDynBufMgr->Init();

    if (!Started(SaveCmdLine(argc, argv), "with this command line"))
        return false;
    // Written either way: without the option on the command line, gbSkipAllAsserts becomes false.
    // It needs the command line that SaveCmdLine has just stored.
    GetCmdLineBoolOption("StressTest", &gbSkipAllAsserts);
    return true;
}

void GEEngineMgr::Run()
{
    GEEngineMgr* pEngine = Instantiate();
    if (!pEngine)
        return;

    pEngine->LoadMainPackage();
    pEngine->mEngineTimer.Reset();
    while (!pEngine->mbQuit)
        pEngine->RunFrame();
    Terminate();
}

GEEngineMgr* GEEngineMgr::Instantiate()
{
    gpMemoryMgr->PostInitHeap();
    // A failed Init is undone here at once. Terminate must leave gpEngineMgrPtr null, because the
    // return below hands it to Run as the sign of failure.
    if (!guiEngineMgrBuf.Construct().Init())
        Terminate();
    return gpEngineMgrPtr;
}

GEEngineMgr::GEEngineMgr()
{
    // The managers' constructors already reach the root through its pointer.
    gpEngineMgrPtr = this;

    // Comes before GECreateManagers, so that the larger stack is already in force for a thread
    // that a manager's constructor starts.
    BUThreadBC::SetExtraStackSize(sizeof(MTThreadData));
    HUDMgr::StaticInit();
    GECreateManagers();
}

bool GEEngineMgr::Init()
{
    PreAllocateHandleHashes();
    gpProfileMgr = new PFProfileMgr;
    // A fixed seed makes the shared random sequence start the same in each run.
    BUSeedSharedRand(1);
    guiMainThreadID = BUGetThreadId();

    // The stages run from left to right and the first failure skips the rest; later stages may
    // rely on the earlier ones.
    if (mbQuit || !InitDataServices() || !InitWorldServices() || !InitOutsideServices())
        return false;

    if (!Started(gpAudioBankMgrPtr->StartStreamingSamplesParsing(), "streamed sounds"))
        return false;
    OSYieldThread();
    mbInited = true;
    return true;
}

bool GEEngineMgr::InitDataServices()
{
    if (!Started(gpSaveGameMgrPtr->Init(), "save games"))
        return false;
    // Raised only after success, and in the order of Started_e, since StopManagers compares with
    // >=. If streaming fails next, the level stays at kStarted_SaveGames: save games are
    // terminated, while streaming, resources and input are left alone.
    meStarted = kStarted_SaveGames;

    if (!Started(gpStreamMgrPtr->Init(), "streaming"))
        return false;
    meStarted = kStarted_Streaming;

    if (!Started(gpResourceMgrPtr->Init(), "resources"))
        return false;
    meStarted = kStarted_Resources;

    if (!Started(gpInputMgrPtr->Init(), "input"))
        return false;
    meStarted = kStarted_Input;
    return true;
}

bool GEEngineMgr::InitWorldServices()
{
    gpCameraMgrPtr->Init();
    gpAnimationMgrPtr->Init();
    gpPackageMgrPtr->Init();

    // A graphics failure does not return at once: physics and the navigation mesh are still
    // initialised, then the mbQuit test before audio ends the stage. meStarted stays at
    // kStarted_Input, so StopRendering is skipped later.
    if (Started(gpGraphicsMgrPtr->Init(), "graphics"))
        meStarted = kStarted_Graphics;
    else
        Quit();
    gpPhysicMgrPtr->Init();
    guiNavMeshMgrBuf.Init();

    if (mbQuit || !Started(gpAudio2MgrPtr->Init(), "audio"))
        return false;
    meStarted = kStarted_Audio;

    gpScriptMgrPtr->Init();
    BUPerlinNoise::Init();
    BUDbvtNodePool::StaticInit();
    HUDStringCRCTableByPak::StaticInit();
    return true;
}

bool GEEngineMgr::InitOutsideServices()
{
    GEEngineMgrImp::Init();
    gpPortalDriverPtr->Init();
    // A quit requested by now ends the start without a further report, because Started is not
    // reached.
    if (mbQuit || !Started(gpNetworkMgrPtr->Init() && NWPlatformInit::PreInit(), "the network"))
        return false;

    gpAudio2MgrPtr->InitWwiseDebugCommunications();
    return Started(gpMovieMgr->Init(), "movies");
}

void GEEngineMgr::Terminate()
{
    // An engine that broke off during Init skips the wind-down, whose loops need audio, resources
    // and the network running.
    if (gpEngineMgrPtr->mbInited)
        gpEngineMgrPtr->WindDown();
    gpEngineMgrPtr->StopManagers();
    GEEngineMgrImp::Terminate();

    GEDestroyManagers();
    // The exchange clears the global before the destructor runs, so code reached from there finds
    // null and not a half-destroyed object.
    delete std::exchange(gpProfileMgr, nullptr);

    GLAPIDebug::Terminate();
    BUFileStream::Terminate();
    guiEngineMgrBuf.Destroy();
}

void GEEngineMgr::WindDown()
{
    gpPackageMgrPtr->Update(0.0f, true);

    gpAudio2MgrPtr->KillAllSounds();
    // Resources keep updating, with no time passing, while the sounds end. The loop has no time
    // limit: it leaves only when HaveSounds turns false.
    while (gpAudio2MgrPtr->HaveSounds()) {
        gpResourceMgrPtr->Update(0.0f);
        gpAudio2MgrPtr->UpdateEndingProcess();
        OSSleepMilliseconds(kPollMilliseconds);
    }

    gpNetworkMgrPtr->Stop();
    while (gpNetworkMgrPtr->HasConnectionTask()) {
        gpNetworkMgrPtr->BeginFrame();
        // Each pass is given 1/30 s, about 33 ms, though it sleeps only 10 ms.
        gpNetworkMgrPtr->Update(1.0f / 30.0f);
        gpNetworkMgrPtr->EndFrame();
        OSSleepMilliseconds(kPollMilliseconds);
    }

    PostMainLoop();
}

void GEEngineMgr::StopManagers()
{
    // The loading threads stop before packages and game objects are freed below; the resource
    // manager itself ends only after those and the cameras are gone.
    if (meStarted >= kStarted_Resources)
        gpResourceMgrPtr->StopThreads();

    gpGraphicsMgrPtr->Flush();
    gpCutsceneMgrPtr->Terminate();
    gpPackageMgrPtr->Free();
    gpGameObjMgrPtr->Free();
    delete std::exchange(gpMovieMgr, nullptr);

    if (meStarted >= kStarted_Input)
        gpInputMgrPtr->Terminate();
    if (meStarted >= kStarted_SaveGames)
        gpSaveGameMgrPtr->Terminate();
    gpCameraMgrPtr->FreeCameras(true);
    if (meStarted >= kStarted_Resources)
        gpResourceMgrPtr->Terminate();
    // One level covers both audio managers. The order here is not the reverse of the start: save
    // games end early, streaming last of the levelled services.
    if (meStarted >= kStarted_Audio) {
        gpAudio2MgrPtr->Terminate();
        gpAudioBankMgrPtr->Terminate();
    }
    if (meStarted >= kStarted_Graphics)
        gpGraphicsMgrPtr->StopRendering();
    if (meStarted >= kStarted_Streaming)
        gpStreamMgrPtr->Quit();
    BUPerlinNoise::Terminate();
}

// Looks at the type kept in the calling thread's own data, so the answer holds for the caller
// alone.
bool GEEngineMgr::IsInLoadingThread()
{
    return MTThreadMgr::GetThreadData()->muiThreadType == kMTThreadTypes_Loading;
}

bool GEEngineMgr::IsOnMainThread(const char*, bool)
{
    return !IsInLoadingThread();
}
