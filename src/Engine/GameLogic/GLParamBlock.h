#pragma once

#include "API/APIParamBlock.h"
#include "BaseUtils/Containers/BUArray.h"

/// Values for the logic, shared by all that load the same block. Made by the parameter-block
/// manager and freed with its last reference. Any thread may hold one.
class GLParamBlock {
public:
    static constexpr u32 kUnsharedCRC = 0xFFFFFFFF;

    GLParamBlock(const GLParamBlock&) = delete;
    GLParamBlock& operator=(const GLParamBlock&) = delete;

    void AddRef() const;
    void Release() const;

    [[nodiscard]] BaseArgs* GetData() const { return mpData; }

    /// Null if the block holds no data.
    [[nodiscard]] BaseArgs** GetDataPtr() { return mpData ? &mpData : nullptr; }

    // For the manager's table.
    [[nodiscard]] u32 GetKey() const { return muiKey; }
    [[nodiscard]] GLParamBlock* GetNext() const { return mpNext; }
    void SetNext(GLParamBlock* pNext) { mpNext = pNext; }

    BaseArgs* mpData = nullptr;
    mutable int miRefCount = 1;

private:
    friend class GLParamBlockMgr;

    /// From the bytes of a stored block; none give a block without data.
    explicit GLParamBlock(std::span<const u8> stored);
    ~GLParamBlock();

    LoadedArgs* mpStorage = nullptr;
    GLParamBlock* mpNext = nullptr;
    u32 muiKey = kUnsharedCRC;
};

/// The blocks of one resource, object or window. Copies of their owner share it by reference.
class GLParamBlockArray {
public:
    static constexpr u32 kNotFound = 0xFFFFFFFF;

    void AddRef();
    void Release();

    [[nodiscard]] u32 GetCount() const { return mBlocks.GetCount(); }

    /// Null at or beyond the count.
    [[nodiscard]] GLParamBlock* GetParamBlock(u32 uiIndex) const
    {
        return uiIndex < GetCount() ? mBlocks[uiIndex] : nullptr;
    }

    /// The index of the first block of that type, or kNotFound.
    [[nodiscard]] u32 FindParamBlockIndexFromCRC(u32 uiTypeCRC) const;

    int miRefCount = 1;

private:
    friend class GLParamBlockMgr;

    GLParamBlockArray() = default;
    ~GLParamBlockArray();

    BUArray<GLParamBlock*> mBlocks{0, 4};
};
