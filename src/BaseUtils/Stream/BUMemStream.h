#pragma once

#include "BaseUtils/Stream/BUStream.h"

#include <span>

struct BUMemStreamNode {
    u8* pMem;
    BUMemStreamNode* pNext;
    u32 uiSize;
};

/// A stream over memory: one block of the caller's, or a chain of nodes that it owns and grows.
class BUMemStream final : public BUStream {
public:
    /// For reading a block, which must outlive the stream.
    explicit BUMemStream(std::span<const u8> block);

    /// For writing into a block; the stream fails when the block is full.
    BUMemStream(void* pBlock, u32 uiCapacity);

    /// For writing and reading back; grows on the current heap by zero-filled nodes of this size.
    explicit BUMemStream(u32 uiNodeSize);

    ~BUMemStream() override { DeleteBufferNodes(); }

    void UpdateBuf(bool bBlock, u64) override { FlushBuf(bBlock); }
    void FlushBuf(bool bMore) override;
    void Close() override;

    /// A position beyond a caller's block stops at its end and fails the stream.
    u64 SetPos(u64 uiPos) override;
    using BUStream::SetPos;

private:
    [[nodiscard]] BUMemStreamNode* NewNode() const;
    void ShowNode(BUMemStreamNode* pNode, u64 uiStartPos);
    void DeleteBufferNodes();

    BUMemStreamNode* mpBufferNodes = nullptr;
    BUMemStreamNode* mpCurrentNode = nullptr;
    u32 muiNodeSize = 0;
    bool mbAllocated = false; ///< The stream owns a chain of nodes.
};
