#pragma once

#include "BaseUtils/BUAssert.h"
#include "BaseUtils/Containers/BUSequence.h"

/// A stack of up to N plain values held in place. It never allocates. Pushing on a full stack stops
/// the program; Pop and GetTop need an element.
template <class T, u32 N>
class BUStack {
public:
    void Push(const T& value)
    {
        if (IsFull())
            BUContainerFull("a stack", N);
        mStack[muiNbStacked++] = value;
    }

    T Pop()
    {
        BUAssert(!IsEmpty());
        return mStack[--muiNbStacked];
    }
    void Reset() { muiNbStacked = 0; }

    T& GetTop()
    {
        BUAssert(!IsEmpty());
        return mStack[muiNbStacked - 1];
    }
    const T& GetTop() const
    {
        BUAssert(!IsEmpty());
        return mStack[muiNbStacked - 1];
    }
    [[nodiscard]] u32 GetSize() const { return muiNbStacked; }
    [[nodiscard]] bool IsEmpty() const { return muiNbStacked == 0; }
    [[nodiscard]] bool IsFull() const { return muiNbStacked == N; }

    /// From the bottom up.
    const T* begin() const { return mStack; }
    const T* end() const { return mStack + muiNbStacked; }

private:
    u32 muiNbStacked = 0;
    T mStack[N];
};
