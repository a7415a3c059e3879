#pragma once

#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Multithread/BUAtomic.h"

template <class K, class V, u32 N>
struct BUMTHashEntry : BUDoubleListNode<BUMTHashEntry<K, V, N>> {
    BU_POOLED(BUMTHashEntry, 4, N, N, kMemoryHeap_All);

    K key;
    V obj;
};

/// A map from a 32- or 64-bit key to a small value, for any thread: each bucket has its own lock.
/// It never rehashes. Its entries come from a pool that grows by N, shared by all tables of a type.
template <class K, class V, u32 N>
class BUMTHash {
public:
    using Entry = BUMTHashEntry<K, V, N>;

    /// What a search found. Valid only while no thread can run Cleanup or clear.
    struct iterator {
        Entry* pEntry;

        [[nodiscard]] bool IsNull() const { return pEntry == nullptr; }
        V& operator*() const { return pEntry->obj; }
    };

    explicit BUMTHash(u32 uiBucketCount) : mBuckets(uiBucketCount) {}
    ~BUMTHash() { clear(); }

    /// After this, the first N insertions allocate nothing.
    static void PreAllocatePool() { Entry::StaticInit(); }

    [[nodiscard]] u32 GetBucketIdx(K key) const
    {
        return static_cast<u32>(key % mBuckets.GetCount());
    }

    [[nodiscard]] iterator find(K key) const
    {
        const Bucket& bucket = mBuckets[GetBucketIdx(key)];
        const BUScopedLock lock(bucket.critical);
        return {bucket.Find(key)};
    }

    /// Replaces the value if the key is there already.
    void insert(K key, const V& value)
    {
        Bucket& bucket = mBuckets[GetBucketIdx(key)];
        const BUScopedLock lock(bucket.critical);
        if (Entry* pEntry = bucket.Find(key)) {
            pEntry->obj = value;
            return;
        }
        bucket.entries.PushBack(new Entry{{}, key, value});
        AtomicIncrement(&mlSize);
    }

    /// Removes every entry for which `shouldRemove(value)` is true.
    template <class Predicate>
    void Cleanup(Predicate shouldRemove)
    {
        for (Bucket& bucket : mBuckets) {
            const BUScopedLock lock(bucket.critical);
            for (Entry* pEntry : bucket.entries) {
                if (!shouldRemove(pEntry->obj))
                    continue;
                bucket.entries.Remove(pEntry);
                delete pEntry;
                AtomicDecrement(&mlSize);
            }
        }
    }

    void clear()
    {
        Cleanup([](const V&) { return true; });
    }

    [[nodiscard]] u32 size() const { return static_cast<u32>(mlSize); }

private:
    struct Bucket {
        [[nodiscard]] Entry* Find(K key) const
        {
            Entry* pEntry = entries.GetHead();
            while (pEntry && pEntry->key != key)
                pEntry = pEntry->GetNext();
            return pEntry;
        }

        BUDoubleList<Entry> entries;
        mutable BUCriticalSection critical;
    };

    BUHeapArray<Bucket> mBuckets;
    volatile int mlSize = 0;
};
