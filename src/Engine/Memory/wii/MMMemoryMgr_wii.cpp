#include "Engine/Memory/MMMemoryMgr.h"

#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSArena.h"

namespace {

/// The heaps that hold objects rather than pictures need more room for the host's 8-byte pointers.
constexpr size_t kPointerGrowth = 2;
constexpr size_t kSmallHeapSize = kPointerGrowth * 0x180000;
constexpr size_t kNetworkHeapSize = kPointerGrowth * 0x100000;
constexpr size_t kPostFXHeapSize = 1'920'448;

/// Cuts a piece off the front of an arena. It is empty if the arena is too small.
std::span<u8> Take(std::span<u8>& arena, size_t uiSize)
{
    if (uiSize > arena.size())
        return {};
    return std::exchange(arena, arena.subspan(uiSize)).first(uiSize);
}

} // namespace

bool MMMemoryMgrImp::InitHeaps(std::span<u8> firstArena, std::span<u8> secondArena)
{
    mSmallChain.SetFixedHeap(mHeapSmall);
    return InitHeap(mHeapSmall, "Small", Take(firstArena, kSmallHeapSize)) &&
           InitHeap(mHeapPostFX, "PostFX", Take(secondArena, kPostFXHeapSize)) &&
           InitHeap(mHeapNetwork, "Network", Take(secondArena, kNetworkHeapSize)) &&
           InitHeap(mHeapCustom, "Wii Mem2", secondArena) &&
           InitHeap(mHeapMain, "Main", firstArena);
}

void InitMMGR()
{
    if (gpMemoryMgr)
        return;
    std::span<u8> firstArena(OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi());
    gpMemoryMgr = ::new (Take(firstArena, sizeof(MMMemoryMgr)).data()) MMMemoryMgr;
    if (!gpMemoryMgr->InitHeaps(firstArena, {OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi()}))
        HostFatal("the heaps do not fit in the arenas");
    gpMemoryMgr->Init();
}
