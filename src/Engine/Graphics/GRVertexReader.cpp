/*
 * Decodes big-endian vertices and display lists for the processor. GRDisplayListReader::Next steps
 * from one draw command to the next, and the GRListPrimitive it fills turns corners into
 * triangles. Indices are not checked during a walk, so Validate has to accept a list before its
 * indices are used to read vertices.
 */
#include "Engine/Graphics/GRVertexReader.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"

namespace {

/// The rest of a draw command's first byte picks the attribute format.
constexpr u8 kPrimitiveMask = 0xF8;
// A first byte of 0x9B splits into 0x98, a triangle strip, and attribute format 3.
constexpr u8 kAttributeFormatMask = 0x07;

bool IsPrimitive(u8 uiCode)
{
    return uiCode == GX_QUADS || uiCode == GX_TRIANGLES || uiCode == GX_TRIANGLESTRIP ||
           uiCode == GX_LINESTRIP;
}

} // namespace

BUVector2 GRVertexReader::TexCoord(u32 uiVertex, u32 uiSet) const
{
    const u8* pSet = At(uiVertex) + mOffsets.uiTexSets + uiSet * GRGetTexSetSize(miFormat);
    if (!(miFormat & kVtxFormat_ShortUV))
        return {LoadBigEndian<float>(pSet), LoadBigEndian<float>(pSet + 4)};
    // With ten fraction bits, a stored 512 is 0.5 and -2048 is -2.
    return BUVector2(LoadBigEndian<s16>(pSet), LoadBigEndian<s16>(pSet + 2)) /
           (1 << kVtxShortUVFractionBits);
}

u32 GRListPrimitive::GetTriangleCount() const
{
    switch (ePrimitive) {
    // Raising the count to two first keeps a strip of no or one vertex from wrapping below zero.
    case GX_TRIANGLESTRIP: return BUMax(uiVertexCount, 2u) - 2;
    case GX_TRIANGLES: return uiVertexCount / 3;
    // Left-over corners are ignored: seven make one quad, thus two triangles.
    case GX_QUADS: return uiVertexCount / 4 * 2;
    default: return 0;
    }
}

GRListPrimitive::Triangle GRListPrimitive::GetTriangle(u32 uiTriangle) const
{
    // Every other triangle of a strip winds the other way, so its first two corners are swapped:
    // triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3.
    const u32 uiOdd = uiTriangle & 1;
    if (ePrimitive == GX_TRIANGLESTRIP)
        return {Index(uiTriangle + uiOdd), Index(uiTriangle + 1 - uiOdd), Index(uiTriangle + 2)};
    if (ePrimitive == GX_TRIANGLES)
        return {Index(3 * uiTriangle), Index(3 * uiTriangle + 1), Index(3 * uiTriangle + 2)};
    // Both halves of a quad share its first corner: triangles 2 and 3 are 4, 5, 6 and 4, 6, 7.
    const u32 uiFirst = uiTriangle / 2 * 4;
    return {Index(uiFirst), Index(uiFirst + 1 + uiOdd), Index(uiFirst + 2 + uiOdd)};
}

bool GRDisplayListReader::Next(GRListPrimitive& out)
{
    u8 uiCommand = GX_NOP;
    // Lists are padded with GX_NOP, so running out of bytes here is the normal end and not a
    // failure.
    while (uiCommand == GX_NOP) {
        if (!mIn.Ok() || mIn.Remaining() == 0)
            return false;
        uiCommand = mIn.U8();
    }
    mIn.Require(IsPrimitive(uiCommand & kPrimitiveMask));

    out.ePrimitive = static_cast<GXPrimitive>(uiCommand & kPrimitiveMask);
    out.eAttributeFormat = static_cast<GXVtxFmt>(uiCommand & kAttributeFormatMask);
    out.uiVertexCount = mIn.U16();
    out.iFormat = miFormat;
    out.uiStride = CalculateIdxStride(miFormat);
    out.pVertices = mIn.Bytes(out.uiVertexCount * out.uiStride).data();
    // A command whose vertices are cut short is refused as a whole, so `out` may be used only
    // after true.
    return mIn.Ok();
}

bool GRDisplayListReader::Validate(u32 uiVertexCount) const
{
    if (!(miFormat & kVtxFormat_Indexed) || !(miFormat & kVtxFormat_Position))
        return BUFail("a display list's vertex format has no indexed positions");

    // Any other attribute format would read the vertices as something they are not. The two
    // world formats differ only in their texture coordinates.
    const bool bShortUV = miFormat & kVtxFormat_ShortUV;
    const auto Suits = [&](GXVtxFmt eFormat) {
        return eFormat == (bShortUV ? kGRVtxFmt_WorldShortUV : kGRVtxFmt_World) ||
               (GRGetTexSetCount(miFormat) == 0 &&
                (eFormat == kGRVtxFmt_World || eFormat == kGRVtxFmt_WorldShortUV));
    };
    const u32 uiAttributes = GRGetIndexCount(miFormat);
    // The walk uses a copy, so this reader keeps its place.
    GRDisplayListReader rest = *this;
    for (GRListPrimitive primitive; rest.Next(primitive);) {
        if (!Suits(primitive.eAttributeFormat))
            return BUFail("a display list draws with an attribute format that does not suit it");
        for (u32 uiCorner = 0; uiCorner < primitive.uiVertexCount; ++uiCorner) {
            // Every attribute has its own index, and each is held to the same vertex count.
            for (u32 i = 0; i < uiAttributes; ++i) {
                if (primitive.Index(uiCorner, i) >= uiVertexCount)
                    return BUFail("a display list names a vertex that does not exist");
            }
        }
    }
    // Next returns false both at the end and on bad data; only the state of the byte reader tells
    // them apart.
    return rest.mIn.Ok() || BUFail("a display list is cut short or has an unknown command");
}
