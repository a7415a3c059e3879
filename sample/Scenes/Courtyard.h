#pragma once

class DWPackage;

/// The textures that the courtyard is built of.
void AddCourtyardTextures(DWPackage& package);

/// A walled yard with a colonnade and trees, and things to play with.
void AddCourtyard(DWPackage& package);
