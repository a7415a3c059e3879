/*
 * Sizes, lays out, hands out and takes back pose buffers, each a single block holding the record
 * and its arrays. GetBufferSizes works out the layout, InitFromData carves it from raw memory, and
 * the Get functions differ in whether that memory comes from the thread's work buffer or the heap.
 * The memory flags written then tell ReleaseBuffer where the block goes. Its size is worked out
 * again from the record's counts, so these must not change while the buffer is in use.
 */
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHierarchy.h"

namespace {

constexpr u32 kStep = kDefaultAlignment;

u32 Aligned(u32 uiSize)
{
    return BUAlignUp(uiSize, kStep);
}

ANAnimBuffer* FromHeap(const ANBufferSizes& sizes, ANBufferMemoryFlags_e uiMemoryFlags)
{
    auto* pMemory = static_cast<u8*>(BUAlloc(sizes.uiTotalSize, kStep));
    ANAnimBuffer* pBuffer = Buffer::InitFromData(sizes, pMemory);
    // Set after InitFromData, which zeroes the record and would wipe the flags.
    pBuffer->uiMemoryFlags = uiMemoryFlags;
    return pBuffer;
}

} // namespace

ANBufferSizes Buffer::GetBufferSizes(u32 uiBonesCount, u32 uiMorphsCount)
{
    ANBufferSizes sizes;
    sizes.uiBonesCount = uiBonesCount;
    sizes.uiMorphsCount = uiMorphsCount;
    sizes.uiHeaderSize = Aligned(sizeof(ANAnimBuffer));
    // One bit a bone, rounded up: 20 bones need 3 bytes, which take up 16 in the total.
    sizes.uiFlagsAllocSize = (uiBonesCount + 7) / 8;
    sizes.uiAlignExtra = kStep;
    sizes.uiBonesAllocSize = sizeof(CMTransforms) * uiBonesCount;
    sizes.uiMorphsAllocSize = sizeof(float) * uiMorphsCount;
    // Each array starts at a 16-byte step, so the record's pointers and the floats are aligned.
    sizes.uiTotalSize = sizes.uiHeaderSize + Aligned(sizes.uiFlagsAllocSize) +
                        Aligned(sizes.uiBonesAllocSize) + Aligned(sizes.uiMorphsAllocSize);
    return sizes;
}

void Buffer::GetBufferSizes(const ANAnimationHandler& handler, ANBufferSizes& sizes)
{
    const GO3dObjSourceInfo& info = handler.GetObj().GetInstanceInfo();
    // An object without a hierarchy gets a pose of no bones, not a failure.
    const u32 uiBones = info.pHierarchy ? info.pHierarchy->GetNbNodes() : 0;
    u32 uiMorphs = 0;
    for (const GO3dObjGeomInfo& slot : info.mpGeomList) {
        if (slot.pGeometry && slot.pGeometry->muiNbMorphTargets != 0) {
            uiMorphs = slot.pGeometry->muiNbMorphTargets;
            break;
        }
    }
    sizes = GetBufferSizes(uiBones, uiMorphs);
}

// Gives the same total as at creation, because both go through the same formula.
u32 Buffer::GetBufferSize(const ANAnimBuffer* pBuffer)
{
    return GetBufferSizes(pBuffer->uiBonesCount, pBuffer->uiMorphsCount).uiTotalSize;
}

// The arrays must follow in the order and with the rounding that uiTotalSize assumes, or the last
// would run past the block.
ANAnimBuffer* Buffer::InitFromData(const ANBufferSizes& sizes, u8* pMemory)
{
    // The braces zero the record, so the first bone, used range and flags start at 0.
    auto* pBuffer = new (pMemory) ANAnimBuffer{};
    u8* pNext = pMemory + sizes.uiHeaderSize;
    pBuffer->puiTRSFlags = pNext;
    pNext += Aligned(sizes.uiFlagsAllocSize);
    pBuffer->pTRS = reinterpret_cast<CMTransforms*>(pNext);
    pNext += Aligned(sizes.uiBonesAllocSize);
    pBuffer->pfMorphs = reinterpret_cast<float*>(pNext);
    pBuffer->uiBonesCount = sizes.uiBonesCount;
    pBuffer->uiMorphsCount = sizes.uiMorphsCount;
    pBuffer->fAdditiveFactor = 1.0f;
    ANJobsBlend::ResetUpdate(pBuffer);
    return pBuffer;
}

ANAnimBuffer* Buffer::GetBufferFromWork(const ANBufferSizes& sizes)
{
    auto* pMemory = static_cast<u8*>(MMWorkBuffer::ForThisThread().Get(sizes.uiTotalSize));
    if (!pMemory)
        return nullptr;
    ANAnimBuffer* pBuffer = InitFromData(sizes, pMemory);
    pBuffer->uiMemoryFlags = kANBufferMemory_Work;
    return pBuffer;
}

