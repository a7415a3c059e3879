// The global `new` and `delete`. On an engine thread outside a platform call they use that thread's
// current heap; everybody else is served by the host. `delete` tells the two apart by address.
//
// Every form is replaced, since a sanitizer's runtime would otherwise supply the rest.

#include "BaseUtils/BUMemory.h"

#include <new>

using std::align_val_t;
using std::nothrow_t;

// clang-format off
void* operator new(size_t uiSize) { return BUAlloc(uiSize); }
void* operator new[](size_t uiSize) { return BUAlloc(uiSize); }
void* operator new(size_t uiSize, const nothrow_t&) noexcept { return BUAlloc(uiSize); }
void* operator new[](size_t uiSize, const nothrow_t&) noexcept { return BUAlloc(uiSize); }

void* operator new(size_t uiSize, align_val_t align) { return BUAlloc(uiSize, size_t(align)); }
void* operator new[](size_t uiSize, align_val_t align) { return BUAlloc(uiSize, size_t(align)); }
void* operator new(size_t uiSize, align_val_t align, const nothrow_t&) noexcept
{
    return BUAlloc(uiSize, size_t(align));
}
void* operator new[](size_t uiSize, align_val_t align, const nothrow_t&) noexcept
{
    return BUAlloc(uiSize, size_t(align));
}

void operator delete(void* pData) noexcept { BUFree(pData); }
void operator delete[](void* pData) noexcept { BUFree(pData); }
void operator delete(void* pData, size_t) noexcept { BUFree(pData); }
void operator delete[](void* pData, size_t) noexcept { BUFree(pData); }
void operator delete(void* pData, const nothrow_t&) noexcept { BUFree(pData); }
void operator delete[](void* pData, const nothrow_t&) noexcept { BUFree(pData); }

void operator delete(void* pData, align_val_t) noexcept { BUFree(pData); }
void operator delete[](void* pData, align_val_t) noexcept { BUFree(pData); }
void operator delete(void* pData, size_t, align_val_t) noexcept { BUFree(pData); }
void operator delete[](void* pData, size_t, align_val_t) noexcept { BUFree(pData); }
void operator delete(void* pData, align_val_t, const nothrow_t&) noexcept { BUFree(pData); }
void operator delete[](void* pData, align_val_t, const nothrow_t&) noexcept { BUFree(pData); }
// clang-format on
