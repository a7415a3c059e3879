#pragma once

class DWPackage;

/// A periscope on its post at the left of the effects scene, and the second view in the top right
/// corner of the screen that looks out of it: by turns a mirror that looks back past the player's
/// camera and zooms in and out, and a plan of the yard from straight above that shows only what
/// that camera sees.
void AddPeriscope(DWPackage& package);
