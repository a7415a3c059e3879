#pragma once

class DWPackage;

/// A basin of rippling water in the yard, with a float that rides its waves.
void AddPool(DWPackage& package);
