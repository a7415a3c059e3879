/*
 * Copies a message's payload when it is posted, so the sender's buffer may be gone by the time of
 * delivery.
 */
#include "Engine/GameLogic/GLPostedMessage.h"

#include "Engine/GameObj/GOGameObjMgr.h"

#include <cstring>

GLPostedMessage::GLPostedMessage(GameObjHandle hRecipient, u32 uiMessage, const void* pData,
                                 u32 uiSize)
    : mhRecipient(hRecipient), muiMessage(uiMessage)
{
    if (!pData || uiSize == 0)
        return;
    // Up to 128 bytes stay inline; 129 go to the heap.
    if (uiSize > kInlineSize)
        mLargeData.Allocate(uiSize, kMemoryHeap_Main);
    mpData = uiSize > kInlineSize ? mLargeData.data() : mInlineData;
    std::memcpy(mpData, pData, uiSize);
}

void GLPostedMessage::Deliver() const
{
    gpGameObjMgrPtr->SendMessage(mhRecipient, muiMessage, mpData);
}
