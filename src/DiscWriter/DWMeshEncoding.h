#pragma once

#include "DiscWriter/DWBytes.h"
#include "DiscWriter/DWMesh.h"

enum DWSkinning_e : u8 {
    kDWSkinning_None,
    kDWSkinning_Palette, ///< By the GPU: each vertex follows its heaviest bone, of ten at most.
    kDWSkinning_Weights, ///< By the processor: up to four bones for each vertex.
};

/// Which of its attributes a vertex is stored with.
struct DWVertexLayout {
    bool bNormals = true;
    bool bColors = false;
    u32 uiUVSets = 1;
    bool bShortUVs = false;    ///< In steps of 1/1024, up to 32.
    bool bWideIndices = false; ///< Two bytes each, even where one would do.
    DWSkinning_e eSkinning = kDWSkinning_None;
};

/// A mesh as the GPU reads it.
struct DWEncodedMesh {
    s32 iVertexFormat = 0;
    u32 uiStride = 0;
    DWBytes vertices;             ///< In the mesh's order, padded to 32 bytes.
    std::vector<u16> strip;       ///< All triangles, joined by some without area.
    DWBytes displayList;          ///< A no-op and one command that draws that strip.
    std::vector<u32> bonePalette; ///< The bones in use, in rising order.
};

/// Throws if the mesh does not fit the layout, or one strip.
[[nodiscard]] DWEncodedMesh DWEncodeMesh(const DWMesh& mesh, const DWVertexLayout& layout = {});

/// Reorders triangles so that as many as possible continue the strip of the one before.
[[nodiscard]] std::vector<u16> DWOrderForStrips(std::span<const u16> triangles);
