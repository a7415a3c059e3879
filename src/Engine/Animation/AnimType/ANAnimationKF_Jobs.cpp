// The job front's side of the keyframe slots: each job runs at once, inside its push.

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANMoveByAnim.h"
#include "Engine/Animation/AnimType/ANAnimationKF.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Resources/RZHAnim.h"

ANJobReadKStates_e ANJobsMgrBC::PushJobReadKF(ANUpdateNode& node, const ANJobReadKF_IN* pIn,
                                              ANJobReadKF_OUT& out, ANJobReadKStates_e eState)
{
    // The job has finished when this call returns, so the node can be marked done at once and the
    // terminate step below already reads a filled `out`.
    ANJobsKF::JobReadKF(pIn, out);
    node.SetJobIndex(kANJobIndex_Done);
    return out.pAnimKF->JobReadKFTerminate(out, eState);
}

bool ANJobsMgrBC::FillJobMoveByAnim(ANAnimationHandler& handler, ANUpdateNode& node,
                                    ANAnimationKF* pSlot, ANJobMoveByAnim& job)
{
    // Without move state, or when the node's time has not moved, there is no displacement to work
    // out and nothing is pushed.
    if (!pSlot->mpMoveByAnim || node.mfPreviousTime == node.mfCurrentTime)
        return false;
    const RZHAnim* pAnim = pSlot->GetAnim();
    job.fPreviousTime = node.mfPreviousTime;
    job.fCurrentTime = node.mfCurrentTime;
    job.fMoveWeight = node.mfMoveWeight;
    job.bRotationAnim =
        pAnim && (pAnim->mAnimInfo.uiFlags & RZAnimInfo::kFlag_RootMotionWithRotation);
    // The job gets a copy of the slot's move state. PushJobMoveByAnim writes it back after the
    // run; without that step the next update would start again from the old state.
    job.moveByAnimInfo = *pSlot->mpMoveByAnim;
    job.pAnimKF = pSlot;
    job.pAnimHandler = &handler;
    return true;
}

void ANJobsMgrBC::PushJobMoveByAnim(ANAnimationHandler& handler, ANUpdateNode& node,
                                    ANAnimationKF* pSlot, ANAnimBuffer* pBuffer)
{
    ANJobMoveByAnim job;
    if (!FillJobMoveByAnim(handler, node, pSlot, job))
        return;
    ANJobsKF::JobMoveByAnim(job, pBuffer);
    // Only the displacement goes to the handler, which gathers it for the object.
    handler.MoveByAnimAddDisplacement(job.curMove.vLinearDisplacement,
                                      job.curMove.qAngularDisplacement);
    *pSlot->mpMoveByAnim = job.moveByAnimInfo;
}
