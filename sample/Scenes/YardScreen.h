#pragma once

class DWPackage;

/// A screen on two legs at the right of the yard that shows a looping movie,
/// "D:/Data/YardScreen.usm", whose sound comes from the screen. A second camera films the yard from
/// high up on the far side into the same texture, which the movie's frames stand in for while it
/// plays.
void AddYardScreen(DWPackage& package);
