#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUList.h"

/// A chained hash table through the elements' own `GetKey`, `GetNext` and `SetNext` (BUListNode
/// has the last two). It never rehashes, and neither owns its elements nor locks.
template <class T, class Key = u32>
class BUHashBase {
public:
    using Bucket = BUList<T>;

    /// Yields pointers, bucket by bucket. The loop's body may remove the current element only.
    class Iterator {
    public:
        explicit Iterator(const BUHashBase& table) : mTable(table)
        {
            MoveTo(table.GetNext(nullptr));
        }

        T* operator*() const { return mpCurrent; }
        void operator++() { MoveTo(mpNext); }
        bool operator==(decltype(nullptr)) const { return mpCurrent == nullptr; }

    private:
        void MoveTo(T* pElement)
        {
            mpCurrent = pElement;
            mpNext = pElement ? mTable.GetNext(pElement) : nullptr;
        }

        const BUHashBase& mTable;
        T* mpCurrent;
        T* mpNext;
    };

    /// Without buckets: it can be searched, but needs Init before the first Insert.
    BUHashBase() = default;
    explicit BUHashBase(u32 uiNbLists) { Init(uiNbLists); }
    /// Over the caller's buckets, which it clears.
    explicit BUHashBase(std::span<Bucket> buckets) : mLists(buckets) { Clear(); }

    void Init(u32 uiNbLists)
    {
        mOwnedLists.Allocate(uiNbLists);
        mLists = mOwnedLists.Span();
        muiNbElements = 0;
    }

    /// Forgets all elements.
    void Clear()
    {
        for (Bucket& bucket : mLists)
            bucket = {};
        muiNbElements = 0;
    }

    [[nodiscard]] u32 KeyToIndex(Key key) const
    {
        // Init, or buckets of the caller's, come before the first Insert.
        BUAssert(!mLists.empty());
        return key % static_cast<u32>(mLists.size());
    }

    /// An element hides older ones with the same key until it is removed.
    void Insert(T* pElement)
    {
        mLists[KeyToIndex(pElement->GetKey())].PushFront(pElement);
        ++muiNbElements;
    }

    [[nodiscard]] T* Get(Key key) const
    {
        return Find(key, [](const T&) { return true; });
    }

    /// The newest element with this key that `accept(element)` agrees to, or null.
    template <class Accept>
    [[nodiscard]] T* Find(Key key, Accept accept) const
    {
        if (IsEmpty())
            return nullptr;
        T* pElement = mLists[KeyToIndex(key)].GetHead();
        while (pElement && !(pElement->GetKey() == key && accept(*pElement)))
            pElement = pElement->GetNext();
        return pElement;
    }

    /// Ignores an element that is not in the table.
    void Remove(T* pElement)
    {
        if (!IsEmpty() && mLists[KeyToIndex(pElement->GetKey())].Remove(pElement))
            --muiNbElements;
    }

    /// Removes and returns what Get would find.
    T* Remove(Key key)
    {
        T* pElement = Get(key);
        if (pElement)
            Remove(pElement);
        return pElement;
    }

    /// The first element for null, and null after the last.
    [[nodiscard]] T* GetNext(T* pElement) const
    {
        if (pElement && pElement->GetNext())
            return pElement->GetNext();
        for (u32 i = pElement ? KeyToIndex(pElement->GetKey()) + 1 : 0; i < mLists.size(); ++i) {
            if (!mLists[i].IsEmpty())
                return mLists[i].GetHead();
        }
        return nullptr;
    }

    [[nodiscard]] u32 GetCount() const { return muiNbElements; }
    [[nodiscard]] bool IsEmpty() const { return muiNbElements == 0; }

    Iterator begin() const { return Iterator(*this); }
    decltype(nullptr) end() const { return nullptr; }

private:
    BUHeapArray<Bucket> mOwnedLists;
    std::span<Bucket> mLists;
    u32 muiNbElements = 0;
};

template <class T>
using BUHash = BUHashBase<T, u32>;

/// A table whose elements also have a `GetSubKey`, which tells equal keys apart.
template <class T>
class BUHash2Keys : public BUHash<T> {
public:
    using BUHash<T>::BUHash;
    using BUHash<T>::Get;

    [[nodiscard]] T* Get(u32 uiKey, u32 uiSubKey) const
    {
        return this->Find(uiKey, [uiSubKey](const T& element) {
            return static_cast<u32>(element.GetSubKey()) == uiSubKey;
        });
    }
};
