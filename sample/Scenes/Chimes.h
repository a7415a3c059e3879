#pragma once

class DWPackage;

/// Three bells that hang from a beam left of the fountain and play a short tune over and over,
/// each swinging while it sounds, with a hall's echo about them: their own small sound bank (one
/// event whose note each bell's switch picks), the bells, the beam and the echo's zone.
void AddChimes(DWPackage& package);
