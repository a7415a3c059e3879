#pragma once

class DWPackage;

/// The player's speaker settings on the pad's cross: the sides swapped, the yard's sounds turned
/// down.
void AddSpeakers(DWPackage& package);
