#pragma once

#include "Platform/GX/GXState.h"

/// The part of a rectangle that lies in another.
[[nodiscard]] GXRect GXIntersect(const GXRect& first, const GXRect& second);

/// The rows that lead from view space to OpenGL's clip space, the console's viewport in them.
void GXViewportProjection(const GXRasterState& state, GXRow projection[4]);
/// The pixels that draws can reach: the viewport's within the scissor.
[[nodiscard]] GXRect GXDrawArea(const GXRasterState& state);

/// Sets OpenGL up for drawing into the frame buffer, and gives the four rows that lead from view
/// space to OpenGL's clip space.
void GXApplyRasterState(const GXRasterState& state, GXRow projection[4]);

/// Sets OpenGL up for passes that just store what they compute.
void GXApplyPlainState();
