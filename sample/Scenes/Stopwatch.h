#pragma once

class DWPackage;

/// A big pocket watch on a brass post, facing the camera, whose hand counts the steps that the
/// physics has taken. The cross of the pad stops and starts the physics and changes its steps.
void AddStopwatch(DWPackage& package);