ANAnimBuffer* Buffer::GetBufferFromMemory(bool bClaimed, const ANBufferSizes& sizes)
{
    // The heap flag is present either way, so ReleaseBuffer frees claimed and unclaimed buffers
    // alike.
    return FromHeap(sizes, kANBufferMemory_Heap |
                               (bClaimed ? kANBufferMemory_Claimed : ANBufferMemoryFlags_e{}));
}

ANAnimBuffer* Buffer::GetBufferFromMemory(const ANAnimationHandler& handler, bool bClaimed)
{
    return GetBufferFromMemory(bClaimed, handler.GetBufferSizes());
}

ANAnimBuffer* Buffer::GetBufferRoot(const ANAnimationHandler& handler)
{
    return FromHeap(handler.GetBufferSizes(), kANBufferMemory_Heap);
}

ANAnimBuffer* Buffer::GetBuffer(const ANAnimationHandler& handler)
{
    const ANBufferSizes& sizes = handler.GetBufferSizes();
    const MMWorkBuffer& work = MMWorkBuffer::ForThisThread();
    // The test is strict: a buffer that would exactly fill the remaining room goes to the heap.
    if (work.GetSize() - work.GetUsedSize() > sizes.uiTotalSize)
        return GetBufferFromWork(sizes);
    return GetBufferFromMemory(false, sizes);
}

// These buffers share one block and must go back together through ReleaseBuffersFromWork, with the
// same sizes and count. ReleaseBuffer would hand back only one buffer's share.
bool Buffer::GetBuffersFromWork(const ANBufferSizes& sizes, ANAnimBuffer** ppOut, u32 uiCount)
{
    if (uiCount == 0)
        return true;
    auto* pMemory =
        static_cast<u8*>(MMWorkBuffer::ForThisThread().Get(sizes.uiTotalSize * uiCount));
    if (!pMemory)
        return false;
    for (u32 i = 0; i < uiCount; ++i) {
        // The total is a multiple of 16, so each buffer is as aligned as the first: with 320 bytes
        // each they start at 0, 320 and 640.
        ppOut[i] = InitFromData(sizes, pMemory + i * sizes.uiTotalSize);
        ppOut[i]->uiMemoryFlags = kANBufferMemory_Work;
    }
    return true;
}

void Buffer::ReleaseBuffersFromWork(const ANBufferSizes& sizes, ANAnimBuffer** ppBuffers,
                                    u32 uiCount)
{
    if (uiCount == 0)
        return;
    // The first pointer is also the start of the block, so the array must still be in its original
    // order.
    MMWorkBuffer::ForThisThread().Free(sizes.uiTotalSize * uiCount, ppBuffers[0]);
    std::fill_n(ppBuffers, uiCount, nullptr);
}

// Call it on the thread that took the buffer, since a work block returns to the calling thread's
// work buffer.
void Buffer::ReleaseBuffer(ANAnimBuffer* pBuffer)
{
    if (!pBuffer)
        return;
    if (pBuffer->uiMemoryFlags & kANBufferMemory_Work)
        MMWorkBuffer::ForThisThread().Free(GetBufferSize(pBuffer), pBuffer);
    else if (pBuffer->uiMemoryFlags & kANBufferMemory_Heap)
        BUFree(pBuffer);
}

void Buffer::Copy(ANAnimBuffer& dst, const ANAnimBuffer& src)
{
    ANJobsBlend::Replace(dst, src);
}

// Leaves the morph weights as they are, and the whole buffer if the object has no hierarchy.
void Buffer::ResetToModel(const ANAnimationHandler& handler, ANAnimBuffer* pBuffer)
{
    const RZHierarchy* pHierarchy = handler.GetObj().GetInstanceInfo().pHierarchy;
    if (!pHierarchy)
        return;
    const u32 uiRest = pHierarchy->mpBoneTRS.GetCount();
    for (u32 i = 0; i < pBuffer->uiBonesCount; ++i) {
        // The buffer may hold a run of the hierarchy: with a first bone of 10, entry 2 takes the
        // rest transform of bone 12. Bones past the rest pose get the identity.
        const u32 uiBone = pBuffer->uiFirstAnimBone + i;
        pBuffer->pTRS[i] =
            uiBone < uiRest ? pHierarchy->mpBoneTRS[uiBone] : CMTransforms::Identity();
        pBuffer->SetBone(i);
    }
    pBuffer->uiFirstUsedBone = 0;
    // The last index is inclusive; the test keeps an empty buffer from wrapping 0 - 1 to a huge
    // one.
    pBuffer->uiLastUsedBone = pBuffer->uiBonesCount ? pBuffer->uiBonesCount - 1 : 0;
    // The transforms are now full poses, not offsets to add to another.
    pBuffer->uiBufferFlags &= ~kANBufferFlag_Additive;
}
