#pragma once

class DWPackage;

/// The player's display over the courtyard: fallen crates and the time in a corner, a notice
/// for saves and loads, and the pause screen with the ball turning in it. Its texts come in
/// English and French. Needs the ball's model in the same package.
void AddHud(DWPackage& package);
