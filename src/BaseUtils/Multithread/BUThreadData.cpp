#include "BaseUtils/Multithread/BUThreadData.h"

#include "BaseUtils/Multithread/BUAtomic.h"

volatile int giNextThreadID = 0;

u32 BUTakeThreadId()
{
    const auto uiId = static_cast<u32>(AtomicIncrement(&giNextThreadID));
    OSSetThreadSpecific(kBUThreadSlot_Id, reinterpret_cast<void*>(std::uintptr_t{uiId}));
    return uiId;
}
