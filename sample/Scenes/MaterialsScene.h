#pragma once

class DWPackage;

/// A row of balls on plinths, each of a material that shows one thing that materials do, under a
/// sun, a coloured point light and a spot light.
void AddMaterialsScene(DWPackage& package);
