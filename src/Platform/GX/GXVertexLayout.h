#pragma once

#include "Platform/GX/GXEnums.h"

#include <array>

/// The attributes without the gaps of GXAttr, in the order in which a vertex holds them.
enum GXVertexSlot_e : u32 {
    kSlot_Matrix,
    kSlot_Position,
    kSlot_Normal,
    kSlot_Color0,
    kSlot_Color1,
    kSlot_Tex0,
    kSlot_Count = kSlot_Tex0 + 8,
};

/// kSlot_Count if there is no such attribute.
[[nodiscard]] constexpr u32 GXSlotOf(GXAttr attribute)
{
    if (attribute == GX_VA_PNMTXIDX)
        return kSlot_Matrix;
    const bool bKnown = attribute >= GX_VA_POS && attribute <= GX_VA_TEX7;
    return bKnown ? attribute - GX_VA_POS + kSlot_Position : kSlot_Count;
}

/// How one attribute's value is stored, whether in the list or in an array.
struct GXValueFormat {
    u8 uiComponents = 0; ///< 0 until it is set.
    GXCompType type = GX_F32;
    u8 uiFractionBits = 0;

    [[nodiscard]] u32 Size() const
    {
        return uiComponents * (type == GX_F32 ? 4 : type == GX_S16 ? 2 : 1);
    }
};

/// What it takes to find the vertices in a list.
struct GXVertexLayout {
    std::array<GXAttrType, kSlot_Count> types = {};
    GXValueFormat formats[GX_MAX_VTXFMT][kSlot_Count];
    size_t uiFormatsHash = 0;

    /// The bytes that an attribute takes in a list.
    [[nodiscard]] u32 FieldSize(u32 uiFormat, u32 uiSlot) const
    {
        switch (types[uiSlot]) {
        case GX_DIRECT: return uiSlot == kSlot_Matrix ? 1 : formats[uiFormat][uiSlot].Size();
        case GX_INDEX8: return 1;
        case GX_INDEX16: return 2;
        default: return 0;
        }
    }

    /// The bytes that a vertex takes in a list; 0 if it has no position, or an unset format.
    [[nodiscard]] u32 VertexSize(u32 uiFormat) const
    {
        u32 uiSize = FieldSize(uiFormat, kSlot_Matrix);
        for (u32 uiSlot = kSlot_Position; uiSlot < kSlot_Count; ++uiSlot) {
            if (Has(uiSlot) && formats[uiFormat][uiSlot].uiComponents == 0)
                return 0;
            uiSize += FieldSize(uiFormat, uiSlot);
        }
        return Has(kSlot_Position) ? uiSize : 0;
    }

    [[nodiscard]] bool Has(u32 uiSlot) const { return types[uiSlot] != GX_NONE; }
    [[nodiscard]] bool IsIndexed(u32 uiSlot) const { return types[uiSlot] >= GX_INDEX8; }
};

struct GXVertexArray {
    const u8* pBase = nullptr;
    u32 uiSize = 0;
    u32 uiStride = 0;

    bool operator==(const GXVertexArray&) const = default;
};

using GXVertexArrays = std::array<GXVertexArray, kSlot_Count>;
