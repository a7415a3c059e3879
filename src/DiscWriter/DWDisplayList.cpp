/*
 * Encodes GX draw commands as bytes: a primitive's header, then for each vertex an optional matrix
 * byte and its number repeated for each attribute. Separately, it joins loose triangles into one
 * strip that can be passed on to a draw.
 */
#include "DiscWriter/DWDisplayList.h"

#include <stdexcept>
#include <utility>

namespace {

constexpr size_t kListAlignment = 32;

template <class Field>
Field Fit(size_t uiValue)
{
    if (!std::in_range<Field>(uiValue))
        throw std::length_error("a display list's count or index does not fit its field");
    return static_cast<Field>(uiValue);
}

/// Adds a triangle with one vertex, if it shares the strip's last edge the right way round.
bool Extend(std::vector<u16>& strip, std::span<const u16> corners)
{
    // Every second triangle of a strip is drawn with its first two vertices swapped, so the edge
    // to match flips with the strip's length. After 0 1 2 the edge is 2 to 1: the triangle 2 1 3
    // adds 3, while 1 2 3 faces the other way and is refused.
    if (strip.empty())
        return false;

    const size_t uiOdd = strip.size() % 2;
    const u16 uiFrom = strip[strip.size() - 2 + uiOdd], uiTo = strip[strip.size() - 1 - uiOdd];
    for (size_t i = 0; i < 3; ++i) {
        if (corners[i] == uiFrom && corners[(i + 1) % 3] == uiTo) {
            strip.push_back(corners[(i + 2) % 3]);
            return true;
        }
    }
    return false;
}

} // namespace

DWDisplayList& DWDisplayList::Nop()
{
    mBytes.U8(GX_NOP);
    return *this;
}

DWBytes& DWDisplayList::Begin(GXPrimitive primitive, size_t uiVertexCount)
{
    // The primitive and the vertex format share one byte; the count follows in two.
    return mBytes.U8(u8(primitive) | u8(mLayout.format)).U16(Fit<u16>(uiVertexCount));
}

DWDisplayList& DWDisplayList::Draw(GXPrimitive primitive, std::span<const u16> vertices)
{
    Begin(primitive, vertices.size());
    for (const u16 uiVertex : vertices) {
        if (!mLayout.matrices.empty())
            mBytes.U8(mLayout.matrices.at(uiVertex));
        // With 8-bit indices, a vertex number above 255 throws.
        for (u32 i = 0; i < mLayout.uiAttributeCount; ++i)
            mLayout.indexType == GX_INDEX8 ? mBytes.U8(Fit<u8>(uiVertex)) : mBytes.U16(uiVertex);
    }
    return *this;
}

DWBytes DWDisplayList::Finish() const
{
    // Pads a copy, so that more can be drawn after this call.
    return DWBytes(mBytes).Align(kListAlignment);
}

std::vector<u16> DWJoinIntoStrip(std::span<const u16> triangles)
{
    std::vector<u16> strip;
    for (; triangles.size() >= 3; triangles = triangles.subspan(3)) {
        const auto corners = triangles.first(3);
        if (Extend(strip, corners))
            continue;

        // Repeated vertices lead to the new triangle, which must start at an even place.
        if (!strip.empty()) {
            // Joining 5 6 7 to 0 1 2 gives 0 1 2 2 5 5 5 6 7: the triangles in between have no
            // area, and the new one starts at place 6.
            strip.push_back(strip.back());
            strip.push_back(corners[0]);
            if (strip.size() % 2 != 0)
                strip.push_back(corners[0]);
        }
        strip.insert(strip.end(), corners.begin(), corners.end());
    }
    return strip;
}
