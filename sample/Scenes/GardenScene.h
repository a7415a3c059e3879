#pragma once

#include "DiscWriter/DWPackage.h"

#include <vector>

/// The short scene that plays the first time the ball goes out to the garden: a camera of its own
/// looks out through the gateway after the ball while the gate's leaves swing in its wake, then
/// turns back over the yard to the figure, which waves. A soundtrack with a spoken line, subtitled
/// in the disc's languages, plays in step; its keys and its sound stream in, two seconds at a time.
///
/// It lives in the courtyard's package beside its actors: the gate, the figure, and the rig that
/// carries its camera.
void AddGardenScene(DWPackage& package);

/// The scene's length, in seconds.
inline constexpr float kGardenSceneDuration = 10.0f;

/// The scene's soundtrack, as mono samples at 48 kHz, before it is encoded.
std::vector<float> GardenSceneSamples();

/// When the soundtrack's spoken line starts and ends, in seconds from the scene's start.
inline constexpr float kGardenSceneLineStart = 0.6f, kGardenSceneLineEnd = 4.2f;
