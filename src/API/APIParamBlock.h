#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/BUByteReader.h"

#include <cstddef>

/// The flags of a parameter block, as its file gives them. The engine gives no bit a meaning and
/// hands back the bits the file set, unchanged, also in a copy of the block.
enum ParamBlockFlags_e : u32 {
    kParamBlockFlag_None = 0,
};
API_FLAG_OPERATORS(ParamBlockFlags_e)

/// The header of a parameter block's data. Its body follows it, big-endian as in the file, in a
/// layout that only the logic knows.
struct BaseArgs {
    u32 uiOwnerDataCRC; ///< Blocks that agree on it are one block; all ones: never shared.
    u32 uiCRC;          ///< The name of the block's type.
    ParamBlockFlags_e uiFlags;
};
static_assert(sizeof(BaseArgs) == 12);
static_assert(offsetof(BaseArgs, uiFlags) == 8);

/// How the engine lays out a block that it has loaded, so that a reader can find the body's end.
struct LoadedArgs {
    u32 uiBodySize;
    BaseArgs args;

    [[nodiscard]] u8* Body() { return reinterpret_cast<u8*>(this + 1); }
};

/// A reader over the body of a block that the engine handed out. For null, and for a block of
/// another type, it is failed and gives zeros.
///
///     BUByteReader in = ReadParams(pArgs, "Door"_crc);
///     const float fSpeed = in.F32();
[[nodiscard]] inline BUByteReader ReadParams(const BaseArgs* pArgs, u32 uiTypeCRC)
{
    if (!pArgs || pArgs->uiCRC != uiTypeCRC) {
        BUByteReader failed;
        failed.Require(false);
        return failed;
    }
    const u8* pBytes = reinterpret_cast<const u8*>(pArgs) - offsetof(LoadedArgs, args);
    const u32 uiBodySize = reinterpret_cast<const LoadedArgs*>(pBytes)->uiBodySize;
    return BUByteReader({pBytes + sizeof(LoadedArgs), uiBodySize});
}
