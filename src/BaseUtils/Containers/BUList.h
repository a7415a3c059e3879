#pragma once

#include "BaseUtils/BUAssert.h"

/// A base that gives T the link that BUList and BUHash ask for.
template <class T>
class BUListNode {
public:
    [[nodiscard]] T* GetNext() const { return mpNext; }
    void SetNext(T* pNext) { mpNext = pNext; }

private:
    T* mpNext = nullptr;
};

/// Walks a chain, yielding pointers. It looks one element ahead, so the loop's body may remove or
/// delete the current element, but no other.
template <class T>
class BUListIterator {
public:
    explicit BUListIterator(T* pFirst) { MoveTo(pFirst); }

    T* operator*() const { return mpCurrent; }
    void operator++() { MoveTo(mpNext); }
    bool operator==(decltype(nullptr)) const { return mpCurrent == nullptr; }

private:
    void MoveTo(T* pElement)
    {
        mpCurrent = pElement;
        mpNext = pElement ? pElement->GetNext() : nullptr;
    }

    T* mpCurrent;
    T* mpNext;
};

/// A singly linked list through the elements' own `GetNext` and `SetNext`. It neither owns its
/// elements nor locks. An element that leaves the list keeps its link.
template <class T>
class BUList {
public:
    [[nodiscard]] T* GetHead() const { return mpHead; }
    [[nodiscard]] bool IsEmpty() const { return mpHead == nullptr; }

    void PushFront(T* pElement)
    {
        BUAssert(pElement != mpHead); // Twice at the head, it would link to itself.
        pElement->SetNext(mpHead);
        mpHead = pElement;
    }

    /// Null if the list is empty.
    T* PopFront()
    {
        T* pElement = mpHead;
        if (pElement)
            mpHead = pElement->GetNext();
        return pElement;
    }

    /// Walks the list. False if the element is not on it.
    bool Remove(T* pElement)
    {
        if (pElement == mpHead)
            return PopFront() != nullptr;
        for (T* pPrev = mpHead; pPrev; pPrev = pPrev->GetNext()) {
            if (pPrev->GetNext() == pElement) {
                pPrev->SetNext(pElement->GetNext());
                return true;
            }
        }
        return false;
    }

    BUListIterator<T> begin() const { return BUListIterator<T>(mpHead); }
    decltype(nullptr) end() const { return nullptr; }

private:
    T* mpHead = nullptr;
};
