#pragma once

class DWPackage;

/// The effects scene's further showpieces, at its back and sides: the notice board and its yard,
/// the sparkler, the darkroom's picture and the pool's tide.
void AddBackYard(DWPackage& package);
