#pragma once

#include "DiscWriter/DWAnimationKeys.h"

#include <vector>

class DWPackage;

/// Where the figure stands at rest, in the yard's space.
inline constexpr BUVector3 kFigurePlace = {-4.6f, 0.0f, -3.5f};

/// A figure that waves from beside the crates, between two urns. All three take the yard's light.
void AddFigure(DWPackage& package);

/// The figure's part in the garden's cutscene, one pose every `fFrameTime` seconds over
/// `fDuration`, for the bones of "FigureBones" in their order: it turns towards the gate after the
/// ball, then to the camera as that comes to it, and waves. The keys are the figure's own: the
/// scene sets it where it stands.
std::vector<std::vector<CMTransforms>> FigureScenePoses(float fDuration, float fFrameTime);
