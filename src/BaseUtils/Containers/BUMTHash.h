#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Multithread/BUAtomic.h"

/// One key and its value. All tables of a kind share a pool, which grows by N entries.
template <class K, class V, u32 N>
struct BUMTHashEntry {
    BU_POOLED(BUMTHashEntry, 4, N, N, kMemoryHeap_All);

    BUMTHashEntry* pNext;
    K key;
    V obj;
};

/// A map from an integer key to a small value, for any thread. Each bucket has its own lock, and
/// their number never changes. Values leave it as copies, so another thread's removal is harmless.
template <class K, class V, u32 N>
class BUMTHash {
public:
    explicit BUMTHash(u32 uiBucketCount) { mBuckets.Allocate(uiBucketCount); }
    ~BUMTHash() { clear(); }

    /// Makes the first N insertions cost no allocation.
    static void PreAllocatePool() { Entry::StaticInit(); }

    /// Replaces the value of a key that is there already.
    void insert(K key, const V& value)
    {
        Bucket& bucket = mBuckets[GetBucketIdx(key)];
        const BUScopedLock lock(bucket.critical);
        if (Entry*& pEntry = bucket.LinkTo(key); pEntry) {
            pEntry->obj = value;
        } else {
            pEntry = new Entry{nullptr, key, value};
            AtomicIncrement(&mlSize);
        }
    }

    /// Leaves `value` alone and returns false if the key is not there.
    bool find(K key, V& value) const
    {
        Bucket& bucket = mBuckets[GetBucketIdx(key)];
        const BUScopedLock lock(bucket.critical);
        const Entry* pEntry = bucket.LinkTo(key);
        if (pEntry)
            value = pEntry->obj;
        return pEntry != nullptr;
    }

    void erase(K key)
    {
        Bucket& bucket = mBuckets[GetBucketIdx(key)];
        const BUScopedLock lock(bucket.critical);
        if (Entry*& pEntry = bucket.LinkTo(key); pEntry)
            Remove(pEntry);
    }

    /// Removes every entry for which `shouldRemove(key, value)` holds.
    template <class Predicate>
    void Cleanup(Predicate shouldRemove)
    {
        for (Bucket& bucket : mBuckets) {
            const BUScopedLock lock(bucket.critical);
            for (Entry** ppLink = &bucket.pFirst; *ppLink;) {
                if (shouldRemove((*ppLink)->key, (*ppLink)->obj))
                    Remove(*ppLink);
                else
                    ppLink = &(*ppLink)->pNext;
            }
        }
    }

    /// Calls `visit(key, value)` for every entry, bucket by bucket, each under its lock.
    template <class Visitor>
    void ForEach(Visitor visit) const
    {
        for (Bucket& bucket : mBuckets) {
            const BUScopedLock lock(bucket.critical);
            for (const Entry* pEntry = bucket.pFirst; pEntry; pEntry = pEntry->pNext)
                visit(pEntry->key, pEntry->obj);
        }
    }

    void clear()
    {
        Cleanup([](K, const V&) { return true; });
    }

    [[nodiscard]] u32 size() const { return mlSize; }
    [[nodiscard]] u32 GetBucketIdx(K key) const
    {
        BUAssert(!mBuckets.IsEmpty());
        return key % mBuckets.Span().size();
    }

private:
    using Entry = BUMTHashEntry<K, V, N>;

    struct Bucket {
        /// The link that points to the key's entry, or else the null link at the chain's end.
        Entry*& LinkTo(K key)
        {
            Entry** ppLink = &pFirst;
            while (*ppLink && (*ppLink)->key != key)
                ppLink = &(*ppLink)->pNext;
            return *ppLink;
        }

        Entry* pFirst = nullptr;
        BUCriticalSection critical;
    };

    void Remove(Entry*& pLink)
    {
        Entry* pEntry = pLink;
        pLink = pEntry->pNext;
        delete pEntry;
        AtomicDecrement(&mlSize);
    }

    mutable BUHeapArray<Bucket> mBuckets;
    volatile int mlSize = 0;
};
