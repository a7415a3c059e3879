#pragma once

#include "BaseUtils/Multithread/BUSpinLock.h"
#include "Platform/Assert.h"

#include <bit>
#include <cstring>
#include <utility>

/// The optional values of an object, by an id below 32. Only those that are present take room. A
/// value is a number or a pointer; what a pointer leads to is the object's to free.
///
/// Any thread may use it. Changes take the spin lock. Reads need none: a change takes effect
/// between two points at which threads switch.
class GOComponentArray {
public:
    GOComponentArray() = default;
    GOComponentArray(const GOComponentArray&) = delete;
    GOComponentArray& operator=(const GOComponentArray&) = delete;
    ~GOComponentArray();

    [[nodiscard]] bool HasComponent(u32 uiID) const
    {
        BUAssert(uiID < 32);
        return muiComponentMask >> uiID & 1;
    }

    template <class T>
    [[nodiscard]] T GetComponentValue(u32 uiID, T value = T()) const
    {
        static_assert(sizeof(T) <= sizeof(Slot));
        if (HasComponent(uiID))
            std::memcpy(&value, &mpComponents[GetIndex(uiID)], sizeof(T));
        return value;
    }

    template <class T>
    void SetComponentValue(u32 uiID, T value)
    {
        const BUScopedLock lock(mLock);
        Store(uiID, ToSlot(value));
    }

    /// A null pointer is not stored.
    template <class T>
    void SetOrRemoveComponent(u32 uiID, T* pValue)
    {
        if (pValue)
            SetComponentValue(uiID, pValue);
        else
            RemoveComponent(uiID);
    }

    /// Makes a `new T` if the component is absent. With `bKeepLocked`, ManualUnlock is to follow.
    template <class T>
    T* GetOrAllocComponent(u32 uiID, bool bKeepLocked = false)
    {
        ManualLock();
        if (!HasComponent(uiID))
            Store(uiID, ToSlot(new T()));
        T* pComponent = GetComponentValue<T*>(uiID);
        if (!bKeepLocked)
            ManualUnlock();
        return pComponent;
    }

    /// Always leaves the array unlocked.
    void RemoveComponent(u32 uiID, bool bAlreadyLocked = false);

    void ManualLock() { mLock.Lock(); }
    void ManualUnlock() { mLock.Unlock(); }

private:
    using Slot = uintptr_t;
    static constexpr u32 kNbInlineSlots = 4;

    template <class T>
    static Slot ToSlot(T value)
    {
        static_assert(sizeof(T) <= sizeof(Slot));
        Slot slot = 0;
        std::memcpy(&slot, &value, sizeof(T));
        return slot;
    }

    [[nodiscard]] u32 GetIndex(u32 uiID) const
    {
        return std::popcount(muiComponentMask & ((1u << uiID) - 1));
    }
    [[nodiscard]] u32 GetCount() const { return std::popcount(muiComponentMask); }
    void Store(u32 uiID, Slot value);
    void Grow();

    u32 muiComponentMask = 0;
    u32 muiCapacity = kNbInlineSlots;
    Slot* mpComponents = mInlineSlots; ///< In the order of their ids.
    Slot mInlineSlots[kNbInlineSlots];
    BUSpinLock mLock;
};
