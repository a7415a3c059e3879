#pragma once

#include "BaseUtils/Math/BUVector2.h"
#include "Platform/GX/GXTypes.h"

#include <span>

class GRCamera;

/// What the full-screen passes of the post effects share. Main thread only; positions are pixels of
/// the current viewport.
namespace GRPostFXPass {

// What the light manager is told before a pass (GRLightApplicationFlags_e): unlit, and textured
// or not.
inline constexpr u32 kLights_Textured = 0x12;
inline constexpr u32 kLights_Plain = 0x2;

/// Identity view, the viewport's orthographic projection, no depth test, no blending, no colour
/// channels, and the lights that full-screen passes use (flags as the light manager takes them).
void Begin(u32 uiLightFlags);

/// The camera's view and projection again, with the depth test on.
void RestoreCamera(const GRCamera& cam);

/// One quad from (0, 0) to the size, its coordinate 0 running from (0, 0) to (1, 1), or with u
/// from 1 to 0 when mirrored.
void DrawQuad(float fWidth, float fHeight, bool bMirror = false);

/// Coordinate i is coordinate 0 moved by offset i, through texture matrix i.
void SetShiftedCoords(std::span<const BUVector2> offsets);

/// Coordinates 0 to n - 1 are coordinate 0 as it is.
void SetPlainCoords(u32 uiCount);

/// A copy of a texture object with other filters.
[[nodiscard]] GXTexObj Filtered(const GXTexObj& texture, GXTexFilter filter);

} // namespace GRPostFXPass
