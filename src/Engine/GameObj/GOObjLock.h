#pragma once

#include "BaseUtils/Containers/BUPool.h"

class GOComponentArray;
class GOGameObj;

/// The lock of one game object. It exists only while somebody holds it or waits for it.
struct GOCriticalSectionRef {
    BU_POOLED(GOCriticalSectionRef, 16, 11, 5, kMemoryHeap_Main);

    BUCriticalSection mCriticalSection{"GOCSRef"};
    int miRefCount = 0; ///< Guarded by the spin lock of the object's components.
};

/// Holds an object's lock for its lifetime, around a change that reads first. It may be nested.
class GOObjLock {
public:
    explicit GOObjLock(GOGameObj& obj);
    GOObjLock(const GOObjLock&) = delete;
    GOObjLock& operator=(const GOObjLock&) = delete;
    ~GOObjLock();

private:
    GOComponentArray& mComponents;
    GOCriticalSectionRef* mpSection;
};
