#pragma once

// How the processor reads the big-endian geometry that is kept for the GPU. Any thread.

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector3.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Platform/GX/GXEnums.h"

[[nodiscard]] inline BUVector3 GRLoadPosition(const u8* pBytes)
{
    return {LoadBigEndian<float>(pBytes), LoadBigEndian<float>(pBytes + 4),
            LoadBigEndian<float>(pBytes + 8)};
}

[[nodiscard]] inline BUVector3 GRLoadNormal(const u8* pBytes)
{
    const auto component = [=](u32 i) { return static_cast<float>(static_cast<s8>(pBytes[i])); };
    return BUVector3(component(0), component(1), component(2)) *
           (1.0f / (1 << kVtxNormalFractionBits));
}

/// One component of a unit vector as the GPU wants it.
[[nodiscard]] constexpr s8 GRQuantizeNormal(float fComponent)
{
    return BUFloatToInt<s8>(fComponent * (1 << kVtxNormalFractionBits));
}

/// A view of a vertex array. Indices are not checked, nor whether the format has the attribute.
class GRVertexReader {
public:
    GRVertexReader(std::span<const u8> bytes, s32 iFormat, u32 uiStride = kVtxStrideFromFormat)
        : mBytes(bytes), miFormat(iFormat), mOffsets(iFormat),
          muiStride(uiStride == kVtxStrideFromFormat ? CalculateStride(iFormat) : uiStride)
    {
    }

    [[nodiscard]] u32 GetCount() const { return muiStride ? mBytes.size() / muiStride : 0; }

    [[nodiscard]] BUVector3 Position(u32 uiVertex) const { return GRLoadPosition(At(uiVertex)); }
    [[nodiscard]] BUVector3 Normal(u32 uiVertex) const
    {
        return GRLoadNormal(At(uiVertex) + mOffsets.uiNormal);
    }

    /// As 0xRRGGBBAA.
    [[nodiscard]] u32 Color(u32 uiVertex, u32 uiChannel = 0) const
    {
        return LoadBigEndian<u32>(At(uiVertex) +
                                  (uiChannel == 0 ? mOffsets.uiColor : mOffsets.uiColor1));
    }

    [[nodiscard]] BUVector2 TexCoord(u32 uiVertex, u32 uiSet = 0) const;

private:
    [[nodiscard]] const u8* At(u32 uiVertex) const
    {
        return mBytes.data() + size_t{uiVertex} * muiStride;
    }

    std::span<const u8> mBytes;
    s32 miFormat;
    GRVertexOffsets mOffsets;
    u32 muiStride;
};

/// One draw command of an indexed display list.
struct GRListPrimitive {
    GXPrimitive ePrimitive;
    GXVtxFmt eAttributeFormat; ///< Which of the GPU's attribute formats decodes the vertices.
    u32 uiVertexCount;
    s32 iFormat;
    u32 uiStride;
    const u8* pVertices;

    /// The index of a corner's n-th attribute; the position is the first.
    [[nodiscard]] u32 Index(u32 uiCorner, u32 uiAttribute = 0) const
    {
        const u8* pIndices =
            pVertices + uiCorner * uiStride + (iFormat & kVtxFormat_MatrixIndex ? 1 : 0);
        return iFormat & kVtxFormat_Index16 ? LoadBigEndian<u16>(pIndices + 2 * uiAttribute)
                                            : pIndices[uiAttribute];
    }

    /// Lines make none.
    [[nodiscard]] u32 GetTriangleCount() const;

    struct Triangle {
        u32 uiA, uiB, uiC;

        [[nodiscard]] bool IsDegenerate() const { return uiA == uiB || uiB == uiC || uiA == uiC; }
    };

    /// Position indices, in the order in which the GPU sees the corners.
    [[nodiscard]] Triangle GetTriangle(u32 uiTriangle) const;
};

/// Walks an indexed display list that holds only draw commands and padding.
class GRDisplayListReader {
public:
    GRDisplayListReader(std::span<const u8> list, s32 iFormat) : mIn(list), miFormat(iFormat) {}

    /// False at the end, and at anything that is not a whole draw command.
    [[nodiscard]] bool Next(GRListPrimitive& out);

    /// For loaders: false, with a reason, unless the whole list is sound and every index is below
    /// the count.
    [[nodiscard]] bool Validate(u32 uiVertexCount) const;

    /// Calls `visit(a, b, c)` with the position indices of each triangle that is not degenerate,
    /// for as long as it returns true. False if it stopped the walk.
    template <class Visit>
    bool ForEachTriangle(Visit visit) const
    {
        GRDisplayListReader rest = *this;
        for (GRListPrimitive primitive; rest.Next(primitive);) {
            for (u32 i = 0, uiCount = primitive.GetTriangleCount(); i < uiCount; ++i) {
                const GRListPrimitive::Triangle triangle = primitive.GetTriangle(i);
                if (!triangle.IsDegenerate() && !visit(triangle.uiA, triangle.uiB, triangle.uiC))
                    return false;
            }
        }
        return true;
    }

private:
    BUByteReader mIn;
    s32 miFormat;
};
