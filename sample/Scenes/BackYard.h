#pragma once

class DWPackage;

/// The effects scene's further showpieces, at its back and sides: the signboard and its yard,
/// the brazier, the darkroom's picture, the pool's tide and the watchman's footprints.
void AddBackYard(DWPackage& package);
