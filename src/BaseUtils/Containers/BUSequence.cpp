/*
 * Ends the program for full containers, keeping HostExit.h out of the templates' header.
 */
#include "BaseUtils/Containers/BUSequence.h"

#include "Platform/Host/HostExit.h"

void BUContainerFull(const char* pszKind, u32 uiCapacity)
{
    HostFatal("%s of %u elements is full and cannot grow", pszKind, uiCapacity);
}
