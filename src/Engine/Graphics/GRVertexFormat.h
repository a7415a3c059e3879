#pragma once

#include "Platform/Types.h"

/// The bits of a vertex-format word. A vertex holds its attributes in the order position, normal,
/// colours, texture coordinates, skin.
enum GRVertexFormatBits_e : s32 {
    kVtxFormat_Position = 0x1,      ///< Three floats.
    kVtxFormat_Color = 0x2,         ///< Red, green, blue and alpha bytes.
    kVtxFormat_ConstantColor = 0x4, ///< The primitive has one colour for all its vertices.
    kVtxFormat_Index8 = 0x8,
    kVtxFormat_Index16 = 0x10,
    kVtxFormat_TexCountMask = 0xE0,
    kVtxFormat_SkinMask = 0x700,    ///< Any of these adds eight bytes that the GPU does not read.
    kVtxFormat_MatrixIndex = 0x800, ///< A byte in the display list, ahead of the indices.
    kVtxFormat_Normal = 0x1000,     ///< Three signed bytes, padded to four when indexed.
    kVtxFormat_ShortUV = 0x2000,    ///< Coordinates are 16-bit fixed point instead of floats.
    kVtxFormat_Color1 = -0x7FFFFFFF - 1,

    kVtxFormat_Indexed = kVtxFormat_Index8 | kVtxFormat_Index16,
};

inline constexpr u32 kVtxTexCountShift = 5;
inline constexpr u32 kVtxPositionSize = 12;
inline constexpr u32 kVtxNormalSize = 4; ///< In an array.
inline constexpr u32 kVtxColorSize = 4;
inline constexpr u32 kVtxSkinSize = 8;
inline constexpr u8 kVtxNormalFractionBits = 6;
inline constexpr u8 kVtxShortUVFractionBits = 10;

/// In place of a stride: the one that the format gives.
inline constexpr u32 kVtxStrideFromFormat = 0xFFFFFFFF;

/// The bits for 0 to 7 sets of texture coordinates.
constexpr s32 GRVtxFormatTexSets(u32 uiCount)
{
    return static_cast<s32>(uiCount << kVtxTexCountShift);
}

constexpr u32 GRGetTexSetCount(s32 iFormat)
{
    return (iFormat & kVtxFormat_TexCountMask) >> kVtxTexCountShift;
}

constexpr u32 GRGetTexSetSize(s32 iFormat)
{
    return iFormat & kVtxFormat_ShortUV ? 4 : 8;
}

/// Where the attributes of a vertex begin in an array.
struct GRVertexOffsets {
    u32 uiNormal = kVtxPositionSize;
    u32 uiColor;
    u32 uiColor1;
    u32 uiTexSets;

    constexpr explicit GRVertexOffsets(s32 iFormat)
        : uiColor(uiNormal + (iFormat & kVtxFormat_Normal ? kVtxNormalSize : 0)),
          uiColor1(uiColor + (iFormat & kVtxFormat_Color ? kVtxColorSize : 0)),
          uiTexSets(uiColor1 + (iFormat & kVtxFormat_Color1 ? kVtxColorSize : 0))
    {
    }
};

/// The bytes of one vertex.
constexpr u32 CalculateStride(s32 iFormat)
{
    const bool bIndexed = iFormat & kVtxFormat_Indexed;
    u32 uiStride = GRGetTexSetCount(iFormat) * GRGetTexSetSize(iFormat);
    if ((iFormat & kVtxFormat_MatrixIndex) && !bIndexed)
        uiStride += 1;
    if (iFormat & kVtxFormat_Position)
        uiStride += kVtxPositionSize;
    if (iFormat & kVtxFormat_Normal)
        uiStride += bIndexed ? kVtxNormalSize : 3;
    if (iFormat & kVtxFormat_Color)
        uiStride += kVtxColorSize;
    if (iFormat & kVtxFormat_Color1)
        uiStride += kVtxColorSize;
    if (iFormat & kVtxFormat_SkinMask)
        uiStride += kVtxSkinSize;
    return uiStride;
}

/// How many attributes of a vertex have an index of their own in a display list.
constexpr u32 GRGetIndexCount(s32 iFormat)
{
    constexpr s32 kOneEach =
        kVtxFormat_Position | kVtxFormat_Normal | kVtxFormat_Color | kVtxFormat_Color1;
    return __builtin_popcount(iFormat & kOneEach) + GRGetTexSetCount(iFormat);
}

/// The bytes that name one vertex in a display list.
constexpr u32 CalculateIdxStride(s32 iFormat)
{
    return GRGetIndexCount(iFormat) * (iFormat & kVtxFormat_Index16 ? 2 : 1) +
           (iFormat & kVtxFormat_MatrixIndex ? 1 : 0);
}
