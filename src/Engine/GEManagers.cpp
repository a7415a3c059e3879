/*
 * Holds static storage for the engine's managers and fixes the order in which they are built and
 * ended. GECreateManagers constructs them one by one, and each global pointer is set as soon as
 * its manager's constructor returns. GEDestroyManagers follows an order of its own, not the
 * reverse, and each pointer becomes null after its manager's destructor. Both orders are
 * dependencies between managers, so moving a line can leave a constructor or destructor with a
 * null pointer.
 */
#include "Engine/GEManagers.h"

#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/GEStaticBuffer.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Input/INInputMgr.h"
#include "Engine/Movie/MVMovieMgr.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Physic/PSRaycastMgr.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"
#include "Engine/Portal/PPPortalDriver.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/SaveGame/SGSaveGameMgr.h"
#include "Engine/Script/SCScriptMgr.h"
#include "Engine/Streaming/STStreamMgr.h"

namespace {

// The second template argument binds each buffer to its own global pointer. The buffers have no
// destructor that ends a manager, so nothing is torn down by itself at program exit. The order of
// these declarations does not matter; the order of calls in the two functions below does.
GEStaticBuffer<MTThreadMgr, gpThreadMgrPtr> guiThreadMgrBuf;
GEStaticBuffer<SGSaveGameMgr, gpSaveGameMgrPtr> guiSaveGameMgrBuf;
GEStaticBuffer<STStreamMgr, gpStreamMgrPtr> guiStreamMgrBuf;
GEStaticBuffer<PKPackageMgr, gpPackageMgrPtr> guiPackageMgrBuf;
GEStaticBuffer<INInputMgr, gpInputMgrPtr> guiInputMgrBuf;
GEStaticBuffer<GRGraphicsMgr, gpGraphicsMgrPtr> guiGraphicsMgrBuf;
GEStaticBuffer<ADAudioOcclusionMgr, gpAudioOcclusionMgrPtr> guiAudioOcclusionMgrBuf;
GEStaticBuffer<ADAudio2Mgr, gpAudio2MgrPtr> guiAudio2MgrBuf;
GEStaticBuffer<ADAudioBankMgr, gpAudioBankMgrPtr> guiAudioBankMgrBuf;
GEStaticBuffer<SCScriptMgr, gpScriptMgrPtr> guiScriptMgrBuf;
GEStaticBuffer<RZResourceMgr, gpResourceMgrPtr> guiResourceMgrBuf;
GEStaticBuffer<GLLogicMgr, gpLogicMgrPtr> guiLogicMgrBuf;
GEStaticBuffer<GLParamBlockMgr, gpParamBlockMgrPtr> guiParamBlockMgrBuf;
GEStaticBuffer<GOGameObjMgr, gpGameObjMgrPtr> guiGameObjMgrBuf;
GEStaticBuffer<HUDMgr, gpHUDMgrPtr> guiHUDMgrBuf;
GEStaticBuffer<PSPhysicMgr, gpPhysicMgrPtr> guiPhysicMgrBuf;
GEStaticBuffer<PSRaycastMgr, gpRaycastMgrPtr> guiRaycastMgrBuf;
GEStaticBuffer<SBSoftBodyMgr, gpSoftBodyMgrPtr> guiSoftBodyMgrBuf;
GEStaticBuffer<NWNetworkMgr, gpNetworkMgrPtr> guiNetworkMgrBuf;
GEStaticBuffer<ANAnimationMgr, gpAnimationMgrPtr> guiAnimationMgrBuf;
GEStaticBuffer<ANJobsMgr, gpAnimJobsMgrPtr> guiAnimJobsMgrBuf;
GEStaticBuffer<ANCutsceneMgr, gpCutsceneMgrPtr> guiCutsceneMgrBuf;
GEStaticBuffer<GRCameraMgr, gpCameraMgrPtr> guiCameraMgrBuf;
GEStaticBuffer<PPPortalDriver, gpPortalDriverPtr> guiPortalDriverBuf;

} // namespace

// Must run once, on the main thread, before code that uses the global pointers. A constructor can
// reach the managers built above it, but not itself through its own pointer, which is set after it
// returns.
void GECreateManagers()
{
    // Initialised at once, because the next line already needs the thread's data.
    guiThreadMgrBuf.Construct().Init();
    MTThreadMgr::GetThreadData()->muiThreadType = kMTThreadTypes_Main;

    guiSaveGameMgrBuf.Construct();
    guiStreamMgrBuf.Construct();
    guiPackageMgrBuf.Construct();
    guiInputMgrBuf.Construct();
    guiGraphicsMgrBuf.Construct();
    guiAudioOcclusionMgrBuf.Construct();
    guiAudio2MgrBuf.Construct();
    guiAudioBankMgrBuf.Construct();
    guiScriptMgrBuf.Construct();
    guiResourceMgrBuf.Construct();
    // Building the logic manager also fills and publishes the tables of the logic interface.
    guiLogicMgrBuf.Construct();
    guiParamBlockMgrBuf.Construct();
    guiGameObjMgrBuf.Construct();
    guiHUDMgrBuf.Construct();
    guiPhysicMgrBuf.Construct();
    guiRaycastMgrBuf.Construct();
    guiSoftBodyMgrBuf.Construct();
    // Allocated with new, so it has no buffer above and its pointer is assigned by hand.
    gpMovieMgr = new MVMovieMgr;
    guiNetworkMgrBuf.Construct();
    guiAnimationMgrBuf.Construct();
    guiAnimJobsMgrBuf.Construct();
    guiCutsceneMgrBuf.Construct();
    guiCameraMgrBuf.Construct();
    guiPortalDriverBuf.Construct();
}

// Expects all these managers to exist, since Destroy does not check for an absent one.
void GEDestroyManagers()
{
    guiHUDMgrBuf.Destroy();
    // Game objects go early, while physics, logic, audio and graphics can still be reached from
    // their destructors. The HUD manager has gone by then, and its pointer is null.
    guiGameObjMgrBuf.Destroy();
    guiSoftBodyMgrBuf.Destroy();
    guiPhysicMgrBuf.Destroy();
    guiRaycastMgrBuf.Destroy();
    guiLogicMgrBuf.Destroy();
    guiNetworkMgrBuf.Destroy();
    guiAudio2MgrBuf.Destroy();
    guiAudioOcclusionMgrBuf.Destroy();
    guiAudioBankMgrBuf.Destroy();
    guiScriptMgrBuf.Destroy();
    guiAnimationMgrBuf.Destroy();
    guiAnimJobsMgrBuf.Destroy();
    guiCutsceneMgrBuf.Destroy();
    guiCameraMgrBuf.Destroy();
    guiGraphicsMgrBuf.Destroy();
    guiPortalDriverBuf.Destroy();
    guiInputMgrBuf.Destroy();
    // Packages end before the resource and stream managers, so their teardown can still use both.
    guiPackageMgrBuf.Destroy();
    guiResourceMgrBuf.Destroy();
    guiSaveGameMgrBuf.Destroy();
    guiParamBlockMgrBuf.Destroy();
    // Goes last, so the destructors above can still call the stream manager.
    guiStreamMgrBuf.Destroy();
}
