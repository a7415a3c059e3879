/*
 * Hands out thread ids and fills the calling thread's OS slots, one for the id and one for its
 * record.
 */
#include "BaseUtils/Multithread/BUThreadData.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "BaseUtils/Noise/BURand.h"

volatile int giNextThreadID = 0;

u32 BUTakeThreadId()
{
    const auto uiId = static_cast<u32>(AtomicIncrement(&giNextThreadID));
    OSSetThreadSpecific(kBUThreadSlot_Id, reinterpret_cast<void*>(std::uintptr_t{uiId}));
    return uiId;
}

void BUThreadDataMgr::SetThreadData(BUThreadData* pData)
{
    // A null record just empties the slot.
    if (pData)
        pData->uiRandomSeed = static_cast<u32>(BUSharedRand());
    OSSetThreadSpecific(kBUThreadSlot_Data, pData);
}
