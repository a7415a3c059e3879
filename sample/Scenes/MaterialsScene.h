#pragma once

class DWPackage;

/// A row of balls on plinths, each of a material that shows one thing that materials do, under a
/// sun, a coloured point light and a spot light; and before them a crystal ball that bends the
/// floor seen through it. The far floor fades into the sky.
void AddMaterialsScene(DWPackage& package);
