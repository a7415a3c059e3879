#pragma once

class DWPackage;

/// The toys in the front of the physics scene: the weeble, and the hammock with all that goes
/// with it.
void AddToys(DWPackage& package);
