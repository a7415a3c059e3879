#pragma once

class DWPackage;

/// Two posts with a hammock of cloth slung between them, which the logic makes, a ball lying tied
/// into it, a towel hanging from one post in a gusty breeze, and three pebbles that the hammock
/// tosses out onto the floor.
void AddHammock(DWPackage& package);
