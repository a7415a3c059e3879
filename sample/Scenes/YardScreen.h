#pragma once

class DWPackage;

/// The name of the panel's object.
inline constexpr const char* kYardScreenName = "YardMoviePanel";

/// A screen on two legs at the right of the yard that shows, as it happens, the yard seen from
/// high up on the far side: a second camera draws into the screen's texture. Beside it a panel
/// plays a looping movie, "D:/Data/YardScreen.usm", whose sound comes from the panel; told that
/// the ball is on a mat, it holds its picture until the ball rolls off.
void AddYardScreen(DWPackage& package);
