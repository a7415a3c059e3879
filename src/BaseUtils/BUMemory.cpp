/*
 * Offers an allocation to the installed hook first and falls back to the host when there is no
 * hook or it returns null. Frees ask the hooks in the same way, and the host takes what they
 * decline. A scoped heap pushes and pops through the same table.
 */
#include "BaseUtils/BUMemory.h"

#include "Platform/Assert.h"
#include "Platform/Host/HostExit.h"

#include <cstdlib>

namespace {

constinit BUMemoryHooks gHooks{};

void* AllocFromHost(size_t uiSize, size_t uiAlign)
{
    // malloc may answer a request for zero bytes with null, which the check below would take for
    // exhaustion.
    const size_t uiBytes = uiSize != 0 ? uiSize : 1;
    void* pData = uiAlign <= alignof(std::max_align_t)
                      ? std::malloc(uiBytes)
                      : std::aligned_alloc(uiAlign, BUAlignUp(uiBytes, uiAlign));
    if (!pData)
        HostFatal("out of memory: the host cannot supply %zu bytes", uiSize);
    return pData;
}

} // namespace

void BUSetMemoryHooks(const BUMemoryHooks& hooks)
{
    gHooks = hooks;
}

const BUMemoryHooks& BUGetMemoryHooks()
{
    return gHooks;
}

void* BUAlloc(size_t uiSize, size_t uiAlign, MemoryHeaps_e heap)
{
    BUAssert(uiAlign != 0 &&
             (uiAlign & (uiAlign - 1)) == 0); // Both the heaps and the host need it.
    void* pData = gHooks.pfnAlloc ? gHooks.pfnAlloc(uiSize, uiAlign, heap) : nullptr;
    return pData ? pData : AllocFromHost(uiSize, uiAlign);
}

void BUFree(void* pData)
{
    if (!gHooks.pfnFree || !gHooks.pfnFree(pData))
        std::free(pData);
}

BUScopedHeap::BUScopedHeap(MemoryHeaps_e heap)
    : mbPushed(gHooks.pfnPushHeap && heap != kMemoryHeap_All)
{
    if (mbPushed)
        gHooks.pfnPushHeap(heap);
}

BUScopedHeap::~BUScopedHeap()
{
    if (mbPushed)
        gHooks.pfnPopHeap();
}
