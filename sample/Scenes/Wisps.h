#pragma once

class DWPackage;

/// Two will-o'-the-wisps in the sky at the upper left of the materials scene, which fly out
/// towards the horizon and back, facing the camera. Far off, they change to their coarser pale
/// blue look, fade and vanish, and come back; at each far turn the first changes between a star
/// and a moon, and near the camera it shows both. The second shares the first's look, spins
/// with it, blinks and pulses.
void AddWisps(DWPackage& package);
