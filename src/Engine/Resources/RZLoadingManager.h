#pragma once

#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUList.h"

/// Base of other readers of the disc that take their turns on the second-stage thread.
/// One that has registered must unregister before it is destroyed.
class RZLoadingManager : public BUListNode<RZLoadingManager> {
public:
    virtual ~RZLoadingManager() = default;

    /// Does the pending work of one priority, or just the part of it that cannot wait for the
    /// thread's own batch to end. Returns the number of items done.
    virtual u32 ProcessPriority(RZResDiscardablePriority_e ePriority,
                                bool bCriticalProcessOnly) = 0;

    void RegisterLoadingManagerNonBlocking();
    void UnregisterLoadingManagerNonBlocking();

    bool mbIsRegistered = false;
};
