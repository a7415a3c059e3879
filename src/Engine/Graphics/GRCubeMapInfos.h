#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "BaseUtils/Containers/BUPool.h"

class RZTexture;

/// The texture that reflective materials of one type show. Environments offer such records, and
/// the graphics manager keeps the active one of each type.
struct GRCubeMapInfos : BUListNode<GRCubeMapInfos> {
    BU_POOLED(GRCubeMapInfos, 16, 16, 16, kMemoryHeap_Main);

    static constexpr u16 kFlag_SetByLogic = 0x1;

    [[nodiscard]] u32 GetKey() const { return muiTypeID; }

    u16 muiTypeID = 0;
    u16 muiFlags = 0;
    u32 muiTextureCRC = 0;
    RZTexture* mpTexture = nullptr; ///< Holds a usage.
    GRCubeMapInfos* mpNextInList = nullptr;
};
