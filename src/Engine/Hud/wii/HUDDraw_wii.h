#pragma once

#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUVector2.h"
#include "Platform/Types.h"

class HUDWindowBC;

/// What the parts of the HUD share in drawing on the GPU. Main thread only, inside the HUD's frame.
namespace HUDDraw {

/// The corners of a rectangle: top-left, top-right, bottom-right, bottom-left.
void Corners(const BURect& rect, BUVector2 (&out)[4]);

/// Turns the corners by the window's own rotation about its pivot.
void RotateByWindow(const HUDWindowBC& window, BUVector2 (&corners)[4]);

/// The 2D state of the HUD: no depth, no culling, pixels of the screen.
void Begin2D(const BURect& screen);
/// The 3D state the frame had before: depth test and write on, back faces culled.
void End2D(const BURect& screen);

/// The depth range of layer `uiLayer` of `uiCount`: later layers lie nearer.
void LayerDepth(u32 uiCount, u32 uiLayer, float& fNear, float& fFar);

/// A pixel value from a float that may lie outside the screen or be no number.
u32 ToPixel(float fValue);

} // namespace HUDDraw
