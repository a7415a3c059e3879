#pragma once

class DWPackage;

/// The materials scene's board, in the top right corner: it names the ball that the cross picks,
/// with a strip of chips, one for each ball, that the pointer picks from too, a turning gem in a
/// view of its own, and a marker that hovers over the picked ball in the scene. Needs the scene's
/// "Stripes" and "Lattice" textures in the same package, and the sample's texts and their
/// "HudText" and "Subtitle" styles in the main one.
void AddBoard(DWPackage& package);
