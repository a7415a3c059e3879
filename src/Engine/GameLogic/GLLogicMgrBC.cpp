/*
 * Delivers posted messages, queues post-logic updates and hands out the state tables that modules
 * share. Posting resolves the recipients to handles and appends one message for each to a list
 * under mMessageLock. The two Process functions for messages pick what is due through Deliver,
 * which runs the handlers on the main thread with the lock released. A loading thread's messages
 * go to that load's own list instead.
 */
#include "API/LogicState.h"
#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLBaseAPI.h"
#include "Engine/GameLogic/GLLogicInstance.h"
#include "Engine/GameLogic/GLLogicMgr.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Platform/Assert.h"

namespace {

// Gives the action handles, not objects, since a message may wait longer than its recipient lives.
// Without a sender, kGameObjHandleCurrent is left to GLAPIForEachObj like other handles.
template <class Action>
void ForEachRecipient(GLLogicInstance* pSender, GameObjHandle hRecipient, GetObjParams* pParams,
                      Action action)
{
    if (pSender && hRecipient == kGameObjHandleCurrent) {
        action(pSender->mpOwner->GetHandle());
        return;
    }
    GLAPIForEachObj(hRecipient, pParams, [&](GOGameObj& obj) { action(obj.GetHandle()); });
}

} // namespace

// One shared state table, found by the module's CRC together with its number of states.
struct GLLogicMgrBC::GLModuleStateArray : BUListNode<GLModuleStateArray> {
    BU_POOLED(GLModuleStateArray, 16, 32, 32, kMemoryHeap_Main);

    u32 uiModuleCRC = 0;
    BUHeapArray<LogicState> states;
};

GLLogicMgrBC::GLLogicMgrBC()
{
    GLLogicInstance::StaticInit();
    GLPostedMessage::StaticInit();
    GLPostedDelayedMessage::StaticInit();
    GLModuleStateArray::StaticInit();
    GLBaseAPI::InitAll();

    // The module allocates through these pointers. The pair must match: what new[] gave, delete[]
    // takes back.
    gNewFn = [](size_t uiSize) { return ::operator new[](uiSize); };
    gDeleteFn = [](void* pData) { ::operator delete[](pData); };
    gNewStateArrayFn = [](size_t uiSize, u32 uiModuleCRC) {
        // The manager is looked up at each call, as the global need not be set while this
        // constructor runs.
        return gpLogicMgrPtr->AllocStateArray(uiSize, uiModuleCRC);
    };
}

// Messages still waiting are deleted without being delivered.
GLLogicMgrBC::~GLLogicMgrBC()
{
    for (MessageList* pList : {&mPostedMessages, &mDelayedMessages}) {
        while (GLPostedMessage* pMessage = pList->PopFront())
            delete pMessage;
    }
    while (GLModuleStateArray* pArray = mModuleStateArrays.PopFront())
        delete pArray;
}

// If A's code sends a message to B, then in B's handler this gives B, and GetFirstLogicInstance
// gives A.
GLLogicInstance* GLLogicMgrBC::GetCurrentLogicInstance()
{
    const auto& stack = MTThreadMgr::GetThreadData()->logicStack;
    return stack.IsEmpty() ? nullptr : stack.GetTop();
}

GLLogicInstance* GLLogicMgrBC::GetFirstLogicInstance()
{
    const auto& stack = MTThreadMgr::GetThreadData()->logicStack;
    return stack.IsEmpty() ? nullptr : *stack.begin();
}

LogicState* GLLogicMgrBC::AllocStateArray(size_t uiSize, u32 uiModuleCRC)
{
    const u32 uiCount = static_cast<u32>(uiSize / sizeof(LogicState));
    // Held over both the search and the insertion, or two threads could each make a table for the
    // same module.
    const BUScopedLock lock(mClassLock);
    for (GLModuleStateArray* pArray : mModuleStateArrays) {
        // The count must match as well: a module of the same CRC with another number of states
        // gets its own table, so no caller gets one that is too short.
        if (pArray->uiModuleCRC == uiModuleCRC && pArray->states.GetCount() == uiCount)
            return pArray->states.data();
    }
    auto* pArray = new GLModuleStateArray;
    pArray->uiModuleCRC = uiModuleCRC;
    pArray->states.Allocate(uiCount, kMemoryHeap_Main);
    mModuleStateArrays.PushFront(pArray);
    return pArray->states.data();
}

void GLLogicMgrBC::PostMessage(GLLogicInstance* pSender, GameObjHandle hRecipient,
                               GetObjParams* pParams, u32 uiMessage, const void* pData, u32 uiSize,
                               EngineStates_e eWhen, bool)
{
    // Values beyond the last state that a delivery can match are dropped here, since the message
    // would stay in the list.
    if (eWhen > kEngineState_AfterThisState)
        return;
    // The main thread must not enter logic objects that a loading thread is still initialising.
    if (MTThreadMgr::GetThreadData()->pPostedDelayedMsgs) {
        // The requested engine state is lost on this path. With no frames, no delay and no pause
        // mask, the message is due the first time the delayed list is processed.
        return PostDelayedMessage(pSender, hRecipient, pParams, uiMessage, pData, uiSize, 0,
                                  kMsgTimeDelayType_None, 0.0f, 0);
    }
    ForEachRecipient(pSender, hRecipient, pParams, [&](GameObjHandle hObj) {
        auto* pMessage = new GLPostedMessage(hObj, uiMessage, pData, uiSize);
        pMessage->muiWhen = eWhen;
        // Taken only for the append, so that the payload is copied without holding up other
        // threads.
        const BUScopedLock lock(mMessageLock);
        mPostedMessages.PushBack(pMessage);
    });
}

