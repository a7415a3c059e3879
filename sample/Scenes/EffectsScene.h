#pragma once

class DWPackage;

/// A fountain, grass in a breeze, a pool, a glowing lantern whose flame flickers as a script on the
/// disc says, a chalk mark, a ball that circles and leaves a ribbon, and a rope, seen through
/// bloom, depth of field and film grain.
void AddEffectsScene(DWPackage& package);
