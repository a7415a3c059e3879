#pragma once

class DWPackage;

/// A birdhouse on a pole right of the fountain, with a bird that sings inside. Its walls let none
/// of the song through; its hatch, the face towards the camera, opens and shuts every few seconds,
/// and the song is heard only while it stands open.
void AddBirdhouse(DWPackage& package);
