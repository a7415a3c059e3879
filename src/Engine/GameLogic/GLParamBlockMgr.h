#pragma once

#include "BaseUtils/Containers/BUHash.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/GameLogic/GLParamBlock.h"

class BUStream;
class LDChunk;

/// Loads parameter blocks, and keeps one copy of each. Owned by the engine root; any thread.
///
/// Both forms of Load give the caller one reference. For a chunk of another type they read nothing
/// and return false. For a damaged one they return false too, and fail the stream with a reason.
/// Their flag has no effect.
class GLParamBlockMgr {
public:
    bool Load(LDChunk& chunk, BUStream& stream, bool, GLParamBlock*& pBlock);

    /// Releases the array that `pArray` held before, if any.
    bool Load(LDChunk& chunk, BUStream& stream, bool, GLParamBlockArray*& pArray);

    /// A block with the same data, and one reference. They must be laid out as LoadedArgs.
    [[nodiscard]] GLParamBlock* Copy(const BaseArgs& args);

    /// The names are for tools only.
    void LoadNameTable(LDChunk& chunk, BUStream& stream);

private:
    friend class GLParamBlock;

    static constexpr u32 kNbBuckets = 509;

    GLParamBlock* Share(std::span<const u8> stored);
    void Release(const GLParamBlock& block);

    BUCriticalSection mLock;
    BUHash<GLParamBlock> mSharedBlocks{kNbBuckets};
};

inline GLParamBlockMgr* gpParamBlockMgrPtr = nullptr;
