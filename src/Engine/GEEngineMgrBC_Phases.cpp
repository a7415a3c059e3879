/*
 * Runs the separate steps of a frame, each a short call into one or more managers through their
 * global pointers. PreUpdateFrame and UpdateFrame fix the order of the steps and choose which time
 * step each one receives. Where a step names a phase, a ScopedPhase writes it to muiCurrentState
 * and puts the former value back on return, so steps can nest. The logic, object and physics steps
 * end by delivering the messages posted for that point, and ProcessPostedMessages first carries
 * out waiting activation and kill requests.
 */
#include "Engine/GEEngineMgrBC.h"

#include "API/APIMessages.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Input/INInputMgr.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Engine/Profile/PFProfileMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/SaveGame/SGSaveGameMgr.h"

#include <utility>

namespace {

/// Names the phase in progress for its lifetime.
class ScopedPhase {
public:
    // std::exchange stores the new phase and hands back the one it replaces. The object keeps a
    // reference, so it must not outlive the variable.
    ScopedPhase(GEFramePhase_e& eCurrent, GEFramePhase_e ePhase)
        : meCurrent(eCurrent), meOuter(std::exchange(eCurrent, ePhase))
    {
    }
    // Restores the saved phase even if the variable was assigned again in the meantime, as
    // UpdateLogics does.
    ~ScopedPhase() { meCurrent = meOuter; }

private:
    GEFramePhase_e& meCurrent;
    GEFramePhase_e meOuter;
};

} // namespace

void GEEngineMgrBC::UpdateActiveLanguage()
{
    if (muiNextActiveLanguage != muiActiveLanguage)
        SetActiveLanguage(muiNextActiveLanguage, true);
}

void GEEngineMgrBC::ProcessPostedMessages(EngineStates_e eState)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_PostedMessages);
    // Pending activations and kills are processed first, so the message handlers run after those
    // changes.
    ProcessDelayedRequests(false);
    gpLogicMgrPtr->ProcessPostedMessages(eState);
}

void GEEngineMgrBC::ProcessPostedDelayedMessages(float fDeltaT)
{
    // Nested in the logic phase: on return muiCurrentState is kFramePhase_Logic again, before the
    // logic manager updates.
    const ScopedPhase phase(muiCurrentState, kFramePhase_PostedMessages);
    gpLogicMgrPtr->ProcessPostedDelayedMessages(fDeltaT, mEngineTimer.mfUnclampedDelta, mfTimeScale,
                                                muiFrameCount);
}

// Activations come before kills. UpdatePackages passes true, ProcessPostedMessages false.
void GEEngineMgrBC::ProcessDelayedRequests(bool bBeforePackages)
{
    gpGameObjMgrPtr->ProcessActivationRequests();
    gpGameObjMgrPtr->ProcessKillRequests(bBeforePackages);
}

void GEEngineMgrBC::BeginNetworkFrame()
{
    gpNetworkMgrPtr->BeginFrame();
}

void GEEngineMgrBC::UpdatePackages(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Packages);
    ProcessDelayedRequests(true);
    gpPackageMgrPtr->Update(fDeltaT, false);
}

void GEEngineMgrBC::UpdateInputs(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Inputs);
    gpInputMgrPtr->Update(fDeltaT);
}

void GEEngineMgrBC::UpdateNetwork(float fDeltaT)
{
    gpNetworkMgrPtr->Update(fDeltaT);
}

void GEEngineMgrBC::UpdateLogics(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Logic);
    ProcessPostedDelayedMessages(fDeltaT);
    gpLogicMgrPtr->Update(fDeltaT);

    // Assigned directly, as the ScopedPhase above still restores the outer phase at the end. The
    // message step below then returns to kFramePhase_PostLogic, not to kFramePhase_Logic.
    muiCurrentState = kFramePhase_PostLogic;
    gpLogicMgrPtr->ProcessPostLogicUpdates();
    gpLogicMgrPtr->ProcessInstanceToRemove();
    ProcessPostedMessages(kEngineState_AfterLogic);
}

void GEEngineMgrBC::UpdateMovies(float fDeltaT)
{
    gpMovieMgr->Update(fDeltaT);
}

void GEEngineMgrBC::UpdateGameObjs(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_GameObjs);
    gpGameObjMgrPtr->Update(fDeltaT);
    // Cleared before the messages go out, so their handlers already see that the objects have had
    // their update. PreUpdateFrame sets it again when the next frame starts.
    mbBeforeGameObjUpdate = false;
    ProcessPostedMessages(kEngineState_AfterGameObjUpdate);
}

void GEEngineMgrBC::UpdateSaveGames(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_SaveGames);
    gpSaveGameMgrPtr->Update(fDeltaT);
}

void GEEngineMgrBC::UpdateResources(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Resources);
    gpResourceMgrPtr->Update(fDeltaT);
}

void GEEngineMgrBC::UpdatePhysics(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Physics);
    // Animation is split around the simulation: one part runs before the physics step, the other
    // after it, and the messages wait until both are done.
    gpGameObjMgrPtr->UpdatePrePhysicAnim(fDeltaT);
    gpPhysicMgrPtr->Update(fDeltaT);
    gpGameObjMgrPtr->UpdatePostPhysicAnim(fDeltaT);
    ProcessPostedMessages(kEngineState_AfterPhysic);
}

void GEEngineMgrBC::UpdateGameLogicCamera(float fDeltaT)
{
    gpGameObjMgrPtr->UpdateGameLogicCamera(fDeltaT);
}

void GEEngineMgrBC::UpdateGraphics(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Graphics);
    gpGraphicsMgrPtr->Update(fDeltaT);
}

void GEEngineMgrBC::UpdateLanguage()
{
    // Reads and clears the flag in one go, so a language change is announced once. Without an
    // mpLanguageObj the HUD and graphics managers are still told.
    if (!std::exchange(mbActiveLanguageUpdateDone, false))
        return;
    if (mpLanguageObj)
        mpLanguageObj->SendMessage(kMessage_LanguageChanged, nullptr);
    gpHUDMgrPtr->UpdateActiveLanguage();
    gpGraphicsMgrPtr->UpdateActiveLanguage();
}

void GEEngineMgrBC::EndNetworkFrame()
{
    gpNetworkMgrPtr->EndFrame();
}

void GEEngineMgrBC::RenderGraphics()
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Render);
    gpGraphicsMgrPtr->Render();
}

void GEEngineMgrBC::LaunchRaycastJobs()
{
    gpRaycastMgrPtr->LaunchRaycastJobs();
}

void GEEngineMgrBC::UpdateSounds(float fDeltaT)
{
    const ScopedPhase phase(muiCurrentState, kFramePhase_Sounds);
    // UpdateFrame runs this step between LaunchRaycastJobs and EndRaycastJobs, so code reached
    // from here must not count on the jobs having ended. Zone registrations and occlusion are
    // brought up to date before the audio manager updates.
    gpGameObjMgrPtr->ProcessZonePendingRegister();
    gpAudioOcclusionMgrPtr->Update();
    gpAudio2MgrPtr->Update(fDeltaT);
}

void GEEngineMgrBC::EndRaycastJobs()
{
    gpRaycastMgrPtr->EndRaycastJobs();
}

void GEEngineMgrBC::UpdateProfile(float)
{
    gpProfileMgr->Update();
}
