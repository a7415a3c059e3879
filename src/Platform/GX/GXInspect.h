#pragma once

// Looks at what the GPU has done; for screenshots, tests and benchmarks. Drawing thread only.

#include "Platform/GX/GXTypes.h"

#include <vector>

/// Pixels in rows, from the top left.
struct GXImage {
    u32 uiWidth = 0;
    u32 uiHeight = 0;
    std::vector<GXColor> pixels;

    [[nodiscard]] GXColor At(u32 uiX, u32 uiY) const { return pixels.at(uiY * uiWidth + uiX); }
    bool operator==(const GXImage&) const = default;
};

/// The embedded frame buffer as drawn so far. Alpha is 255 in a pixel format without alpha.
[[nodiscard]] GXImage GXReadFrameBuffer();

/// One pixel's depth, from 0 (near) to 0xFFFFFF (far).
[[nodiscard]] u32 GXReadDepth(u32 uiX, u32 uiY);

/// Drops every primitive before it becomes pixels, so that a benchmark can time the CPU's share of
/// a frame without the software renderer's. Clears and copies are then skipped too. Off at GXInit.
void GXDiscardPixels(bool bDiscard);

/// Running totals since GXInit.
struct GXCounters {
    u64 uiDraws;
    u64 uiShadersCompiled;
    u64 uiTexturesDecoded;
    u64 uiTexturesCreated; ///< Of the decoded ones, those that needed new storage.
    u64 uiListsParsed;
    u64 uiListVerticesDecoded;
    u64 uiReadBacks;
    u64 uiRefusals; ///< Lists, commands and textures that were not sound.
};

[[nodiscard]] GXCounters GXGetCounters();
