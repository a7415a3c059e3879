#pragma once

class DWPackage;

/// The textures that the courtyard is built of.
void AddCourtyardTextures(DWPackage& package);

/// A walled yard with a colonnade and trees, and a camera that circles it.
void AddCourtyard(DWPackage& package);
