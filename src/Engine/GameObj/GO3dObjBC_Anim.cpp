// A 3D object's animation handler: made with its hierarchy, run once a frame.

#include "Engine/Animation/ANAnimEvents.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Graphics/FX/GRTrailSystem.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Host/HostExit.h"

#include <utility>

void GO3dObjBC::FitAnimationHandler()
{
    if (!mInfo.pHierarchy) {
        DestroyAnimationHandler();
        return;
    }
    if (!mpAnimationHandler)
        mpAnimationHandler = new ANAnimationHandler(this);
    else
        mpAnimationHandler->RefreshBufferSizes();
    mui3dObjOptFlags |= k3dObjOptFlag_Animated;
}

void GO3dObjBC::DestroyAnimationHandler()
{
    GLAnimEvents::Destroy(*this);
    mui3dObjOptFlags &= ~k3dObjOptFlag_Animated;
    if (ANAnimationHandler* pHandler = std::exchange(mpAnimationHandler, nullptr)) {
        pHandler->Terminate();
        delete pHandler;
    }
}

void GO3dObjBC::InitOnMainThread()
{
    // The tree is built here and not where the record is read: its poses belong to the main
    // thread. A logic that gave the object a tree during its init has the last word, as it
    // would had the tree come first.
    const u32 uiTreeCRC = std::exchange(muiBlendTreeCRC, kNoCRC);
    if (uiTreeCRC == kNoCRC)
        return;
    const ResourceHandle hTree =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_AnimTree, uiTreeCRC);
    if (hTree == kResourceHandleInvalid) {
        HostWarn("3D object %08X names %08X, which is not a loaded blend tree: it has no tree",
                 muiGOCRC, uiTreeCRC);
        return;
    }
    if (mpAnimationHandler && mpAnimationHandler->GetResource())
        return;
    if (!gpAnimationMgrPtr->TreeInitializeFromResourceID(this, hTree))
        HostWarn("3D object %08X cannot be animated by blend tree %08X: it has no tree", muiGOCRC,
                 uiTreeCRC);
}

void GO3dObjBC::UpdateAnims(float fDeltaT)
{
    // No trail keeps more poses between two frames than this.
    constexpr u32 kMaxTrailSamples = GRTrailSystem::kMaxSuperSamples;
    ANAnimationHandler& handler = *mpAnimationHandler;
    // Last frame's root motion has been taken by the body, or by nothing.
    handler.MoveByAnimReset();
    if (!(handler.muiTreeFlags & kTreeFlag_Animated))
        return;
    ANUpdateInfo info;
    ANJobFinalizeUpdate& job = info.jobFinalize;
    job.fDeltaT = fDeltaT * handler.mfSpeedScale;
    // A trail that samples more often than the frames come gets poses between them: the
    // animation steps that many times, and the trail takes each step but the last.
    const float fSamples = job.fDeltaT * GetTrailSampleFrequency();
    job.uiSampleCount = BUMin(BUFloatToInt<u32>(fSamples), kMaxTrailSamples) + 1;
    job.fSampleTime = job.fDeltaT / static_cast<float>(job.uiSampleCount);
    job.iMotionTrailMgrHandle = GRMotionTrailMgr::GetSlotOf(*this);

    handler.UpdateBegin(info);
    for (job.uiSample = 0; job.uiSample < job.uiSampleCount; ++job.uiSample)
        handler.Update(info);
    if (PSPrimGroup* pGroup = GetPrimGroup())
        handler.UpdateBSphereFromPrimGroup(pGroup);
    handler.UpdateEnd(info);
    mui3dObjFlags |= 0x1;
}

bool GO3dObjBC::IsPlayingCutscene() const
{
    return mpAnimationHandler && mpAnimationHandler->CutSceneIsPlaying();
}
