#pragma once

class DWPackage;

/// A little carousel on a marble post, with riders that rise and fall as it turns and a swallow
/// that circles above the first of them, and a barrel organ whose pipes play its tune. The riders
/// are copies of one: some rest a while, some hurry, one hops off and rolls away, and a fresh copy
/// takes its seat.
void AddCarousel(DWPackage& package);
