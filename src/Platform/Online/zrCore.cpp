/*
 * Provides the kit's replaceable memory functions, its initialised flag and its log. Allocations
 * go through function pointers that start out on the C heap, and log lines are formatted once and
 * handed to the subscribers in the order they subscribed. All of it is global state without
 * locking.
 */
#include "Platform/Online/zrCore.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void* HostAllocate(size_t uiSize)
{
    // malloc(0) may return null, so one byte is asked for instead; null then means only that
    // memory ran out.
    return std::malloc(uiSize == 0 ? 1 : uiSize);
}

void HostDeallocate(void* p)
{
    std::free(p);
}

// constinit sets these before dynamic initialisation runs, so constructors of static objects can
// already allocate.
constinit zrMemory::AllocateFunc spAllocate = HostAllocate;
constinit zrMemory::DeallocateFunc spDeallocate = HostDeallocate;
constinit zrMemory::AlignedAllocateFunc spAlignedAllocate = nullptr;
constinit zrMemory::ReallocateFunc spReallocate = nullptr;
constinit zrMemory::AlignedReallocateFunc spAlignedReallocate = nullptr;
constinit bool sbInitialised = false;

std::vector<zrLogSubscriber*>& Subscribers()
{
    // Built on first use, so it is ready even for a subscriber that registers during static
    // initialisation.
    static std::vector<zrLogSubscriber*> subscribers;
    return subscribers;
}

} // namespace

namespace zrMemory {

void setAllocateFunc(AllocateFunc f)
{
    // Null brings back the default. Change this together with the deallocate function, since a
    // block must be freed by the heap it came from.
    spAllocate = f ? f : HostAllocate;
}
void setAlignedAllocateFunc(AlignedAllocateFunc f)
{
    spAlignedAllocate = f;
}
void setDeallocateFunc(DeallocateFunc f)
{
    spDeallocate = f ? f : HostDeallocate;
}
void setAlignedDeallocateFunc(DeallocateFunc f)
{
    // Every kit block is freed through the one function: aligned and plain blocks come from the
    // same heap.
    setDeallocateFunc(f);
}
void setReallocateFunc(ReallocateFunc f)
{
    spReallocate = f;
}
void setAlignedReallocateFunc(AlignedReallocateFunc f)
{
    spAlignedReallocate = f;
}
// The setters ending in 2 share the same pointers as the others, so the last call wins.
void setAllocateFunc2(AllocateFunc f)
{
    setAllocateFunc(f);
}
void setAlignedAllocateFunc2(AlignedAllocateFunc f)
{
    setAlignedAllocateFunc(f);
}
void setDeallocateFunc2(DeallocateFunc f)
{
    setDeallocateFunc(f);
}
void setAlignedDeallocateFunc2(DeallocateFunc f)
{
    setAlignedDeallocateFunc(f);
}
void setReallocateFunc2(ReallocateFunc f)
{
    setReallocateFunc(f);
}
void setAlignedReallocateFunc2(AlignedReallocateFunc f)
{
    setAlignedReallocateFunc(f);
}

void* allocate(size_t uiSize)
{
    return spAllocate(uiSize);
}

void deallocate(void* p)
{
    // A replacement function never sees null.
    if (p)
        spDeallocate(p);
}

void reset()
{
    // Blocks from a replaced allocator must be freed before this, or they would go to free().
    spAllocate = HostAllocate;
    spDeallocate = HostDeallocate;
    spAlignedAllocate = nullptr;
    spReallocate = nullptr;
    spAlignedReallocate = nullptr;
}

} // namespace zrMemory

bool zrCore::init(bool)
{
    sbInitialised = true;
    return true;
}

void zrCore::quit()
{
    // Calls are not counted: one quit() undoes several init() calls.
    sbInitialised = false;
}

bool zrCore::isInitialised()
{
    return sbInitialised;
}

namespace zrLog {

void subscribe(zrLogSubscriber* pSubscriber)
{
    // Duplicates are kept, so subscribing twice delivers a line twice; unsubscribe() removes both
    // entries.
    Subscribers().push_back(pSubscriber);
}

void unsubscribe(zrLogSubscriber* pSubscriber)
{
    std::erase(Subscribers(), pSubscriber);
}

void write(const char* szChannel, const char* szFormat, ...)
{
    if (Subscribers().empty())
        return;
    char szText[512];
    va_list args;
    va_start(args, szFormat);
    // Longer text is cut to 511 characters and its NUL.
    std::vsnprintf(szText, sizeof szText, szFormat, args);
    va_end(args);
    // szText lives on this stack frame, so a subscriber that keeps the text must copy it.
    for (zrLogSubscriber* pSubscriber : Subscribers())
        pSubscriber->publish(szChannel, szText);
}

} // namespace zrLog
