#pragma once

#include "DiscWriter/DWBytes.h"
#include "Platform/GX/GXEnums.h"

/// How a display list names a vertex: by its number, once for each attribute.
struct DWIndexLayout {
    GXVtxFmt format = GX_VTXFMT2;
    GXAttrType indexType = GX_INDEX16;
    u32 uiAttributeCount = 1; ///< The position, and each normal, colour and coordinate set.
    /// For each vertex number, the matrix that moves it (GX_PNMTX0 + 3 i). Empty for no such byte.
    std::vector<u8> matrices;
};

/// Builds a display list. Throws if a count or an index does not fit its field.
class DWDisplayList {
public:
    explicit DWDisplayList(DWIndexLayout layout = {}) : mLayout(std::move(layout)) {}

    /// Some lists begin with one, which puts their vertices on a word boundary.
    DWDisplayList& Nop();

    DWDisplayList& Draw(GXPrimitive primitive, std::span<const u16> vertices);

    /// Starts a primitive whose vertices the caller appends, direct or indexed in any way.
    DWBytes& Begin(GXPrimitive primitive, size_t uiVertexCount);

    /// The list, padded to a multiple of 32 bytes.
    [[nodiscard]] DWBytes Finish() const;

private:
    DWIndexLayout mLayout;
    DWBytes mBytes;
};

/// One strip that draws these triangles, three vertex numbers each, with their winding kept.
[[nodiscard]] std::vector<u16> DWJoinIntoStrip(std::span<const u16> triangles);
