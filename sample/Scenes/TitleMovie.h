#pragma once

class DWDisc;
class DWPackage;

/// "D:/Title.usm", about eight seconds at 640 x 480: a sunrise over the yard's rooftops with a bar
/// that sweeps across it, and a rising chord. The Director plays it full screen while the courtyard
/// loads; A skips it.
void AddTitleMovie(DWDisc& disc);

/// "D:/YardScreen.usm", a short loop of 256 x 128 for the yard's screen.
void AddYardScreenMovie(DWDisc& disc);

/// The sound bank "MovieSounds" of the main package: "PlayTitleMovie" plays the title movie's
/// sound, "PlayScreenMovie" the yard screen's, from the screen's place.
void AddMovieSounds(DWPackage& package);
