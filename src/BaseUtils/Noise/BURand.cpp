#include "BaseUtils/Noise/BURand.h"

#include "BaseUtils/Multithread/BUThreadData.h"

namespace {

// Needs no lock: engine threads switch only inside OS calls.
u32 guiSharedSeed = 1;

/// One step of a linear congruential generator. The low bits of its state have short periods.
s32 Advance(u32& uiSeed, u32 uiMultiplier, u32 uiIncrement)
{
    uiSeed = uiSeed * uiMultiplier + uiIncrement;
    return static_cast<s32>(uiSeed >> 16) & kiRandMax;
}

} // namespace

s32 BURand()
{
    return Advance(BUThreadDataMgr::GetThreadData()->uiRandomSeed, 214013, 2531011);
}

s32 BUSharedRand()
{
    return Advance(guiSharedSeed, 1103515245, 12345);
}

void BUSeedSharedRand(u32 uiSeed)
{
    guiSharedSeed = uiSeed;
}
