#pragma once

#include "BaseUtils/Containers/BUPool.h"

class PSShape;

/// A cell of a sparse distance field. The physics manager prepares the pool; nothing draws on it.
struct PSSdfCell {
    BU_POOLED(PSSdfCell, 16, 16, 4, kMemoryHeap_Main);

    float fData[4][4][4];
    s32 iC[3]; ///< The cell's coordinates.
    s32 iPuid;
    u32 uiHash;
    PSShape* pColPrim; ///< What it samples.
    bool bEnvCell;
    PSSdfCell* pNext;
    u32 uiLastFrameUsed;
};
