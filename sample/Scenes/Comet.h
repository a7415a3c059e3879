#pragma once

class DWPackage;

/// A small bright comet that flies a closed loop high over the back of the yard, leaving a pale
/// trail from its own 3D object. Its loop is a spline in the package, and its logic is updated as
/// a job.
void AddComet(DWPackage& package);
