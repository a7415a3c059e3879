/*
 * Drives one frame: RunFrame sets the time steps, PreUpdateFrame advances the simulation,
 * UpdateImpl follows, and UpdateFrame renders and does the closing work. With a zero step the
 * simulation is skipped, but rendering, sounds and streaming still run.
 */
#include "Engine/GEEngineMgr.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Portal/PPPortalDriver.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/Assert.h"
#include "Platform/Host/Host.h"

void GEEngineMgr::RunFrame()
{
    // Frames run on the thread that started the engine, once it has started whole.
    BUAssert(mbInited && BUGetThreadId() == guiMainThreadID);
    // Taken once per frame, so a scale requested during a frame applies from the next one and all
    // steps agree.
    mfTimeScale = mfNextTimeScale;
    // Resetting on each inactive frame keeps the steps at 0 and leaves no long gap to be measured
    // on return.
    if (mbActive)
        mEngineTimer.UpdateFrameTime(mfTimeScale);
    else
        mEngineTimer.Reset();
    mEngineTimer.UpdateIntervalScale();

    PreUpdateFrame();
    UpdateImpl();
    if (mbQuit)
        return;
    UpdateFrame();
    HostFrameDone();
}

void GEEngineMgr::PreUpdateFrame()
{
    mbBeforeGameObjUpdate = true;
    UpdateActiveLanguage();

    const float fDeltaT = mEngineTimer.mfDelta;
    // Leaves before BeginNetworkFrame, so that call stays paired with EndNetworkFrame.
    if (fDeltaT <= 0.0f)
        return;

    ProcessPostedMessages(kEngineState_AfterThisFrame);
    BeginNetworkFrame();
    UpdatePackages(fDeltaT);
    UpdateInputs(fDeltaT);
    // The network gets the time that really passed, so slow motion does not slow it down.
    UpdateNetwork(mEngineTimer.mfUnclampedUnscaledDelta);
    UpdateLogics(fDeltaT);
    UpdateMovies(mEngineTimer.mfUnclampedDelta);
    UpdateGameObjs(fDeltaT);
    UpdateSaveGames(fDeltaT);
    UpdateResources(fDeltaT);
    UpdatePhysics(fDeltaT);
    UpdateGameLogicCamera(fDeltaT);
    UpdateGraphics(fDeltaT);
    UpdateLanguage();
    EndNetworkFrame();
}

void GEEngineMgr::UpdateFrame()
{
    gpGameObjMgrPtr->UpdateEmitterBoundingVolumes();
    RenderGraphics();

    LaunchRaycastJobs();
    UpdateSounds(mEngineTimer.mfUnclampedDelta);
    EndRaycastJobs();

    gpStreamMgrPtr->Update();
    gpMemoryMgr->Update();
    gpPortalDriverPtr->Update();
    UpdateProfile(mEngineTimer.mfDelta);
    CheckReadyForQuitAndLaunch();
    // Counted last, so all steps of a frame see the same number.
    ++muiFrameCount;
}
