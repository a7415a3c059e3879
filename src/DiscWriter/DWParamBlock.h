#pragma once

#include "DiscWriter/DWChunk.h"

/// Values for the logic, in a layout that only their type knows.
struct DWParamBlock {
    u32 uiOwnerDataCRC = 0xFFFFFFFF; ///< Blocks that agree on it are shared; all ones: never.
    u32 uiCRC = 0;                   ///< The name of the block's type.
    u32 uiFlags = 0;
    DWBytes body = {};

    [[nodiscard]] DWChunk Chunk() const;
};

/// The chunk in which a resource or an object carries its blocks.
DWChunk DWParamBlockArray(const std::vector<DWParamBlock>& blocks);
