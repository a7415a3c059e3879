#pragma once

#include "API/APIEngineStates.h"
#include "API/APIGameObjTypes.h"
#include "API/APILogicTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"

/// A message on its way to one game object, with a copy of its payload. Its list owns it.
class GLPostedMessage : public BUDoubleListNode<GLPostedMessage> {
public:
    BU_POOLED(GLPostedMessage, 16, 512, 128, kMemoryHeap_Main);

    GLPostedMessage(GameObjHandle hRecipient, u32 uiMessage, const void* pData, u32 uiSize);
    virtual ~GLPostedMessage() = default;

    /// Does nothing if the recipient is gone.
    void Deliver() const;

    EngineStates_e muiWhen = kEngineState_AfterThisState;

private:
    static constexpr u32 kInlineSize = 128;

    GameObjHandle mhRecipient;
    u32 muiMessage;
    void* mpData = nullptr;
    BUHeapArray<u8> mLargeData;
    alignas(16) u8 mInlineData[kInlineSize];
};

class GLPostedDelayedMessage : public GLPostedMessage {
public:
    BU_POOLED(GLPostedDelayedMessage, 16, 128, 32, kMemoryHeap_Main);
    using GLPostedMessage::GLPostedMessage;

    u32 muiFrameCount = 0;        ///< The frame in which it is due at the earliest.
    u32 muiEngineFrameCount = 0;  ///< The frame in which it was posted.
    float mfRemainingTime = 0.0f; ///< Seconds.
    u32 muiMessageMask = 0;       ///< The bits of the global pause that stop its seconds.
    MsgTimeDelayTypes_e muiTimeDelayType = kMsgTimeDelayType_None;
};
