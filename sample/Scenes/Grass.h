#pragma once

class DWPackage;

/// Tall grass on the courtyard's flagstones, which a breeze sways and distance thins.
void AddGrass(DWPackage& package);
