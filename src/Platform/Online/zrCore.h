#pragma once

#include "Platform/Types.h"

#include <cstddef>
#include <utility>

/// Where the online kit takes its memory. The engine installs its network heap here before it
/// creates any kit object; until then the host allocator serves. Any thread.
namespace zrMemory {
using AllocateFunc = void* (*)(size_t uiSize);
using AlignedAllocateFunc = void* (*)(size_t uiSize, size_t uiAlignment);
using DeallocateFunc = void (*)(void* p);
using ReallocateFunc = void* (*)(void* p, size_t uiSize);
using AlignedReallocateFunc = void* (*)(void* p, size_t uiSize, size_t uiAlignment);

void setAllocateFunc(AllocateFunc f);
void setAlignedAllocateFunc(AlignedAllocateFunc f);
void setDeallocateFunc(DeallocateFunc f);
void setAlignedDeallocateFunc(DeallocateFunc f);
void setReallocateFunc(ReallocateFunc f);
void setAlignedReallocateFunc(AlignedReallocateFunc f);
/// The second set serves the kit's transport; on this host both sets end in the same place.
void setAllocateFunc2(AllocateFunc f);
void setAlignedAllocateFunc2(AlignedAllocateFunc f);
void setDeallocateFunc2(DeallocateFunc f);
void setAlignedDeallocateFunc2(DeallocateFunc f);
void setReallocateFunc2(ReallocateFunc f);
void setAlignedReallocateFunc2(AlignedReallocateFunc f);

[[nodiscard]] void* allocate(size_t uiSize);
void deallocate(void* p);
/// Puts back the host allocator (for tests that install hooks of their own).
void reset();
} // namespace zrMemory

/// Start and end of the kit as a whole: `init` before any other call, `quit` after the last.
struct zrCore {
    static bool init(bool bVerbose);
    static void quit();
    [[nodiscard]] static bool isInitialised();
};

/// The kit's counted base. Objects are made with `new` (from the kit's memory) and die when their
/// last `zrReference` lets go. Main thread only.
class zrReferencable {
public:
    zrReferencable() = default;
    zrReferencable(const zrReferencable&) : zrReferencable() {}
    zrReferencable& operator=(const zrReferencable&) { return *this; }
    virtual ~zrReferencable() = default;

    void addRef() { ++muiRefs; }
    void release()
    {
        if (--muiRefs == 0)
            delete this;
    }
    [[nodiscard]] u32 getRefCount() const { return muiRefs; }

    static void* operator new(size_t uiSize) { return zrMemory::allocate(uiSize); }
    static void operator delete(void* p) { zrMemory::deallocate(p); }

private:
    u32 muiRefs = 0;
};

/// A counted pointer to a kit object; null by default.
template <class T>
class zrReference {
public:
    zrReference() = default;
    zrReference(std::nullptr_t) {}
    zrReference(T* p) : mp(p) { hold(); }
    zrReference(const zrReference& o) : mp(o.mp) { hold(); }
    zrReference(zrReference&& o) noexcept : mp(std::exchange(o.mp, nullptr)) {}
    template <class U>
    zrReference(const zrReference<U>& o) : mp(o.get())
    {
        hold();
    }
    ~zrReference() { drop(); }

    zrReference& operator=(zrReference o) noexcept
    {
        std::swap(mp, o.mp);
        return *this;
    }

    [[nodiscard]] T* get() const { return mp; }
    T* operator->() const { return mp; }
    T& operator*() const { return *mp; }
    explicit operator bool() const { return mp != nullptr; }
    [[nodiscard]] bool isNull() const { return mp == nullptr; }
    void release() { zrReference().swap(*this); }
    void swap(zrReference& o) noexcept { std::swap(mp, o.mp); }

    friend bool operator==(const zrReference& a, const zrReference& b) { return a.mp == b.mp; }

private:
    void hold()
    {
        if (mp)
            mp->addRef();
    }
    void drop()
    {
        if (mp)
            std::exchange(mp, nullptr)->release();
    }

    T* mp = nullptr;
};

/// The kit's log. Channels carry a name; a subscriber sees every message (the default one none).
class zrLogSubscriber {
public:
    virtual ~zrLogSubscriber() = default;
    virtual void publish(const char* szChannel, const char* szText) = 0;
};

namespace zrLog {
void subscribe(zrLogSubscriber* pSubscriber);
void unsubscribe(zrLogSubscriber* pSubscriber);
/// printf-style.
[[gnu::format(printf, 2, 3)]] void write(const char* szChannel, const char* szFormat, ...);
} // namespace zrLog
