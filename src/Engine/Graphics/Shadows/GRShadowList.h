#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Multithread/BUScopedLock.h"

#include <algorithm>
#include <type_traits>

/// A shadow manager's list of lights or objects, each marked as listed by a bit of its own flags,
/// so that adding twice or removing what is not there does nothing. Any thread; the lock guards
/// the list. Removing moves the last item into the gap.
template <class T>
class GRShadowList {
public:
    GRShadowList(u32 uiCapacity, u32 uiGrowSize) : mItems(uiCapacity, uiGrowSize, true) {}

    template <class Flags>
    void Add(T* pItem, Flags& flags, std::type_identity_t<Flags> uiMark)
    {
        BUScopedLock lock(mLock);
        if (flags & uiMark)
            return;
        flags |= uiMark;
        mItems.Append(pItem);
    }

    template <class Flags>
    void Remove(T* pItem, Flags& flags, std::type_identity_t<Flags> uiMark)
    {
        BUScopedLock lock(mLock);
        if (!(flags & uiMark))
            return;
        flags &= ~uiMark;
        const auto found = std::ranges::find(mItems.Span(), pItem);
        if (found == mItems.Span().end())
            return;
        *found = mItems[mItems.GetCount() - 1];
        mItems.PopBack();
    }

    BUArray<T*> mItems;
    BUCriticalSection mLock;
};
