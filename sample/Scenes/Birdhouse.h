#pragma once

class DWPackage;

/// A birdhouse on a pole right of the fountain, with a bird that sings inside. Its walls let a
/// tenth of the song through; its hatch, the face towards the camera, opens and shuts every few
/// seconds, and the song is heard whole while it stands open.
void AddBirdhouse(DWPackage& package);
