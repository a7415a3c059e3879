#pragma once

class DWPackage;

/// The player's display over the courtyard: fallen crates and the time in a corner, a notice
/// for saves and loads, and the pause screen with the ball turning in it. Needs the ball's model
/// in the same package, and the sample's texts and their "HudText" style in the main one.
void AddHud(DWPackage& package);

/// The game's own screen for disc errors, over every scene: a dimmed screen with the text for the
/// condition. Needs the sample's texts and their "HudText" style in the same package.
void AddDiscNotice(DWPackage& package);

/// A subtitle line along the bottom, hidden until a line is spoken; its "Subtitle" style centres
/// the text at the bottom of the window.
void AddSubtitleWindow(DWPackage& package, const char* pszName);

/// The scene's name and what it shows, in the top left corner, from the string "Caption" +
/// `pszScene`. Shown from the start; the courtyard's display hides it while the title movie plays.
void AddCaption(DWPackage& package, const char* pszScene);
