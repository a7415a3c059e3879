#pragma once

#include "Engine/Memory/MMMemoryMgr.h"

#include <array>

/// Notices when a heap holds more, or less, than when it was made.
class HeapBaseline {
public:
    [[nodiscard]] bool Holds() const { return Measure() == mUsed; }

private:
    using Figures = std::array<size_t, kMemoryHeap_Count>;

    static Figures Measure()
    {
        Figures used{};
        for (int iHeap = 0; iHeap < kMemoryHeap_Count; ++iHeap)
            used[iHeap] = gpMemoryMgr->GetUsedSize(static_cast<MemoryHeaps_e>(iHeap));
        return used;
    }

    Figures mUsed = Measure();
};
