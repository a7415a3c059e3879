#pragma once

class DWPackage;

/// A tide for the pool: its broad swell rises and falls over eight seconds, the waves hurrying as
/// it rises. `pszPool` names the pool's wave mesh.
void AddTide(DWPackage& package, const char* pszPool);

/// Footprints that the watchman leaves on the flagstones as he walks, fading behind him, and
/// paling while he rests. `pszWalker` names him.
void AddFootprints(DWPackage& package, const char* pszWalker);
