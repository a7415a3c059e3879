/*
 * Presents memory as stream windows: a caller's block is one fixed window, while an owned chain
 * shows one node at a time. FlushBuf steps along the chain and appends a node at its end, for
 * reading and seeking as well as for writing.
 */
#include "BaseUtils/Stream/BUMemStream.h"

#include <algorithm>
#include <utility>

BUMemStream::BUMemStream(std::span<const u8> block)
    : BUMemStream(const_cast<u8*>(block.data()), static_cast<u32>(block.size()))
{
    muiAccess = kR;
    muiSize = block.size();
}

BUMemStream::BUMemStream(void* pBlock, u32 uiCapacity) : BUStream(BUStreamType_Memory)
{
    muiAccess = kW;
    ShowWindow(static_cast<u8*>(pBlock), 0, uiCapacity);
}

// A node holds at least one byte, as SetPos could never advance over empty ones.
BUMemStream::BUMemStream(u32 uiNodeSize)
    : BUStream(BUStreamType_Memory), muiNodeSize(std::max(uiNodeSize, 1u)), mbAllocated(true)
{
    muiAccess = kW;
    mpBufferNodes = NewNode();
    ShowNode(mpBufferNodes, 0);
}

BUMemStreamNode* BUMemStream::NewNode() const
{
    return new BUMemStreamNode{.pMem = new u8[muiNodeSize](), .uiSize = muiNodeSize};
}

void BUMemStream::ShowNode(BUMemStreamNode* pNode, u64 uiStartPos)
{
    mpCurrentNode = pNode;
    ShowWindow(pNode->pMem, uiStartPos, pNode->uiSize);
}

void BUMemStream::FlushBuf(bool)
{
    if (!mbAllocated)
        return;
    if (!mpCurrentNode->pNext)
        mpCurrentNode->pNext = NewNode();
    ShowNode(mpCurrentNode->pNext, muiBufStartPos + mpCurrentNode->uiSize);
}

u64 BUMemStream::SetPos(u64 uiPos)
{
    if (mbAllocated) {
        // Nodes link forwards only, so going back restarts at the first. With nodes of 16 bytes,
        // moving from 40 to 20 shows node 0, steps to the one at 16 and ends at offset 4.
        if (uiPos < muiBufStartPos)
            ShowNode(mpBufferNodes, 0);
        while (uiPos - muiBufStartPos >= muiCurBufSize)
            FlushBuf(true);
    } else if (uiPos > muiCurBufSize) {
        uiPos = muiCurBufSize;
        mbFailed = true;
    }
    muiCurBufPos = static_cast<u32>(uiPos - muiBufStartPos);
    return uiPos;
}

void BUMemStream::Close()
{
    EmptyWindow(0);
    muiAccess = kNone;
    DeleteBufferNodes();
    muiNodeSize = 0;
    mbAllocated = false;
}

void BUMemStream::DeleteBufferNodes()
{
    while (mpBufferNodes) {
        delete[] mpBufferNodes->pMem;
        // The head moves on to the next node before the old one is deleted.
        delete std::exchange(mpBufferNodes, mpBufferNodes->pNext);
    }
    mpCurrentNode = nullptr;
}
