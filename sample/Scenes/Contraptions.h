#pragma once

class DWPackage;

/// A door on a hinge in the ball's way, a cart on sprung wheels and a flag in the wind.
void AddContraptions(DWPackage& package);
