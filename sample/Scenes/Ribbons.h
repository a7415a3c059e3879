#pragma once

class DWPackage;

/// A ribbon that follows the ball, and a rope slung across the yard.
void AddRibbons(DWPackage& package);
