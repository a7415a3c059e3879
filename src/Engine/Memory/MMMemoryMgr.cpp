/*
 * Routes memory requests to the heaps and puts that route behind BUAlloc and BUFree as hooks. A
 * request names its heap or takes the one on top of the calling thread's heap stack; small ones
 * try the block cache and a chain before the main heap. The hooks go through gpMemoryMgr, so it
 * and the heaps must be ready before Init installs them. Work buffers are found by thread id
 * instead.
 */
#include "Engine/Memory/MMMemoryMgr.h"

#include "BaseUtils/Multithread/BUThread.h"
#include "Engine/Memory/Defrag/MMDefragHeap.h"
#include "Engine/Memory/MMNode.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSHostCall.h"

#include <algorithm>

namespace {

constexpr u32 kExtraSmallHeapSize = 0x10000;
constexpr u32 kExtraMediumHeapSize = 0x80000;
/// Twice what the console's 4-byte pointers need.
constexpr u32 kMainWorkBufferSize = 2 * 0xC0000;

// Resolves kMemoryHeap_All just as Alloc does, to name the heap that was asked for. A failed
// request to the small heap is reported as such, although the main heap was tried after it.
[[noreturn, gnu::cold]] void StopOutOfMemory(size_t uiSize, MemoryHeaps_e heap)
{
    if (heap == kMemoryHeap_All)
        heap = MMMemoryMgr::GetAllocHeap();
    const MMHeapBC* pHeap = gpMemoryMgr->GetHeap(heap);
    if (!pHeap)
        HostFatal("out of memory: %zu bytes asked of heap %d, which does not exist", uiSize, heap);
    HostFatal("out of memory: heap \"%s\" cannot supply %zu bytes (%u of %u in use)",
              pHeap->GetName(), uiSize, pHeap->GetUsedSize(), pHeap->GetSize());
}

// Null means only that the caller is not engine code. An exhausted heap stops the program instead,
// so even a nothrow `new` in engine code does not yield null.
void* AllocHook(size_t uiSize, size_t uiAlign, MemoryHeaps_e heap)
{
    if (!OSIsInEngineCode())
        return nullptr;
    void* pData = gpMemoryMgr->Alloc(uiSize, static_cast<u32>(uiAlign), heap);
    if (!pData)
        StopOutOfMemory(uiSize, heap);
    return pData;
}

bool FreeHook(void* pData)
{
    // The address decides, not the thread, so code outside the engine can release an engine block
    // too.
    if (!OSIsArenaAddress(pData))
        return false;
    MMHeap::Free(pData);
    return true;
}

} // namespace

MMMemoryMgrBC::MMMemoryMgrBC()
    : mSmallChain(mHeapMain, kExtraSmallHeapSize), mMediumChain(mHeapMain, kExtraMediumHeapSize)
{
    mHeapSmall.SetCache(mSmallBlockCache);
}

bool MMMemoryMgrBC::InitHeap(MMHeap& heap, const char* pszName, std::span<u8> memory)
{
    if (!heap.Init(memory.data(), static_cast<u32>(memory.size())))
        return false;
    heap.SetName(pszName);
    AddHeap(heap);
    return true;
}

void* MMMemoryMgrBC::Alloc(size_t uiSize, u32 uiAlign, MemoryHeaps_e heap, u32 uiExtraArrayBytes)
{
    // Comes before the narrowing to 32 bits, which would turn 0x100000010 bytes into 16.
    if (uiSize > MMNode::kMaxDataSize)
        return nullptr;
    const u32 uiBytes = static_cast<u32>(uiSize);
    uiAlign = std::max<u32>(uiAlign, alignof(void*));

    if (heap == kMemoryHeap_All)
        heap = GetAllocHeap();
    // The thread's heap is resolved by now, so default requests are diverted too: of those for
    // Main, 256 bytes go to Small and 257 stay.
    if (heap == kMemoryHeap_Main && uiBytes <= kMaxSmallSize)
        heap = kMemoryHeap_Small;
    if (heap == kMemoryHeap_Small && uiExtraArrayBytes == 0) {
        if (void* pData = mHeapSmall.AllocCached(uiBytes, uiAlign))
            return pData;
    }
    if (heap == kMemoryHeap_Small || heap == kMemoryHeap_Medium) {
        MMHeapChain& chain = heap == kMemoryHeap_Small ? mSmallChain : mMediumChain;
        if (void* pData = chain.Alloc(uiBytes, uiAlign, uiExtraArrayBytes))
            return pData;
        // The diversion of small sizes lies behind us, so this time a small block does stay in the
        // main heap.
        heap = kMemoryHeap_Main;
    }

    // The blocks of a defragmenting heap move, so only an MMDefrag handle can have one.
    MMHeapBC* pHeap = GetHeap(heap);
    if (!pHeap || pHeap->GetType() == kHeapType_Defrag)
        return nullptr;
    return static_cast<MMHeap*>(pHeap)->Alloc(uiBytes, uiAlign, uiExtraArrayBytes);
}

