#pragma once

class DWDisc;
class DWPackage;

/// The pavilion's package: its own on the disc, which a keeper in the physics scene loads, shows,
/// slows, lets go and brings back. It holds a lamp that walks a square of posts, the route as a
/// parameter graph, how long it rests at each post as a parameter tree, and when it swells as a
/// sequence.
inline constexpr unsigned kPavilionPackageID = 21;

/// The package itself, on the disc beside the scenes.
void AddPavilion(DWDisc& disc);

/// The keeper, in the scene that shows the pavilion.
void AddPavilionKeeper(DWPackage& package);
