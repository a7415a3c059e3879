#pragma once

class DWPackage;

/// A board that hangs over the middle of the materials scene's row, with a clock on its right
/// that counts the scene's time and a banner on its left whose lines come and go: the voice
/// line's two halves, a line of its own with one word picked out, and the scene's caption. Each
/// line drops in and fades, in the larger letters of the clock when it fits, else in the labels'.
void AddNoticeboard(DWPackage& package);
