#pragma once

class DWPackage;

/// A brass candelabrum at the front left of the materials scene. Its stand's geometry names
/// where its five candles go, and which candle and rig goes in each place, as sub-models; its
/// logic reads them and copies the one candle on the disc into the other places with the rig that
/// each asks for, so that the flame that hangs from each wick sits as high as its candle is tall.
/// The flames then catch one after another and flicker. Needs nothing else of the scene.
void AddCandelabrum(DWPackage& package);
