#include "Platform/GX/GXPipe.h"

#include "Platform/Assert.h"
#include "Platform/GX/GXDevice.h"
#include "Platform/GX/GXReport.h"
#include "Platform/OS/OSCache.h"

constinit GXPipeCursor gGXPipe = {};

namespace {

constexpr size_t kFirstQueueSize = 64 * 1024;

/// Commands wait here until another GX call needs them done.
constinit std::span<u8> sQueue;

/// Where the pipe has been redirected to, if it has.
constinit bool sbRedirected = false;
constinit u8* spRedirectedTo = nullptr;

void RewindQueue()
{
    gGXPipe = {sQueue.data(), sQueue.data() + sQueue.size()};
}

} // namespace

bool GXMakePipeRoom()
{
    if (sbRedirected) {
        GXRefuse("a write to the redirected pipe goes past its memory");
        gGXPipe.pEnd = gGXPipe.pNext; // Nor may a narrower value slip in after the lost one.
        return false;
    }

    const OSPlatformCall platformCall;
    BUAssert(gGXPipe.pNext >= sQueue.data() && gGXPipe.pNext <= sQueue.data() + sQueue.size());
    const std::span<u8> old = sQueue.first(gGXPipe.pNext - sQueue.data());
    const size_t uiSize = std::max(2 * sQueue.size(), kFirstQueueSize);
    sQueue = {new u8[uiSize], uiSize};
    RewindQueue();
    gGXPipe.pNext = std::ranges::copy(old, gGXPipe.pNext).out;
    delete[] old.data();
    return true;
}

bool GXHasPipeCommands()
{
    return !sbRedirected && gGXPipe.pNext != sQueue.data();
}

GXBytes GXTakePipeCommands()
{
    // A redirected pipe writes elsewhere; its queue is taken only once it is restored.
    BUAssert(!sbRedirected);
    const GXBytes commands(sQueue.data(), gGXPipe.pNext);
    RewindQueue();
    return commands;
}

void GXRedirectWriteGatherPipe(void* pTarget, u32 uiSize)
{
    GXRestoreWriteGatherPipe();
    GXFlush();
    sbRedirected = true;
    spRedirectedTo = static_cast<u8*>(pTarget);
    gGXPipe = {spRedirectedTo, spRedirectedTo + GXReadableSize(pTarget, uiSize)};
}

void GXRestoreWriteGatherPipe()
{
    if (!std::exchange(sbRedirected, false))
        return;
    OSNotifyMemoryChanged(spRedirectedTo, gGXPipe.pNext - spRedirectedTo);
    RewindQueue();
}
