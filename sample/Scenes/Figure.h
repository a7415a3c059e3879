#pragma once

class DWPackage;

/// A figure that waves from beside the crates, between two urns. All three take the yard's light.
void AddFigure(DWPackage& package);
