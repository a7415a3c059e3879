#pragma once

class DWPackage;

/// A firefly that flies a loop of its own making beside the circling ball, and a moth that keeps
/// to the point of that loop nearest the ball.
void AddFireflies(DWPackage& package);