void GLLogicMgrBC::PostDelayedMessage(GLLogicInstance* pSender, GameObjHandle hRecipient,
                                      GetObjParams* pParams, u32 uiMessage, const void* pData,
                                      u32 uiSize, u32 uiMinFrameCount,
                                      MsgTimeDelayTypes_e eDelayType, float fDelay,
                                      u32 uiMessageMask)
{
    ForEachRecipient(pSender, hRecipient, pParams, [&](GameObjHandle hObj) {
        auto* pMessage = new GLPostedDelayedMessage(hObj, uiMessage, pData, uiSize);
        pMessage->muiEngineFrameCount = gpEngineMgrPtr->muiFrameCount;
        // The first frame in which it may arrive: posted in frame 100 with a minimum of 2, it
        // waits for frame 102, and for its time as well.
        pMessage->muiFrameCount = pMessage->muiEngineFrameCount + uiMinFrameCount;
        pMessage->mfRemainingTime = fDelay;
        pMessage->muiMessageMask = uiMessageMask;
        pMessage->muiTimeDelayType = eDelayType;
        PostDelayedMessage(pMessage);
    });
}

void GLLogicMgrBC::PostDelayedMessage(GLPostedDelayedMessage* pMessage)
{
    // No lock is needed, as the list is reached through the calling thread's own data.
    if (MessageList* pOfLoad = MTThreadMgr::GetThreadData()->pPostedDelayedMsgs)
        return pOfLoad->PushBack(pMessage);
    const BUScopedLock lock(mMessageLock);
    mDelayedMessages.PushBack(pMessage);
}

// Moves the due messages to a local list under the lock and delivers them after releasing it, so
// that handlers can post and other threads need not wait for them. The order of posting is kept.
// The predicate is called once for each waiting message and may change it, as the countdown of
// delayed messages does.
template <class IsDue>
void GLLogicMgrBC::Deliver(MessageList& messages, IsDue isDue)
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    MessageList due;
    {
        const BUScopedLock lock(mMessageLock);
        for (GLPostedMessage* pMessage : messages) {
            if (isDue(*pMessage)) {
                messages.Remove(pMessage);
                due.PushBack(pMessage);
            }
        }
    }
    while (GLPostedMessage* pMessage = due.PopFront()) {
        pMessage->Deliver();
        delete pMessage;
    }
}

void GLLogicMgrBC::ProcessPostedMessages(EngineStates_e eState)
{
    Deliver(mPostedMessages, [=](const GLPostedMessage& message) {
        // A message for kEngineState_AfterThisState goes with the next call, whatever state that
        // is for.
        return message.muiWhen == eState || message.muiWhen == kEngineState_AfterThisState;
    });
}

void GLLogicMgrBC::ProcessPostedDelayedMessages(float fDeltaT, float fUnclampedDeltaT,
                                                float fTimeScale, u32 uiFrameCount)
{
    BUAssert(fTimeScale > 0.0f); // The logic's entry takes only a positive, finite scale.
    // The time to take off in this frame. The steps have the scale in them, so dividing removes
    // it: 0.01 at a scale of 0.5 is 0.02 unscaled. A message without a delay type loses all its
    // remaining time at once.
    const auto getStep = [=](const GLPostedDelayedMessage& message) {
        switch (message.muiTimeDelayType) {
        case kMsgTimeDelayType_Scaled: return fDeltaT;
        case kMsgTimeDelayType_Unscaled: return fDeltaT / fTimeScale;
        case kMsgTimeDelayType_RealTime: return fUnclampedDeltaT / fTimeScale;
        default: return message.mfRemainingTime;
        }
    };
    Deliver(mDelayedMessages, [&](GLPostedMessage& posted) {
        auto& message = static_cast<GLPostedDelayedMessage&>(posted);
        // A matching pause stops only the countdown. Frames still count, and a message whose time
        // is already up is delivered during the pause.
        if (!(message.muiMessageMask & gpPackageMgrPtr->muiGlobalPausedMask))
            message.mfRemainingTime -= getStep(message);
        // Written as a negation so that a NaN counts as over and the message does not wait for
        // ever. The signed difference survives a wrap of the frame counter: frame 1 less
        // 0xFFFFFFFF is 2, so due, while 100 less 102 is -2, so not yet.
        return !(message.mfRemainingTime > 0.0f) &&
               static_cast<s32>(uiFrameCount - message.muiFrameCount) >= 0;
    });
}

void GLLogicMgrBC::AddPostLogicUpdate(GLLogicInstance* pInstance, float fDeltaT)
{
    mPostLogicUpdates.Append({pInstance, fDeltaT});
}

void GLLogicMgrBC::ProcessPostLogicUpdates()
{
    BUAssert(GEEngineMgr::IsOnMainThread());
    // Instances that can no longer run are not filtered here; UpdatePostLogicState checks that
    // itself.
    for (const GLPostLogicUpdateInfo& info : mPostLogicUpdates)
        info.pInstance->UpdatePostLogicState(info.fDeltaT);
    mPostLogicUpdates.Clear();
}
