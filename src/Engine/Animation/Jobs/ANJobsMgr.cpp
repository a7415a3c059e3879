/*
 * Runs the animation update's blend, finalize and event work inside the call that hands it in. For
 * events, PushJobSendMsg has FillJobSendMsg gather the step's times, object and event sources, and
 * JobSendMsg turns the events of that time window into messages to the object. The resource's own
 * events go out first, then those held in the object's GLAnimEvents slots, which a receiver can
 * have freed.
 */
#include "Engine/Animation/Jobs/ANJobsMgr.h"

#include "Engine/Animation/ANAnimEvents.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/TreeStruct/ANUpdateNode.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZHAnim.h"

void ANJobsMgrBC::PushJobBlend(ANUpdateNode& node, ANJobBlendBuffers& job)
{
    // Set before the null test, so that a node whose blend is skipped still counts as done.
    node.SetJobIndex(kANJobIndex_Done);
    if (!IsNullBlendJob(node, job))
        ANJobsBlend::JobBlend(job);
}

bool ANJobsMgrBC::IsNullBlendJob(const ANUpdateNode&, const ANJobBlendBuffers& job)
{
    return !job.pRightBuffer && job.pResultBuffer == job.pLeftBuffer;
}

void ANJobsMgrBC::PushJobFinalizeUpdate(ANJobFinalizeUpdate& job)
{
    job.pAnimHandler->JobFinalize(job);
}

bool ANJobsMgrBC::FillJobSendMsg(ANAnimationHandler& handler, const ANUpdateNode& node,
                                 RZHAnim* pAnim, ANJobReadKF_SendMsg& job)
{
    GLAnimEvents* pEvents = GLAnimEvents::Find(handler.GetObj());
    if (pEvents && !pEvents->HasAny())
        pEvents = nullptr;
    // A step of no time is turned away because the window is closed at 0: with previous and
    // current both 0, an event at 0 would go out again on every such step.
    if (!(node.muiUpdateFlags & kANUpdate_EndAllowed) ||
        (pAnim->mpAnimEvents.IsEmpty() && !pEvents) || node.mfDeltaT == 0.0f)
        return false;
    job.fPreviousTime = node.mfPreviousTime;
    job.fCurrentTime = node.mfCurrentTime;
    // Events that may be passed over are, while the cutscene that plays this object is skipped.
    const ANCutSceneObject* pActor = handler.CutSceneGetObject();
    job.bSkipped = pActor && pActor->IsSkipped();
    job.pObj = &handler.GetObj();
    job.pAnimRes = pAnim;
    job.pGLAnimEvents = pEvents;
    return true;
}

void ANJobsMgrBC::PushJobSendMsg(ANAnimationHandler& handler, ANUpdateNode& node, RZHAnim* pAnim)
{
    ANJobReadKF_SendMsg job;
    if (FillJobSendMsg(handler, node, pAnim, job))
        JobSendMsg(job);
}

// The window is (previous, current], and closed at 0 so that events at the start are sent once.
void ANJobsMgrBC::JobSendMsg(const ANJobReadKF_SendMsg& job)
{
    const float p = job.fPreviousTime;
    const float c = job.fCurrentTime;
    // With p = 0.5 and c = 0.6, an event at 0.5 is out, as it belongs to the step that ended
    // there, and one at 0.6 is in. With p = 0, an event at 0 is in.
    const auto inWindow = [p, c](float t) { return !(t <= p && p > 0.0f) && t <= c; };
    const ResourceHandle hAnim = job.pAnimRes->GetHandle();

    for (const RZAnimEvent& event : job.pAnimRes->mpAnimEvents) {
        // Leaving at the first later event relies on the resource's events being sorted by time.
        // The slots further down are all looked at, whatever their order.
        if (event.fTime > c)
            break;
        const bool bSkippable = event.uiFlags & 0x1;
        if (!inWindow(event.fTime) || (bSkippable && job.bSkipped))
            continue;
        AnimEvent_MsgData msg;
        msg.hResAnim = hAnim;
        msg.uiType = event.uiType;
        msg.pParams = event.pParamBlock ? event.pParamBlock->GetData() : nullptr;
        msg.fAnimCurrentTime = c;
        msg.bSkippable = bSkippable;
        job.pObj->SendMessage(kAnimMsg_Event, &msg);
    }

    if (!job.pGLAnimEvents)
        return;
    for (GLAnimEvents::Slot& slot : job.pGLAnimEvents->mSlots) {
        if (slot.mhAnimKFsHandle != hAnim || !inWindow(slot.mfAnimEventTime))
            continue;
        AnimEventGL_MsgData msg;
        msg.hResAnim = hAnim;
        msg.fAnimCurrentTime = c;
        msg.uiCustomTag = slot.mAnimEventData.uiCustomTag;
        msg.pEventData = slot.mAnimEventData.pEventData;
        msg.uiDataSize = slot.mAnimEventData.uiEventDataSize;
        job.pObj->SendMessage(kAnimMsg_LogicEvent, &msg);
        // Looked at only after the send, so that the receiver can ask for the slot to be freed.
        if (msg.bToBeRemoved)
            slot.Free();
    }
}
