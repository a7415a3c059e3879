#pragma once

class DWPackage;

/// A chameleon on a plinth at the front left of the materials scene. Its skin's colour is a
/// material animation that its logic speeds, freezes, winds back and swaps for another; its spots
/// are alternative materials that come and go, it blinks by swapping its eyes' material, its
/// striped tail is a second geometry slot with an animation of its own, and its halo takes the
/// colour that the skin shows. Needs the scene's "Plinth" geometry and "Stripes" texture.
void AddChameleon(DWPackage& package);
