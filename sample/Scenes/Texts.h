#pragma once

#include "DiscWriter/DWPackage.h"

/// The sample's fonts, its text styles and its strings in each of its languages, in the main
/// package. The logic and the HUD find the strings by these names:
///
/// | string | arguments |
/// |---|---|
/// | Welcome, CourtyardSign, Saved, Loaded, Paused | none |
/// | FallenCrates | the count (integer) |
/// | Clock | minutes and seconds (integers) |
/// | VoiceLine | none; its sub-strings are the voice line's subtitles, timed in seconds |
/// | Caption + a scene (CaptionCourtyard, CaptionMaterials, CaptionEffects, CaptionPhysics) | none
/// | | Material + a material of the materials scene (MaterialAdded, ...) | none |
///
/// The styles are "HudText" (the corner's counters and notices), "Subtitle" (bold, shadowed),
/// "SignText" (dark letters for the courtyard's sign) and "LabelText" (the same, smaller,
/// for the materials scene's labels).
void AddTexts(DWPackage& main);
