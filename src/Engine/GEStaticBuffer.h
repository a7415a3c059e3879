#pragma once

#include <new>

/// Room for one manager, so that it is made and ended at a chosen moment without using a heap.
/// `gpInstance` is the global pointer through which the engine reaches it, null while it is absent.
template <class T, auto& gpInstance>
class GEStaticBuffer {
public:
    T& Construct()
    {
        T* pObject = ::new (static_cast<void*>(mStorage)) T;
        gpInstance = pObject;
        return *pObject;
    }

    /// The pointer stays set while the destructor runs, as what the manager owns calls back to it.
    void Destroy()
    {
        std::launder(reinterpret_cast<T*>(mStorage))->~T();
        gpInstance = nullptr;
    }

private:
    alignas(T) unsigned char mStorage[sizeof(T)];
};
