#pragma once

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Platform/OS/OSMutex.h"

/// A lock that its owner may enter again, and may hold while it waits for something else.
class BUCriticalSectionImp {
public:
    /// The name is for the reader only.
    constexpr explicit BUCriticalSectionImp(const char* /*pszName*/) {}
    constexpr BUCriticalSectionImp() = default;
    BUCriticalSectionImp(const BUCriticalSectionImp&) = delete;
    BUCriticalSectionImp& operator=(const BUCriticalSectionImp&) = delete;

    void Enter() { OSLockMutex(&mMutex); }
    void Leave() { OSUnlockMutex(&mMutex); }

    /// False if another thread is inside.
    [[nodiscard]] bool TryEnter() { return OSTryLockMutex(&mMutex); }

private:
    template <class>
    friend class BUScopedLock;
    void Lock() { Enter(); }
    void Unlock() { Leave(); }

    OSMutex mMutex;
};

class BUCriticalSection : public BUCriticalSectionImp {
public:
    using BUCriticalSectionImp::BUCriticalSectionImp;
};
