#pragma once

class DWPackage;

/// A little easel right of the fountain whose page flips through a ball's bounce, a reel of two
/// seconds held in the effects package, with a rising arpeggio that rings on a second after the
/// last page; between its reels it shows the yard's own reel from the disc.
void AddFlipbook(DWPackage& package);
