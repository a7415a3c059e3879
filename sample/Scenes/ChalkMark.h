#pragma once

class DWPackage;

/// A chalk target that the logic draws on the flagstones, in front of the ball.
void AddChalkMark(DWPackage& package);
