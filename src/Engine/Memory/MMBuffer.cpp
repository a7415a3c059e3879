/*
 * Serves requests by advancing a position through a chain of blocks that begins with the root
 * block. When the current block lacks room, Get moves on to a spare node or a new one. Reset
 * rewinds to the root and keeps enough of the other nodes as spares to cover the recent peak plus
 * a quarter of a node.
 */
#include "Engine/Memory/MMBuffer.h"

#include "BaseUtils/Math/BUMath.h"

#include <new>
#include <utility>

MMBuffer::~MMBuffer()
{
    FreeNodes(mHeadNode.pNext);
    FreeNodes(mpFreeNodes);
    // The head node is a member and only its memory was allocated, whereas every other node shares
    // one allocation with its memory.
    BUFree(mHeadNode.pMem);
}

void MMBuffer::Init(u32 uiRootSize, u32 uiNodeSize, u32 uiMaxNodeSize)
{
    mHeadNode.pMem = static_cast<u8*>(BUAlloc(uiRootSize, kDefaultAlignment, mHeap));
    mHeadNode.uiSize = uiRootSize;
    muiNodeSize = uiNodeSize;
    muiMaxNodeSize = uiMaxNodeSize;
}

void* MMBuffer::Get(u32 uiSize)
{
    // Rounding can carry the position past the end: after Get(100) in a block of 100 bytes it is
    // 112, and the next request moves on. The 64-bit sum keeps a huge size from wrapping.
    if (u64{muiCurrentNodePos} + uiSize > mpCurrentNode->uiSize) {
        mpCurrentNode = mpCurrentNode->pNext = TakeNode(uiSize);
        muiCurrentNodePos = 0;
    }
    u8* pData = mpCurrentNode->pMem + muiCurrentNodePos;
    muiCurrentNodePos = BUAlignUp(muiCurrentNodePos + uiSize, kDefaultAlignment);
    return pData;
}

void MMBuffer::Reset()
{
    // UpdatePeak walks the chain up to the current node, so it must run before the chain is taken
    // apart.
    const u32 uiWanted = UpdatePeak() + muiNodeSize / 4;

    // Unused spares go behind the nodes of this cycle, which are thus the first to be kept. With a
    // root of 1000 bytes, nodes of 1000 and 2500 wanted, two nodes stay and the rest are freed.
    mpCurrentNode->pNext = std::exchange(mpFreeNodes, nullptr);
    MMBufferNode* pRest = std::exchange(mHeadNode.pNext, nullptr);
    for (u32 uiKept = mHeadNode.uiSize; pRest && uiKept < uiWanted;) {
        MMBufferNode* pNode = std::exchange(pRest, pRest->pNext);
        if (pNode->uiSize > muiMaxNodeSize) {
            BUFree(pNode);
            continue;
        }
        uiKept += pNode->uiSize;
        pNode->pNext = std::exchange(*FindFreeNode(pNode->uiSize), pNode);
    }
    FreeNodes(pRest);

    mpCurrentNode = &mHeadNode;
    muiCurrentNodePos = 0;
}

void MMBuffer::FreeNodes(MMBufferNode* pFirst)
{
    while (pFirst)
        BUFree(std::exchange(pFirst, pFirst->pNext));
}

/// The link to the first free node of at least that size, or the list's end.
MMBuffer::MMBufferNode** MMBuffer::FindFreeNode(u32 uiMinSize)
{
    MMBufferNode** ppLink = &mpFreeNodes;
    while (*ppLink && (*ppLink)->uiSize < uiMinSize)
        ppLink = &(*ppLink)->pNext;
    return ppLink;
}

MMBuffer::MMBufferNode* MMBuffer::TakeNode(u32 uiMinSize)
{
    // As the spares are sorted by size, the first that is large enough is also the tightest fit.
    MMBufferNode** ppLink = FindFreeNode(uiMinSize);
    if (MMBufferNode* pNode = *ppLink) {
        *ppLink = std::exchange(pNode->pNext, nullptr);
        return pNode;
    }

    constexpr size_t kRecordSize = BUAlignUp(sizeof(MMBufferNode), kDefaultAlignment);
    const u32 uiSize = BUMax(muiNodeSize, uiMinSize);
    u8* pBlock = static_cast<u8*>(BUAlloc(kRecordSize + uiSize, kDefaultAlignment, mHeap));
    return ::new (pBlock) MMBufferNode{pBlock + kRecordSize, nullptr, uiSize};
}

/// Counts the cycle that is ending, and returns the most that a recent one has used.
u32 MMBuffer::UpdatePeak()
{
    u32 uiUsed = muiCurrentNodePos;
    for (const MMBufferNode* pNode = &mHeadNode; pNode != mpCurrentNode; pNode = pNode->pNext)
        uiUsed += pNode->uiSize;

    // A peak counts for the rest of its window and all of the next, so for 8 to 15 further cycles.
    if (muiPeakFrameCount >= kPeakWindow) {
        muiUsedPeak[0] = std::exchange(muiUsedPeak[1], 0);
        muiPeakFrameCount = 0;
    }
    muiUsedPeak[1] = BUMax(muiUsedPeak[1], uiUsed);
    ++muiPeakFrameCount;
    return BUMax(muiUsedPeak[0], muiUsedPeak[1]);
}
