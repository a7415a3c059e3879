#pragma once

#include "BaseUtils/BUMemory.h"
#include "BaseUtils/Containers/BUSequence.h"

#include <new>

/// One thread's scratch memory, handed out like a stack in multiples of 16 bytes. What does not fit
/// comes from the thread's current heap. It does not lock. Most code uses MMAutoWorkBuffer.
class MMWorkBuffer {
public:
    /// The calling thread's, whether or not there is a memory manager.
    [[nodiscard]] static MMWorkBuffer& ForThisThread();

    /// Lends the buffer a 16-aligned block until Destroy.
    void Init(u8* pBlock, u32 uiSize);
    void Destroy() { Init(nullptr, 0); }

    /// Null only if the request does not fit and `mbNoBackupAllocations` is set.
    [[nodiscard]] void* Get(size_t uiSize);

    /// The last claim taken is the first released, with the size it was asked for. Accepts null.
    void Free(size_t uiSize, void* pData);

    [[nodiscard]] u32 GetSize() const { return muiSize; }
    [[nodiscard]] u32 GetUsedSize() const { return muiUsedSize; }

    bool mbNoBackupAllocations = false;

private:
    u32 muiSize = 0;
    u32 muiUsedSize = 0;
    u8* mpBuf = nullptr;
};

/// Claims an array from the calling thread's work buffer for its own lifetime. Plain data is left
/// uninitialised. `BUArray<T> list(claim.Span())` makes a list of it.
template <class T = u8>
class MMAutoWorkBuffer : public BUSequence<MMAutoWorkBuffer<T>, T> {
public:
    explicit MMAutoWorkBuffer(u32 uiCount)
    {
        static_assert(alignof(T) <= kDefaultAlignment && std::is_trivially_destructible_v<T>);
        if (uiCount == 0)
            return;
        mpWorkBuffer = &MMWorkBuffer::ForThisThread();
        mpData = static_cast<T*>(mpWorkBuffer->Get(uiCount * sizeof(T)));
        muiCount = mpData ? uiCount : 0;
        for (T& item : *this)
            ::new (&item) T;
    }

    ~MMAutoWorkBuffer()
    {
        if (mpData)
            mpWorkBuffer->Free(muiCount * sizeof(T), mpData);
    }

    MMAutoWorkBuffer(const MMAutoWorkBuffer&) = delete;
    MMAutoWorkBuffer& operator=(const MMAutoWorkBuffer&) = delete;

    [[nodiscard]] u32 GetCount() const { return muiCount; }
    T* data() { return mpData; }
    const T* data() const { return mpData; }

private:
    MMWorkBuffer* mpWorkBuffer = nullptr;
    T* mpData = nullptr;
    u32 muiCount = 0;
};
