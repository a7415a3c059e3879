/*
 * Turns the GPU's command port to memory and back; Restore needs the range that Redirect kept.
 */
#include "Engine/wii/GEWriteGatherPipe.h"

#include "Platform/GX/GX.h"
#include "Platform/OS/OSCache.h"

void GEWriteGatherPipe::Redirect(void* pAddr, u32 uiSize)
{
    mAddr = pAddr;
    muiSize = uiSize;
    GXFlush();
    PPCSync();
    // Dirty cache lines written back later would overwrite what the pipe stores.
    DCInvalidateRange(pAddr, uiSize);
    GXRedirectWriteGatherPipe(pAddr, uiSize);
}

void GEWriteGatherPipe::Restore()
{
    GXRestoreWriteGatherPipe();
    // Stale cache lines would hide the pipe's data from the CPU.
    DCInvalidateRange(mAddr, muiSize);
    *this = {};
}
