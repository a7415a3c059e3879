#pragma once

class DWPackage;

/// A metronome on the floor at the front right of the materials scene, all of it one skinned
/// geometry on seven bones. Its logic swings the rod, slides the weight up and down it (the
/// higher the weight, the slower the beat), keeps the flag at the rod's top level and the plumb
/// under it hanging straight down, turns the key in its side, and leaves a trail from the rod's
/// tip, which rests with the metronome every eighth beat, when its shadow grows soft.
void AddMetronome(DWPackage& package);
