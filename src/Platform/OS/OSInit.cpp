/*
 * Selects the clock, then marks the calling thread as engine code.
 */
#include "Platform/OS/OSInit.h"

#include "Platform/OS/OSHostCall.h"
#include "Platform/OS/OSKernel.h"

void OSInit(bool bVirtualClock)
{
    OSKernel::UseVirtualClock(bVirtualClock);
    gbOSInEngineCode = true;
}
