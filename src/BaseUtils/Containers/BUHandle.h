#pragma once

#include "BaseUtils/BUAssert.h"
#include "Platform/Types.h"

/// Names up to N objects by 32-bit handles that go stale when freed: the slot in the upper half,
/// the slot's generation in the lower. Neither 0 nor 0xFFFFFFFF is ever issued. It does not lock.
template <class T, u32 N>
class BUHandle {
public:
    static constexpr u32 GetSlot(u32 uiHandle) { return uiHandle >> kSlotShift; }

    /// Registers an object, which must not be null. Returns 0 if the table is full.
    [[nodiscard]] u32 GetHandle(T* pObj)
    {
        BUAssert(pObj); // A null object marks a free slot.
        if (muiNbFree == 0)
            return 0;
        u32 uiSlot = muiNextGet;
        while (mNodeArray[uiSlot].pData)
            uiSlot = (uiSlot + 1) % N;
        mNodeArray[uiSlot].pData = pObj;
        --muiNbFree;
        muiNextGet = (uiSlot + 1) % N;
        return uiSlot << kSlotShift | mNodeArray[uiSlot].uiUseCount;
    }

    /// Null for a handle that is stale or was never issued.
    [[nodiscard]] T* GetObj(u32 uiHandle) const
    {
        const u32 uiSlot = GetSlot(uiHandle);
        if (uiSlot >= N || mNodeArray[uiSlot].uiUseCount != (uiHandle & kMaxGeneration))
            return nullptr;
        return mNodeArray[uiSlot].pData;
    }

    /// Gives a live handle another object, which must not be null.
    void SetObj(u32 uiHandle, T* pObj)
    {
        BUAssert(pObj);
        if (GetObj(uiHandle))
            mNodeArray[GetSlot(uiHandle)].pData = pObj;
    }

    /// Ignores a handle that is not live.
    void FreeHandle(u32 uiHandle)
    {
        if (!GetObj(uiHandle))
            return;
        muiNextGet = GetSlot(uiHandle);
        HandleNode& node = mNodeArray[muiNextGet];
        node.uiUseCount = node.uiUseCount % kMaxGeneration + 1;
        node.pData = nullptr;
        ++muiNbFree;
    }

    /// For walking the table. Null for a free slot.
    [[nodiscard]] T* GetObjInSlot(u32 uiSlot) const
    {
        BUAssert(uiSlot < N);
        return mNodeArray[uiSlot].pData;
    }
    [[nodiscard]] u32 GetNbFree() const { return muiNbFree; }
    [[nodiscard]] static constexpr u32 GetCapacity() { return N; }

private:
    static constexpr u32 kSlotShift = 16;
    static constexpr u32 kMaxGeneration = 0xFFFF;
    static_assert(N < 0xFFFF, "the invalid handle must lie beyond the table");

    struct HandleNode {
        u32 uiUseCount = 1;
        T* pData = nullptr;
    };

    HandleNode mNodeArray[N];
    u32 muiNbFree = N;
    u32 muiNextGet = 0;
};
