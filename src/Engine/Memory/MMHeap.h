#pragma once

#include "Engine/Memory/MMHeapBC.h"

class MMBlockCache;
class MMNode;

/// A boundary-tag allocator: every block has a header that links it to its neighbours, free blocks
/// are listed by size class, and free neighbours merge at once. The heap and its buffer must both
/// lie in the arenas.
class MMHeap : public MMHeapBC {
public:
    using MMHeapBC::MMHeapBC;
    ~MMHeap() override;

    [[nodiscard]] bool Init(u8* pBuffer, u32 uiSize);

    /// A block whose address plus `uiExtraArrayBytes`, a multiple of 4, is aligned. Null if no free
    /// block can hold it.
    [[nodiscard]] void* Alloc(u32 uiSize, u32 uiAlign, u32 uiExtraArrayBytes = 0);

    /// Frees a block in whichever heap it came from. Accepts null.
    static void Free(void* pData);

    /// Resizes a block in place. False, with nothing changed, if there is no room behind it.
    static bool Realloc(void* pData, u32 uiNewSize);

    /// From here on freed small blocks wait in the cache, unmerged, until the heap runs short. They
    /// do not count as used, but their headers do.
    void SetCache(MMBlockCache& cache) { mpCache = &cache; }
    /// Null if the cache holds no such block.
    [[nodiscard]] void* AllocCached(u32 uiSize, u32 uiAlign);
    /// Merges the cached blocks back. False if there were none.
    bool FlushCache();

    [[nodiscard]] bool Check() const override;
    [[nodiscard]] bool IsEmpty() const { return muiUsed == GetOverhead(); }

    /// The use of an empty heap: the list heads, three markers and the header of the free rest.
    static constexpr u32 GetOverhead() { return (kFreeListCount + 4) * kDefaultAlignment; }

private:
    struct Placement {
        MMNode* pNode;
        u32 uiSkipped;
    };

    void* AllocFromLists(const Request& request);
    Placement FindInList(u32 uiList, const Request& request) const;
    void* AllocIntern(Placement placement, u32 uiSize);
    void FreeIntern(MMNode* pNode);
    void Merge(MMNode* pNode);
    bool ReallocIntern(MMNode* pNode, u32 uiNewSize);

    void TryAddFreeNode(MMNode* pUsed, MMNode* pSuccessor);
    void AddFreeNode(MMNode* pNode, MMNode* pSuccessor);
    MMNode* AbsorbFreeNode(MMNode* pNode);
    void OpenData(MMNode* pNode);

    bool CheckFreeLists(u32 uiFreeCount, u64 uiFreeBytes) const;

    MMNode* mpFirst = nullptr;
    MMNode* mpFreeList = nullptr; ///< The heads, one after the other.
    MMNode* mpLast = nullptr;
    MMBlockCache* mpCache = nullptr;
    u8* mpPoisonedEnd = nullptr;
};

using MMHeapDefault = MMHeap;
