#pragma once

class DWDisc;
class DWPackage;

/// A little easel right of the fountain whose page flips through a ball's bounce, a reel of two
/// seconds held in the effects package, with a rising arpeggio that rings on a second after the
/// last page; between two bounces it shows the ball's way back, a reel on the disc.
void AddFlipbook(DWPackage& package);

/// "D:/Data/FlipbookBack.usm": the flipbook's second reel, two seconds with a tap at each landing.
void AddFlipbookReel(DWDisc& disc);
