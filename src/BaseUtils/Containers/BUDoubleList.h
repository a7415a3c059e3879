#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "Platform/Assert.h"
#include "Platform/Types.h"

/// A base that gives T the links that BUDoubleList asks for.
template <class T>
class BUDoubleListNode : public BUListNode<T> {
public:
    [[nodiscard]] T* GetPrev() const { return mpPrev; }
    void SetPrev(T* pPrev) { mpPrev = pPrev; }

private:
    T* mpPrev = nullptr;
};

/// A doubly linked list through the elements' own `GetNext`, `SetNext`, `GetPrev` and `SetPrev`.
/// It neither owns its elements nor locks.
template <class T>
class BUDoubleList {
public:
    [[nodiscard]] T* GetHead() const { return mpHead; }
    [[nodiscard]] T* GetTail() const { return mpTail; }
    [[nodiscard]] u32 GetCount() const { return muiNbElements; }
    [[nodiscard]] bool IsEmpty() const { return mpHead == nullptr; }

    void PushFront(T* pElement) { InsertBetween(nullptr, pElement, mpHead); }
    void PushBack(T* pElement) { InsertBetween(mpTail, pElement, nullptr); }

    /// `pAfter` must be on this list.
    void InsertAfter(T* pAfter, T* pElement) { InsertBetween(pAfter, pElement, pAfter->GetNext()); }

    /// The element must be on this list.
    void Remove(T* pElement)
    {
        BUAssert(IsLinkedHere(pElement));
        Link(pElement->GetPrev(), pElement->GetNext());
        pElement->SetPrev(nullptr);
        pElement->SetNext(nullptr);
        --muiNbElements;
    }

    /// Null if the list is empty.
    T* PopFront()
    {
        T* pElement = mpHead;
        if (pElement)
            Remove(pElement);
        return pElement;
    }

    BUListIterator<T> begin() const { return BUListIterator<T>(mpHead); }
    decltype(nullptr) end() const { return nullptr; }

private:
    /// Makes two elements neighbours; null stands for an end of the list.
    void Link(T* pPrev, T* pNext)
    {
        if (pPrev)
            pPrev->SetNext(pNext);
        else
            mpHead = pNext;
        if (pNext)
            pNext->SetPrev(pPrev);
        else
            mpTail = pPrev;
    }

    /// Whether both neighbours of the element, or this list's ends, lead back to it.
    [[nodiscard]] bool IsLinkedHere(const T* pElement) const
    {
        const T* pPrev = pElement->GetPrev();
        const T* pNext = pElement->GetNext();
        return muiNbElements > 0 && (pPrev ? pPrev->GetNext() == pElement : mpHead == pElement) &&
               (pNext ? pNext->GetPrev() == pElement : mpTail == pElement);
    }

    void InsertBetween(T* pPrev, T* pElement, T* pNext)
    {
        // An element is on one list at a time, and one that shares a list has links.
        BUAssert(!pElement->GetPrev() && !pElement->GetNext() && mpHead != pElement);
        Link(pPrev, pElement);
        Link(pElement, pNext);
        ++muiNbElements;
    }

    T* mpHead = nullptr;
    T* mpTail = nullptr;
    u32 muiNbElements = 0;
};
