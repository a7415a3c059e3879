/*
 * Gives running logic access to its own instance and lets it send messages to objects. Calls about
 * the instance ask GLLogicMgr for the current one and do nothing when there is none. SendMessage
 * delivers during the call and brings back an answer, while the two posting calls hand everything
 * to the logic manager and return nothing.
 */
#include "Engine/GameLogic/common/GLAPILogic.h"

#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Resources/RZLogicCode.h"

GL_DEFINE_API(APILogic);

LogicState* GLAPILogic::GetStatePointers(u32 uiStateCount)
{
    const GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance();
    // The state table belongs to the logic code, not to the instance, so without code there is no
    // table to hand out.
    if (!pInstance || !pInstance->mpLogicCode)
        return nullptr;
    // The class's first object has fixed the table's size.
    LogicState* pStates = pInstance->mpLogicCode->GetStatePointers(uiStateCount);
    // The size is checked after the call, once the table has it. With a table of 8 states, a
    // request for 8 or 5 gets the pointer, and one for 9 gets null, so a caller cannot index past
    // the end.
    return uiStateCount <= pInstance->mpLogicCode->mpStates.GetCount() ? pStates : nullptr;
}

void GLAPILogic::NotifyObjStateChange()
{
    // Only records the request in the flags, so asking twice is the same as asking once.
    // ForceModuleTransition calls into the instance directly instead.
    if (GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance())
        pInstance->muiFlags |= GLLogicInstance::kFlag_TransitionRequested;
}

void GLAPILogic::ForceModuleTransition()
{
    if (GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance())
        pInstance->ForceModuleTransition();
}

u32 GLAPILogic::SendMessage(GameObjHandle hObj, GetObjParams* pParams, u32 uiMessage, void* pData)
{
    u32 uiLastAnswer = 0;
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        // An answer does not end the loop, and a zero does not erase an earlier one: answers of 3,
        // 0, 5, 0 return 5. A result of 0 means that no object was found or none gave a nonzero
        // answer.
        if (const u32 uiAnswer = obj.SendMessage(uiMessage, pData))
            uiLastAnswer = uiAnswer;
    });
    return uiLastAnswer;
}

void GLAPILogic::PostMessage(GameObjHandle hObj, GetObjParams* pParams, u32 uiMessage,
                             const void* pData, u32 uiSize, EngineStates_e eWhen)
{
    // The handle and search parameters are passed on unresolved, together with the current
    // instance.
    gpLogicMgrPtr->PostMessage(GLLogicMgr::GetCurrentLogicInstance(), hObj, pParams, uiMessage,
                               pData, uiSize, eWhen);
}

void GLAPILogic::PostDelayedMessage(GameObjHandle hObj, GetObjParams* pParams, u32 uiMessage,
                                    const void* pData, u32 uiSize, u32 uiMinFrameCount,
                                    MsgTimeDelayTypes_e eDelayType, float fDelay, u32 uiPauseMask)
{
    gpLogicMgrPtr->PostDelayedMessage(GLLogicMgr::GetCurrentLogicInstance(), hObj, pParams,
                                      uiMessage, pData, uiSize, uiMinFrameCount, eDelayType, fDelay,
                                      uiPauseMask);
}

void GLAPILogic::SetUpdateFrequency(const UpdateFrequencyParams& params)
{
    if (GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance()) {
        // The instance works with the engine's form of the settings, so the API's record is
        // converted on the way in and back again in GetUpdateFrequency.
        CMUpdateFrequencyParams converted;
        GEUpdateFrequencyData::ConvertToEngineUpdateFreq(params, converted);
        pInstance->SetUpdateFrequency(converted);
    }
}

void GLAPILogic::GetUpdateFrequency(UpdateFrequencyParams& params)
{
    // Without a current instance, params keeps the caller's values.
    if (const GLLogicInstance* pInstance = GLLogicMgr::GetCurrentLogicInstance())
        GEUpdateFrequencyData::ConvertToAPIUpdateFreq(pInstance->GetUpdateFrequency(), params);
}
