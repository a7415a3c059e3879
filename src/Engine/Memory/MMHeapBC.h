#pragma once

#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

#include <bit>

enum HeapTypes_e : u32 {
    kHeapType_Default,
    kHeapType_Small,
    kHeapType_Indirect,
    kHeapType_Defrag,
};

/// What every kind of heap has: a buffer, a lock and statistics in bytes. Any thread may use a
/// heap.
class MMHeapBC {
public:
    static constexpr u32 kFlag_Extra = 0x2; ///< Made on demand by a chain of heaps.
    static constexpr u32 kFreeListCount = 12;

    MMHeapBC(HeapTypes_e type, MemoryHeaps_e index) : muiHeapType(type), muiHeapIndex(index) {}
    virtual ~MMHeapBC() = default;

    /// False if the heap's own records contradict each other.
    [[nodiscard]] virtual bool Check() const = 0;

    [[nodiscard]] const char* GetName() const { return mpszName; }
    void SetName(const char* pszName) { mpszName = pszName; }
    [[nodiscard]] HeapTypes_e GetType() const { return muiHeapType; }
    [[nodiscard]] MemoryHeaps_e GetIndex() const { return muiHeapIndex; }

    [[nodiscard]] u32 GetSize() const { return muiBufferSize; }
    /// Includes the headers.
    [[nodiscard]] u32 GetUsedSize() const { return muiUsed; }
    [[nodiscard]] u32 GetUsedSizePeak() const { return muiUsedPeak; }
    void ResetUsedSizePeak() { muiUsedPeak = muiUsed; }

    /// List k holds the free blocks of up to 64 << k bytes, and the last list all larger ones.
    static constexpr u32 GetFreeListIndex(u32 uiSize)
    {
        const u32 uiList = std::bit_width((uiSize - (uiSize != 0)) >> 6);
        return uiList < kFreeListCount ? uiList : kFreeListCount - 1;
    }

    u32 muiHeapFlags = 0;
    u32 muiAllocFailedUsedSize = 0; ///< A chain comes back to this heap once its use is well below.

protected:
    /// Small blocks take the first node that fits; from this list on it pays to find the best.
    static constexpr u32 kFirstBestFitList = 7;
    /// Blocks begin on multiples of this.
    static constexpr u32 kGranule = 4;
    static constexpr u32 kNoFit = 0xFFFFFFFF;

    /// A wish for `uiSize` bytes whose address plus `uiExtraArrayBytes` is a multiple of `uiAlign`.
    struct Request {
        u32 uiSize;
        u32 uiAlign;
        u32 uiExtraArrayBytes;

        [[nodiscard]] bool IsValid() const
        {
            return (uiAlign & (uiAlign - 1)) == 0 && uiExtraArrayBytes % kGranule == 0;
        }

        /// The bytes to skip at the start of a free range, or kNoFit.
        [[nodiscard]] u32 Fit(const u8* pFree, u32 uiFreeSize) const
        {
            const u64 uiMask = (uiAlign > kGranule ? uiAlign : kGranule) - 1;
            u64 uiSkipped = -reinterpret_cast<std::uintptr_t>(pFree) & uiMask;
            if (uiSkipped < uiExtraArrayBytes)
                uiSkipped += BUAlignUp(u64{uiExtraArrayBytes}, uiMask + 1);
            if (uiSkipped + uiSize > uiFreeSize)
                return kNoFit;
            return static_cast<u32>(uiSkipped - uiExtraArrayBytes);
        }
    };

    /// Takes the 16-aligned part of a buffer. False if that is smaller than `uiMinSize`.
    bool SetBuffer(u8* pBuffer, u32 uiSize, u32 uiMinSize)
    {
        u8* pAligned = BUAlignUp(pBuffer, kDefaultAlignment);
        const u32 uiSkipped = static_cast<u32>(pAligned - pBuffer);
        if (!pBuffer || uiSize < uiSkipped + uiMinSize)
            return false;
        mpBuffer = pAligned;
        muiBufferSize = (uiSize - uiSkipped) & ~(kGranule - 1);
        return true;
    }

    void AddUsed(u32 uiBytes)
    {
        muiUsed += uiBytes;
        if (muiUsed > muiUsedPeak)
            muiUsedPeak = muiUsed;
    }

    u32 muiBufferSize = 0;
    u8* mpBuffer = nullptr;
    mutable BUCriticalSection mCriticalSection{"Heap"};
    u32 muiUsed = 0;
    u32 muiUsedPeak = 0;

private:
    HeapTypes_e muiHeapType;
    MemoryHeaps_e muiHeapIndex;
    const char* mpszName = "";
};
