#pragma once

#include "BaseUtils/BUAssert.h"
#include "Platform/Types.h"

#include <span>
#include <utility>

/// Sorts items `iLow` to `iHigh`, both included. `compare(a, b)` is a strict order, true when a
/// comes before b. Not stable, but the order of ties is the same on every machine.
template <class T, class Compare>
void BUQuickSort(T* pItems, Compare& compare, int iLow, int iHigh)
{
    const T pivot = pItems[(iLow + iHigh) / 2];
    int i = iLow;
    int j = iHigh;
    while (i <= j) {
        while (compare(pItems[i], pivot))
            ++i;
        while (compare(pivot, pItems[j]))
            --j;
        if (i <= j)
            std::swap(pItems[i++], pItems[j--]);
    }
    if (iLow < j)
        BUQuickSort(pItems, compare, iLow, j);
    if (i < iHigh)
        BUQuickSort(pItems, compare, i, iHigh);
}

/// What all arrays have in common. `Array` supplies `data()` and `GetCount()`. Every array works
/// in a range-for and converts to a `std::span`. Indices are checked only where assertions are on.
template <class Array, class T>
class BUSequence {
public:
    [[nodiscard]] bool IsEmpty() const { return size() == 0; }

    T& operator[](size_t uiIndex)
    {
        BUAssert(uiIndex < size());
        return begin()[uiIndex];
    }
    const T& operator[](size_t uiIndex) const
    {
        BUAssert(uiIndex < size());
        return begin()[uiIndex];
    }
    T& GetLast()
    {
        BUAssert(!IsEmpty());
        return end()[-1];
    }
    const T& GetLast() const
    {
        BUAssert(!IsEmpty());
        return end()[-1];
    }

    std::span<T> Span() { return {begin(), size()}; }
    std::span<const T> Span() const { return {begin(), size()}; }

    /// The index of the first equal element, or the count if there is none.
    template <class Value = T>
    [[nodiscard]] u32 LinearFind(const Value& value) const
    {
        u32 uiIndex = 0;
        while (uiIndex < size() && !((*this)[uiIndex] == value))
            ++uiIndex;
        return uiIndex;
    }

    template <class Value = T>
    [[nodiscard]] bool Contains(const Value& value) const
    {
        return LinearFind(value) < size();
    }

    void Fill(const T& value)
    {
        for (T& item : *this)
            item = value;
    }

    void Swap(u32 uiFirst, u32 uiSecond) { std::swap((*this)[uiFirst], (*this)[uiSecond]); }

    template <class Compare>
    void QuickSort(Compare compare)
    {
        if (size() > 1)
            BUQuickSort(begin(), compare, 0, static_cast<int>(size()) - 1);
    }

    template <class Compare>
    void QuickSort(Compare compare, int iLow, int iHigh)
    {
        BUAssert(iLow >= 0 && iLow <= iHigh && iHigh < static_cast<int>(size()));
        BUQuickSort(begin(), compare, iLow, iHigh);
    }

    T* begin() { return static_cast<Array*>(this)->data(); }
    const T* begin() const { return static_cast<const Array*>(this)->data(); }
    T* end() { return begin() + size(); }
    const T* end() const { return begin() + size(); }
    size_t size() const { return static_cast<const Array*>(this)->GetCount(); }
};

/// Stops the program: something was added to a full container that cannot grow.
[[noreturn, gnu::cold]] void BUContainerFull(const char* pszKind, u32 uiCapacity);

/// Removal for the arrays whose count varies. `Array` also supplies `PopBack()`.
template <class Array, class T>
class BUVariableSequence : public BUSequence<Array, T> {
public:
    /// Puts the last element in the removed one's place. Ignores an index past the count.
    void RemoveIndex(u32 uiIndex)
    {
        if (uiIndex >= this->size())
            return;
        std::swap((*this)[uiIndex], this->GetLast());
        DropLast();
    }

    /// Removes the first equal element as RemoveIndex does. False if there is none.
    template <class Value = T>
    bool Remove(const Value& value)
    {
        const u32 uiIndex = this->LinearFind(value);
        const bool bFound = uiIndex < this->size();
        RemoveIndex(uiIndex);
        return bFound;
    }

    /// Closes the gap, so the order is kept. Ignores an index past the count.
    void RemoveIndexOrdered(u32 uiIndex)
    {
        if (uiIndex >= this->size())
            return;
        for (; uiIndex + 1 < this->size(); ++uiIndex)
            (*this)[uiIndex] = std::move((*this)[uiIndex + 1]);
        DropLast();
    }

    /// Appends and moves the later elements up, so that the value ends at `uiIndex`.
    void Insert(u32 uiIndex, T value)
    {
        BUAssert(uiIndex <= this->size()); // Past the end, the value would stay last.
        static_cast<Array*>(this)->Append(std::move(value));
        for (size_t i = this->size() - 1; i > uiIndex; --i)
            std::swap((*this)[i], (*this)[i - 1]);
    }

protected:
    /// Slots past the count stay constructed, so what they own must be let go of by hand.
    static void Vacate(std::span<T> slots)
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (T& slot : slots)
                slot = T();
        }
    }

private:
    void DropLast() { static_cast<Array*>(this)->PopBack(); }
};