void MMMemoryMgrBC::PushAllocHeap(MemoryHeaps_e heap)
{
    MTThreadMgr::GetThreadData()->allocHeap.Push(static_cast<u8>(heap));
}

void MMMemoryMgrBC::PopAllocHeap()
{
    MTThreadMgr::GetThreadData()->allocHeap.Pop();
}

MemoryHeaps_e MMMemoryMgrBC::GetAllocHeap()
{
    // A thread that has no data, or nothing on its stack, allocates from the main heap.
    const auto* pThread = static_cast<const MTThreadData*>(BUThreadDataMgr::GetThreadData());
    if (!pThread || pThread->allocHeap.IsEmpty())
        return kMemoryHeap_Main;
    return static_cast<MemoryHeaps_e>(pThread->allocHeap.GetTop());
}

void MMMemoryMgrBC::Update()
{
    mSmallChain.Update();
    mMediumChain.Update();
    for (MMHeapBC* pHeap : mpHeaps) {
        if (MMDefragHeap* pDefragHeap = MMDefragHeap::From(pHeap))
            pDefragHeap->Update();
    }
}

u32 MMMemoryMgrBC::GetUsedSize(MemoryHeaps_e heap)
{
    // The headers of cached blocks would look like a leak.
    if (heap == kMemoryHeap_Small)
        mHeapSmall.FlushCache();
    const MMHeapBC* pHeap = GetHeap(heap);
    return pHeap ? pHeap->GetUsedSize() : 0;
}

bool MMMemoryMgrBC::Check() const
{
    // Extra heaps are not in the table, so the chains check them; the fixed small heap is checked
    // by both.
    const auto IsSound = [](const MMHeapBC* pHeap) { return !pHeap || pHeap->Check(); };
    return std::ranges::all_of(mpHeaps, IsSound) && mSmallChain.Check() && mMediumChain.Check();
}

MMWorkBuffer* MMMemoryMgrST::GetWorkBuffer()
{
    const u32 uiThreadId = BUGetThreadId();
    // A loader whose entry was destroyed no longer matches, since the id there is now kUnused, and
    // falls through to its MTThreadData.
    for (ThreadWorkBuffer* pEntry : {&mMain, &mLoading, &mDiscardable, &mRezProcessRequest}) {
        if (pEntry->uiThreadId == uiThreadId)
            return &pEntry->buffer;
    }
    return &MTThreadMgr::GetThreadData()->workBuf;
}

void MMMemoryMgrST::InitWorkBuffer()
{
    void* pBlock = BUAlloc(kMainWorkBufferSize, kDefaultAlignment, kMemoryHeap_Main);
    mMain.Init(BUGetThreadId(), static_cast<u8*>(pBlock), kMainWorkBufferSize);
}

void MMMemoryMgrST::InitLoadingWorkBuffer(u32 uiThreadId, u8* pData, u32 uiSize)
{
    mLoading.Init(uiThreadId, pData, uiSize);
}

void MMMemoryMgrST::InitDiscardableThreadWorkBuffer(u32 uiThreadId, u8* pData, u32 uiSize)
{
    mDiscardable.Init(uiThreadId, pData, uiSize);
}

void MMMemoryMgrST::InitRefRezProcessRequestThreadWorkBuffer(u32 uiThreadId, u8* pData, u32 uiSize)
{
    mRezProcessRequest.Init(uiThreadId, pData, uiSize);
}

void MMMemoryMgrST::ThreadWorkBuffer::Init(u32 uiOwnerId, u8* pData, u32 uiSize)
{
    uiThreadId = uiOwnerId;
    buffer.Init(pData, uiSize);
}

void MMMemoryMgr::Init()
{
    BUThreadBC::mpStaticStartFunc = MTThreadMgr::ThreadDataThreadStart;
    BUSetMemoryHooks({AllocHook, FreeHook, PushAllocHeap, PopAllocHeap});
}
